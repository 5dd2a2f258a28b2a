// The hyperlink control: colours, the click that opens the target, the cursor.
#include "dialogs/static_link.h"

#include "modules/language_library.h"
#include "ui/dialog_host.h"

namespace ps {
namespace {

std::string LanguageString(int id) {
  LanguageLibrary library;
  return id > 0 ? library.Load(static_cast<platform::UINT>(id)) : std::string();
}

// "&&" is how a static's text writes one ampersand.
std::string UndoubleAmpersands(std::string text) {
  for (size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1)) {
    text.erase(at, 1);
  }
  return text;
}

}  // namespace

int CStaticLink::LinkTarget::Navigate() {
  if (Text.empty()) return 0;
  return ui::CurrentHost().ShellOpen(Text);
}

CStaticLink::CStaticLink(const char* lpText, ui::BOOL bDeleteOnDestroy)
    : DeleteOnDestroy(bDeleteOnDestroy), LoadTargetString(LanguageString) {
  if (lpText) Link.Text = lpText;
}

CStaticLink::~CStaticLink() {
  if (control_ && control_->Hook() == this) control_->SetHook(nullptr);
}

ui::BOOL CStaticLink::SubclassDlgItem(int nID, ui::Dialog* pParent) {
  ui::Control* control = pParent ? pParent->GetDlgItem(nID) : nullptr;
  if (!control) return ui::FALSE;
  control->SetHook(this);
  control_ = control;
  return ui::TRUE;
}

bool CStaticLink::OnLButtonDown(ui::Control& control) {
  std::string target = LoadTargetString ? LoadTargetString(control.GetDlgCtrlID()) : "";
  if (target.empty()) target = control.GetWindowText();
  if (target.empty()) return true;
  Link.Text = UndoubleAmpersands(std::move(target));
  if (Link.Navigate() <= 32) {
    ui::CurrentHost().MessageBeep(0);
  } else {
    Color = VisitedColor;
    control.Invalidate(ui::TRUE);
  }
  return true;
}

bool CStaticLink::OnSetCursor(ui::Control&, bool* hand) {
  // Every host has a hand cursor; the Windows fallbacks for a missing one do not apply.
  *hand = true;
  return true;
}

bool CStaticLink::OnCtlColor(ui::Control& control, ui::TextAppearance* appearance) {
  // Only left, centred and right text statics are drawn as links; icons, frames and lines
  // keep the parent's colours.
  if ((control.GetStyle() & 0xFF) > ui::SS_RIGHT) return false;
  FontCreated = true;
  appearance->underline = true;
  appearance->textColor = Color;
  appearance->transparentBackground = true;
  return true;
}

void CStaticLink::OnDestroyed(ui::Control& control) {
  if (control.Hook() == this) control.SetHook(nullptr);
  control_ = nullptr;
  if (DeleteOnDestroy) delete this;
}

}  // namespace ps
