// Dialog: a modal dialog built from a template, in the manner of MFC's CDialog. Derived
// classes register handlers per control id and notification (the message map), override
// OnInitDialog, OnOK, OnCancel, DoDataExchange and PreTranslateMessage, and run with DoModal.
//
// The window and its controls exist from DoModal's start until the dialog ends: before and
// after, GetDlgItem gives null and the Win32-style helpers do nothing. Everything a dialog
// shows goes through its DialogHost (Qt widgets, or the scripted host of the tests).
//
// Dispatch follows MFC: the first handler registered for a control id and notification runs;
// the Clicked notification of IDOK and IDCANCEL without a handler runs OnOK / OnCancel;
// control notifications that arrive while UpdateData runs are dropped (MFC's notify lockout),
// so data exchange never re-enters the dialog's handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/check_list_box.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog_template.h"
#include "ui/edit.h"
#include "ui/ip_address_ctrl.h"
#include "ui/list_view.h"
#include "ui/static_control.h"
#include "ui/ui_types.h"

namespace ps::ui {

class CDataExchange;
class DialogHost;
class DialogView;
class PollSource;

// A notification as a handler receives it (WM_COMMAND / WM_NOTIFY). The list-view fields
// are those of NMLISTVIEW; `field` is the IP address field of FieldChanged.
struct NotifyInfo {
  int id = 0;
  Notify code = Notify::Clicked;
  int item = -1;
  int subItem = 0;
  UINT newState = 0;
  UINT oldState = 0;
  UINT changed = 0;  // LVIF_STATE for a state change
  int field = -1;
  LRESULT result = 0;  // the handler's *pResult
};

// A queued input message as PreTranslateMessage sees it. controlId is the id of the control
// with the focus (0 when the dialog itself has it).
struct Msg {
  UINT message = 0;  // WM_KEYDOWN, WM_KEYUP, WM_CHAR
  int controlId = 0;
  WPARAM wParam = 0;  // the virtual key
  LPARAM lParam = 0;
  UINT modifiers = 0;  // MOD_SHIFT, MOD_CONTROL, MOD_ALT
};

// Drawing in OnPaint.
class PaintDC {
 public:
  virtual ~PaintDC() = default;
  // ImageList_Draw: image `index` with its top-left corner at `at` (pixels, client
  // coordinates). style is ILD_NORMAL.
  virtual void DrawImage(const ImageList& list, int index, Point at, UINT style) = 0;
};

class Dialog {
 public:
  using CommandHandler = std::function<void()>;
  using NotifyHandler = std::function<void(NotifyInfo&)>;
  using TimerHandler = std::function<void(UINT_PTR id)>;
  using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

  // templateId names resources/dialogs/<id>.dlg. parent may be null (all callers pass none).
  explicit Dialog(int templateId, Dialog* parent = nullptr);
  // A dialog from a template of the caller's (tests); the template must outlive the dialog.
  explicit Dialog(const DialogTemplate& dialogTemplate, Dialog* parent = nullptr);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally: creates the window and controls, calls OnInitDialog, dispatches
  // input and timers until EndDialog, then destroys the window. Returns the EndDialog result,
  // or -1 when the dialog cannot be shown (no template, no host that can show windows).
  virtual int DoModal();
  // Ends the modal run with `result` once the current handler returns.
  void EndDialog(int result);
  // Between window creation and its end (MFC: m_hWnd is set).
  // From window creation until it is destroyed at the end of DoModal (MFC: m_hWnd is set);
  // still true in the handler that called EndDialog.
  bool IsWindow() const { return created_; }
  bool HasEnded() const { return ended_; }
  int ModalResult() const { return result_; }
  int TemplateId() const { return templateId_; }
  // Null when the template is missing.
  const DialogTemplate* Template() const { return template_; }
  Dialog* Parent() const { return parent_; }

  // Controls. Null when there is no such control or the window does not exist.
  Control* GetDlgItem(int id) const;
  // The control as its class, null when missing or of another kind.
  template <class T>
  T* GetDlgItemAs(int id) const;
  Button* GetButton(int id) const { return GetDlgItemAs<Button>(id); }
  Edit* GetEdit(int id) const { return GetDlgItemAs<Edit>(id); }
  Static* GetStatic(int id) const { return GetDlgItemAs<Static>(id); }
  ComboBox* GetComboBox(int id) const { return GetDlgItemAs<ComboBox>(id); }
  ListView* GetListView(int id) const { return GetDlgItemAs<ListView>(id); }
  CheckListBox* GetCheckListBox(int id) const { return GetDlgItemAs<CheckListBox>(id); }
  IpAddressCtrl* GetIpAddressCtrl(int id) const { return GetDlgItemAs<IpAddressCtrl>(id); }
  // Every control in template (tab) order.
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  // The controls of the group that `member` belongs to: from the nearest control at or before
  // it with WS_GROUP (or the first control) up to the next control with WS_GROUP.
  std::vector<Control*> GroupOf(const Control& member) const;

