// DialogWindow: the Qt window of one dialog. It builds a widget per control from the
// template (dialog units converted with the dialog font's base units, as Windows does),
// mirrors every control change to its widget (DialogView), hands key presses to the dialog's
// PreTranslateMessage before Qt sees them, paints the dialog's own drawing and runs the modal
// loop.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <map>
#include <memory>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_host.h"
#include "ui/qt/qt_control_widgets.h"

namespace ps::ui::qt {

class QtHost;

class DialogWindow final : public QDialog, public DialogView {
 public:
  DialogWindow(QtHost& host, Dialog& dialog, QWidget* parent);
  ~DialogWindow() override;

  Dialog& dialog() const { return dialog_; }
  // The widget of the control with this id, null when none.
  ControlWidget* FindControl(int id) const;
  // Shows the window and runs its loop until the dialog ends.
  void RunLoop();

  // DialogView.
  void ControlChanged(Control& control, Change what) override;
  void RowChanged(Control& control, RowChange change, int row) override;
  void DialogChanged() override;
  void FocusChanged(Control* control) override;
  void Invalidate(const Rect* rect, bool erase) override;
  void Update(Control* control) override;
  Size TextExtent(std::string_view text) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A resizable template's window: the anchored controls follow its size.
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}  // Escape and closing belong to the dialog layer
  void accept() override {}

 private:
  ControlWidget* ControlOf(QWidget* widget) const;
  bool HandleKey(QKeyEvent& event);
  // The window's frame: title, window menu and, while the dialog's Close command is not
  // grey, the close box.
  static Qt::WindowFlags FrameFlags(bool closeEnabled);
  void SyncCloseButton();

  QtHost& host_;
  Dialog& dialog_;
  std::vector<std::unique_ptr<ControlWidget>> widgets_;
  std::map<const Control*, ControlWidget*> byControl_;
  QEventLoop* loop_ = nullptr;
  QMetaObject::Connection focusTracking_;
};

}  // namespace ps::ui::qt
