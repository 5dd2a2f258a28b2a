// CManualSelectionDlg: the modal "Manual Selection" dialog (template 102) that the discovery
// dialog opens for a printer the search did not find. The user types one address (IPv4, IPv6
// or IPX, only the kinds whose transport is available are enabled), a name and a location;
// OK checks the entry and hands back the address in its canonical form with the two texts.
// An IPv6 address may name the interface it is reached through ("fe80::1%eth0").
// The SNMP Settings button opens the SNMP settings dialog; Cancel rolls the SNMPv3 ID file
// back to its last-selected copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "discovery/local_transports.h"
#include "modules/language_library.h"
#include "platform/network_info.h"
#include "ui/dialog.h"
#include "ui/dialog_ids/dlg102.h"

namespace ps {

class CManualSelectionDlg : public ui::Dialog {
 public:
  static constexpr int kTemplateId = ids::dlg102::kTemplateId;

  // pParent: the callers pass none. Loads the language library.
  explicit CManualSelectionDlg(ui::Dialog* pParent = nullptr);
  ~CManualSelectionDlg() override = default;  // frees the language library

  // Set by the caller before DoModal (the transports of the local network); read only.
  LocalTransports Available;

  // The results after IDOK: the address in canonical form (IPv4 dotted, IPv6 compressed with
  // "%interface" when one was named, IPX network:node as typed), the name and the location.
  // Never an empty address.
  std::string Address;
  std::string Name;
  std::string Location;

  // Which address kind the radio buttons chose; at most one is 1.
  int IPv4Mode = 0;
  int IPv6Mode = 0;

  // The interfaces an IPv6 address's "%interface" may name; the computer's own unless a test
  // sets another. Not owned; must outlive the dialog's run.
  void SetNetworkInfo(platform::NetworkInfo* network) { network_ = network; }

 protected:
  void DoDataExchange(ui::CDataExchange* pDX) override;
  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnIPv4Clicked();
  void OnIPv6Clicked();
  void OnSnmpSettings();

  // The address of the entry, or "" after the message that refused it (the dialog stays
  // open). The Ipx, IPv4 and IPv6 forms each take one kind of entry.
  std::string CheckedAddress();
  std::string CheckedIpxAddress();
  std::string CheckedIPv4Address();
  std::string CheckedIPv6Address();
  // The name of the interface a zone names, by name or by decimal index; nullopt for none.
  std::optional<std::string> InterfaceNamed(std::string_view zone) const;

  std::string Text(platform::UINT id) const { return LanguageLib.Load(id); }
  // A message box with the language text, caption string 46 and the stop icon.
  void ShowError(platform::UINT nStringId);
  // Selects the edit's whole text, scrolls the caret into view and gives it the focus;
  // ClearEdit deletes the selection as well.
  void SelectEdit(int nEditId);
  void ClearEdit(int nEditId);

  LanguageLibrary LanguageLib;
  platform::NetworkInfo* network_ = &platform::SystemNetworkInfo();

  // The edits' data (at most 64, 32, 8, 12 and 61 characters).
  std::string LocationText;
  std::string NameText;
  std::string IpxNetworkText;
  std::string IpxNodeText;
  std::string IPv6Text;
};

}  // namespace ps
