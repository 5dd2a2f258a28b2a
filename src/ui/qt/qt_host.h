// QtHost: the DialogHost that shows dialogs as Qt 6 widgets. It lives in the plugin module
// PSQTHOST.so, which the dialog layer loads on first use of a real dialog, so that nothing of
// Qt is needed by a program that never shows one. It creates a QApplication when the program
// has none (a plain C program calling the exports). Tests work its dialogs through the
// widgets (tests/qt_support). Its event loop drives the poll sources that dialogs watch
// (PollWatch), so that a search runs while the window keeps painting.
#pragma once

#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/dialog_host.h"

class QWidget;

namespace ps::ui::qt {

class DialogWindow;
class PollWatch;

class QtHost final : public DialogHost {
 public:
  // Routes platform::MessageBoxA to this host's message boxes; the destructor restores the
  // handler that was there before.
  QtHost();
  ~QtHost() override;

  // DialogHost.
  bool CanShowDialogs() const override { return true; }
  Size DialogBaseUnits(std::string_view fontFace, int fontPoints) override;
  std::unique_ptr<DialogView> CreateView(Dialog& dialog) override;
  void RunModalLoop(Dialog& dialog) override;
  int MessageBox(Dialog* owner, std::string_view text, std::string_view caption,
                 UINT type) override;
  void MessageBeep(UINT type) override;
  bool SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) override;
  bool KillTimer(Dialog& dialog, UINT_PTR id) override;
  DWORD GetTickCount() override;
  std::chrono::steady_clock::time_point Now() override;
  bool WatchPollSource(Dialog& dialog, PollSource& source) override;
  void UnwatchPollSource(Dialog& dialog, PollSource& source) override;
  std::optional<std::string> GetOpenFileName(Dialog* owner,
                                             const OpenFileOptions& options) override;
  int ShellOpen(std::string_view target) override;
  UINT_PTR OpenHelpPage(Dialog* owner, const std::filesystem::path& page) override;
  void CloseHelp(UINT_PTR helpWindow) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool PeekAndDispatch() override;

  // A window is going (its destructor).
  void WindowGone(DialogWindow* window);

 private:
  QWidget* TopWindow() const;
  std::vector<std::shared_ptr<PollWatch>>::iterator FindWatch(const Dialog& dialog,
                                                              const PollSource& source);

  ps::platform::MessageBoxHandler previousBoxHandler_;
  std::map<std::pair<Dialog*, UINT_PTR>, QTimer*> timers_;
  std::vector<DialogWindow*> windows_;
  std::vector<std::shared_ptr<PollWatch>> polls_;
  int waitCursor_ = 0;
  UINT_PTR helpPages_ = 0;
};

}  // namespace ps::ui::qt
