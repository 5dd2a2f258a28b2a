// QtHost: dialogs, message boxes, timers, the file dialog, the desktop's opener and the
// script runner on Qt.
#include "ui/qt/qt_host.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/qt_conversions.h"
#include "ui/qt/qt_dialog_window.h"

namespace ps::ui::qt {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDNO;
using ps::platform::IDOK;
using ps::platform::IDYES;

constexpr int kStepDelayMs = 30;
constexpr int kDialogWaitLimitMs = 10000;
constexpr int kDialogPollMs = 50;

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

void SendKey(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

int QtKeyOf(int vk) {
  switch (vk) {
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_F1:
      return Qt::Key_F1;
    case VK_UP:
      return Qt::Key_Up;
    case VK_DOWN:
      return Qt::Key_Down;
    case VK_LEFT:
      return Qt::Key_Left;
    default:
      return Qt::Key_Right;
  }
}

}  // namespace

QtHost::QtHost() {
  stepTimer_.setSingleShot(true);
  QObject::connect(&stepTimer_, &QTimer::timeout, [this] { RunStep(); });
  // The platform layer is the program's one copy, so its message boxes (those that have no
  // dialog to own them) reach the screen while Qt is up.
  previousBoxHandler_ =
      ps::platform::SetMessageBoxHandler([this](const ps::platform::MessageBoxRequest& request) {
        return MessageBox(nullptr, request.text, request.caption, request.type);
      });
}

QtHost::~QtHost() {
  ps::platform::SetMessageBoxHandler(std::move(previousBoxHandler_));
  for (auto& [key, timer] : timers_) delete timer;
}

Size QtHost::DialogBaseUnits(std::string_view fontFace, int fontPoints) {
  return BaseUnitsOf(DialogFont(fontFace, fontPoints));
}

QWidget* QtHost::TopWindow() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return windows_.empty() ? nullptr : windows_.back();
}

std::unique_ptr<DialogView> QtHost::CreateView(Dialog& dialog) {
  if (windows_.empty()) LoadScript();
  auto window = std::make_unique<DialogWindow>(*this, dialog, TopWindow());
  windows_.push_back(window.get());
  return window;
}

void QtHost::RunModalLoop(Dialog& dialog) {
  auto* window = static_cast<DialogWindow*>(dialog.View());
  if (!window) return;
  if (!steps_.empty() && !stepTimer_.isActive()) ScheduleStep(kStepDelayMs);
  window->RunLoop();
}

void QtHost::WindowGone(DialogWindow* window) {
  std::erase(windows_, window);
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
  if (!answers_.empty()) {
    const int answer = answers_.front();
    answers_.pop_front();
    std::fprintf(stderr, "printscout Qt script: message box \"%.*s\" answered %d\n",
                 static_cast<int>(text.size()), text.data(), answer);
    return answer;
  }
  QMessageBox box(IconOf(type), FromUtf8(caption), FromUtf8(text), ButtonsOf(type), TopWindow());
  return ResultOf(box.exec());
}

void QtHost::MessageBeep(UINT) { QApplication::beep(); }

bool QtHost::SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) {
  QTimer*& timer = timers_[{&dialog, id}];
  if (!timer) {
    timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    Dialog* target = &dialog;
    QObject::connect(timer, &QTimer::timeout, [target, id] { target->DispatchTimer(id); });
  }
  timer->start(static_cast<int>(std::max<UINT>(elapseMs, 10)));
  return true;
}

bool QtHost::KillTimer(Dialog& dialog, UINT_PTR id) {
  auto it = timers_.find({&dialog, id});
  if (it == timers_.end()) return false;
  // The timer may be the one whose timeout is running.
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
  return true;
}

