// The four functions that read and write one setting of the settings table (settings_table.h)
// under the registry key of a caller type (CallerTypeOf, caller/caller_codes.h):
//   caller type 1: the key path of language string 149; type 2: string 143; types 3 and 4:
//   string 144. Any other type, or a key path the language library does not give, names no
//   key: nothing is written, and reads give the default or an empty text.
// Numbers are REG_DWORD of 4 bytes; texts REG_SZ stored with their terminating NUL.
//
// Every call loads the language library and frees it before returning, and opens and closes
// the key; nothing is cached. The key is never created here: when it does not exist nothing
// is written. Registry errors are not reported. When the language library cannot be loaded
// the message "Could not Load Language Library" is shown (no owner, empty caption, OK) and the
// call does nothing more.
#pragma once

#include <optional>
#include <string>

namespace ps {

// Writes the number under the id's value name.
void WriteSettingDword(int nSettingId, int nValue, int nCallerType);

// Writes the NUL-terminated text under the id's value name. A null text writes nothing.
void WriteSettingText(int nSettingId, const char* szText, int nCallerType);

// Fills szBuffer (nBufferSize bytes; callers pass 260) with the stored text: the whole buffer
// is zero-filled first, and a value that does not fit is cut to nBufferSize - 1 bytes, so the
// buffer always ends with a NUL. A missing key or value leaves it empty; the table default is
// not used for texts. For caller type 1 the type-1 key is read when it exists, else the
// type-3 key. Without the language library the buffer is left as it was. A null buffer or a
// size below 1 reads nothing.
void ReadSettingText(int nSettingId, char* szBuffer, int nBufferSize, int nCallerType);

// The stored number: the value's 32 bits as a signed integer (so -1 reads back as -1) when the
// key opens and the value is a REG_DWORD, otherwise the id's table default (a value of another
// type counts as missing, with a debug line). Without the language library: 0.
int ReadSettingDword(int nSettingId, int nCallerType);

// A text value outside the settings table, by its value name, read whole from the caller
// type's key (for type 1 as ReadSettingText). nullopt when the key or value is missing or the
// language library cannot be loaded (no message: the readers are silent searches).
std::optional<std::string> ReadNamedSettingText(const char* szValueName, int nCallerType);

}  // namespace ps
