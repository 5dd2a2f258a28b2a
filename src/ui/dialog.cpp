// Dialog: window creation from the template, the modal run, the message map, the dialog keys
// and the Win32-style helpers.
#include "ui/dialog.h"

#include <algorithm>

#include "ui/data_exchange.h"
#include "ui/dialog_host.h"
#include "ui/dialog_layout.h"

namespace ps::ui {
namespace {

// MulDiv with rounding, as MapDialogRect uses it.
int MulDiv(int value, int numerator, int denominator) {
  // The product is formed in 64 bits, so it cannot overflow before the division brings it back
  // into range.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  // Half the denominator is added away from zero, because integer division truncates: 7 * 6 / 4 is
  // 10.5 and gives (42 + 2) / 4 = 11, while -7 gives (-42 - 2) / 4 = -11.
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

// The class built for a kind has to match the one Dialog::GetDlgItemAs casts that kind to, because
// its static_cast relies on Kind() alone. A new kind needs a case in both places.
std::unique_ptr<Control> MakeControl(Dialog& dialog, const ControlTemplate& t, Rect pixels) {
  switch (t.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
      return std::make_unique<Button>(dialog, t, pixels);
    case ControlKind::Static:
      return std::make_unique<Static>(dialog, t, pixels);
    case ControlKind::Edit:
      return std::make_unique<Edit>(dialog, t, pixels);
    case ControlKind::ComboBox:
      return std::make_unique<ComboBox>(dialog, t, pixels);
    case ControlKind::ListView:
      return std::make_unique<ListView>(dialog, t, pixels);
    case ControlKind::CheckListBox:
      return std::make_unique<CheckListBox>(dialog, t, pixels);
    case ControlKind::IpAddress:
      return std::make_unique<IpAddressCtrl>(dialog, t, pixels);
  }
  return std::make_unique<Control>(dialog, t, pixels);
}

bool Usable(const Control* control) {
  return control && control->IsWindowEnabled() && control->IsWindowVisible();
}

// Restores a counter however the scope is left.
class DepthGuard {
 public:
  // A count, unlike a flag, lets scopes nest: a command handler that calls SendMessage raises
  // handlingDepth_ to 2, and IsHandling stays true until the outer handler has returned as well.
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

Dialog::Dialog(int templateId, Dialog* parent)
    : templateId_(templateId), template_(LoadDialogTemplate(templateId)), parent_(parent) {
  // A missing template does not stop construction: the caption stays empty and DoModal returns -1.
  if (template_) caption_ = template_->caption;
}

Dialog::Dialog(const DialogTemplate& dialogTemplate, Dialog* parent)
    : templateId_(dialogTemplate.id),
      template_(&dialogTemplate),
      parent_(parent),
      caption_(dialogTemplate.caption) {}

// DoModal destroys the window itself, so there is work here only when the object goes while its
// window still exists, as when an exception leaves DoModal. The OnDestroy that runs from here is
// Dialog's own, because the derived part is already gone.
Dialog::~Dialog() {
  if (created_) DestroyWindowNow();
}

// The window and controls are built before OnInitDialog, so that it can load data into them. If
// OnInitDialog calls EndDialog, the modal loop is skipped and that result is returned. A call
// while the dialog is already shown returns -1.
int Dialog::DoModal() {
  if (!template_ || created_) return -1;
  DialogHost& host = CurrentHost();
  if (!host.CanShowDialogs()) return -1;
  // Both values are reset so that the same object can be shown again; -1 remains the result if the
  // loop returns without an EndDialog.
  ended_ = false;
  result_ = -1;
  if (!CreateWindowFor(host)) return -1;
  BOOL defaultFocus = TRUE;
  {
    // The guard covers OnInitDialog alone; held through the modal loop, it would make IsHandling
    // true for the whole run.
    DepthGuard handling(handlingDepth_);
    defaultFocus = OnInitDialog();
  }
  if (!ended_) {
    if (defaultFocus && created_) {
      if (Control* first = NextTabStop(nullptr, false)) GotoDlgCtrl(first);
    }
    host.RunModalLoop(*this);
  }
  DestroyWindowNow();
  return result_;
}

// Records the result and the flag only. The controls stay alive until the loop returns to DoModal,
// so the calling handler can still read them; a second call before then replaces the result.
void Dialog::EndDialog(int result) {
  if (!created_) return;
  result_ = result;
  ended_ = true;
  if (view_) view_->DialogChanged();  // the host's loop ends
}

bool Dialog::CreateWindowFor(DialogHost& host) {
  host_ = &host;
  baseUnits_ = host.DialogBaseUnits(template_->fontFace, template_->fontPoints);
  if (baseUnits_.cx <= 0 || baseUnits_.cy <= 0) baseUnits_ = {6, 13};
  caption_ = template_->caption;
  closeEnabled_ = true;
  focus_ = nullptr;
  controls_.clear();
  for (const ControlTemplate& t : template_->controls) {
    controls_.push_back(MakeControl(*this, t, MapDialogRect(t.rect)));
  }
  const Rect client = MapDialogRect({0, 0, template_->size.cx, template_->size.cy});
  clientSize_ = {client.Width(), client.Height()};
  created_ = true;
  view_ = host.CreateView(*this);
  if (!view_) {
    created_ = false;
    controls_.clear();
    host_ = nullptr;
    return false;
  }
  return true;
}

// The order matters. OnDestroy runs while the controls and the view still exist, timers and poll
// sources are stopped while host_ is known, hooks are told while their controls are alive, and the
// view goes before the controls it shows.
void Dialog::DestroyWindowNow() {
  {
    DepthGuard handling(handlingDepth_);
    OnDestroy();
  }
  if (host_) {
    // Calls the host directly: Dialog::KillTimer erases from timers_ and would invalidate this
    // loop. The same holds for the poll sources below.
    for (UINT_PTR id : timers_) host_->KillTimer(*this, id);
  }
  timers_.clear();
  // Nothing of a search runs once the window is going.
  if (host_) {
    for (PollSource* source : pollSources_) host_->UnwatchPollSource(*this, *source);
  }
  pollSources_.clear();
  for (auto& control : controls_) {
    if (ControlHook* hook = control->Hook()) hook->OnDestroyed(*control);
  }
  view_.reset();
  focus_ = nullptr;
  controls_.clear();
  created_ = false;
  host_ = nullptr;
}

// When several controls share an id, the first in template order is returned. Outside the window's
// life controls_ is empty, which is what makes the helpers built on this do nothing.
Control* Dialog::GetDlgItem(int id) const {
  for (const auto& control : controls_) {
    if (control->GetDlgCtrlID() == id) return control.get();
  }
  return nullptr;
}

// With WS_GROUP on the controls at index 2 and 5, member 3 walks back to 2 and yields 2, 3 and 4;
// member 0 stops at the start of the list and yields 0 and 1. A control that is not in this dialog
// yields an empty list.
std::vector<Control*> Dialog::GroupOf(const Control& member) const {
  size_t index = 0;
  while (index < controls_.size() && controls_[index].get() != &member) ++index;
  if (index == controls_.size()) return {};
  size_t start = index;
  while (start > 0 && (controls_[start]->GetStyle() & WS_GROUP) == 0) --start;
  std::vector<Control*> group{controls_[start].get()};
  for (size_t i = start + 1; i < controls_.size(); ++i) {
    if (controls_[i]->GetStyle() & WS_GROUP) break;
    group.push_back(controls_[i].get());
  }
  return group;
}

void Dialog::SetDlgItemText(int id, std::string_view text) {
  if (Control* control = GetDlgItem(id)) control->SetWindowText(text);
}

std::string Dialog::GetDlgItemText(int id) const {
  Control* control = GetDlgItem(id);
  return control ? control->GetWindowText() : std::string();
}

void Dialog::CheckDlgButton(int id, int check) {
  if (Button* button = GetButton(id)) button->SetCheck(check);
}

UINT Dialog::IsDlgButtonChecked(int id) const {
  Button* button = GetButton(id);
  return button ? static_cast<UINT>(button->GetCheck()) : 0;
}

// Goes by the id range, not by WS_GROUP, and check boxes within the range are set too. If check
// lies outside first to last, everything in the range ends up unchecked.
void Dialog::CheckRadioButton(int first, int last, int check) {
  for (const auto& control : controls_) {
    const int id = control->GetDlgCtrlID();
    if (id < first || id > last) continue;
    if (control->Kind() == ControlKind::RadioButton || control->Kind() == ControlKind::CheckBox) {
      static_cast<Button*>(control.get())->SetCheck(id == check ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

void Dialog::EnableDlgItem(int id, BOOL enable) {
  if (Control* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void Dialog::ShowDlgItem(int id, int nCmdShow) {
  if (Control* control = GetDlgItem(id)) control->ShowWindow(nCmdShow);
}

void Dialog::GotoDlgCtrl(Control* control) {
  if (!control || !created_) return;
  SetFocusFromCode(control);
  if (control->Kind() == ControlKind::Edit) static_cast<Edit*>(control)->SetSel(0, -1);
}

void Dialog::SetFocusFromCode(Control* control) {
  if (!created_) return;
  // Updated before the view is told, so GetFocus already gives the new control if the host asks
  // during FocusChanged.
  focus_ = control;
  if (view_) view_->FocusChanged(control);
}

int Dialog::GetDefID() const {
  for (const auto& control : controls_) {
    // The kind is tested too because button type styles share their low bits: BS_AUTOCHECKBOX (3)
    // contains the bit of BS_DEFPUSHBUTTON (1).
    if (control->Kind() == ControlKind::PushButton && (control->GetStyle() & BS_DEFPUSHBUTTON)) {
      return control->GetDlgCtrlID();
    }
  }
  return ps::platform::IDOK;
}

void Dialog::SetWindowText(std::string_view caption) {
  caption_ = caption;
  if (view_) view_->DialogChanged();
}

BOOL Dialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Stands outside the try block, so notifications caused by Fail moving the focus are still
  // dropped, and the count is restored on success and failure alike.
  DepthGuard lockout(lockoutDepth_);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    // Nothing is rolled back: members saved before the failing check keep their new values.
    return FALSE;
  }
  return TRUE;
}

int Dialog::MessageBox(std::string_view text, std::string_view caption, UINT type) {
  // Host() falls back to the current host, so a message box can be requested before the window
  // exists.
  return Host().MessageBox(this, text, caption, type);
}

UINT_PTR Dialog::SetTimer(UINT_PTR id, UINT elapse) {
  if (!created_ || !host_) return 0;
  if (!host_->SetTimer(*this, id, elapse)) return 0;
  // Setting an existing id again must not list it twice, or one KillTimer would leave an entry
  // behind. DispatchTimer and DestroyWindowNow go by this list.
  if (std::find(timers_.begin(), timers_.end(), id) == timers_.end()) timers_.push_back(id);
  return id;
}

BOOL Dialog::KillTimer(UINT_PTR id) {
  auto it = std::find(timers_.begin(), timers_.end(), id);
  if (it == timers_.end() || !host_) return FALSE;
  // The id leaves the list before the host is called, so DispatchTimer ignores a tick that still
  // arrives.
  timers_.erase(it);
  host_->KillTimer(*this, id);
  return TRUE;
}

BOOL Dialog::WatchPollSource(PollSource& source) {
  if (!created_ || !host_) return FALSE;
  if (!host_->WatchPollSource(*this, source)) return FALSE;
  // A repeated call still reaches the host above, which is how new work is announced; only the
  // list entry is kept single.
  if (std::find(pollSources_.begin(), pollSources_.end(), &source) == pollSources_.end()) {
    pollSources_.push_back(&source);
  }
  return TRUE;
}

void Dialog::UnwatchPollSource(PollSource& source) {
  auto it = std::find(pollSources_.begin(), pollSources_.end(), &source);
  if (it == pollSources_.end() || !host_) return;
  pollSources_.erase(it);
  host_->UnwatchPollSource(*this, source);
}

void Dialog::InvalidateRect(const Rect* rect, BOOL erase) {
  if (view_) view_->Invalidate(rect, erase != FALSE);
}

void Dialog::UpdateWindow() {
  if (view_) view_->Update(nullptr);
}

Size Dialog::GetTextExtent(std::string_view text) const {
  if (view_) return view_->TextExtent(text);
  // Without a view this is an estimate from the base units: ten characters at 6 by 13 give 60 by
  // 13.
  return {static_cast<int>(text.size()) * baseUnits_.cx, baseUnits_.cy};
}

Rect Dialog::MapDialogRect(const Rect& du) const {
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. At 6 by 13, a right edge of 50 becomes 75 and a bottom edge of 14 becomes 23 (22.75
  // rounded).
  return {MulDiv(du.left, baseUnits_.cx, 4), MulDiv(du.top, baseUnits_.cy, 8),
          MulDiv(du.right, baseUnits_.cx, 4), MulDiv(du.bottom, baseUnits_.cy, 8)};
}

void Dialog::EnableCloseCommand(BOOL enable) {
  closeEnabled_ = enable != FALSE;
  if (view_) view_->DialogChanged();
}

LRESULT Dialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created_) return 0;
  DepthGuard handling(handlingDepth_);
  // WM_CLOSE is settled here and does not reach messageMap_, so a handler for it has to be
  // registered with MapClose, not MapMessage.
  if (message == WM_CLOSE) {
    if (closeHandler_) {
      closeHandler_();
    } else {
      DefaultClose();
    }
    return 0;
  }
  for (const MessageEntry& entry : messageMap_) {
    if (entry.message == message) return entry.handler(wParam, lParam);
  }
  return 0;
}

DialogHost& Dialog::Host() const { return host_ ? *host_ : CurrentHost(); }

void Dialog::DispatchNotify(NotifyInfo& info) {
  // Notifications that arrive during UpdateData are discarded, not queued, so handlers do not see
  // them later.
  if (!created_ || lockoutDepth_ > 0) return;
  DepthGuard handling(handlingDepth_);
  for (const NotifyEntry& entry : notifyMap_) {
    if (entry.id == info.id && entry.code == info.code) {
      entry.handler(info);
      return;
    }
  }
  if (info.code == Notify::Clicked && info.id == ps::platform::IDOK) {
    OnOK();
  } else if (info.code == Notify::Clicked && info.id == ps::platform::IDCANCEL) {
    OnCancel();
  }
}

void Dialog::DispatchTimer(UINT_PTR id) {
  if (!created_) return;
  // A tick that arrives after its timer was killed finds its id gone and is dropped.
  if (std::find(timers_.begin(), timers_.end(), id) == timers_.end()) return;
  DepthGuard handling(handlingDepth_);
  if (timerHandler_) timerHandler_(id);
}

BOOL Dialog::DispatchKeyMessage(Msg& msg) {
  if (!created_) return FALSE;
  DepthGuard handling(handlingDepth_);
  // Filled in here from focus_, overwriting what the host passed, so that PreTranslateMessage
  // overrides can rely on it.
  msg.controlId = focus_ ? focus_->GetDlgCtrlID() : 0;
  return PreTranslateMessage(&msg);
}

void Dialog::DispatchSize(Size client) {
  if (!created_ || !template_->resizable) return;
  const Size delta{client.cx - clientSize_.cx, client.cy - clientSize_.cy};
  clientSize_ = client;
  for (size_t i = 0; i < controls_.size() && i < template_->controls.size(); ++i) {
    const Anchors anchors = template_->controls[i].anchors;
    if (anchors == 0) continue;
    const Rect rect = AnchoredRect(controls_[i]->GetWindowRect(), anchors, delta);
    controls_[i]->SetWindowPos(rect.left, rect.top, rect.Width(), rect.Height(), 0);
  }
}

void Dialog::DispatchClose() {
  // The greyed Close command holds back only this path; SendMessage(WM_CLOSE) from code does not
  // test closeEnabled_.
  if (!created_ || !closeEnabled_) return;
  SendMessage(WM_CLOSE);
}

BOOL Dialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void Dialog::OnOK() {
  // A failed check leaves the dialog open so that the user can correct the field.
  if (!UpdateData(TRUE)) return;
  EndDialog(ps::platform::IDOK);
}

void Dialog::OnCancel() { EndDialog(ps::platform::IDCANCEL); }

void Dialog::DoDataExchange(CDataExchange* /*pDX*/) {}

BOOL Dialog::PreTranslateMessage(Msg* pMsg) { return DialogKey(*pMsg) ? TRUE : FALSE; }

void Dialog::OnPaint(PaintDC& /*dc*/) {}

void Dialog::OnDestroy() {}

void Dialog::MapCommand(int id, Notify code, CommandHandler handler) {
  // The wrapper drops the NotifyInfo, so both kinds of handler share notifyMap_ and its order of
  // registration.
  notifyMap_.push_back({id, code, [handler = std::move(handler)](NotifyInfo&) { handler(); }});
}

void Dialog::MapNotify(int id, Notify code, NotifyHandler handler) {
  notifyMap_.push_back({id, code, std::move(handler)});
}

void Dialog::MapTimer(TimerHandler handler) { timerHandler_ = std::move(handler); }

void Dialog::MapClose(CommandHandler handler) { closeHandler_ = std::move(handler); }

void Dialog::MapMessage(UINT message, MessageHandler handler) {
  messageMap_.push_back({message, std::move(handler)});
}

// Goes through RunCommand instead of calling OnCancel, so a handler mapped to IDCANCEL and the
// test for a disabled Cancel button apply to the close box too.
void Dialog::DefaultClose() { RunCommand(ps::platform::IDCANCEL); }

void Dialog::ControlChanged(Control& control, Change what) {
  // There is no view while the controls are being built, so changes made then are not passed on.
  if (view_) view_->ControlChanged(control, what);
}

void Dialog::RowChanged(Control& control, RowChange change, int row) {
  if (view_) view_->RowChanged(control, change, row);
}

void Dialog::RunCommand(int id) {
  // Escape and the close box do nothing while the Cancel button is disabled (during a search
  // the discovery dialog disables it so that nothing ends the dialog half-way).
  if (id == ps::platform::IDCANCEL) {
    // Only a Cancel button that exists and is disabled blocks the command; a dialog without one
    // can still be cancelled.
    Control* cancel = GetDlgItem(id);
    if (cancel && !cancel->IsWindowEnabled()) return;
  }
  NotifyInfo info;
  info.id = id;
  info.code = Notify::Clicked;
  DispatchNotify(info);
}

bool Dialog::DialogKey(const Msg& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  const bool shift = (msg.modifiers & MOD_SHIFT) != 0;
  switch (msg.wParam) {
    case VK_TAB:
      if (msg.modifiers & (MOD_CONTROL | MOD_ALT)) return false;
      if (Control* next = NextTabStop(focus_, shift)) GotoDlgCtrl(next);
      return true;
    case VK_RETURN:
    case VK_SPACE:
      // A focused hyperlink static opens on Enter and Space, as a click would.
      if (focus_ && focus_->Kind() == ControlKind::Static && focus_->TakesMouse()) {
        focus_->UserMouseDown();
        return true;
      }
      if (msg.wParam == VK_SPACE) return false;  // the focused button's own key
      ClickFocusedOrDefaultButton();
      return true;
    case VK_ESCAPE:
      RunCommand(ps::platform::IDCANCEL);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (focus_ && focus_->Kind() == ControlKind::RadioButton) {
        MoveWithinRadioGroup(focus_, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void Dialog::ClickFocusedOrDefaultButton() {
  Control* target = nullptr;
  if (focus_ && focus_->Kind() == ControlKind::PushButton) {
    target = focus_;
  } else {
    target = GetDlgItem(GetDefID());
    if (!target) {
      RunCommand(ps::platform::IDOK);
      return;
    }
  }
  if (target->Kind() == ControlKind::PushButton) static_cast<Button*>(target)->UserClick();
}

Control* Dialog::NextTabStop(Control* from, bool backward) const {
  const int count = static_cast<int>(controls_.size());
  if (count == 0) return nullptr;
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (controls_[i].get() == from) index = i;
  }
  // Going up to count steps brings the search back to the starting control last, so a single tab
  // stop finds itself.
  for (int step = 1; step <= count; ++step) {
    int i = 0;
    if (index < 0) {
      // Without a starting control the first step looks at index 0 going forward and at count - 1
      // going backward.
      i = backward ? count - step : step - 1;
    } else {
      // Adding count before the second remainder keeps the index from going negative: backward
      // from 0 among 5 controls gives (-1 + 5) % 5 = 4.
      i = ((index + (backward ? -step : step)) % count + count) % count;
    }
    Control* candidate = controls_[i].get();
    if ((candidate->GetStyle() & WS_TABSTOP) && Usable(candidate)) {
      // Tab enters a radio group at its checked button.
      if (candidate->Kind() == ControlKind::RadioButton) {
        for (Control* member : GroupOf(*candidate)) {
          if (member->Kind() == ControlKind::RadioButton && Usable(member) &&
              static_cast<Button*>(member)->GetCheck() == BST_CHECKED) {
            return member;
          }
        }
      }
      return candidate;
    }
  }
  // With no usable tab stop the focus stays where it was; for a null start the result is null.
  return from;
}

void Dialog::MoveWithinRadioGroup(Control* from, bool backward) {
  std::vector<Control*> radios;
  for (Control* member : GroupOf(*from)) {
    // The starting button is kept even when it is disabled or hidden, because its position is
    // needed to find the neighbour.
    if (member->Kind() == ControlKind::RadioButton && (Usable(member) || member == from)) {
      radios.push_back(member);
    }
  }
  auto it = std::find(radios.begin(), radios.end(), from);
  if (radios.size() < 2 || it == radios.end()) return;
  const int count = static_cast<int>(radios.size());
  const int index = static_cast<int>(it - radios.begin());
  // The move wraps round: with three buttons, forward from index 2 gives 0 and backward from 0
  // gives 2.
  Control* next = radios[((index + (backward ? -1 : 1)) % count + count) % count];
  // Moving onto an auto radio button checks it, as the arrow keys do on Windows.
  static_cast<Button*>(next)->UserClick();
}

}  // namespace ps::ui
