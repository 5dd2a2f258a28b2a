// The hand of the Qt test: a module that the plain C test program loads before it calls
// CallSNMPSettingsDlg. When the library's Qt front end creates its QApplication, this module
// starts a timer that waits for the SNMP settings dialog's window ("dlg3002") and then works
// it as a user would, one step per tick, through the widgets the front end names "ctl<id>":
// clicks radio buttons, types into the edits, picks combo items, and ends with OK, Cancel or
// the close box. What it finds wrong it counts; the C program reads the count.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Step = std::function<void(QWidget& dialog)>;

struct DriverState {
  std::vector<Step> steps;
  std::size_t next = 0;
  int failures = 0;
  std::string screenshotPath;
};

DriverState& State() {
  static DriverState state;
  return state;
}

void Fail(const std::string& message) {
  std::fprintf(stderr, "qt driver: %s\n", message.c_str());
  ++State().failures;
}

template <class T>
T* Control(QWidget& dialog, int id) {
  T* widget = dialog.findChild<T*>(QString("ctl%1").arg(id));
  if (!widget) Fail("no widget ctl" + std::to_string(id) + " of the expected kind");
  return widget;
}

Step Click(int id) {
  return [id](QWidget& dialog) {
    if (auto* button = Control<QAbstractButton>(dialog, id)) {
      if (!button->isEnabled()) {
        // The scenario cannot go on: end the dialog, so the test does not wait forever.
        Fail("ctl" + std::to_string(id) + " is disabled");
        dialog.close();
        return;
      }
      // A radio button takes clicks only on its indicator and text: click near its left end.
      const bool isPushButton = qobject_cast<QPushButton*>(button) != nullptr;
      const QPoint at = isPushButton ? button->rect().center() : QPoint(6, button->height() / 2);
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
  };
}

Step TypeInto(int id, const char* text) {
  return [id, text](QWidget& dialog) {
    if (auto* edit = Control<QLineEdit>(dialog, id)) {
      edit->setFocus();
      QTest::keyClicks(edit, text);
    }
  };
}

// Moves a drop-down list's choice down by `count` items with the keyboard, as a user does.
Step ChooseNextItem(int id, int count = 1) {
  return [id, count](QWidget& dialog) {
    if (auto* combo = Control<QComboBox>(dialog, id)) {
      combo->setFocus();
      for (int i = 0; i < count; ++i) QTest::keyClick(combo, Qt::Key_Down);
    }
  };
}

Step ExpectEnabled(int id, bool enabled) {
  return [id, enabled](QWidget& dialog) {
    if (auto* widget = Control<QWidget>(dialog, id); widget && widget->isEnabled() != enabled) {
      Fail("ctl" + std::to_string(id) + (enabled ? " should be enabled" : " should be disabled") +
           " (self " + std::to_string(widget->isEnabledTo(&dialog)) + ", window " +
           std::to_string(dialog.isEnabled()) + ")");
    }
  };
}

Step ExpectMasked(int id) {
  return [id](QWidget& dialog) {
    if (auto* edit = Control<QLineEdit>(dialog, id);
        edit && edit->echoMode() == QLineEdit::Normal) {
      Fail("ctl" + std::to_string(id) + " shows its password");
    }
  };
}

Step Screenshot() {
  return [](QWidget& dialog) {
    const std::string& path = State().screenshotPath;
    if (!path.empty() && !dialog.grab().save(QString::fromStdString(path))) {
      Fail("could not write " + path);
    }
  };
}

Step CloseBox() {
  return [](QWidget& dialog) { dialog.close(); };
}

QWidget* VisibleDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "dlg3002" && widget->isVisible()) return widget;
  }
  return nullptr;
}

void Tick() {
  DriverState& state = State();
  if (state.next >= state.steps.size()) return;
  QWidget* dialog = VisibleDialog();
  if (!dialog) return;
  state.steps[state.next++](*dialog);
}

// Runs when the front end creates its QApplication (or at once when one exists).
void StartDriver() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, &Tick);
  timer->start(30);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

extern "C" {

// The scenario of the next dialog: "ok-userpassword", "cancel" or "closebox". The screenshot
// (a PNG path, or null) is taken just before OK.
__attribute__((visibility("default"))) int PsQtDriverScenario(const char* scenario,
                                                              const char* screenshotPath) {
  DriverState& state = State();
  state.steps.clear();
  state.next = 0;
  state.screenshotPath = screenshotPath ? screenshotPath : "";
  const std::string name = scenario;
  enum : int { kV1V2 = 3020, kV3 = 3021, kBoth = 3022, kUseUserPassword = 3029 };
  enum : int { kUserName = 3026, kAuthPassword = 3030, kPrivProtocol = 3034, kPrivPassword = 3031 };
  if (name == "ok-userpassword") {
    state.steps = {ExpectEnabled(1, true),
                   ExpectEnabled(kUserName, false),
                   Click(kBoth),
                   Click(kUseUserPassword),
                   ExpectEnabled(1, false),
                   TypeInto(kUserName, "operator"),
                   TypeInto(kAuthPassword, "auth-secret"),
                   ExpectEnabled(1, true),
                   ChooseNextItem(kPrivProtocol),
                   ExpectEnabled(kPrivPassword, true),
                   ExpectEnabled(1, false),
                   TypeInto(kPrivPassword, "priv-secret"),
                   ExpectMasked(kAuthPassword),
                   ExpectMasked(kPrivPassword),
                   ExpectEnabled(1, true),
                   Screenshot(),
                   Click(1)};
  } else if (name == "cancel") {
    state.steps = {ExpectEnabled(kBoth, false), Click(kV3), Click(2)};
  } else if (name == "closebox") {
    state.steps = {Click(kV3), CloseBox()};
  } else {
    return 0;
  }
  return 1;
}

// What went wrong so far (0: nothing), and whether every step of the scenario ran.
__attribute__((visibility("default"))) int PsQtDriverFailures(void) { return State().failures; }
__attribute__((visibility("default"))) int PsQtDriverFinished(void) {
  return State().next == State().steps.size() ? 1 : 0;
}

}  // extern "C"
