// The Qt window of a dialog.
#include "ui/qt/qt_dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>
#include <cmath>

#include "ui/bitmap.h"
#include "ui/qt/qt_conversions.h"
#include "ui/qt/qt_host.h"

namespace ps::ui::qt {
namespace {

class QtPaintDC final : public PaintDC {
 public:
  explicit QtPaintDC(QPainter& painter) : painter_(painter) {}
  void DrawImage(const ImageList& list, int index, Point at, UINT /*style*/) override {
    if (const Bitmap* image = list.Image(index)) {
      painter_.drawImage(QPoint(at.x, at.y), ToQImage(*image));
    }
  }

 private:
  QPainter& painter_;
};

// The window icon of every dialog: the product's printer, the idle picture of the search
// animation (bitmap 139, frame 1 of seven 31 x 31 frames, magenta transparent).
QIcon ProductIcon() {
  ImageList frames;
  frames.Create(31, 31, ILC_MASK | ILC_COLOR4, 0, 7);
  if (const std::optional<Bitmap> strip = Bitmap::Load(139)) frames.Add(*strip, RGB(255, 0, 255));
  const Bitmap* idle = frames.Image(1);
  return idle ? QIcon(QPixmap::fromImage(ToQImage(*idle))) : QIcon();
}

}  // namespace

DialogWindow::DialogWindow(QtHost& host, Dialog& dialog, QWidget* parent)
    : QDialog(parent), host_(host), dialog_(dialog) {
  setObjectName(QStringLiteral("dlg%1").arg(dialog.TemplateId()));
  const DialogTemplate& t = *dialog.Template();
  setFont(DialogFont(t.fontFace, t.fontPoints));
  setWindowTitle(FromUtf8(dialog.GetWindowText()));
  setWindowFlags(FrameFlags(dialog.IsCloseCommandEnabled()));
  setWindowIcon(ProductIcon());
  setModal(true);
  const Rect client = dialog.MapDialogRect({0, 0, t.size.cx, t.size.cy});
  if (t.resizable) {
    // Never smaller than the template; the anchored controls follow (resizeEvent).
    setMinimumSize(client.Width(), client.Height());
    resize(client.Width(), client.Height());
  } else {
    setFixedSize(client.Width(), client.Height());
  }

  QWidget* previous = nullptr;
  for (const auto& control : dialog.Controls()) {
    auto widget = MakeControlWidget(*control, this);
    widget->widget()->installEventFilter(this);
    for (QWidget* child : widget->widget()->findChildren<QWidget*>()) {
      child->installEventFilter(this);
    }
    // The template's order is the tab order.
    if (control->GetStyle() & WS_TABSTOP) {
      if (previous) QWidget::setTabOrder(previous, widget->focusWidget());
      previous = widget->focusWidget();
    }
    byControl_[control.get()] = widget.get();
    widgets_.push_back(std::move(widget));
  }
  installEventFilter(this);
  focusTracking_ =
      QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (ControlWidget* widget = ControlOf(now)) {
          if (dialog_.GetFocus() != &widget->control()) widget->control().UserFocus();
        }
      });
}

DialogWindow::~DialogWindow() {
  // The child widgets go after the members (in QWidget's destructor); nothing may reach the
  // control widgets from then on.
  QObject::disconnect(focusTracking_);
  removeEventFilter(this);
  for (const auto& widget : widgets_) {
    widget->widget()->removeEventFilter(this);
    for (QWidget* child : widget->widget()->findChildren<QWidget*>())
      child->removeEventFilter(this);
  }
  hide();
  host_.WindowGone(this);
  byControl_.clear();
  widgets_.clear();
}

ControlWidget* DialogWindow::FindControl(int id) const {
  Control* control = dialog_.GetDlgItem(id);
  auto it = byControl_.find(control);
  return it == byControl_.end() ? nullptr : it->second;
}

ControlWidget* DialogWindow::ControlOf(QWidget* widget) const {
  for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
    for (const auto& candidate : widgets_) {
      if (candidate->widget() == w) return candidate.get();
    }
  }
  return nullptr;
}

