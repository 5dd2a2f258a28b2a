// The Discovery Settings dialog's window: construction, start-up, the enable-rules table that
// every handler ends with, OK's checks, Cancel, help, the SNMP settings button, and the family
// check list's toggle and keys.
#include "dialogs/discovery_settings_dlg.h"

#include <algorithm>
#include <array>
#include <functional>

#include "address/subnet_range.h"
#include "caller/module_state.h"
#include "dialogs/help_pages.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/os_version.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_dlg.h"
#include "ui/button.h"
#include "ui/check_list_box.h"
#include "ui/data_exchange.h"
#include "ui/dialog_host.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui/edit.h"
#include "ui/ip_address_ctrl.h"

namespace ps {
namespace {

using namespace ps::ui;
using namespace ps::ids::dlg15011;

// Text() loads each language text into a buffer of this size, terminator included.
constexpr int kTextBufferSize = 256;
constexpr int kClosedBitmap = 205;
constexpr int kOpenBitmap = 206;

// What the enable rules look at.
struct EnableFacts {
  bool tcpIpChecked;
  bool ipv4Checked;
  bool ipv6Checked;
  // The range edits test the negation of this, so they are enabled whenever the local subnet
  // button is not checked, not only when the range button is.
  bool subnetChosen;
  bool tcpIpAvailable;
  bool ipxAvailable;
  bool ipv4Available;
  bool ipv6Usable;  // IPv6Available and OsSupportsIPv6
};

// The condition is a plain function pointer, so a rule can look only at the facts passed in, not
// at the dialog or its settings.
struct EnableRule {
  int controlId;
  bool (*enabled)(const EnableFacts&);
};

bool Always(const EnableFacts&) { return true; }
bool TcpIpUsable(const EnableFacts& f) { return f.tcpIpAvailable; }
bool IpxUsable(const EnableFacts& f) { return f.ipxAvailable; }
bool TcpIpChecked(const EnableFacts& f) { return f.tcpIpChecked; }
// A box needs its parent switch as well as its protocol. IPv4Range builds on this: with TCP/IP and
// IPv4 checked, IPv4 available and the local subnet chosen, the box is enabled but the two address
// fields are not.
bool IPv4Box(const EnableFacts& f) { return f.tcpIpChecked && f.ipv4Available; }
bool IPv6Box(const EnableFacts& f) { return f.tcpIpChecked && f.ipv6Usable; }
bool IPv4Range(const EnableFacts& f) { return IPv4Box(f) && f.ipv4Checked && !f.subnetChosen; }
bool IPv6Range(const EnableFacts& f) { return IPv6Box(f) && f.ipv6Checked && !f.subnetChosen; }
// Labels follow availability alone, so they stay enabled when unchecking a box or choosing the
// local subnet disables the edits beside them.
bool IPv4Labels(const EnableFacts& f) { return f.ipv4Available; }
bool IPv6Labels(const EnableFacts& f) { return f.ipv6Usable; }

// After initialisation and after every handler the controls stand so.
constexpr EnableRule kEnableRules[] = {
    {IDC_TCPIP_SEARCH, TcpIpUsable},   {IDC_IPX_SEARCH, IpxUsable},
    {IDC_LOCAL_SUBNET, TcpIpChecked},  {IDC_RANGE, TcpIpChecked},
    {IDC_IPV4_SEARCH, IPv4Box},        {IDC_IPV6_SEARCH, IPv6Box},
    {IDC_IPV4_FROM, IPv4Range},        {IDC_IPV4_TO, IPv4Range},
    {IDC_IPV6_FROM, IPv6Range},        {IDC_IPV6_TO, IPv6Range},
    {IDC_IPV4_FROM_LABEL, IPv4Labels}, {IDC_IPV4_TO_LABEL, IPv4Labels},
    {IDC_IPV6_FROM_LABEL, IPv6Labels}, {IDC_IPV6_TO_LABEL, IPv6Labels},
    {IDC_SNMP_SETTINGS, Always},       {IDC_FAMILY_DROP, Always},
    {IDC_FAMILY_LIST, Always},         {platform::IDOK, Always},
    {platform::IDCANCEL, Always},
};

// The language texts of the controls.
constexpr std::pair<int, UINT> kControlTexts[] = {
    {IDC_NETWORK_GROUP, ids::kNetworkGroup},
    {IDC_DEVICES_GROUP, ids::kDevicesGroup},
    {IDC_IPX_SEARCH, ids::kEnableIpxSearch},
    {IDC_TCPIP_SEARCH, ids::kEnableTcpIpSearch},
    {IDC_LOCAL_SUBNET, ids::kSearchLocalSubnet},
    {IDC_RANGE, ids::kSpecifyRange},
    {platform::IDOK, ids::kOkButton},
    {platform::IDCANCEL, ids::kCancelButton},
    {IDC_HELP, ids::kHelpButton},
    {IDC_IPV4_FROM_LABEL, ids::kRangeFromLabel},
    {IDC_IPV4_TO_LABEL, ids::kRangeToLabel},
    {IDC_IPV6_FROM_LABEL, ids::kRangeFromLabel},
    {IDC_IPV6_TO_LABEL, ids::kRangeToLabel},
    {IDC_IPV4_SEARCH, ids::kIPv4Label},
    {IDC_IPV6_SEARCH, ids::kIPv6Label},
    {IDC_SNMP_SETTINGS, ids::kSnmpSettingsButton},
};

// The size must be filled in before the call, because GetVersionExA rejects a structure whose size
// it does not know. Version 5.1 gives false and 6.0 gives true; a failed call counts as no
// support.
bool OsVersionSupportsIPv6() {
  platform::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return platform::GetVersionExA(&info) && info.dwMajorVersion > 5;
}

IPv4Octets OctetsOf(const std::string& dotted) {
  return ParseIPv4Octets(dotted).value_or(IPv4Octets{});
}

void ShowAddress(IpAddressCtrl* control, const IPv4Octets& octets) {
  if (control != nullptr) control->SetAddress(octets[0], octets[1], octets[2], octets[3]);
}

}  // namespace

// Works on its own copy of the settings, so the caller's object stays untouched until it fetches
// Settings() after OK. Searches and bounds of an unusable protocol are cleared here, which lets
// the click handlers return early for that protocol.
CDiscoverySettingsDlg::CDiscoverySettingsDlg(const SearchSettings& settings,
                                             const LocalTransports& available, int callerCode,
                                             ui::Dialog* pParent)
    : Dialog(kTemplateId, pParent),
      CallerCode(callerCode),
      Available(available),
      settings_(settings) {
  // The radio index is the reverse of UseSubnet: 1 becomes index 0 (local subnet), 0 becomes index
  // 1 (range). SaveRanges turns it back.
  RangeRadio = settings_.UseSubnet == 0 ? 1 : 0;
  // Must be set before the IPv6Usable() test below, which reads it.
  OsSupportsIPv6 = OsVersionSupportsIPv6() ? 1 : 0;
  if (Available.IPv4Available == 0) {
    settings_.IPv4Search = 0;
    settings_.RangeFrom = IPv4Address(IPv4Octets{});
    settings_.RangeTo = IPv4Address(IPv4Octets{});
  }
  if (!IPv6Usable()) {
    settings_.IPv6Search = 0;
    settings_.IPv6RangeFrom.clear();
    settings_.IPv6RangeTo.clear();
  }

  MapCommand(IDC_HELP, Notify::Clicked, [this] { OnHelp(); });
  MapCommand(IDC_TCPIP_SEARCH, Notify::Clicked, [this] { OnTcpIpSearchClicked(); });
  // The IPv4 and IPv6 handlers leave the enable rules to their caller, because
  // OnTcpIpSearchClicked runs both and then applies the rules once.
  MapCommand(IDC_IPV4_SEARCH, Notify::Clicked, [this] {
    OnIPv4SearchClicked();
    ApplyEnableRules();
  });
  MapCommand(IDC_IPV6_SEARCH, Notify::Clicked, [this] {
    OnIPv6SearchClicked();
    ApplyEnableRules();
  });
  MapCommand(IDC_RANGE, Notify::Clicked, [this] { OnSpecifyRangeClicked(); });
  MapCommand(IDC_LOCAL_SUBNET, Notify::Clicked, [this] { OnLocalSubnetClicked(); });
  MapCommand(IDC_FAMILY_DROP, Notify::Clicked, [this] { OnFamilyDropButton(); });
  MapCommand(IDC_IPX_SEARCH, Notify::Clicked, [this] { OnIpxSearchClicked(); });
  MapCommand(IDC_SNMP_SETTINGS, Notify::Clicked, [this] { OnSnmpSettings(); });
}

CDiscoverySettingsDlg::~CDiscoverySettingsDlg() = default;

// The buffer starts zeroed, so a load that writes nothing yields an empty string.
std::string CDiscoverySettingsDlg::Text(UINT id) const {
  char szText[kTextBufferSize] = {};
  language_.LoadString(id, szText, sizeof szText);
  return szText;
}

// Replaces the library object, so later Text() calls use the fresh one. On failure the user has
// already been told, and the callers only need to stop.
bool CDiscoverySettingsDlg::ReloadLanguageLibrary() {
  language_ = LanguageLibrary();
  if (language_.IsLoaded()) return true;
  ShowLanguageLibraryMissing(*this);
  return false;
}

// A control that does not exist counts as unchecked, and so does any button state other than
// BST_CHECKED.
bool CDiscoverySettingsDlg::IsChecked(int id) const {
  const Button* button = GetButton(id);
  return button != nullptr && button->GetCheck() == BST_CHECKED;
}

void CDiscoverySettingsDlg::SetCheck(int id, bool checked) {
  if (Button* button = GetButton(id)) button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

// Reads the check boxes and the radio button, not settings_, so a handler must set its checks
// before calling this. Availability comes from the transports found when the dialog was opened.
void CDiscoverySettingsDlg::ApplyEnableRules() {
  const EnableFacts facts{.tcpIpChecked = IsChecked(IDC_TCPIP_SEARCH),
                          .ipv4Checked = IsChecked(IDC_IPV4_SEARCH),
                          .ipv6Checked = IsChecked(IDC_IPV6_SEARCH),
                          .subnetChosen = IsChecked(IDC_LOCAL_SUBNET),
                          .tcpIpAvailable = Available.TcpIpAvailable != 0,
                          .ipxAvailable = Available.IpxAvailable != 0,
                          .ipv4Available = Available.IPv4Available != 0,
                          .ipv6Usable = IPv6Usable()};
  for (const EnableRule& rule : kEnableRules) {
    EnableDlgItem(rule.controlId, rule.enabled(facts) ? TRUE : FALSE);
  }
}

void CDiscoverySettingsDlg::SetControlTexts() {
  SetWindowText(Text(ids::kDiscoverySettingsCaption));
  for (const auto& [controlId, stringId] : kControlTexts) {
    SetDlgItemText(controlId, Text(stringId));
  }
}

BOOL CDiscoverySettingsDlg::OnInitDialog() {
  if (!language_.IsLoaded()) {
    ShowLanguageLibraryMissing(*this);
    return FALSE;
  }
  Dialog::OnInitDialog();
  ShowDlgItem(IDC_SNMP_SETTINGS, ShowSnmpSettingsButton != 0 ? SW_SHOW : SW_HIDE);
  // The help button stays hidden; F1 still reaches OnHelp through PreTranslateMessage.
  ShowDlgItem(IDC_HELP, SW_HIDE);
  // A stored search whose transport is absent is shown unchecked, and the handlers run at the end
  // copy that state back. With TcpIpSearch 1 but TcpIpAvailable 0, the box is unchecked and
  // OnTcpIpSearchClicked then stores 0.
  SetCheck(IDC_TCPIP_SEARCH, Available.TcpIpAvailable != 0 && settings_.TcpIpSearch != 0);
  SetCheck(IDC_IPX_SEARCH, Available.IpxAvailable != 0 && settings_.IpxSearch != 0);
  SetCheck(IDC_IPV4_SEARCH, Available.IPv4Available != 0 && settings_.IPv4Search != 0);
  SetCheck(IDC_IPV6_SEARCH, IPv6Usable() && settings_.IPv6Search != 0);
  RangeActive = IsChecked(IDC_RANGE) ? 1 : 0;

  ClosedBitmap = Bitmap::Load(kClosedBitmap);
  OpenBitmap = Bitmap::Load(kOpenBitmap);
  if (CheckListBox* list = GetCheckListBox(IDC_FAMILY_LIST)) {
    FillFamilyList(*list, Layout(), settings_, language_.Handle());
  }
  if (Button* drop = GetButton(IDC_FAMILY_DROP))
    drop->SetBitmap(ClosedBitmap ? &*ClosedBitmap : nullptr);

  // Replaces the bounds shown in the edits with the computed subnet range. It comes after the
  // check boxes are set, because it ends in ApplyEnableRules, which reads them.
  if (settings_.TcpIpSearch != 0 && settings_.UseSubnet == 1) OnLocalSubnetClicked();
  SetControlTexts();
  // Run as if clicked, to bring settings_ and the enabled states into line with the boxes set
  // above.
  OnTcpIpSearchClicked();
  OnIpxSearchClicked();
  return TRUE;
}

// TcpIpSearch has to be stored first, since the next two handlers combine it with their own box.
// Unchecking TCP/IP stores 0 for a usable IPv4 or IPv6 search but leaves its box checked, so
// checking TCP/IP again brings the search back.
void CDiscoverySettingsDlg::OnTcpIpSearchClicked() {
  settings_.TcpIpSearch = IsChecked(IDC_TCPIP_SEARCH) ? 1 : 0;
  OnIPv4SearchClicked();
  OnIPv6SearchClicked();
  ApplyEnableRules();
}

void CDiscoverySettingsDlg::OnIPv4SearchClicked() {
  // The constructor has already set IPv4Search to 0 in this case.
  if (Available.IPv4Available == 0) return;
  settings_.IPv4Search = settings_.TcpIpSearch != 0 && IsChecked(IDC_IPV4_SEARCH) ? 1 : 0;
}

void CDiscoverySettingsDlg::OnIPv6SearchClicked() {
  if (Available.TcpIpAvailable == 0 || !IPv6Usable()) return;
  settings_.IPv6Search = settings_.TcpIpSearch != 0 && IsChecked(IDC_IPV6_SEARCH) ? 1 : 0;
}

void CDiscoverySettingsDlg::OnIpxSearchClicked() {
  settings_.IpxSearch = IsChecked(IDC_IPX_SEARCH) ? 1 : 0;
  ApplyEnableRules();
}

// Also called from OnInitDialog without a click, so it sets both radio buttons itself. It changes
// the controls but not the stored bounds; SaveRanges reads those from the controls.
void CDiscoverySettingsDlg::OnLocalSubnetClicked() {
  SetCheck(IDC_LOCAL_SUBNET, true);
  SetCheck(IDC_RANGE, false);
  // With 0 here SaveRanges skips its IPv4 and IPv6 range checks, so the emptied IPv6 edits are not
  // refused.
  RangeActive = 0;
  SetCheck(IDC_IPV6_SEARCH, IPv6Usable() && settings_.IPv6Search != 0);
  for (int id : {IDC_IPV6_FROM, IDC_IPV6_TO}) {
    if (Edit* edit = GetEdit(id)) {
      // Clear deletes only the selection, so the whole text is selected first.
      edit->SetSel(0, -1);
      edit->ScrollCaret();
      edit->Clear();
    }
  }
  if (Available.IPv4Available != 0) {
    const SubnetRange range = ComputeSubnetRange(OctetsOf(Available.SubnetMask), OctetsOf(Available.LocalAddress),
                                                 SubnetRangeVariant::kPlain);
    ShowAddress(GetIpAddressCtrl(IDC_IPV4_FROM), range.from);
    ShowAddress(GetIpAddressCtrl(IDC_IPV4_TO), range.to);
  }
  ApplyEnableRules();
}

// Takes over whatever the edits hold at the moment. After the local subnet was chosen, that is the
// computed IPv4 range as a starting point and two empty IPv6 bounds.
void CDiscoverySettingsDlg::OnSpecifyRangeClicked() {
  SetCheck(IDC_RANGE, true);
  SetCheck(IDC_LOCAL_SUBNET, false);
  SetCheck(IDC_IPV6_SEARCH, IPv6Usable() && settings_.IPv6Search != 0);
  BYTE f[4] = {};
  if (IpAddressCtrl* from = GetIpAddressCtrl(IDC_IPV4_FROM))
    from->GetAddress(f[0], f[1], f[2], f[3]);
  settings_.RangeFrom = IPv4Address(IPv4Octets{f[0], f[1], f[2], f[3]});
  if (IpAddressCtrl* to = GetIpAddressCtrl(IDC_IPV4_TO)) to->GetAddress(f[0], f[1], f[2], f[3]);
  settings_.RangeTo = IPv4Address(IPv4Octets{f[0], f[1], f[2], f[3]});
  settings_.IPv6RangeFrom = GetDlgItemText(IDC_IPV6_FROM);
  settings_.IPv6RangeTo = GetDlgItemText(IDC_IPV6_TO);
  // From now on SaveRanges checks the bounds of each IP version that is available and switched on.
  RangeActive = 1;
  ApplyEnableRules();
}

void CDiscoverySettingsDlg::OnFamilyDropButton() { ToggleFamilyList(); }

// Both directions first read the list's checks into settings_, then bring the list into line with
// settings_. FailRange, OnOK and the Tab key use it too, so it must keep FamilyListOpen and the
// list in step.
void CDiscoverySettingsDlg::ToggleFamilyList() {
  if (!ReloadLanguageLibrary()) return;
  CheckListBox* list = GetCheckListBox(IDC_FAMILY_LIST);
  if (list == nullptr) return;
  // Flipped only after both early returns, so a failed toggle leaves the state as it was. The code
  // below sees the new state.
  FamilyListOpen = FamilyListOpen == 0 ? 1 : 0;
  list->SetCurSel(-1);
  list->ShowScrollBar(FALSE);
  const std::optional<Bitmap>& shown = FamilyListOpen != 0 ? OpenBitmap : ClosedBitmap;
  if (Button* drop = GetButton(IDC_FAMILY_DROP)) drop->SetBitmap(shown ? &*shown : nullptr);
  // Must come before the items are deleted, or the user's latest checks would be lost when the
  // list is filled again from settings_.
  ReadFamilyChecks(*list, Layout(), settings_);
  if (FamilyListOpen != 0) {
    // Deletes from the end so that the remaining indexes do not shift: five items go as 4, 3, 2,
    // 1, 0.
    for (int i = list->GetCount() - 1; i >= 0; --i) list->DeleteString(i);
    list->ResetContent();
    FillFamilyList(*list, Layout(), settings_, language_.Handle());
    list->SetCurSel(-1);
  } else {
    SetFamilyChecks(*list, Layout(), settings_);
  }
  list->SetDroppedDown(FamilyListOpen);  // the Qt front end shows the open list's items
}

// Called only while the list is open. Space changes just the list item; settings_ gets it at the
// next ReadFamilyChecks, on a toggle or on OK.
bool CDiscoverySettingsDlg::HandleFamilyListKey(UINT vk) {
  CheckListBox* list = GetCheckListBox(IDC_FAMILY_LIST);
  if (list == nullptr) return false;
  const int selected = list->GetCurSel();
  auto focusOk = [this] { GotoDlgCtrl(GetDlgItem(platform::IDOK)); };
  switch (vk) {
    case VK_TAB:
      // Closes the list and takes its checks over before the focus leaves.
      ToggleFamilyList();
      return false;  // the Tab then moves the focus as usual
    case VK_DOWN:
      // No selection is -1, so the first Down picks item 0. At the end the selection stays: with
      // five items, Down on item 4 changes nothing.
      if (selected < 0) {
        list->SetCurSel(0);
      } else if (selected < list->GetCount() - 1) {
        list->SetCurSel(selected + 1);
      }
      focusOk();
      return true;
    case VK_UP:
      if (selected > 0) list->SetCurSel(selected - 1);
      focusOk();
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      focusOk();
      return true;
    case VK_SPACE:
      // With no item selected there is nothing to switch, so the key goes on to normal handling.
      if (selected < 0) return false;
      list->SetCheck(selected, list->GetCheck(selected) == 1 ? 0 : 1);
      return true;
    default:
      return false;
  }
}

BOOL CDiscoverySettingsDlg::PreTranslateMessage(Msg* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const UINT vk = static_cast<UINT>(pMsg->wParam);
    // The open list gets the key first. It does not consume F1, so help works with the list open
    // as well.
    if (FamilyListOpen != 0 && HandleFamilyListKey(vk)) return TRUE;
    if (vk == VK_F1) OnHelp();
  }
  return Dialog::PreTranslateMessage(pMsg);
}

void CDiscoverySettingsDlg::OnOK() {
  SyncIdFiles(kSyncCommit, CallerContext::SnmpSettingsCaller());  // the SNMP settings' caller, as there
  if (!ReloadLanguageLibrary()) return;
  // Either branch brings settings_ up to date with the list's checks. A closed list is opened by
  // the toggle, so the checks below normally run with the list open, which is what the closeList
  // argument relies on.
  if (FamilyListOpen != 0) {
    if (CheckListBox* list = GetCheckListBox(IDC_FAMILY_LIST)) {
      ReadFamilyChecks(*list, Layout(), settings_);
    }
  } else {
    ToggleFamilyList();
  }
  // Each refusal returns before Dialog::OnOK, so the dialog stays up. With closeList the list is
  // closed before the message and the focus then goes to OK.
  auto refuse = [this](UINT messageId, bool closeList) {
    if (closeList) ToggleFamilyList();
    MessageBox(Text(messageId), Text(ids::kErrorCaption), platform::MB_OK | platform::MB_ICONSTOP);
    if (closeList) GotoDlgCtrl(GetDlgItem(platform::IDOK));
  };
  // Refused only if there was a transport to choose. With neither TCP/IP nor IPX available both
  // boxes are disabled, and insisting on one would make OK impossible.
  if (settings_.TcpIpSearch == 0 && settings_.IpxSearch == 0 && (Available.TcpIpAvailable != 0 || Available.IpxAvailable != 0)) {
    return refuse(ids::kNoTransportChosen, true);
  }
  // The cast compares only the family flags, leaving the search switches and bounds out. The list
  // is left open here so that a family can be checked at once.
  if (static_cast<const FamilyFlags&>(settings_) == FamilyFlags{}) {
    return refuse(ids::kNoFamilyChosen, false);
  }
  // Applies only with TCP/IP on; an IPX-only search passes with both IP versions off.
  if (settings_.TcpIpSearch != 0 && settings_.IPv4Search == 0 && settings_.IPv6Search == 0) {
    return refuse(ids::kNoIpVersionChosen, true);
  }
  Dialog::OnOK();
}

// The help window is closed here because the opener returns at once on anything but IDOK. After OK
// the opener takes the window over and closes it itself.
void CDiscoverySettingsDlg::OnCancel() {
  SyncIdFiles(kSyncRollBack, CallerContext::SnmpSettingsCaller());
  if (HelpWindow != 0) {
    Host().CloseHelp(HelpWindow);
    HelpWindow = 0;
  }
  Dialog::OnCancel();
}

// An earlier help window is closed before the new one opens, so HelpWindow refers to the latest
// one. HelpOpened tells the opener after OK that there is a window to take over.
void CDiscoverySettingsDlg::OnHelp() {
  const std::filesystem::path page = HelpPageFor(kDiscoverySettingsHelpContext);
  if (page.empty()) return;
  if (HelpWindow != 0) Host().CloseHelp(HelpWindow);
  HelpWindow = Host().OpenHelpPage(this, page);
  HelpOpened = 1;
}

// Passes the same caller as the SyncIdFiles calls in OnOK and OnCancel; the three must agree for
// the commit or roll-back to concern the same ID files.
void CDiscoverySettingsDlg::OnSnmpSettings() {
  ShowSnmpSettingsDialog(CallerContext::SnmpSettingsCaller(), 1);  // its result is not examined
}

}  // namespace ps
