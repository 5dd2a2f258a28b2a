// QtHost: dialogs, message boxes, timers, the file dialog and the desktop's opener on Qt.
#include "ui/qt/qt_host.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "ui/qt/qt_conversions.h"
#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_poll_watch.h"
#include "ui/qt/shell_target.h"

namespace ps::ui::qt {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDNO;
using ps::platform::IDOK;
using ps::platform::IDYES;

// The icon sits in bits 4 to 7 of the Win32 type word and the buttons in bits 0 to 3, so each
// function masks out its own part: 0x24 gives 0x20 (question) here and 4 (yes/no) in ButtonsOf.
QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case ps::platform::MB_ICONSTOP:
      return QMessageBox::Critical;
    case ps::platform::MB_ICONQUESTION:
      return QMessageBox::Question;
    case ps::platform::MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case ps::platform::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsOf(UINT type) {
  switch (type & 0x0F) {
    case ps::platform::MB_OKCANCEL:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case ps::platform::MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    case ps::platform::MB_YESNOCANCEL:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

// Turns the button that exec() returned into the Win32 id. Anything but Ok, Yes or No counts as
// IDCANCEL.
int ResultOf(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

}  // namespace

QtHost::QtHost() {
  // The platform layer is the program's one copy, so its message boxes (those that have no
  // dialog to own them) reach the screen while Qt is up.
  previousBoxHandler_ =
      ps::platform::SetMessageBoxHandler([this](const ps::platform::MessageBoxRequest& request) {
        // The lambda holds this, so the handler must not outlive the host. No owner is needed, as
        // MessageBox picks its parent through TopWindow.
        return MessageBox(nullptr, request.text, request.caption, request.type);
      });
}

// The handler goes back first because the installed one calls into this object. The timers have no
// Qt parent, so the host must delete them itself.
QtHost::~QtHost() {
  ps::platform::SetMessageBoxHandler(std::move(previousBoxHandler_));
  polls_.clear();
  for (auto& [key, timer] : timers_) delete timer;
}

Size QtHost::DialogBaseUnits(std::string_view fontFace, int fontPoints) {
  return BaseUnitsOf(DialogFont(fontFace, fontPoints));
}

// An active modal widget wins, so a box opened over another box or file dialog is parented to that
// one. Otherwise the newest dialog window serves, or null when there is none.
QWidget* QtHost::TopWindow() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return windows_.empty() ? nullptr : windows_.back();
}

std::unique_ptr<DialogView> QtHost::CreateView(Dialog& dialog) {
  auto window = std::make_unique<DialogWindow>(*this, dialog, TopWindow());
  // The caller owns the window; windows_ keeps a plain pointer that WindowGone must remove.
  // TopWindow ran before this line, so a window never becomes its own parent.
  windows_.push_back(window.get());
  return window;
}

void QtHost::RunModalLoop(Dialog& dialog) {
  // The cast holds only for a view that CreateView made.
  auto* window = static_cast<DialogWindow*>(dialog.View());
  if (!window) return;
  window->RunLoop();
}

// Removes whatever refers to the window or its dialog. Watches and timers hold the dialog by
// address, so one left behind would call into a dialog that is gone.
void QtHost::WindowGone(DialogWindow* window) {
  std::erase(windows_, window);
  std::erase_if(polls_, [window](const std::shared_ptr<PollWatch>& watch) {
    if (&watch->dialog() != &window->dialog()) return false;
    watch->Stop();
    return true;
  });
  // Keys pair dialog and timer id, so one dialog may own several entries; erase returns the next
  // iterator to keep the walk valid.
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->first.first == &window->dialog()) {
      it->second->stop();
      it->second->deleteLater();
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

int QtHost::MessageBox(Dialog* /*owner*/, std::string_view text, std::string_view caption,
                       UINT type) {
  QMessageBox box(IconOf(type), FromUtf8(caption), FromUtf8(text), ButtonsOf(type), TopWindow());
  return ResultOf(box.exec());
}

void QtHost::MessageBeep(UINT) { QApplication::beep(); }

bool QtHost::SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) {
  // The reference points into the map, where a new key starts as null, so the assignment below
  // also stores the timer. A known id keeps its QTimer and is merely restarted with the new
  // period.
  QTimer*& timer = timers_[{&dialog, id}];
  if (!timer) {
    timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    Dialog* target = &dialog;
    QObject::connect(timer, &QTimer::timeout, [target, id] { target->DispatchTimer(id); });
  }
  // The period is at least 10 ms: 0 becomes 10, 55 stays 55. A zero interval would fire on every
  // pass of the event loop.
  timer->start(static_cast<int>(std::max<UINT>(elapseMs, 10)));
  return true;
}

bool QtHost::KillTimer(Dialog& dialog, UINT_PTR id) {
  auto it = timers_.find({&dialog, id});
  if (it == timers_.end()) return false;
  // The timer may be the one whose timeout is running.
  it->second->stop();
  it->second->deleteLater();
  // With the entry gone at once, a handler may set the same id again and get a fresh QTimer while
  // the old one awaits deletion.
  timers_.erase(it);
  return true;
}

// Only differences mean anything. The count wraps after 2^32 ms (about 49.7 days), and unsigned
// subtraction survives that: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms.
DWORD QtHost::GetTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::chrono::steady_clock::time_point QtHost::Now() { return std::chrono::steady_clock::now(); }

std::vector<std::shared_ptr<PollWatch>>::iterator QtHost::FindWatch(const Dialog& dialog,
                                                                    const PollSource& source) {
  return std::find_if(polls_.begin(), polls_.end(), [&](const std::shared_ptr<PollWatch>& watch) {
    return &watch->dialog() == &dialog && &watch->source() == &source;
  });
}

// Watching the same pair again adds no second watch; it only makes the existing one reread its
// descriptors and wake-up.
bool QtHost::WatchPollSource(Dialog& dialog, PollSource& source) {
  auto it = FindWatch(dialog, source);
  if (it == polls_.end()) {
    polls_.push_back(std::make_shared<PollWatch>(dialog, source));
    it = std::prev(polls_.end());
  }
  (*it)->Rearm();
  return true;
}

void QtHost::UnwatchPollSource(Dialog& dialog, PollSource& source) {
  auto it = FindWatch(dialog, source);
  if (it == polls_.end()) return;
  (*it)->Stop();
  // This drops just the host's reference. Inside the watch's own step, Fire holds another, and the
  // Stop above keeps it from re-arming afterwards.
  polls_.erase(it);
}

std::optional<std::string> QtHost::GetOpenFileName(Dialog* /*owner*/,
                                                   const OpenFileOptions& options) {
  QFileDialog dialog(TopWindow(), FromUtf8(options.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QString filter = FromUtf8(options.filterName);
  // Qt reads the patterns from the parentheses: "Text" with "*.txt" becomes "Text (*.txt)". A name
  // that already has a "(" is used unchanged.
  if (!filter.contains('(') && !options.filterPattern.empty()) {
    filter += QStringLiteral(" (%1)").arg(FromUtf8(options.filterPattern));
  }
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!options.defaultExtension.empty())
    dialog.setDefaultSuffix(FromUtf8(options.defaultExtension));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToUtf8(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
}

int QtHost::ShellOpen(std::string_view target) {
  // The desktop's opener runs with the URL as one argument (no shell). A link that is not a
  // valid URL is not opened at all (never as a file of that name).
  constexpr int kOpened = 42;         // any value above 32 is success
  constexpr int kNoAssociation = 31;  // SE_ERR_NOASSOC
  constexpr int kNotFound = 2;        // SE_ERR_FNF
  const std::optional<QUrl> url = ShellTargetUrl(FromUtf8(target));
  if (!url) return kNotFound;
  return QDesktopServices::openUrl(*url) ? kOpened : kNoAssociation;
}

UINT_PTR QtHost::OpenHelpPage(Dialog* /*owner*/, const std::filesystem::path& page) {
  const QUrl url =
      QUrl::fromLocalFile(QFileInfo(QString::fromStdString(page.string())).absoluteFilePath());
  // Counting before returning makes the first handle 1, leaving 0 to mean failure.
  return QDesktopServices::openUrl(url) ? ++helpPages_ : 0;
}

// The desktop's viewer is a program of its own; there is no window of ours to close.
void QtHost::CloseHelp(UINT_PTR) {}

void QtHost::BeginWaitCursor() {
  // Qt stacks override cursors, so only the outermost Begin sets one and only its matching End
  // restores it.
  if (waitCursor_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtHost::EndWaitCursor() {
  // An End without a Begin is ignored; a negative count would stop the next Begin from showing the
  // cursor.
  if (waitCursor_ > 0 && --waitCursor_ == 0) QApplication::restoreOverrideCursor();
}

bool QtHost::PeekAndDispatch() {
  QCoreApplication::sendPostedEvents();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  // Handles what is pending without waiting for more; false means the dispatcher processed nothing
  // or does not exist.
  return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

}  // namespace ps::ui::qt
