// Profile (INI) files with the GetPrivateProfileString / WritePrivateProfileString semantics:
// sections and keys compared without regard to case, a default for a missing key, a write
// that creates the file, its section and its key as needed, a null key that deletes a
// section and a null value that deletes a key. A rewrite goes to a temporary file that is
// renamed into place, under a lock, so that readers never see a half-written file and
// concurrent writers never lose each other's change; a file created here has mode 0600, a
// rewritten one keeps its mode. The file format is described in profile_document.h.
//
// lpFileName: a path (anything with a "/"; a symbolic link is followed), or a bare file name,
// which names a file in the configuration folder. A missing file reads as empty. A file over
// 16 MiB, or one that cannot be read, reads as empty and is never rewritten. A write that
// would not read back as written (a line break in any of the texts, an "=" in the key, ...:
// see ProfileDocument::SetValue) fails with FALSE and changes nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32_types.h"

namespace ps::platform {

// Copies the value (or lpDefault, or "" when lpDefault is null) into lpReturnedString, cut
// to nSize - 1 characters and always terminated; returns the number of characters copied.
// A null lpAppName lists the section names, a null lpKeyName the section's key names, each
// NUL-terminated with a second NUL at the end (Win32 list form).
DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                               char* lpReturnedString, DWORD nSize, const char* lpFileName);
// Returns the section names in the list form described above.
DWORD GetPrivateProfileSectionNamesA(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName);
// FALSE when lpAppName is null, the file cannot be written or the texts are refused.
// Deleting a key or section that is not there (or from a file that is not there) is TRUE
// and creates nothing.
BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                const char* lpFileName);

// Deletes section lpAppName and writes it anew, after the other sections, with the given
// keys and values in order: the same file as WritePrivateProfileStringA(lpAppName, null, ...)
// followed by one write per key, but in a single rewrite, so a crash never leaves the section
// half written. FALSE, with the file unchanged, when any text is refused (see above) or the
// file cannot be written.
BOOL RewritePrivateProfileSection(const char* lpAppName,
                                  const std::vector<std::pair<std::string, std::string>>& keyValues,
                                  const char* lpFileName);

}  // namespace ps::platform
