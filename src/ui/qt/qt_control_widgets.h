// The Qt widget of each control kind, and the mirroring between them: a ControlWidget shows
// its control's state (Sync) and turns what the user does to the widget into the control's
// User* calls, after which it shows the control's state again (the layer may have refused or
// cut what the user did, as a Windows control would).
#pragma once

#include <QFont>
#include <QWidget>
#include <memory>

#include "ui/control.h"

namespace ps::ui::qt {

class ControlWidget {
 public:
  explicit ControlWidget(Control& control) : control_(control) {}
  virtual ~ControlWidget() = default;
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  Control& control() const { return control_; }
  QWidget* widget() const { return widget_; }
  // The widget that takes the keyboard focus for the control.
  virtual QWidget* focusWidget() const { return widget_; }

  // Shows the control's state in the widget.
  void Sync(Change what);
  void SyncAll();
  // One row of a list changed; a list widget updates that row alone, the default shows all
  // items again.
  virtual void SyncRow(RowChange change, int row) {
    (void)change;
    (void)row;
    Sync(Change::Items);
  }

 protected:
  // Kind-specific state: text, checks, items, selection, style.
  virtual void SyncContent(Change what) = 0;
  // The widget's height for the template's height (a drop-down list's template height holds
  // its open list).
  virtual int HeightFor(int templateHeight) const { return templateHeight; }
  // What Forward shows again after the user's action: everything, unless a widget knows that
  // only part of its state can differ (a list's rows never do).
  virtual void SyncAfterUserAction() { SyncAll(); }
  // Applies a user action to the control (queued: Qt's signal has returned when it runs, so
  // handlers may change the widget freely), then shows the control's state again.
  template <class Action>
  void Forward(Action action);
  void SetWidget(QWidget* widget);

  Control& control_;
  QWidget* widget_ = nullptr;
};

// The widget for a control, a child of parent, in the dialog's font.
std::unique_ptr<ControlWidget> MakeControlWidget(Control& control, QWidget* parent);

}  // namespace ps::ui::qt
