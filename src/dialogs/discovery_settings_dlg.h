// CDiscoverySettingsDlg: the Discovery Settings dialog (template 15011) that the discovery
// dialog's "&Advanced..." button opens. It edits a copy of the search settings (the search
// switches, the local subnet or a range, the IPv4 and IPv6 bounds, the family flags through
// the family check list) and hands them back after OK; it never reads or writes the settings
// store. OK commits the working SNMPv3 ID file, Cancel rolls it back.
//
// discovery_settings_dlg.cpp holds the window (start-up, the enable rules, the handlers, OK,
// Cancel, help, the family list's toggle and keys); discovery_settings_checks.cpp the data
// exchange with its range checks.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "address/ipv6_dotted_tail.h"
#include "dialogs/family_check_list.h"
#include "discovery/local_transports.h"
#include "discovery/search_settings.h"
#include "modules/language_library.h"
#include "platform/module_loader.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"

namespace ps {

class CDiscoverySettingsDlg : public ui::Dialog {
 public:
  static constexpr int kTemplateId = 15011;
  // The IPv6 range edits take at most this many characters: the full form, also with a
  // dotted IPv4 tail (0000:0000:0000:0000:0000:ffff:192.168.100.200).
  static constexpr int kIPv6TextLimit = static_cast<int>(kIPv6DottedFullFormLength);

  // The settings to edit, the transports found and the discovery dialog's caller code.
  // Without IPv4 the IPv4 bounds become 0.0.0.0; without IPv6 (or an operating system too
  // old for it) the IPv6 search is off and its bounds empty.
  CDiscoverySettingsDlg(const SearchSettings& settings, const LocalTransports& available,
                        int callerCode, ui::Dialog* pParent = nullptr);
  ~CDiscoverySettingsDlg() override;

  // The settings as edited so far (after IDOK: as the user left them, the IPv6 edits' texts
  // in IPv6FromEditText and IPv6ToEditText).
  const SearchSettings& Settings() const { return settings_; }
  // The dialog's language library is loaded (its checks load it again first).
  bool HasLanguageLibrary() const { return language_.IsLoaded(); }

  int RangeRadio = 0;  // 0: local subnet (308), 1: range (311)
  int CallerCode = 0;
  int HelpOpened = 0;
  ui::UINT_PTR HelpWindow = 0;
  std::string IPv6ToEditText;
  std::string IPv6FromEditText;
  int FamilyListOpen = 0;
  const LocalTransports Available;  // what the discovery dialog found; only read
  int RangeActive = 0;  // 1 while the range option is chosen: the range checks run
  LanguageLibrary language_;  // the dialog's own, loaded again before its checks
  unsigned char OsSupportsIPv6 = 0;

  // Opens the closed family list or closes the open one, reading its checks back.
  void ToggleFamilyList();

 protected:
  void DoDataExchange(ui::CDataExchange* pDX) override;
  ui::BOOL PreTranslateMessage(ui::Msg* pMsg) override;
  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnHelp();
  void OnTcpIpSearchClicked();
  void OnIPv4SearchClicked();
  void OnIPv6SearchClicked();
  void OnSpecifyRangeClicked();
  void OnLocalSubnetClicked();
  void OnFamilyDropButton();
  void OnIpxSearchClicked();
  void OnSnmpSettings();

 private:
  SearchSettings settings_;
  std::string Text(ui::UINT id) const;
  bool ReloadLanguageLibrary();
  bool IPv6Usable() const { return Available.IPv6Available != 0 && OsSupportsIPv6 != 0; }
  bool IsChecked(int id) const;
  void SetCheck(int id, bool checked);
  // Every control's enabled state from the enable-rules table.
  void ApplyEnableRules();
  void SetControlTexts();
  // The family list's keys while it is open; true when the key is consumed.
  bool HandleFamilyListKey(ui::UINT vk);
  std::span<const FamilyListItem> Layout() const { return FamilyListLayout(CallerCode); }

  // The save direction's range checks (discovery_settings_checks.cpp).
  void SaveRanges(ui::CDataExchange* pDX);
  void CheckIPv4Bounds(ui::CDataExchange* pDX);
  void CheckIPv6Range(ui::CDataExchange* pDX);
  void CheckIPv4Order(ui::CDataExchange* pDX);
  // A range message (A to E): the open list closed, the message, the focus, the exchange
  // failed.
  [[noreturn]] void FailRange(ui::CDataExchange* pDX, char message, int controlId);

  std::optional<ui::Bitmap> ClosedBitmap;
  std::optional<ui::Bitmap> OpenBitmap;
};

}  // namespace ps
