// DialogHost: what puts dialogs on a screen. A host runs a dialog modally and offers the
// services dialog code needs from the desktop: message boxes, timers, a tick count, the
// open-file dialog, opening a URL or help page, the wait cursor, repainting at once and
// pumping queued input. Its event loop also drives the poll sources a dialog watches (a
// request loop running a search), so that no handler ever waits on the network.
//
// Two hosts exist: QtHost (src/ui/qt, Qt 6 widgets), which lives in the plugin module
// PSQTHOST.so that the layer loads on first use of a real dialog, so that the library itself
// never needs a display or Qt; and ScriptedHost (tests/ui_support), the window-less host of the
// tests. When neither can be had, a headless host refuses to show dialogs (DoModal returns -1)
// and writes message boxes to the debug log.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui_types.h"

namespace ps::ui {

class Control;
class Dialog;
class PollSource;
enum class Change;
enum class RowChange;

// The host's window for one dialog: it mirrors control changes on screen.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // A control changed (text, state, items, ...); the widget follows.
  virtual void ControlChanged(Control& control, Change what) = 0;
  // One row of a list changed (inserted, removed, its texts or its state): a view that can
  // update that row alone does so; the default shows the whole list again.
  virtual void RowChanged(Control& control, RowChange change, int row);
  // The caption or the Close command changed, or the dialog ended (HasEnded).
  virtual void DialogChanged() = 0;
  // The focus moved to the control (by dialog code).
  virtual void FocusChanged(Control* control) = 0;
  // Part of the client area (pixels; null: all) needs repainting (OnPaint).
  virtual void Invalidate(const Rect* rect, bool erase) = 0;
  // Repaint now: the control, or the dialog's invalid area when null.
  virtual void Update(Control* control) = 0;
  // The text's extent in the dialog's font, pixels.
  virtual Size TextExtent(std::string_view text) = 0;
};

// GetOpenFileNameA's options as the dialogs use them.
struct OpenFileOptions {
  std::string title;             // empty: the host's default
  std::string filterName;        // "ID Files (*.id)"
  std::string filterPattern;     // "*.id"
  std::string defaultExtension;  // "id": added when the typed name has none
  std::string initialFile;       // "*.id"
  bool fileMustExist = true;     // OFN_FILEMUSTEXIST
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // False for the headless host: DoModal then returns -1 at once.
  virtual bool CanShowDialogs() const = 0;
  // The dialog font's average character width and height in pixels (Windows' dialog base
  // units); a dialog unit is width / 4 horizontally and height / 8 vertically.
  virtual Size DialogBaseUnits(std::string_view fontFace, int fontPoints) = 0;
  // Builds the window for a dialog whose controls now exist (before OnInitDialog).
  virtual std::unique_ptr<DialogView> CreateView(Dialog& dialog) = 0;
  // Shows the window and dispatches input and timers until dialog.HasEnded(). Called after
  // OnInitDialog, and only when the dialog did not end during it.
  virtual void RunModalLoop(Dialog& dialog) = 0;

  // MessageBoxA: buttons and icon from type (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL;
  // MB_ICONSTOP, MB_ICONEXCLAMATION, MB_ICONINFORMATION, MB_ICONQUESTION). owner may be null.
  virtual int MessageBox(Dialog* owner, std::string_view text, std::string_view caption,
                         UINT type) = 0;
  // MessageBeep.
  virtual void MessageBeep(UINT type) = 0;

  // Timers of a dialog, by id; WM_TIMER goes to dialog.DispatchTimer. Setting an existing id
  // restarts it.
  virtual bool SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) = 0;
  virtual bool KillTimer(Dialog& dialog, UINT_PTR id) = 0;
  // GetTickCount: milliseconds on a monotonic clock (wraps at 2^32).
  virtual DWORD GetTickCount() = 0;
  // The same monotonic clock as a time point that does not wrap: the clock for a request
  // loop that a dialog runs (RequestLoop::Options::clock), so that the test host's virtual
  // clock makes its timeouts pass.
  virtual std::chrono::steady_clock::time_point Now() = 0;

  // While the dialog's window exists, the host's event loop drives `source`: it watches the
  // source's descriptors for reading and arms one timer for its NextWakeup(), and calls
  // source.Step() when either comes, reading both anew after every step. Watching a source
  // that is watched already reads both anew (after a handler gave it new work). Never a busy
  // loop and never a blocking wait. The watch ends with UnwatchPollSource or with the
  // dialog's window; the source must outlive it. False when the host cannot drive it.
  virtual bool WatchPollSource(Dialog& dialog, PollSource& source) = 0;
  // No step runs after this returns (also when called from inside the source's step).
  virtual void UnwatchPollSource(Dialog& dialog, PollSource& source) = 0;

  // GetOpenFileNameA: the chosen file's full path, nothing when the user cancelled.
  virtual std::optional<std::string> GetOpenFileName(Dialog* owner,
                                                     const OpenFileOptions& options) = 0;
  // ShellExecute "open": opens a URL (or a file) with the desktop's opener, started with an
  // argument vector and never through a shell. A text that starts with a URL scheme is only
  // ever opened as that URL: when it is not a valid one, the call fails (it is never taken
  // for a file of that name). Returns a value above 32 on success, as ShellExecute does; 0
  // or another value of 32 or below on failure.
  virtual int ShellOpen(std::string_view target) = 0;
  // Opens an HTML help page with the desktop's opener; returns a nonzero handle for the help
  // window on success (CloseHelp takes it back), 0 on failure.
  virtual UINT_PTR OpenHelpPage(Dialog* owner, const std::filesystem::path& page) = 0;
  virtual void CloseHelp(UINT_PTR helpWindow) = 0;

  // The wait cursor (nesting counts).
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  // PeekMessage with removal, then translate and dispatch: handles one pending piece of input
  // or one due timer; false when nothing was pending.
  virtual bool PeekAndDispatch() = 0;
};

// The current host: the one installed with SetDialogHost, else (loaded once, on first use)
// QtHost from PSQTHOST.so when a display can be had, else the headless host. Never null.
DialogHost& CurrentHost();
// Installs a host that is not owned and must outlive its installation (null: back to the
// automatic choice). Returns the previously installed one.
DialogHost* SetDialogHost(DialogHost* host);

// A message box with no dialog to own it, through the current host.
int ShowMessageBox(std::string_view text, std::string_view caption, UINT type);

}  // namespace ps::ui