void DialogWindow::RunLoop() {
  show();
  // The offscreen platform (tests) has no window stacking and says so on every call.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  activateWindow();
  // The dialog shows where the focus is from the start, as after a key.
  setAttribute(Qt::WA_KeyboardFocusChange);
  if (Control* focus = dialog_.GetFocus()) FocusChanged(focus);
  QEventLoop loop;
  loop_ = &loop;
  if (!dialog_.HasEnded()) loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  hide();
}

void DialogWindow::ControlChanged(Control& control, Change what) {
  auto it = byControl_.find(&control);
  if (it != byControl_.end()) it->second->Sync(what);
}

void DialogWindow::RowChanged(Control& control, RowChange change, int row) {
  auto it = byControl_.find(&control);
  if (it != byControl_.end()) it->second->SyncRow(change, row);
}

void DialogWindow::DialogChanged() {
  setWindowTitle(FromUtf8(dialog_.GetWindowText()));
  SyncCloseButton();
  if (dialog_.HasEnded() && loop_) loop_->quit();
}

Qt::WindowFlags DialogWindow::FrameFlags(bool closeEnabled) {
  // A title and the window menu, no context help; the close box only while the dialog's
  // Close command is not grey (a close box that does nothing would be a silent refusal).
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  if (closeEnabled) flags |= Qt::WindowCloseButtonHint;
  return flags;
}

void DialogWindow::SyncCloseButton() {
  const Qt::WindowFlags flags = FrameFlags(dialog_.IsCloseCommandEnabled());
  if (windowFlags() == flags) return;
  // setWindowFlags would hide the shown window; the window system is told directly instead.
  overrideWindowFlags(flags);
  if (QWindow* handle = windowHandle()) handle->setFlags(flags);
}

void DialogWindow::FocusChanged(Control* control) {
  auto it = byControl_.find(control);
  if (it == byControl_.end()) return;
  QWidget* target = it->second->focusWidget();
  if (target && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
  // The layer moves the focus for Tab and the dialog keys, and for the dialog's own code
  // (the first tab stop, GotoDlgCtrl): the focused control shows its focus cue, as it does
  // after a key on Windows. (Qt shows it only after a focus change by Qt's own Tab.)
  setAttribute(Qt::WA_KeyboardFocusChange);
  if (target) target->update();
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (dialog_.IsWindow()) dialog_.DispatchSize({width(), height()});
}

void DialogWindow::Invalidate(const Rect* rect, bool /*erase*/) {
  if (rect) {
    update(ToQRect(*rect));
  } else {
    update();
  }
}

void DialogWindow::Update(Control* control) {
  if (!control) {
    repaint();
    return;
  }
  auto it = byControl_.find(control);
  if (it != byControl_.end()) it->second->widget()->repaint();
}

Size DialogWindow::TextExtent(std::string_view text) {
  // Qt lays text out at fractional widths: the width is rounded up, so that a label sized to
  // the extent (as GetTextExtentPoint32 callers size them) holds its text on one line instead
  // of wrapping it.
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(FromUtf8(text)))),
          QFontMetrics(font()).height()};
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    return HandleKey(*static_cast<QKeyEvent*>(event));
  }
  return QDialog::eventFilter(watched, event);
}

bool DialogWindow::HandleKey(QKeyEvent& event) {
  const UINT vk = VirtualKeyOf(event);
  if (vk == 0 || !dialog_.IsWindow() || dialog_.HasEnded()) return false;
  if (ControlWidget* focused = ControlOf(QApplication::focusWidget())) {
    focused->control().UserFocus();
  }
  Msg msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  msg.modifiers = ModifiersOf(event.modifiers());
  if (event.key() == Qt::Key_Backtab) msg.modifiers |= MOD_SHIFT;
  return dialog_.DispatchKeyMessage(msg) != FALSE;
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  QtPaintDC dc(painter);
  dialog_.DispatchPaint(dc);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (dialog_.IsWindow() && !dialog_.HasEnded()) dialog_.DispatchClose();
}

}  // namespace ps::ui::qt
