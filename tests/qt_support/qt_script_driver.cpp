// The one test driver of the Qt front end: it works the real dialogs of a QtHost through their
// widgets, as a user would, following a UI script (ui_support/ui_script.h). It finds the
// windows and controls by the object names the front end gives them ("dlg<template id>",
// "ctl<control id>") and answers message boxes and file dialogs by their buttons.
//
// It comes into a process three ways: linked into the Qt tests, loaded with dlopen by a plain C
// program before that program calls the exports, or preloaded (LD_PRELOAD) into the printscout
// tool. Once a QApplication exists it reads $PRINTSCOUT_QT_SCRIPT (the steps, or "@" and a
// file holding them) each time an outermost dialog opens, and runs one step per tick. A step
// that cannot be carried out ends the script with a line on stderr and closes the innermost
// dialog, so a test never hangs; a failed expectation is counted and the script goes on.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "ui_support/ui_script.h"

namespace {

using ps::ui::ParseUiScript;
using ps::ui::UiScriptStep;
using Kind = UiScriptStep::Kind;

constexpr int kTickMs = 30;
constexpr int kDialogWaitLimitMs = 10000;
constexpr int kEnabledWaitLimitMs = 60000;

struct DriverState {
  std::deque<UiScriptStep> steps;
  std::deque<int> answers;
  std::deque<std::string> files;
  QPointer<QWidget> outermost;  // the outermost dialog the script was read for
  int stepNumber = 0;
  int waitedMs = 0;  // for the dialog of the current step
  int pausedMs = 0;  // left of a "wait" step
  int failures = 0;
  bool abandoned = false;  // a step could not be carried out
};

DriverState& State() {
  static DriverState state;
  return state;
}

bool IsDialogWindow(const QWidget* widget) {
  return widget->isVisible() && widget->objectName().startsWith(QStringLiteral("dlg")) &&
         qobject_cast<const QDialog*>(widget) != nullptr;
}

// Whether window is owner's or owned by one of owner's windows, at any depth. (Not
// QWidget::isAncestorOf: that holds only within one window, and a dialog is a window.)
bool Owns(const QWidget* owner, const QWidget* window) {
  for (const QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
    if (up == owner) return true;
  }
  return false;
}

// The innermost open dialog: a shown dialog window that owns no other shown one.
QWidget* InnermostDialog() {
  QWidget* innermost = nullptr;
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (!IsDialogWindow(candidate)) continue;
    bool ownsAnother = false;
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != candidate && IsDialogWindow(other) && Owns(candidate, other)) {
        ownsAnother = true;
      }
    }
    if (!ownsAnother) innermost = candidate;
  }
  return innermost;
}

// The outermost open dialog: a shown dialog window that no other shown one owns.
QWidget* OutermostDialog() {
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (!IsDialogWindow(candidate)) continue;
    bool owned = false;
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != candidate && IsDialogWindow(other) && Owns(other, candidate)) {
        owned = true;
      }
    }
    if (!owned) return candidate;
  }
  return nullptr;
}

int TemplateIdOf(const QWidget* window) { return window->objectName().mid(3).toInt(); }

void LoadScriptFromEnvironment() {
  DriverState& state = State();
  state.steps.clear();
  state.answers.clear();
  state.files.clear();
  state.stepNumber = 0;
  state.waitedMs = 0;
  state.pausedMs = 0;
  const char* value = std::getenv("PRINTSCOUT_QT_SCRIPT");
  if (!value || !*value) return;
  std::string text = value;
  if (text.front() == '@') {
    QFile file(QString::fromLocal8Bit(text.substr(1)));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "printscout Qt script: cannot read %s\n", text.c_str() + 1);
      ++state.failures;
      return;
    }
    text = file.readAll().toStdString();
  }
  std::string error;
  auto steps = ParseUiScript(text, &error);
  if (!steps) {
    std::fprintf(stderr, "printscout Qt script: %s\n", error.c_str());
    ++state.failures;
    return;
  }
  state.steps.assign(steps->begin(), steps->end());
  state.abandoned = false;
}

// After a step that could not be carried out: a message box nobody answers is named and
// closed, then the dialogs close one by one from the innermost, so that the program ends.
void CloseWhatIsOpen() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    std::fprintf(stderr, "printscout Qt script: closing the message box \"%s\"\n",
                 box->text().toUtf8().constData());
    box->done(QMessageBox::Cancel);
    return;
  }
  if (QWidget* top = InnermostDialog()) top->close();
}

void Abandon(const std::string& why) {
  DriverState& state = State();
  std::fprintf(stderr, "printscout Qt script: step %d: %s\n", state.stepNumber, why.c_str());
  ++state.failures;
  state.abandoned = true;
  state.steps.clear();
  CloseWhatIsOpen();  // and at the next ticks what is still open
}

