// CallerContext: what works for one caller of the library. An entry point makes one (the
// caller code, its caller type and the language library, loaded once) and passes it by
// reference to the dialog or run it starts; everything that works for that caller takes it
// from there instead of reading a global or loading the library again.
//
// The SNMP settings are the exception by design: they follow the module's record of the last
// caller of the interactive discovery (CurrentCallerCode), which SnmpSettingsCaller() reads;
// nothing else reads that record.
#pragma once

#include "modules/language_library.h"

namespace ps::ui {
class Dialog;
}

namespace ps {

class CallerContext {
 public:
  // Loads the language library (Language().IsLoaded() tells whether that worked).
  explicit CallerContext(int callerCode);
  CallerContext(const CallerContext&) = delete;
  CallerContext& operator=(const CallerContext&) = delete;

  int Code() const { return code_; }
  // The caller type of the code (caller/caller_codes.h): the settings key the caller uses.
  int Type() const { return type_; }
  // Owned by the context; valid while it lives.
  const LanguageLibrary& Language() const { return language_; }

  // Loads the library again (the one held before is let go after), so that a library removed
  // since is noticed; false when it cannot be loaded. Shows nothing.
  bool LoadLanguageAgain();
  // Lets the library go, as when it cannot be loaded (tests of that case).
  void UnloadLanguage();

  // The caller code the SNMP settings work for: the last caller of the interactive discovery
  // (0 before the first).
  static int SnmpSettingsCaller();

 private:
  int code_;
  int type_;
  LanguageLibrary language_;
};

// The message of a language library that cannot be loaded, shown by a dialog (empty caption,
// OK).
void ShowLanguageLibraryMissing(ui::Dialog& owner);

}  // namespace ps
