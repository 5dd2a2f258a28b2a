// LanguageLibrary: the one way into the language library QXDSCVLG (modules/lang), which holds
// every numbered text, key path and folder name (ids in modules/string_ids.h). An object loads
// the library when it is made and frees it when it goes; make one per operation or dialog.
#pragma once

#include <string>

#include "platform/module_loader.h"
#include "platform/win32_types.h"

namespace ps {

class LanguageLibrary {
 public:
  // The name the library is loaded by (the file QXDSCVLG.so beside libprintscout).
  static constexpr const char* kFileName = "QXDSCVLG.dll";
  // What the dialogs and the discovery show (empty caption, OK) when it cannot be loaded.
  static constexpr const char* kMissingMessage = "Could not load language library";
  // Buffer sizes the system loads texts into: 256 bytes for texts, 260 for key paths and
  // folder names (terminating NUL included).
  static constexpr int kTextBufferSize = 256;
  static constexpr int kPathBufferSize = 260;

  // Loads the library; IsLoaded() tells whether that worked.
  LanguageLibrary();
  ~LanguageLibrary() = default;  // frees the library
  LanguageLibrary(LanguageLibrary&&) noexcept = default;
  LanguageLibrary& operator=(LanguageLibrary&&) noexcept = default;
  LanguageLibrary(const LanguageLibrary&) = delete;
  LanguageLibrary& operator=(const LanguageLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }
  // Frees the library now; IsLoaded() is false from then on.
  void Unload() { module_.reset(); }

  // The text of string id as a 260-byte buffer would hold it (at most 259 bytes, never
  // splitting a character); "" when the library is not loaded or has no such string.
  std::string Load(platform::UINT id) const;

  // LoadStringA into the caller's buffer of size bytes: cut to size - 1 bytes and always
  // terminated; returns the bytes copied. Without the library, or for an unknown id, the
  // buffer holds "" and the result is 0. Nothing is written when buffer is null or size < 1.
  int LoadString(platform::UINT id, char* buffer, int size) const;

  // The module handle, for code that hands it to platform calls; owned by this object and
  // valid while it lives. Null when not loaded.
  platform::HMODULE Handle() const { return module_.get(); }

 private:
  platform::UniqueHMODULE module_;
};

}  // namespace ps