void Expectation(bool held, const std::string& what) {
  if (held) return;
  std::fprintf(stderr, "printscout Qt script: step %d: %s\n", State().stepNumber, what.c_str());
  ++State().failures;
}

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case ps::platform::IDOK:
      return QMessageBox::Ok;
    case ps::platform::IDYES:
      return QMessageBox::Yes;
    case ps::platform::IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Cancel;
  }
}

// A message box or file dialog that is up takes its queued answer. True when one was up.
bool AnswerModalWindow() {
  DriverState& state = State();
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (state.answers.empty()) return false;
    const int answer = state.answers.front();
    state.answers.pop_front();
    std::fprintf(stderr, "printscout Qt script: message box \"%s\" answered %d\n",
                 box->text().toUtf8().constData(), answer);
    if (QAbstractButton* button = box->button(ButtonOf(answer))) {
      button->click();
    } else {
      Abandon("the message box has no button for answer " + std::to_string(answer));
    }
    return true;
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    if (state.files.empty()) return false;
    const std::string path = state.files.front();
    state.files.pop_front();
    if (path.empty()) {
      files->reject();
    } else {
      files->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(files)->accept();  // QFileDialog checks the chosen file
    }
    return true;
  }
  return false;
}

int QtKeyOf(int vk) {
  switch (vk) {
    case ps::ui::VK_TAB:
      return Qt::Key_Tab;
    case ps::ui::VK_RETURN:
      return Qt::Key_Return;
    case ps::ui::VK_ESCAPE:
      return Qt::Key_Escape;
    case ps::ui::VK_SPACE:
      return Qt::Key_Space;
    case ps::ui::VK_F1:
      return Qt::Key_F1;
    case ps::ui::VK_UP:
      return Qt::Key_Up;
    case ps::ui::VK_DOWN:
      return Qt::Key_Down;
    case ps::ui::VK_LEFT:
      return Qt::Key_Left;
    default:
      return Qt::Key_Right;
  }
}

