// Profile (INI) files with the GetPrivateProfileString / WritePrivateProfileString semantics:
// sections and keys compared without regard to case, a default for a missing key, a write
// that creates the file, its section and its key as needed, a null key that deletes a
// section and a null value that deletes a key. A rewrite goes to a temporary file that is
// renamed into place; a file created here has mode 0600.
#pragma once

#include "platform/win32_types.h"

namespace ps::platform {

// Copies the value (or lpDefault, or "" when lpDefault is null) into lpReturnedString, cut
// to nSize - 1 characters and always terminated; returns the number of characters copied.
// A null lpAppName lists the section names, a null lpKeyName the section's key names, each
// NUL-terminated with a second NUL at the end (Win32 list form).
DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                               const char* lpDefault, char* lpReturnedString, DWORD nSize,
                               const char* lpFileName);
// Returns the section names in the list form described above.
DWORD GetPrivateProfileSectionNamesA(char* lpszReturnBuffer, DWORD nSize,
                                     const char* lpFileName);
BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                const char* lpString, const char* lpFileName);

}  // namespace ps::platform
