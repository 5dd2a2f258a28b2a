// The DDX_/DDV_ functions and CDataExchange, with MFC's semantics.
#include "ui/data_exchange.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ps::ui {

// The id is recorded before the lookup, so it is kept even when the dialog has no such control;
// Fail then looks it up again and skips the focus step on null. Clearing the edit flag keeps the
// flag of an earlier edit from applying to this control.
Control* CDataExchange::PrepareCtrl(int nIDC) {
  m_idLastControl = nIDC;
  m_bEditLastControl = FALSE;
  return m_pDlgWnd->GetDlgItem(nIDC);
}

Control* CDataExchange::PrepareEditCtrl(int nIDC) {
  // PrepareCtrl clears the edit flag, so the flag can only be set after this call.
  Control* control = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  // Only a failed save points the user at a control; a failed load just ends the exchange.
  if (m_bSaveAndValidate && m_idLastControl != 0) {
    if (Control* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
      control->SetFocus();
      if (m_bEditLastControl && control->Kind() == ControlKind::Edit) {
        auto* edit = static_cast<Edit*>(control);
        edit->SetSel(0, -1);
        edit->ScrollCaret();
      }
    }
  }
  // Unwinds through the DoDataExchange override, so the exchange calls after the failing one do
  // not run.
  throw DataExchangeFailure{};
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  pDX->PrepareCtrl(nIDC);
  Button* button = pDX->m_pDlgWnd->GetButton(nIDC);
  if (!button) return;
  if (pDX->m_bSaveAndValidate) {
    value = button->GetCheck();
  } else {
    // A value outside 0 to 2, such as 5, loads as unchecked; the member itself is not changed.
    button->SetCheck(value >= BST_UNCHECKED && value <= BST_INDETERMINATE ? value : BST_UNCHECKED);
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  Control* first = pDX->PrepareCtrl(nIDC);
  if (!first) return;
  if (pDX->m_bSaveAndValidate) value = -1;
  // MFC walks from nIDC to the next control with WS_GROUP, counting radio buttons only.
  const std::vector<Control*> group = pDX->m_pDlgWnd->GroupOf(*first);
  // GroupOf walks back to the nearest WS_GROUP, so the group can begin before nIDC; starting at
  // first keeps earlier controls out of the count.
  auto it = std::find(group.begin(), group.end(), first);
  int index = 0;
  for (; it != group.end(); ++it) {
    if ((*it)->Kind() != ControlKind::RadioButton) continue;
    auto* radio = static_cast<Button*>(*it);
    if (pDX->m_bSaveAndValidate) {
      // The test for -1 keeps the lowest index if several buttons are checked.
      if (radio->GetCheck() != BST_UNCHECKED && value == -1) value = index;
    } else {
      radio->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
    }
    // Reached for radio buttons only: in a group of radio, static, radio with the last one
    // checked, value becomes 1.
    ++index;
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  Control* control = pDX->PrepareEditCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else if (control->GetWindowText() != value) {
    // AfxSetWindowText: an unchanged text is not set again.
    control->SetWindowText(value);
  }
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
  if (pDX->m_bSaveAndValidate && static_cast<int>(value.size()) > nChars) {
    pDX->m_pDlgWnd->MessageBox(
        "Please enter no more than " + std::to_string(nChars) + " characters.", "",
        ps::platform::MB_OK | ps::platform::MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  // Acts on the control prepared last, so this call has to follow the DDX_Text of the same field.
  // It runs in both directions; on a save it is reached only when the text fits, since Fail does
  // not return.
  if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    if (Edit* edit = pDX->m_pDlgWnd->GetEdit(pDX->m_idLastControl)) {
      edit->SetLimitText(static_cast<UINT>(nChars));
    }
  }
}

void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value) {
  pDX->PrepareCtrl(nIDC);
  IpAddressCtrl* control = pDX->m_pDlgWnd->GetIpAddressCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    control->GetAddress(value);
  } else {
    control->SetAddress(value);
  }
}

}  // namespace ps::ui