  // Win32 helpers; each does nothing (or returns empty/0) for a missing control.
  void SetDlgItemText(int id, std::string_view text);
  std::string GetDlgItemText(int id) const;
  void CheckDlgButton(int id, int check);
  UINT IsDlgButtonChecked(int id) const;
  // Checks `check` and unchecks every other radio button with an id in first..last.
  void CheckRadioButton(int first, int last, int check);
  void EnableDlgItem(int id, BOOL enable);
  void ShowDlgItem(int id, int nCmdShow);
  // Moves the focus to the control (as WM_NEXTDLGCTL with a handle: an edit's text is
  // selected). Null does nothing.
  void GotoDlgCtrl(Control* control);
  Control* GetFocus() const { return focus_; }
  // The default push button's id (DM_GETDEFID): the button with BS_DEFPUSHBUTTON, else IDOK.
  int GetDefID() const;

  // The dialog's caption.
  void SetWindowText(std::string_view caption);
  const std::string& GetWindowText() const { return caption_; }

  // Runs DoDataExchange: TRUE saves control contents into members (and validates), FALSE
  // loads members into the controls. Returns FALSE when a check failed (CDataExchange::Fail).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Host services for the dialog's own code.
  // MessageBoxA with this dialog as owner; returns IDOK, IDCANCEL, IDYES or IDNO.
  int MessageBox(std::string_view text, std::string_view caption = {},
                 UINT type = ps::platform::MB_OK);
  // SetTimer: a timer with this id fires every elapse milliseconds (WM_TIMER) until killed;
  // setting an existing id restarts it. Returns the id, 0 when the window does not exist.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
  BOOL KillTimer(UINT_PTR id);
  // Has the host's event loop drive `source` while the window exists (DialogHost::
  // WatchPollSource): a search on a request loop runs so, and no handler waits for it. Call
  // it again after giving the source new work from a handler. FALSE when the window does not
  // exist or the host cannot drive it. The watch ends with the window at the latest.
  BOOL WatchPollSource(PollSource& source);
  // No step of the source runs after this returns.
  void UnwatchPollSource(PollSource& source);
  // Invalidates part of the client area (pixels), null for all of it; UpdateWindow repaints
  // the invalid part now (OnPaint).
  void InvalidateRect(const Rect* rect, BOOL erase = TRUE);
  void UpdateWindow();
  // GetTextExtentPoint32A in a client DC of the dialog: the text's size in pixels in the
  // dialog's font.
  Size GetTextExtent(std::string_view text) const;
  // MapDialogRect: dialog units to pixels.
  Rect MapDialogRect(const Rect& du) const;  // du: a rectangle in dialog units
  // Greys or restores the Close command of the window menu (SC_CLOSE); while it is grey the
  // close box and Alt+F4 do nothing.
  void EnableCloseCommand(BOOL enable);
  bool IsCloseCommandEnabled() const { return closeEnabled_; }
  // SendMessage to the dialog: WM_CLOSE runs the close handling; other messages go to their
  // MapMessage handler (0 when none).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // The host this dialog runs on (while shown), else the current host.
  DialogHost& Host() const;

  // Host side.
  // Dispatches a control notification through the message map.
  void DispatchNotify(NotifyInfo& info);
  void DispatchTimer(UINT_PTR id);
  // A key message before translation: PreTranslateMessage, then the dialog keys. Returns
  // TRUE when the message was consumed (the host must not process it further).
  BOOL DispatchKeyMessage(Msg& msg);
  // The close box or Alt+F4 (WM_CLOSE).
  void DispatchClose();
  // WM_SIZE of a resizable template: the client area is now `client` pixels; the anchored
  // controls follow the change since the last size (so that places dialog code gave them
  // move along with it).
  void DispatchSize(Size client);
  void DispatchPaint(PaintDC& dc) { OnPaint(dc); }
  // The user moved the focus (the host's widget already shows it).
  void SetFocusSilently(Control* control) { focus_ = control; }
  // Dialog code moved the focus: the host's widget follows.
  void SetFocusFromCode(Control* control);
  DialogView* View() const { return view_.get(); }
  // Base units of the host: the dialog font's average character width and height, pixels.
  Size BaseUnits() const { return baseUnits_; }
  bool IsHandling() const { return handlingDepth_ > 0; }

