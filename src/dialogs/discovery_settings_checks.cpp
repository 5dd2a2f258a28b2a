// The Discovery Settings dialog's data exchange: the check boxes, the radio group and the
// IPv6 edits both ways; the IPv4 controls and IPv6 texts loaded; and on save the range checks
// in their fixed order (IPv4 bounds, IPv6 range, IPv4 order), each failure a message and the
// focus on the offending control. The IPv6 texts are normalised only for the comparison; the
// caller takes back the edit texts as typed.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "address/ipv6_dotted_tail.h"
#include "address/ipv6_range.h"
#include "dialogs/discovery_settings_dlg.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/caller_context.h"
#include "ui/data_exchange.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui/edit.h"
#include "ui/ip_address_ctrl.h"

namespace ps {
namespace {

using namespace ps::ui;
using namespace ps::ids::dlg15011;

// The range messages: text, caption and icon.
struct RangeMessage {
  char name;
  UINT textId;
  UINT captionId;
  UINT icon;
};
constexpr RangeMessage kRangeMessages[] = {
    {'A', ids::kZeroIPv4Address, ids::kErrorCaption, platform::MB_ICONSTOP},
    {'B', ids::kInvalidIPv4Range, ids::kErrorCaption, platform::MB_ICONSTOP},
    {'C', ids::kInvalidIPv6Range, ids::kWarningCaption, platform::MB_ICONEXCLAMATION},
    {'D', ids::kIPv6RangeMissing, ids::kErrorCaption, platform::MB_ICONSTOP},
    {'E', ids::kInvalidIPv4Range, ids::kWarningCaption, platform::MB_ICONEXCLAMATION},
    // A bound with "%interface": a range bound is an address on every link, so the zone is
    // named rather than the range order blamed.
    {'Z', ids::kIPv6RangeBoundWithInterface, ids::kErrorCaption, platform::MB_ICONSTOP},
};

IPv4Octets FieldsOf(const IpAddressCtrl* control) {
  BYTE f[4] = {};
  if (control != nullptr) control->GetAddress(f[0], f[1], f[2], f[3]);
  return {f[0], f[1], f[2], f[3]};
}

// The text used for comparing IPv6 bounds: the full form (any case, a dotted IPv4 tail as two
// groups), as the discovery compares the bounds; kept as it is when it does not expand; then
// lower case.
std::string ComparableIPv6(const std::string& text) {
  std::string result = ExpandedIPv6RangeText(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

bool OnlyOf(const std::string& text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

void CDiscoverySettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CheckListBox* familyList = nullptr;
  DDX_Control(pDX, IDC_FAMILY_LIST, familyList);
  DDX_Check(pDX, IDC_TCPIP_SEARCH, settings_.TcpIpSearch);
  DDX_Check(pDX, IDC_IPX_SEARCH, settings_.IpxSearch);
  DDX_Check(pDX, IDC_IPV4_SEARCH, settings_.IPv4Search);
  DDX_Check(pDX, IDC_IPV6_SEARCH, settings_.IPv6Search);
  DDX_Radio(pDX, IDC_LOCAL_SUBNET, RangeRadio);
  DDX_Text(pDX, IDC_IPV6_FROM, IPv6FromEditText);
  DDV_MaxChars(pDX, IPv6FromEditText, kIPv6TextLimit);
  DDX_Text(pDX, IDC_IPV6_TO, IPv6ToEditText);
  DDV_MaxChars(pDX, IPv6ToEditText, kIPv6TextLimit);
  if (!language_.IsLoaded()) {
    ShowLanguageLibraryMissing(*this);
    return;
  }
  if (pDX->m_bSaveAndValidate) {
    SaveRanges(pDX);
    return;
  }
  if (Available.IPv4Available != 0) {
    for (auto [id, address] : {std::pair{IDC_IPV4_FROM, &settings_.RangeFrom}, {IDC_IPV4_TO, &settings_.RangeTo}}) {
      const IPv4Octets& o = address->Octets();
      if (IpAddressCtrl* control = GetIpAddressCtrl(id))
        control->SetAddress(o[0], o[1], o[2], o[3]);
    }
  }
  if (IPv6Usable()) {
    SetDlgItemText(IDC_IPV6_FROM, settings_.IPv6RangeFrom);
    SetDlgItemText(IDC_IPV6_TO, settings_.IPv6RangeTo);
  }
}

void CDiscoverySettingsDlg::SaveRanges(CDataExchange* pDX) {
  settings_.RangeFrom = IPv4Address(FieldsOf(GetIpAddressCtrl(IDC_IPV4_FROM)));
  settings_.RangeTo = IPv4Address(FieldsOf(GetIpAddressCtrl(IDC_IPV4_TO)));
  settings_.IPv6RangeFrom = GetDlgItemText(IDC_IPV6_FROM);
  settings_.IPv6RangeTo = GetDlgItemText(IDC_IPV6_TO);
  settings_.UseSubnet = RangeRadio == 0 ? 1 : 0;
  const bool checkIPv4 =
      Available.IPv4Available != 0 && settings_.TcpIpSearch != 0 && settings_.IPv4Search != 0 && RangeActive != 0;
  if (checkIPv4) CheckIPv4Bounds(pDX);
  if (Available.TcpIpAvailable != 0 && Available.IPv6Available != 0 && settings_.IPv6Search != 0 && settings_.TcpIpSearch != 0 &&
      RangeActive != 0) {
    CheckIPv6Range(pDX);
  }
  if (checkIPv4) CheckIPv4Order(pDX);
}

void CDiscoverySettingsDlg::CheckIPv4Bounds(CDataExchange* pDX) {
  const IPv4Octets& from = settings_.RangeFrom.Octets();
  const IPv4Octets& to = settings_.RangeTo.Octets();
  auto all = [&](std::uint8_t value) {
    return std::ranges::all_of(from, [value](std::uint8_t o) { return o == value; }) &&
           std::ranges::all_of(to, [value](std::uint8_t o) { return o == value; });
  };
  if (all(0)) FailRange(pDX, 'A', IDC_IPV4_FROM);
  if (all(255)) FailRange(pDX, 'B', IDC_IPV4_FROM);
}

void CDiscoverySettingsDlg::CheckIPv6Range(CDataExchange* pDX) {
  const bool bothGiven = !settings_.IPv6RangeFrom.empty() && !settings_.IPv6RangeTo.empty();
  for (const auto& [text, controlId] :
       {std::pair{&settings_.IPv6RangeFrom, IDC_IPV6_FROM}, std::pair{&settings_.IPv6RangeTo, IDC_IPV6_TO}}) {
    if (text->find('%') != std::string::npos) FailRange(pDX, 'Z', controlId);
    if (!IsValidIPv6TextWithDottedFullForm(*text)) FailRange(pDX, bothGiven ? 'C' : 'D', controlId);
  }
  const std::string from = ComparableIPv6(settings_.IPv6RangeFrom);
  const std::string to = ComparableIPv6(settings_.IPv6RangeTo);
  if (to < from) FailRange(pDX, 'C', IDC_IPV6_FROM);
  if (to == from) {
    if (OnlyOf(from, "0:")) FailRange(pDX, 'D', IDC_IPV6_FROM);
    if (OnlyOf(from, "f:")) FailRange(pDX, 'C', IDC_IPV6_FROM);
  }
}

void CDiscoverySettingsDlg::CheckIPv4Order(CDataExchange* pDX) {
  // std::array compares element by element from the first octet, as unsigned numbers.
  if (settings_.RangeTo.Octets() < settings_.RangeFrom.Octets()) FailRange(pDX, 'E', IDC_IPV4_FROM);
}

void CDiscoverySettingsDlg::FailRange(CDataExchange* pDX, char message, int controlId) {
  if (FamilyListOpen != 0) ToggleFamilyList();
  const RangeMessage* shown = &kRangeMessages[0];
  for (const RangeMessage& m : kRangeMessages) {
    if (m.name == message) shown = &m;
  }
  MessageBox(Text(shown->textId), Text(shown->captionId), platform::MB_OK | shown->icon);
  // C and Z select the whole text of their edit (Fail does it for an edit control prepared so).
  if (message == 'C' || message == 'Z') {
    pDX->PrepareEditCtrl(controlId);
  } else {
    pDX->PrepareCtrl(controlId);
  }
  pDX->Fail();
}

}  // namespace ps