// A click where a user clicks: a push button in its middle, a check box or radio button near
// its left end (it takes clicks only on its indicator and text).
void ClickButton(QAbstractButton* button) {
  const bool isPushButton = qobject_cast<QPushButton*>(button) != nullptr;
  const QPoint at = isPushButton ? button->rect().center() : QPoint(6, button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// The text a user reads on a widget: a label's, a button's, an edit's; the window title of a
// dialog.
QString ShownText(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
  return widget->windowTitle();
}

void ExpectShownText(const QWidget* widget, const UiScriptStep& step) {
  const std::string shown = ShownText(widget).toStdString();
  Expectation(shown == step.text, "control " + std::to_string(step.id) + " shows \"" + shown +
                                      "\", not \"" + step.text + "\"");
}

// A list view's column, top to bottom, joined by ", ".
void ExpectColumn(const QWidget* widget, const UiScriptStep& step) {
  const auto* tree = qobject_cast<const QTreeWidget*>(widget);
  QStringList texts;
  for (int row = 0; tree && row < tree->topLevelItemCount(); ++row) {
    texts << tree->topLevelItem(row)->text(step.number);
  }
  const std::string shown = texts.join(QStringLiteral(", ")).toStdString();
  Expectation(tree && shown == step.text, "column " + std::to_string(step.number) + " of control " +
                                              std::to_string(step.id) + " shows \"" + shown +
                                              "\", not \"" + step.text + "\"");
}

// Carries out a step on a control of the innermost dialog; false (with why) when it cannot.
bool PerformOnControl(QWidget* top, const UiScriptStep& step, std::string* why) {
  QWidget* widget = top->findChild<QWidget*>(QStringLiteral("ctl%1").arg(step.id));
  if (!widget) {
    *why = "dialog " + std::to_string(TemplateIdOf(top)) + " has no control " +
           std::to_string(step.id);
    return false;
  }
  switch (step.kind) {
    case Kind::ExpectEnabled:
    case Kind::ExpectDisabled:
      Expectation(
          widget->isEnabled() == (step.kind == Kind::ExpectEnabled),
          "control " + std::to_string(step.id) +
              (step.kind == Kind::ExpectEnabled ? " should be enabled" : " should be disabled"));
      return true;
    case Kind::ExpectText:
      ExpectShownText(widget, step);
      return true;
    case Kind::ExpectColumn:
      ExpectColumn(widget, step);
      return true;
    case Kind::ExpectMasked: {
      auto* line = qobject_cast<QLineEdit*>(widget);
      Expectation(line && line->echoMode() != QLineEdit::Normal,
                  "control " + std::to_string(step.id) + " shows its password");
      return true;
    }
    default:
      break;
  }
  if (!widget->isEnabled() || !widget->isVisible()) {
    *why = "control " + std::to_string(step.id) + " is disabled or hidden";
    return false;
  }
  switch (step.kind) {
    case Kind::Click:
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        ClickButton(button);
        return true;
      }
      break;
    case Kind::Type:
      if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        if (step.text.empty()) QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, QString::fromStdString(step.text));
        return true;
      }
      break;
    case Kind::Select:
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // With the keyboard, item by item, as a user moves through a drop-down list.
        if (step.number >= combo->count()) break;
        combo->setFocus(Qt::OtherFocusReason);
        for (int guard = combo->count(); combo->currentIndex() != step.number && guard > 0;
             --guard) {
          QTest::keyClick(combo, combo->currentIndex() < step.number ? Qt::Key_Down : Qt::Key_Up);
        }
        if (combo->currentIndex() == step.number) return true;
        *why = "combo box " + std::to_string(step.id) + " does not reach item " +
               std::to_string(step.number);
        return false;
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
      QStringList parts = QString::fromStdString(step.text).split('.');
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

// Carries out a step; false (with why) when it cannot.
bool Perform(const UiScriptStep& step, std::string* why) {
  DriverState& state = State();
  switch (step.kind) {
    case Kind::Dialog:
    case Kind::UntilEnabled:  // Tick waited for it
      return true;
    case Kind::Wait:
      state.pausedMs = step.number;
      return true;
    case Kind::Answer:
      state.answers.push_back(step.number);
      return true;
    case Kind::File:
      state.files.push_back(step.text);
      return true;
    default:
      break;
  }
  QWidget* top = InnermostDialog();
  if (!top) {
    *why = "no dialog is open";
    return false;
  }
  switch (step.kind) {
    case Kind::Screenshot:
      if (top->grab().save(QString::fromStdString(step.text), "PNG")) return true;
      *why = "cannot write " + step.text;
      return false;
    case Kind::Key: {
      QWidget* target = QApplication::focusWidget();
      if (!target || target->window() != top) target = top;
      QTest::keyClick(target, static_cast<Qt::Key>(QtKeyOf(step.number)));
      return true;
    }
    case Kind::CloseBox:
      top->close();
      return true;
    case Kind::ExpectText:
      if (step.id != 0) break;
      ExpectShownText(top, step);
      return true;
    default:
      break;
  }
  return PerformOnControl(top, step, why);
}

void Tick() {
  DriverState& state = State();
  // A program may end one dialog and open the next without Qt running in between: a new
  // outermost window, not a tick without one, starts the next script.
  if (QWidget* outermost = OutermostDialog(); outermost && outermost != state.outermost) {
    state.outermost = outermost;
    LoadScriptFromEnvironment();
  }
  if (state.abandoned) {
    CloseWhatIsOpen();
    return;
  }
  if (AnswerModalWindow()) return;
  if (state.pausedMs > 0) {
    state.pausedMs -= kTickMs;
    return;
  }
  if (state.steps.empty()) return;
  const UiScriptStep step = state.steps.front();
  if (step.kind == Kind::Dialog) {
    QWidget* top = InnermostDialog();
    if (!top || TemplateIdOf(top) != step.id) {
      state.waitedMs += kTickMs;
      if (state.waitedMs > kDialogWaitLimitMs) {
        Abandon("dialog " + std::to_string(step.id) + " did not open");
      }
      return;
    }
  }
  if (step.kind == Kind::UntilEnabled) {
    QWidget* top = InnermostDialog();
    QWidget* widget =
        top ? top->findChild<QWidget*>(QStringLiteral("ctl%1").arg(step.id)) : nullptr;
    if (!widget || !widget->isEnabled()) {
      state.waitedMs += kTickMs;
      if (state.waitedMs > kEnabledWaitLimitMs) {
        Abandon("control " + std::to_string(step.id) + " did not become enabled");
      }
      return;
    }
  }
  state.waitedMs = 0;
  state.steps.pop_front();
  ++state.stepNumber;
  std::string why;
  if (!Perform(step, &why)) Abandon(why);
}

// Runs when a QApplication is made (or at once when one exists).
void StartDriver() {
  auto* timer = new QTimer(qApp);  // goes with the application
  QObject::connect(timer, &QTimer::timeout, &Tick);
  timer->start(kTickMs);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

extern "C" {

// What went wrong so far (failed expectations, steps that could not be carried out, scripts
// that could not be read); 0: nothing.
__attribute__((visibility("default"))) int PsQtDriverFailures(void) { return State().failures; }
// 1 when every step of the last script ran.
__attribute__((visibility("default"))) int PsQtDriverFinished(void) {
  return State().steps.empty() && !State().abandoned ? 1 : 0;
}

}  // extern "C"
