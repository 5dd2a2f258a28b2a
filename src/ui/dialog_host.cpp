// The choice of the current host: an installed one, else the Qt front end loaded from its
// plugin on first use, else the headless host.
#include "ui/dialog_host.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/message_box.h"
#include "platform/module_loader.h"
#include "ui/control.h"
#include "ui/host_plugin.h"

namespace ps::ui {

void DialogView::RowChanged(Control& control, RowChange, int) {
  ControlChanged(control, Change::Items);
}

namespace {

// No display: no dialog can be shown; message boxes go to the platform's message-box service
// (stderr by default).
class HeadlessHost final : public DialogHost {
 public:
  bool CanShowDialogs() const override { return false; }
  Size DialogBaseUnits(std::string_view, int) override { return {6, 13}; }
  std::unique_ptr<DialogView> CreateView(Dialog&) override { return nullptr; }
  void RunModalLoop(Dialog&) override {}
  int MessageBox(Dialog*, std::string_view text, std::string_view caption, UINT type) override {
    const std::string textCopy(text);
    const std::string captionCopy(caption);
    return ps::platform::MessageBoxA(nullptr, textCopy.c_str(), captionCopy.c_str(), type);
  }
  void MessageBeep(UINT) override {}
  bool SetTimer(Dialog&, UINT_PTR, UINT) override { return false; }
  bool KillTimer(Dialog&, UINT_PTR) override { return false; }
  DWORD GetTickCount() override {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  // No window, so no event loop to drive anything.
  bool WatchPollSource(Dialog&, PollSource&) override { return false; }
  void UnwatchPollSource(Dialog&, PollSource&) override {}
  std::optional<std::string> GetOpenFileName(Dialog*, const OpenFileOptions&) override {
    return std::nullopt;
  }
  int ShellOpen(std::string_view) override { return 0; }
  UINT_PTR OpenHelpPage(Dialog*, const std::filesystem::path&) override { return 0; }
  void CloseHelp(UINT_PTR) override {}
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  bool PeekAndDispatch() override { return false; }
};

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The plugin stays loaded, and its host alive, for the life of the process: Qt cannot be
// started twice in one process.
DialogHost* LoadQtHost() {
  if (!DisplayAvailable()) return nullptr;
  ps::platform::HMODULE module = ps::platform::LoadLibraryA(kQtHostModule);
  if (!module) return nullptr;
  auto create =
      reinterpret_cast<CreateHostFunction>(ps::platform::GetProcAddress(module, kQtHostEntry));
  DialogHost* host = create ? create() : nullptr;
  if (!host) ps::platform::FreeLibrary(module);
  return host;
}

DialogHost*& InstalledHost() {
  static DialogHost* host = nullptr;
  return host;
}

// The Qt host is deliberately never destroyed: tearing Qt down while the process exits is
// not safe, and the process ends it anyway.
DialogHost& AutomaticHost() {
  static HeadlessHost headless;
  static DialogHost* const host = [] {
    DialogHost* qt = LoadQtHost();
    return qt ? qt : static_cast<DialogHost*>(&headless);
  }();
  return *host;
}

}  // namespace

DialogHost& CurrentHost() {
  if (DialogHost* installed = InstalledHost()) return *installed;
  return AutomaticHost();
}

DialogHost* SetDialogHost(DialogHost* host) {
  DialogHost* previous = InstalledHost();
  InstalledHost() = host;
  return previous;
}

int ShowMessageBox(std::string_view text, std::string_view caption, UINT type) {
  return CurrentHost().MessageBox(nullptr, text, caption, type);
}

}  // namespace ps::ui
