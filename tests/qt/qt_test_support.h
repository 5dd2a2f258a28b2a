// Running a dialog on the real Qt host (offscreen) while a test looks at its widgets.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>

#include "ui/dialog.h"
#include "ui/dialog_host.h"

namespace ps::ui::testing {

// The offscreen platform, the module folder and a runtime folder of the build's, unless the
// environment names them already.
inline void PrepareQtEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PRINTSCOUT_MODULE_PATH", PS_TEST_MODULE_DIR, 0);
  setenv("XDG_RUNTIME_DIR", PS_TEST_QT_RUNTIME_DIR, 0);
}

// The Qt host from PSQTHOST.so; loading it makes the QApplication.
inline DialogHost& QtHostForTests() {
  PrepareQtEnvironment();
  return CurrentHost();
}

// Where the screenshots go: <build>/tests/ui/screenshots.
inline std::string BinaryDir() {
  const char* binary = std::getenv("PRINTSCOUT_BINARY_DIR");
  return binary && *binary ? binary : PS_TEST_BINARY_DIR;
}

// The window of dialog `templateId`, once it is shown.
inline QWidget* FindDialogWindow(int templateId) {
  const QString name = QStringLiteral("dlg%1").arg(templateId);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) return widget;
  }
  return nullptr;
}

template <class T>
T* FindControlWidget(QWidget* window, int id) {
  return window->findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// Lets Qt deliver what is queued (the widgets hand user input to the controls queued).
inline void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Runs the dialog modally; once its window shows, `body` runs with it and should end the
// dialog (if it does not, it is ended with IDCANCEL). Returns DoModal's result.
inline int RunShown(Dialog& dialog, const std::function<void(QWidget*)>& body) {
  QtHostForTests();
  bool ran = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = FindDialogWindow(dialog.TemplateId());
    if (!window || ran) return;
    ran = true;
    poll.stop();
    ProcessEvents();
    body(window);
    if (!dialog.HasEnded()) dialog.EndDialog(ps::platform::IDCANCEL);
  });
  poll.start();
  return dialog.DoModal();
}

}  // namespace ps::ui::testing
