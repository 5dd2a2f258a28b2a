// With a display that cannot be reached, the layer falls back to the headless host instead
// of letting Qt end the process: dialogs do not show (DoModal gives -1) and message boxes go
// to the platform's message-box service.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/dialog_host.h"

namespace ps::ui {
namespace {

TEST(NoDisplay, DialogsDoNotShowAndTheProcessLivesOn) {
  // The X11 platform, with a display whose server is not there.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", ":93", 1);
  setenv("PRINTSCOUT_MODULE_PATH", PS_TEST_MODULE_DIR, 0);
  setenv("XDG_RUNTIME_DIR", PS_TEST_QT_RUNTIME_DIR, 0);
  DialogHost& host = CurrentHost();
  EXPECT_FALSE(host.CanShowDialogs());
  Dialog dlg(3002);
  EXPECT_EQ(dlg.DoModal(), -1);
  std::string shown;
  auto previous = ps::platform::SetMessageBoxHandler([&](const ps::platform::MessageBoxRequest& r) {
    shown = r.text;
    return ps::platform::IDOK;
  });
  EXPECT_EQ(ShowMessageBox("Could not load language library", "", 0), ps::platform::IDOK);
  ps::platform::SetMessageBoxHandler(std::move(previous));
  EXPECT_EQ(shown, "Could not load language library");
}

}  // namespace
}  // namespace ps::ui
