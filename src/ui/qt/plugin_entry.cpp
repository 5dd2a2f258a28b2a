// The plugin's one export: makes the Qt host, and the QApplication when the program has
// none. The QApplication made here lives for the rest of the process: Qt cannot be started
// twice, and the process ends it.
#include <QApplication>
#include <QThread>
#include <cstdlib>

#include "ui/host_plugin.h"
#include "ui/qt/display_check.h"
#include "ui/qt/qt_host.h"

extern "C" __attribute__((visibility("default"))) ps::ui::DialogHost* PsQtHostCreate() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // A program with a QCoreApplication or QGuiApplication only cannot show widgets, and Qt
    // allows one application object per process.
    if (!qobject_cast<QApplication*>(existing)) return nullptr;
    if (existing->thread() != QThread::currentThread()) return nullptr;
  } else {
    if (!ps::ui::qt::CanOpenDisplay()) return nullptr;
    static int argc = 1;
    static char name[] = "printscout";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // see above: never deleted
  }
  return new ps::ui::qt::QtHost();  // owned by the dialog layer for the life of the process
}
