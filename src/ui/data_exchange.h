// Dialog data exchange with MFC's semantics: CDataExchange carries the direction (load into
// the controls, or save and validate into the members) and the last prepared control; the
// DDX_/DDV_ functions move one value each. CDataExchange::Fail ends the exchange (UpdateData
// then returns FALSE) after giving the focus to the last prepared control, with an edit's
// whole text selected, so that the user can correct it.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace ps::ui {

class CDataExchange {
 public:
  CDataExchange(Dialog* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  // Remembers the control for Fail and returns it; null when the dialog has no such control.
  Control* PrepareCtrl(int nIDC);
  // The same for an edit (Fail then selects its text).
  Control* PrepareEditCtrl(int nIDC);
  // Ends the exchange: focus to the last prepared control, then UpdateData returns FALSE.
  // Does not return (it unwinds to UpdateData; nothing leaves the dialog layer).
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;  // TRUE: controls to members, with validation
  Dialog* m_pDlgWnd;
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
};

// Thrown by Fail and caught by Dialog::UpdateData only.
struct DataExchangeFailure {};

// Check box: value 0, 1 or 2 <-> BM_GETCHECK / BM_SETCHECK.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Radio group starting at nIDC (which must have WS_GROUP): value is the index of the checked
// radio button within the group, -1 when none. Loading checks the button of that index and
// unchecks the others. Controls of the group that are not radio buttons are skipped.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Edit (or any control's window text). Loading sets the text only when it differs, so an
// unchanged edit sends no TextChanged.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
// Saving: a value longer than nChars shows "Please enter no more than N characters." and
// fails. Loading: limits the last prepared edit to nChars (EM_LIMITTEXT).
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
// IP address control <-> its packed value.
void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value);

// Binds a control to a member pointer (the MFC member subclassing the control). The pointer
// is valid while the dialog's window exists. A missing control, or one of another kind, is a
// fault of the template: the member stays null.
template <class T>
void DDX_Control(CDataExchange* pDX, int nIDC, T*& control) {
  control = pDX->m_pDlgWnd->GetDlgItemAs<T>(nIDC);
}

}  // namespace ps::ui
