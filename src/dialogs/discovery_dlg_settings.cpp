// The discovery dialog's "&Advanced..." button: the NetWare warning, the first-open defaults
// until a choice has been confirmed, the Discovery Settings dialog on a copy of the search
// settings and, after OK, the SNMPv3 rows checked again with the (possibly changed) working
// ID file and the edited settings taken back. Nothing is stored here; the search settings
// are saved with the rest of the dialog's settings.
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/discovery_settings_dlg.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/module_loader.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/v3_device_check.h"
#include "ui/dialog_host.h"

namespace ps {
namespace {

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
  if (!state_.LoadLanguageLibraryAgain()) {
    ShowLanguageLibraryMissing(*this);
    return;
  }
  if (state_.NetwareCheck().callFailed == 1) {
    const std::string text = FormatIntegers(
        Text(ids::kNetwareVersionFormat),
        {state_.NetwareCheck().versionMajor, state_.NetwareCheck().versionMinor, state_.NetwareCheck().requiredMajor, state_.NetwareCheck().requiredMinor});
    MessageBox(text, Text(ids::kWarningCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  if (state_.SettingsConfirmed() == 0) state_.ApplyFirstOpenDefaults();

  CDiscoverySettingsDlg dlg(state_.Settings(), state_.Transports(), state_.CallerCode());
  if (dlg.DoModal() != platform::IDOK) return;

  SettingsHandBack back;
  back.edited = dlg.Settings();
  back.edited.IPv6RangeFrom = dlg.IPv6FromEditText;
  back.edited.IPv6RangeTo = dlg.IPv6ToEditText;
  if (dlg.HelpOpened == 1) back.helpWindow = dlg.HelpWindow;
  RecheckV3RowsThenTakeBack(std::move(back));
}

// The SNMPv3 rows are read again all at once on the selection loop, which holds the dialog;
// once the last read has ended, the rows that did not answer go and the settings come back.
void CDseDiscoveryDlg::RecheckV3RowsThenTakeBack(SettingsHandBack back) {
  const std::vector<std::string> addresses = state_.V3RowAddresses();
  if (addresses.empty()) {
    TakeBackFromSettingsDialog(back);
    return;
  }
  const CSnmpSettingsStore store(CallerContext::SnmpSettingsCaller());
  std::vector<std::optional<snmp::Request>> reads = store.PrepareV3CheckReads(addresses);
  struct Recheck {
    std::vector<bool> answered;
    std::size_t outstanding = 0;
    SettingsHandBack back;
    std::string workingIdFile;
    std::string lastSelectedIdFile;
  };
  auto recheck =
      std::make_shared<Recheck>(Recheck{.answered = std::vector<bool>(reads.size()),
                                        .back = std::move(back),
                                        .workingIdFile = store.WorkingIdFile(),
                                        .lastSelectedIdFile = store.LastSelectedIdFile()});
  const auto finish = [this, recheck] {
    state_.ApplyV3Recheck(recheck->answered,
                   [&] { CopyFileOver(recheck->workingIdFile, recheck->lastSelectedIdFile); });
    TakeBackFromSettingsDialog(recheck->back);
  };
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (!reads[i]) continue;  // fails without traffic
    ++recheck->outstanding;
    SelectionLoop.Submit(std::move(*reads[i]),
                         [this, recheck, finish, i](const snmp::Response& response) {
                           recheck->answered[i] = IsV3CheckResponse(response);
                           if (--recheck->outstanding > 0) return;
                           ReleaseDialogAfterRead();
                           finish();
                         });
  }
  if (recheck->outstanding == 0) {
    finish();
    return;
  }
  HoldDialogForRead();
  WatchPollSource(SelectionLoopSource);
}

void CDseDiscoveryDlg::TakeBackFromSettingsDialog(const SettingsHandBack& back) {
  if (back.helpWindow != 0) Host().CloseHelp(back.helpWindow);
  state_.TakeBackSettings(back.edited);
}

}  // namespace ps