DWORD QtHost::GetTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<std::string> QtHost::GetOpenFileName(Dialog* /*owner*/,
                                                   const OpenFileOptions& options) {
  if (!files_.empty()) {
    std::string path = files_.front();
    files_.pop_front();
    if (path.empty()) return std::nullopt;
    return path;
  }
  QFileDialog dialog(TopWindow(), FromUtf8(options.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QString filter = FromUtf8(options.filterName);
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
  // The desktop's opener runs with the URL as one argument (no shell). A text without a
  // scheme is a file path, made absolute so that it can never be taken for an option.
  const QString text = FromUtf8(target);
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().size() < 2) {
    url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
  }
  constexpr int kOpened = 42;         // any value above 32 is success
  constexpr int kNoAssociation = 31;  // SE_ERR_NOASSOC
  return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

UINT_PTR QtHost::OpenHelpPage(Dialog* /*owner*/, const std::filesystem::path& page) {
  const QUrl url =
      QUrl::fromLocalFile(QFileInfo(QString::fromStdString(page.string())).absoluteFilePath());
  return QDesktopServices::openUrl(url) ? ++helpPages_ : 0;
}

// The desktop's viewer is a program of its own; there is no window of ours to close.
void QtHost::CloseHelp(UINT_PTR) {}

void QtHost::BeginWaitCursor() {
  if (waitCursor_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtHost::EndWaitCursor() {
  if (waitCursor_ > 0 && --waitCursor_ == 0) QApplication::restoreOverrideCursor();
}

bool QtHost::PeekAndDispatch() {
  QCoreApplication::sendPostedEvents();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

// --- The script ----------------------------------------------------------------------------------

void QtHost::LoadScript() {
  steps_.clear();
  answers_.clear();
  files_.clear();
  stepNumber_ = 0;
  const char* value = std::getenv("PRINTSCOUT_QT_SCRIPT");
  if (!value || !*value) return;
  std::string text = value;
  if (text.front() == '@') {
    QFile file(QString::fromLocal8Bit(text.substr(1)));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "printscout Qt script: cannot read %s\n", text.c_str() + 1);
      return;
    }
    text = file.readAll().toStdString();
  }
  std::string error;
  auto steps = ParseUiScript(text, &error);
  if (!steps) {
    std::fprintf(stderr, "printscout Qt script: %s\n", error.c_str());
    return;
  }
  steps_.assign(steps->begin(), steps->end());
}

void QtHost::ScheduleStep(int delayMs) { stepTimer_.start(delayMs); }

void QtHost::FailScript(const std::string& why) {
  std::fprintf(stderr, "printscout Qt script: step %d: %s\n", stepNumber_, why.c_str());
  steps_.clear();
  if (DialogWindow* top = TopDialogWindow()) top->dialog().EndDialog(IDCANCEL);
}

void QtHost::RunStep() {
  if (steps_.empty()) return;
  const UiScriptStep step = steps_.front();
  if (step.kind == UiScriptStep::Kind::Dialog) {
    DialogWindow* top = TopDialogWindow();
    if (!top || top->dialog().TemplateId() != step.id || !top->isVisible()) {
      dialogWaitMs_ += kDialogPollMs;
      if (dialogWaitMs_ > kDialogWaitLimitMs) {
        FailScript("dialog " + std::to_string(step.id) + " did not open");
      } else {
        ScheduleStep(kDialogPollMs);
      }
      return;
    }
  }
  dialogWaitMs_ = 0;
  steps_.pop_front();
  ++stepNumber_;
  // The next step is due before this one runs: a click may open a dialog whose own loop then
  // runs the rest of the script.
  ScheduleStep(step.kind == UiScriptStep::Kind::Wait ? step.number : kStepDelayMs);
  std::string why;
  if (!PerformStep(step, &why)) FailScript(why);
}

bool QtHost::PerformStep(const UiScriptStep& step, std::string* why) {
  using Kind = UiScriptStep::Kind;
  switch (step.kind) {
    case Kind::Dialog:
    case Kind::Wait:
      return true;
    case Kind::Answer:
      answers_.push_back(step.number);
      return true;
    case Kind::File:
      files_.push_back(step.text);
      return true;
    default:
      break;
  }
  DialogWindow* top = TopDialogWindow();
  if (!top) {
    *why = "no dialog is open";
    return false;
  }
  if (step.kind == Kind::Screenshot) {
    if (!top->grab().save(QString::fromStdString(step.text), "PNG")) {
      *why = "cannot write " + step.text;
      return false;
    }
    return true;
  }
  if (step.kind == Kind::Key) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != top) target = top;
    SendKey(target, QtKeyOf(step.number),
            step.number == VK_SPACE ? QStringLiteral(" ") : QString());
    return true;
  }
  ControlWidget* control = top->FindControl(step.id);
  if (!control) {
    *why = "dialog " + std::to_string(top->dialog().TemplateId()) + " has no control " +
           std::to_string(step.id);
    return false;
  }
  QWidget* widget = control->widget();
  if (!widget->isEnabled() || !widget->isVisible()) {
    *why = "control " + std::to_string(step.id) + " is disabled or hidden";
    return false;
  }
  switch (step.kind) {
    case Kind::Click:
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
        return true;
      }
      break;
    case Kind::Type:
      if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        if (step.text.empty()) SendKey(line, Qt::Key_Delete);
        for (QChar c : FromUtf8(step.text)) SendKey(line, 0, QString(c));
        return true;
      }
      break;
    case Kind::Select:
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (step.number >= combo->count()) break;
        combo->setCurrentIndex(step.number);
        emit combo->activated(step.number);
        return true;
      }
      if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        if (QTreeWidgetItem* item = tree->topLevelItem(step.number)) {
          tree->setCurrentItem(item);
          return true;
        }
      }
      if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (step.number < list->count()) {
          list->setCurrentRow(step.number);
          return true;
        }
      }
      break;
    case Kind::Check:
      if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (QListWidgetItem* item = list->item(step.number)) {
          item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
          return true;
        }
      }
      break;
    case Kind::IpAddress: {
      QList<QLineEdit*> fields = widget->findChildren<QLineEdit*>();
      QStringList parts = FromUtf8(step.text).split('.');
      if (fields.size() != 4 || parts.size() != 4) break;
      for (int i = 0; i < 4; ++i) {
        fields[i]->setText(parts[i]);
        emit fields[i]->textEdited(parts[i]);
      }
      return true;
    }
    default:
      break;
  }
  *why = "cannot do that to control " + std::to_string(step.id);
  return false;
}

}  // namespace ps::ui::qt
