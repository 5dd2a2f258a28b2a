// CManualSelectionDlg: start-up (texts, the address kinds the transports allow), the radio
// buttons, the SNMP settings button, Cancel's ID-file rollback and OK's checks of the entry:
// the name and location, then the one address kind in use (IPX, IPv4 or IPv6).
//
// An entry never ends the dialog without an address: an IPv6 text with a dotted IPv4 tail is
// expanded after its tail is written as two hexadecimal groups, and OK with no address kind
// to take one from is refused like an unusable IPv6 text. An IPv6 address may carry the
// interface it is reached through ("fe80::1%eth0", as the search lists link-local printers);
// a link-local address must, since without it no interface reaches the printer.
#include "dialogs/manual_selection_dlg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "address/ipv6_dotted_tail.h"
#include "address/ipv6_text.h"
#include "address/ipv6_zone.h"
#include "caller/module_state.h"
#include "discovery/search_plan.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_dlg.h"
#include "ui/data_exchange.h"
#include "ui/edit.h"
#include "ui/ip_address_ctrl.h"

namespace ps {

using namespace ps::ui;
using namespace ps::ids::dlg102;
using platform::MB_ICONSTOP;
using platform::MB_OK;

namespace {

constexpr int kMaxNameChars = 32;
constexpr int kMaxLocationChars = 64;
constexpr int kIpxNetworkChars = 8;
constexpr int kIpxNodeChars = 12;
// The longest address text: the full form with a dotted IPv4 tail and an interface name.
constexpr int kMaxIPv6Chars = static_cast<int>(kIPv6DottedFullFormLength + 1 + kIPv6ScopeMaxLength);

constexpr DWORD kIPv4Broadcast = 0xFFFFFFFF;

struct ControlText {
  int nControlId;
  UINT nStringId;
};
constexpr std::array kControlTexts{
    ControlText{IDC_LOCATION_LABEL, ids::kLocationLabel},
    ControlText{IDC_IPV4_LABEL, ids::kIpAddressLabel},
    ControlText{IDC_NAME_LABEL, ids::kNameLabel},
    ControlText{platform::IDOK, ids::kOkButton},
    ControlText{platform::IDCANCEL, ids::kCancelButton},
    ControlText{IDC_IPX_LABEL, ids::kIpxAddressLabel},
    ControlText{IDC_USE_IPV4, ids::kIPv4Label},
    ControlText{IDC_USE_IPV6, ids::kIPv6Label},
    ControlText{IDC_IPV6_LABEL, ids::kIpAddressLabel},
    ControlText{IDC_SNMP_SETTINGS, ids::kSnmpSettingsButton},
};

// The two parts of an IPX address and the messages of their checks.
struct IpxPart {
  int nEditId;
  std::size_t nLength;
  UINT nInvalidMessage;  // a bad character, or all zeros
  UINT nLengthMessage;
  UINT nSpaceMessage;
};
constexpr IpxPart kIpxNetwork{IDC_IPX_NETWORK, kIpxNetworkChars, ids::kIpxNetworkInvalid,
                              ids::kIpxNetworkLength, ids::kIpxNetworkSpace};
constexpr IpxPart kIpxNode{IDC_IPX_NODE, kIpxNodeChars, ids::kIpxNodeInvalid, ids::kIpxNodeLength,
                           ids::kIpxNodeSpace};

// Anything but a space or a hexadecimal digit. Control and non-ASCII characters count as
// bad too: they have no place in an address.
bool HasBadIpxCharacter(const std::string& strText) {
  return std::any_of(strText.begin(), strText.end(), [](char c) {
    return !(c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
             (c >= 'a' && c <= 'f'));
  });
}

// The message of the first check the part fails, in the order bad character, length, space,
// all zeros; nullopt when it passes them all.
std::optional<UINT> IpxPartFault(const IpxPart& part, const std::string& strText) {
  if (HasBadIpxCharacter(strText)) return part.nInvalidMessage;
  if (strText.size() != part.nLength) return part.nLengthMessage;
  if (strText.find(' ') != std::string::npos) return part.nSpaceMessage;
  if (strText == std::string(part.nLength, '0')) return part.nInvalidMessage;
  return std::nullopt;
}

bool IsBlank(const std::string& strText) {
  return std::all_of(strText.begin(), strText.end(), [](char c) { return c == ' '; });
}

}  // namespace

CManualSelectionDlg::CManualSelectionDlg(Dialog* pParent) : Dialog(kTemplateId, pParent) {
  MapCommand(IDC_USE_IPV4, Notify::Clicked, [this] { OnIPv4Clicked(); });
  MapCommand(IDC_USE_IPV6, Notify::Clicked, [this] { OnIPv6Clicked(); });
  MapCommand(IDC_SNMP_SETTINGS, Notify::Clicked, [this] { OnSnmpSettings(); });
}

void CManualSelectionDlg::DoDataExchange(CDataExchange* pDX) {
  Dialog::DoDataExchange(pDX);
  // The name before the location: a value over its limit ends the exchange, and OK's checks
  // of the name and then the location need what was read before it.
  DDX_Text(pDX, IDC_NAME, NameText);
  DDV_MaxChars(pDX, NameText, kMaxNameChars);
  DDX_Text(pDX, IDC_LOCATION, LocationText);
  DDV_MaxChars(pDX, LocationText, kMaxLocationChars);
  DDX_Text(pDX, IDC_IPX_NETWORK, IpxNetworkText);
  DDV_MaxChars(pDX, IpxNetworkText, kIpxNetworkChars);
  DDX_Text(pDX, IDC_IPX_NODE, IpxNodeText);
  DDV_MaxChars(pDX, IpxNodeText, kIpxNodeChars);
  DDX_Text(pDX, IDC_IPV6_ADDRESS, IPv6Text);
  DDV_MaxChars(pDX, IPv6Text, kMaxIPv6Chars);
}

BOOL CManualSelectionDlg::OnInitDialog() {
  if (!LanguageLib.IsLoaded()) {
    ShowLanguageLibraryMissing(*this);
    return FALSE;
  }
  Dialog::OnInitDialog();
  ShowDlgItem(IDC_SNMP_SETTINGS, ShowSnmpSettingsButton != 0 ? SW_SHOW : SW_HIDE);
  if (IpAddressCtrl* ipv4 = GetIpAddressCtrl(IDC_IPV4_ADDRESS)) ipv4->SetAddress(kIPv4Broadcast);

  SetWindowText(Text(ids::kManualSelectionCaption));
  for (const ControlText& text : kControlTexts) {
    SetDlgItemText(text.nControlId, Text(text.nStringId));
  }

  for (int nId : {IDC_USE_IPV4, IDC_IPV4_ADDRESS, IDC_IPV4_LABEL, IDC_USE_IPV6, IDC_IPV6_ADDRESS,
                  IDC_IPV6_LABEL}) {
    EnableDlgItem(nId, FALSE);
  }
  if (Available.IPv4Available != 0) {
    EnableDlgItem(IDC_USE_IPV4, TRUE);
    CheckDlgButton(IDC_USE_IPV4, 1);
    EnableDlgItem(IDC_IPV4_ADDRESS, TRUE);
    EnableDlgItem(IDC_IPV4_LABEL, TRUE);
    IPv4Mode = 1;
    IPv6Mode = 0;
  }
  if (Available.IPv6Available != 0 && SystemSearchesIPv6(OperatingSystemMajorVersion())) {
    EnableDlgItem(IDC_USE_IPV6, TRUE);
    if (Available.IPv4Available == 0) {
      CheckDlgButton(IDC_USE_IPV6, 1);
      EnableDlgItem(IDC_IPV6_ADDRESS, TRUE);
      EnableDlgItem(IDC_IPV6_LABEL, TRUE);
      IPv6Mode = 1;
      IPv4Mode = 0;
    }
  }
  if (Available.IpxAvailable == 0) {
    for (int nId : {IDC_IPX_NETWORK, IDC_IPX_NODE, IDC_IPX_LABEL, IDC_IPX_SEPARATOR}) {
      EnableDlgItem(nId, FALSE);
    }
  }
  return TRUE;
}

void CManualSelectionDlg::OnIPv4Clicked() {
  if (Available.TcpIpAvailable == 0) return;
  IPv4Mode = 1;
  IPv6Mode = 0;
  EnableDlgItem(IDC_IPV4_ADDRESS, TRUE);
  EnableDlgItem(IDC_IPV4_LABEL, TRUE);
  EnableDlgItem(IDC_IPV6_LABEL, FALSE);
  EnableDlgItem(IDC_IPV6_ADDRESS, FALSE);
}

void CManualSelectionDlg::OnIPv6Clicked() {
  if (Available.TcpIpAvailable == 0 || Available.IPv6Available == 0) return;
  IPv6Mode = 1;
  IPv4Mode = 0;
  EnableDlgItem(IDC_IPV4_ADDRESS, FALSE);
  EnableDlgItem(IDC_IPV4_LABEL, FALSE);
  EnableDlgItem(IDC_IPV6_LABEL, TRUE);
  EnableDlgItem(IDC_IPV6_ADDRESS, TRUE);
}

void CManualSelectionDlg::OnSnmpSettings() {
  ShowSnmpSettingsDialog(CallerContext::SnmpSettingsCaller(), 0);  // the result changes nothing here
}

void CManualSelectionDlg::OnCancel() {
  SyncIdFiles(kSyncRollBack, CallerContext::SnmpSettingsCaller());
  Dialog::OnCancel();
}

void CManualSelectionDlg::ShowError(UINT nStringId) {
  MessageBox(Text(nStringId), Text(ids::kErrorCaption), MB_ICONSTOP);
}

void CManualSelectionDlg::SelectEdit(int nEditId) {
  if (Edit* edit = GetEdit(nEditId)) {
    edit->SetSel(0, -1);
    edit->ScrollCaret();
    GotoDlgCtrl(edit);
  }
}

void CManualSelectionDlg::ClearEdit(int nEditId) {
  if (Edit* edit = GetEdit(nEditId)) {
    edit->SetSel(0, -1);
    edit->ScrollCaret();
    edit->Clear();
    GotoDlgCtrl(edit);
  }
}

void CManualSelectionDlg::OnOK() {
  UpdateData(TRUE);  // a value over its limit has had its message; the checks below decide
  if (!LanguageLib.IsLoaded()) {
    ShowLanguageLibraryMissing(*this);
    return;
  }
  if (IsBlank(NameText)) {
    ShowError(ids::kNameMissing);
    ClearEdit(IDC_NAME);
    return;
  }
  if (NameText.size() > kMaxNameChars) {
    ShowError(ids::kNameTooLong);
    return;
  }
  if (LocationText.size() > kMaxLocationChars) {
    ShowError(ids::kLocationTooLong);
    return;
  }
  std::string strAddress = CheckedAddress();
  if (strAddress.empty()) return;
  Address = std::move(strAddress);
  Name = NameText;
  Location = LocationText;
  Dialog::OnOK();
}

std::string CManualSelectionDlg::CheckedAddress() {
  const bool bIpxEntry = (Available.TcpIpAvailable == 0 && Available.IPv6Available == 0) ||
                         (Available.IpxAvailable != 0 && (!IpxNetworkText.empty() || !IpxNodeText.empty()));
  if (bIpxEntry) return CheckedIpxAddress();
  if (Available.TcpIpAvailable != 0 && IPv4Mode != 0) return CheckedIPv4Address();
  if (Available.TcpIpAvailable != 0 && Available.IPv6Available != 0 && IPv6Mode != 0) return CheckedIPv6Address();
  // No address kind could be chosen (IPv6 only, on a system that does not search it): an
  // entry without an address would list a row that nothing can reach.
  ShowError(ids::kInvalidIPv6Address);
  return {};
}

std::string CManualSelectionDlg::CheckedIpxAddress() {
  for (const auto& [part, strText] :
       {std::pair{kIpxNetwork, IpxNetworkText}, std::pair{kIpxNode, IpxNodeText}}) {
    if (const std::optional<UINT> fault = IpxPartFault(part, strText)) {
      ClearEdit(part.nEditId);
      ShowError(*fault);
      return {};
    }
  }
  return IpxNetworkText + ":" + IpxNodeText;
}

std::string CManualSelectionDlg::CheckedIPv4Address() {
  IpAddressCtrl* ipv4 = GetIpAddressCtrl(IDC_IPV4_ADDRESS);
  DWORD packed = 0;  // blank fields read as 0
  if (ipv4 != nullptr) ipv4->GetAddress(packed);
  if (packed == 0 || packed == kIPv4Broadcast) {
    ShowError(packed == 0 ? ids::kZeroIPv4Address : ids::kBroadcastIPv4Address);
    GotoDlgCtrl(ipv4);
    return {};
  }
  char szAddress[16] = {};
  std::snprintf(szAddress, sizeof szAddress, "%u.%u.%u.%u", (packed >> 24) & 0xFFu,
                (packed >> 16) & 0xFFu, (packed >> 8) & 0xFFu, packed & 0xFFu);
  return szAddress;
}

std::optional<std::string> CManualSelectionDlg::InterfaceNamed(std::string_view zone) const {
  unsigned index = 0;
  const auto [end, error] = std::from_chars(zone.data(), zone.data() + zone.size(), index);
  const bool bNumeric = !zone.empty() && error == std::errc() && end == zone.data() + zone.size();
  for (const platform::NamedInterface& known : network_->InterfaceNames()) {
    if (known.name == zone || (bNumeric && known.index == index)) return known.name;
  }
  return std::nullopt;
}

std::string CManualSelectionDlg::CheckedIPv6Address() {
  std::string strFirstWord = IPv6Text;
  TrimToFirstWord(strFirstWord.data());
  strFirstWord.resize(std::char_traits<char>::length(strFirstWord.c_str()));
  // The address and its zone ("%eth0"): the checks of the address see it without the zone.
  const IPv6ZoneSplit typed = SplitIPv6Zone(IPv6Text);
  const IPv6ZoneSplit word = SplitIPv6Zone(strFirstWord);
  // In this order: not an IPv6 text (133); the unspecified address (137); a blank inside the
  // text, or the all-ones address (133).
  const bool bInvalid = !IsValidIPv6TextWithDottedFullForm(word.address);
  const bool bUnspecified =
      !bInvalid && typed.address.find_first_of("123456789abcdefABCDEF") == std::string::npos;
  const bool bBlankInside = IPv6Text.find(' ') != std::string::npos;
  const bool bAllOnes = typed.address.size() == kIPv6FullFormLength &&
                        typed.address.find_first_not_of("fF:") == std::string::npos;
  std::optional<UINT> fault;
  if (bUnspecified) {
    fault = ids::kIPv6RangeMissing;
  } else if (bInvalid || bBlankInside || bAllOnes) {
    fault = ids::kInvalidIPv6Address;
  }
  char szShort[kIPv6OutputSize] = {};
  const std::optional<std::string> full = FullIPv6FormOf(word.address);
  if (!fault && (!full || CompressIPv6Text(full->c_str(), szShort) == 0)) {
    fault = ids::kInvalidIPv6Address;
  }
  // A link-local address is reached through the interface its zone names, and only so.
  std::optional<std::string> strInterface;
  if (!fault && word.zone) {
    strInterface = InterfaceNamed(*word.zone);
    if (!strInterface) fault = ids::kUnknownInterface;
  } else if (!fault && IsLinkLocalIPv6FullForm(*full)) {
    fault = ids::kLinkLocalNeedsInterface;
  }
  if (fault) {
    SelectEdit(IDC_IPV6_ADDRESS);
    ShowError(*fault);
    return {};
  }
  return strInterface ? szShort + ("%" + *strInterface) : std::string(szShort);
}

}  // namespace ps
