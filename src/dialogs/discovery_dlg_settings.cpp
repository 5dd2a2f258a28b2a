// The discovery dialog's "&Advanced..." button: the NetWare warning, the first-open defaults
// until a choice has been confirmed, the Discovery Settings dialog on a copy of the search
// settings and, after OK, the SNMPv3 rows checked again with the (possibly changed) working
// ID file and the edited settings taken back. Nothing is stored here; the search settings
// are saved with the rest of the dialog's settings.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/discovery_settings_dlg.h"
#include "outside/string_ids.h"
#include "platform/module_loader.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog_host.h"

namespace ps {
namespace {

constexpr const char* kNoLanguageLibrary = "Could not load language library";
constexpr int kTextBufferSize = 256;

// The language text used as a format of decimal integers: each "%d", "%i" or "%u" takes the
// next value, "%%" is a percent sign, and anything else stays as it stands. Unlike handing
// the text to a printf function, a text with other conversions cannot read past the values.
std::string FormatIntegers(std::string_view format, std::initializer_list<int> values) {
  std::string text;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    const char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c == '%' && conversion == '%') {
      text += '%';
      ++i;
    } else if (c == '%' && (conversion == 'd' || conversion == 'i' || conversion == 'u') &&
               next != values.end()) {
      text += std::to_string(*next++);
      ++i;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

void CDseDiscoveryDlg::OpenSettingsDialog() {
  if (!LoadLanguageLibraryAgain()) {
    MessageBox(kNoLanguageLibrary, "", platform::MB_OK);
    return;
  }
  if (NetwareCallFailed == 1) {
    const std::string text = FormatIntegers(
        Text(ids::kNetwareVersionFormat),
        {NetwareVersionMajor, NetwareVersionMinor, NetwareRequiredMajor, NetwareRequiredMinor});
    MessageBox(text, Text(ids::kWarningCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  if (SettingsConfirmed == 0) ApplyFirstOpenDefaults();

  const TransportAvailability available{.TcpIpAvailable = TcpIpAvailable,
                                        .IpxAvailable = IpxAvailable,
                                        .IPv4Available = IPv4Available,
                                        .IPv6Available = IPv6Available,
                                        .SubnetMask = SubnetMask,
                                        .LocalAddress = LocalAddress};
  CDiscoverySettingsDlg dlg(*this, available, CallerCode);
  if (dlg.DoModal() != platform::IDOK) return;

  const CSnmpSettingsStore store(CurrentCallerCode);
  const std::string workingIdFile = store.WorkingIdFile();
  const std::string lastSelectedIdFile = store.LastSelectedIdFile();
  RecheckV3Rows(
      [&store](const std::vector<std::string>& addresses) {
        return store.CheckV3Devices(addresses);
      },
      [&] { CopyFileOver(workingIdFile, lastSelectedIdFile); });

  if (dlg.HelpOpened == 1 && dlg.HelpWindow != 0) Host().CloseHelp(dlg.HelpWindow);

  SearchSettings edited = dlg;
  edited.IPv6RangeFrom = dlg.IPv6FromEditText;
  edited.IPv6RangeTo = dlg.IPv6ToEditText;
  TakeBackSettings(edited);
}

}  // namespace ps
