// Whether a dialog command has a display on which somebody can answer its dialog.
#include "dialog_display.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "command_registry.h"
#include "ui/dialog_host.h"

namespace ps::cli {
namespace {

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt platforms whose windows nobody sees ("offscreen:fontengine=..." names its options).
bool PlatformShowsNoWindow() {
  const std::string_view platform = Environment("QT_QPA_PLATFORM");
  const std::string_view name = platform.substr(0, platform.find(':'));
  return name == "offscreen" || name == "minimal";
}

bool ScriptWorksTheDialog() { return !Environment("PRINTSCOUT_QT_SCRIPT").empty(); }

[[noreturn]] void FailWithoutDisplay(std::string_view command, std::string_view why) {
  std::cerr << "printscout: " << command << ": " << why
            << ": run it in a graphical session (DISPLAY or WAYLAND_DISPLAY set, or ssh -X)\n";
  throw ExitStatus{2};
}

}  // namespace

void RequireDialogDisplay(std::string_view command) {
  if (PlatformShowsNoWindow() && !ScriptWorksTheDialog()) {
    FailWithoutDisplay(command, "QT_QPA_PLATFORM=" + std::string(Environment("QT_QPA_PLATFORM")) +
                                    " shows no window, so nobody could answer the dialog");
  }
  if (!ps::ui::CurrentHost().CanShowDialogs()) {
    FailWithoutDisplay(command, "no display to show the dialog on");
  }
}

}  // namespace ps::cli
