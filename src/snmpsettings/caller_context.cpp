// The caller context of one entry point's work, and the message of a missing language library.
#include "snmpsettings/caller_context.h"

#include <utility>

#include "caller/caller_codes.h"
#include "caller/module_state.h"
#include "platform/message_box.h"
#include "ui/dialog.h"

namespace ps {

CallerContext::CallerContext(int callerCode) : code_(callerCode), type_(CallerTypeOf(callerCode)) {}

bool CallerContext::LoadLanguageAgain() {
  LanguageLibrary loaded;
  language_ = std::move(loaded);
  return language_.IsLoaded();
}

void CallerContext::UnloadLanguage() { language_.Unload(); }

int CallerContext::SnmpSettingsCaller() { return CurrentCallerCode; }

void ShowLanguageLibraryMissing(ui::Dialog& owner) {
  owner.MessageBox(LanguageLibrary::kMissingMessage, "", platform::MB_OK);
}

}  // namespace ps
