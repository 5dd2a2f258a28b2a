// The base of every control of a dialog: id, kind, style, window text, enabled and visible
// state, focus, geometry, and the hook through which a control class of the dialogs (the
// hyperlink, for one) takes over a control's mouse, cursor and colours, as subclassing does on
// Windows. A control lives inside its Dialog from the moment the dialog's window is created
// (DoModal) until the window goes; dialog code reaches it with Dialog::GetDlgItem.
//
// Every change of state is passed to the dialog's host view, which mirrors it on screen. The
// User* calls are the host's side: they apply what the user did and send the control's
// notification to the dialog, as the window procedure of a Windows control does.
#pragma once

#include <string>
#include <string_view>

#include "ui/dialog_template.h"
#include "ui/ui_types.h"

namespace ps::ui {

class Dialog;
class Control;
class DialogHost;
struct NotifyInfo;

// What changed, so that a host view updates only what it must.
enum class Change {
  Text,  // window text
  Enabled,
  Visible,
  Geometry,    // position or size
  State,       // check state, selection, field values, edit selection
  Items,       // list rows, columns, combo or check-list items
  Appearance,  // invalidated: the host repaints and asks the hook for colours again
  Style,       // read-only, limit, bitmap, image list, scroll bar
};

// What happened to one row of a list view, so that a host view updates that row alone (rows
// arriving during a search must not rebuild the list, nor lose its scroll position).
enum class RowChange {
  Inserted,  // a new row at the index; the rows from there on moved down by one
  Removed,   // the row at the index went; the rows after it moved up by one
  Texts,     // a text (or the image) of the row
  State,     // the row's item state (selection, focus)
};

// Colours and font of a text control as its hook chooses them when it is painted
// (WM_CTLCOLOR reflected to the control).
struct TextAppearance {
  COLORREF textColor = 0;
  bool underline = false;
  bool transparentBackground = false;
};

// Subclassing: a hook sees a control's messages before the control does.
class ControlHook {
 public:
  virtual ~ControlHook() = default;
  // WM_NCHITTEST: true makes a static take mouse clicks (HTCLIENT); statics let them through
  // to the dialog otherwise.
  virtual bool WantsMouse(const Control&) const { return false; }
  // WM_LBUTTONDOWN; return true when handled (the click is not passed on).
  virtual bool OnLButtonDown(Control&) { return false; }
  // WM_SETCURSOR: true when the hook chose the cursor over the control (then *hand says
  // whether it is the hand cursor); false leaves the default cursor.
  virtual bool OnSetCursor(Control&, bool* hand) {
    (void)hand;
    return false;
  }
  // Reflected WM_CTLCOLOR: return true with *appearance filled to colour the control; false
  // leaves it to the parent (the default look).
  virtual bool OnCtlColor(Control&, TextAppearance* appearance) {
    (void)appearance;
    return false;
  }
  // The control's window is going (WM_NCDESTROY).
  virtual void OnDestroyed(Control&) {}
};

class Control {
 public:
  // Built by the dialog from its template; pixelRect is the template rectangle mapped with the
  // host's dialog base units.
  Control(Dialog& owner, const ControlTemplate& t, Rect pixelRect);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int GetDlgCtrlID() const { return id_; }
  ControlKind Kind() const { return kind_; }
  DWORD GetStyle() const { return style_; }
  Dialog& Owner() const { return owner_; }
  // Template rectangle in dialog units.
  const Rect& TemplateRect() const { return templateRect_; }
  const std::string& TemplateText() const { return templateText_; }

  // WM_SETTEXT / WM_GETTEXT. An edit also sends TextChanged (EN_CHANGE) on a set.
  virtual void SetWindowText(std::string_view text);
  virtual std::string GetWindowText() const { return text_; }
  int GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

  // Returns nonzero when the control was disabled before (as EnableWindow does).
  BOOL EnableWindow(BOOL enable);
  bool IsWindowEnabled() const { return enabled_; }
  // SW_HIDE hides, anything else shows; returns nonzero when it was visible before.
  BOOL ShowWindow(int nCmdShow);
  bool IsWindowVisible() const { return visible_; }
  // Gives this control the keyboard focus (even when it is disabled, as SetFocus does).
  void SetFocus();
  bool HasFocus() const;

  // Position and size in pixels, in the dialog's client coordinates.
  Rect GetWindowRect() const { return rect_; }
  // SWP_NOMOVE keeps the position, SWP_NOSIZE the size; other flags are accepted and ignored.
  BOOL SetWindowPos(int x, int y, int cx, int cy, UINT flags);

  // Marks the control for repainting; the host repaints it soon (or at UpdateWindow).
  void Invalidate(BOOL erase = TRUE);
  // Repaints the control now.
  void UpdateWindow();

  // Attaches a hook (null detaches). The hook is not owned; it must outlive the dialog's
  // window or detach itself.
  void SetHook(ControlHook* hook) { hook_ = hook; }
  ControlHook* Hook() const { return hook_; }

  // The colours the hook chooses for painting, or nothing for the default look.
  bool QueryAppearance(TextAppearance* appearance);
  // Whether the host should show the hand cursor over the control.
  bool WantsHandCursor();
  // Whether the control takes mouse clicks (buttons and edits always; statics through a hook).
  bool TakesMouse() const;

  // Host side.
  // WM_LBUTTONDOWN on the control: the hook first; returns true when it handled the click.
  bool UserMouseDown();
  // The user moved the focus to this control (the host's widget got it).
  void UserFocus();

 protected:
  void NotifyChanged(Change what);
  void NotifyRowChanged(RowChange change, int row);
  // Sends a notification to the dialog (WM_COMMAND / WM_NOTIFY from this control).
  void NotifyParent(Notify code);
  void NotifyParent(NotifyInfo& info);
  void SetTextSilently(std::string_view text) { text_ = text; }

 private:
  friend class Dialog;
  Dialog& owner_;
  int id_;
  ControlKind kind_;
  DWORD style_;
  Rect templateRect_;
  std::string templateText_;
  std::string text_;
  Rect rect_;
  bool enabled_;
  bool visible_;
  ControlHook* hook_ = nullptr;
};

}  // namespace ps::ui
