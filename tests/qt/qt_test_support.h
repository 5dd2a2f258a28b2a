// Running a dialog on the real Qt host (offscreen) while a test looks at its widgets.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_host.h"

namespace ps::ui::testing {

// The Qt host from PSQTHOST.so; loading it makes the QApplication.
inline DialogHost& QtHostForTests() { return CurrentHost(); }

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