 protected:
  // WM_INITDIALOG. The base runs UpdateData(FALSE) and returns TRUE (the host then gives the
  // focus to the first tab stop). Returning FALSE means the dialog set the focus itself.
  virtual BOOL OnInitDialog();
  // IDOK without a handler: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
  virtual void OnOK();
  // IDCANCEL without a handler (also Escape and the default close): EndDialog(IDCANCEL).
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  // Sees every key message before the dialog does. The base does the dialog keys (Tab and
  // Shift+Tab move the focus, Enter clicks the focused or the default push button, Enter and
  // Space click a focused hyperlink static, Escape cancels, arrows move within a radio group)
  // and returns TRUE when it did; a derived class
  // that handles a key itself returns TRUE without calling the base.
  virtual BOOL PreTranslateMessage(Msg* pMsg);
  // WM_PAINT: the dialog's own drawing over its background.
  virtual void OnPaint(PaintDC& dc);
  // The window is about to go (however the dialog ended); the controls still exist.
  virtual void OnDestroy();

  // Message map.
  void MapCommand(int id, Notify code, CommandHandler handler);
  void MapNotify(int id, Notify code, NotifyHandler handler);
  void MapTimer(TimerHandler handler);
  // Replaces the default WM_CLOSE handling (IDCANCEL); the handler may call DefaultClose.
  void MapClose(CommandHandler handler);
  void MapMessage(UINT message, MessageHandler handler);
  // The default WM_CLOSE handling: the IDCANCEL command.
  void DefaultClose();

 private:
  friend class CDataExchange;
  friend class Control;

  struct NotifyEntry {
    int id;
    Notify code;
    NotifyHandler handler;
  };
  struct MessageEntry {
    UINT message;
    MessageHandler handler;
  };

  // Window creation and destruction (DoModal's steps).
  bool CreateWindowFor(DialogHost& host);
  void DestroyWindowNow();
  void ControlChanged(Control& control, Change what);
  void RowChanged(Control& control, RowChange change, int row);
  void RunCommand(int id);
  bool DialogKey(const Msg& msg);
  // Enter: the focused push button, else the default button (IDOK when there is none).
  void ClickFocusedOrDefaultButton();
  Control* NextTabStop(Control* from, bool backward) const;
  void MoveWithinRadioGroup(Control* from, bool backward);

  int templateId_;
  const DialogTemplate* template_ = nullptr;
  Dialog* parent_;
  DialogHost* host_ = nullptr;
  std::unique_ptr<DialogView> view_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<NotifyEntry> notifyMap_;
  std::vector<MessageEntry> messageMap_;
  TimerHandler timerHandler_;
  CommandHandler closeHandler_;
  std::vector<UINT_PTR> timers_;
  std::vector<PollSource*> pollSources_;  // watched by the host; not owned
  std::string caption_;
  Control* focus_ = nullptr;
  Size baseUnits_{6, 13};
  Size clientSize_{};  // pixels, as the last DispatchSize left it
  bool created_ = false;
  bool ended_ = false;
  bool closeEnabled_ = true;
  int result_ = -1;
  int lockoutDepth_ = 0;   // UpdateData in progress: notifications are dropped
  int handlingDepth_ = 0;  // a handler is running
};

template <class T>
T* Dialog::GetDlgItemAs(int id) const {
  Control* control = GetDlgItem(id);
  if (!control) return nullptr;
  const ControlKind kind = control->Kind();
  if constexpr (std::is_same_v<T, Button>) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
                   kind == ControlKind::RadioButton || kind == ControlKind::GroupBox
               ? static_cast<T*>(control)
               : nullptr;
  } else if constexpr (std::is_same_v<T, Static>) {
    return kind == ControlKind::Static ? static_cast<T*>(control) : nullptr;
  } else if constexpr (std::is_same_v<T, Edit>) {
    return kind == ControlKind::Edit ? static_cast<T*>(control) : nullptr;
  } else if constexpr (std::is_same_v<T, ComboBox>) {
    return kind == ControlKind::ComboBox ? static_cast<T*>(control) : nullptr;
  } else if constexpr (std::is_same_v<T, ListView>) {
    return kind == ControlKind::ListView ? static_cast<T*>(control) : nullptr;
  } else if constexpr (std::is_same_v<T, CheckListBox>) {
    return kind == ControlKind::CheckListBox ? static_cast<T*>(control) : nullptr;
  } else if constexpr (std::is_same_v<T, IpAddressCtrl>) {
    return kind == ControlKind::IpAddress ? static_cast<T*>(control) : nullptr;
  } else {
    return control;
  }
}

}  // namespace ps::ui
