// Typed reads and key opening over the registry calls of registry.h, for code that wants a
// key or a value and not the Win32 buffer protocol. Every call fails quietly: a key that
// cannot be opened is a null UniqueHKEY, a value that cannot be read is nullopt; the Win32
// result is there for callers that report it.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"

namespace ps::platform {

// Opens the existing key subKey below parent with the given rights (RegOpenKeyExA); an empty
// subKey opens parent itself once more. Null when it cannot be opened; *result (may be null)
// receives the Win32 result.
UniqueHKEY OpenRegistryKey(HKEY parent, const std::string& subKey, REGSAM access,
                           LONG* result = nullptr);

// Opens subKey below parent, creating every missing key of the path (RegCreateKeyExA).
UniqueHKEY CreateRegistryKey(HKEY parent, const std::string& subKey, REGSAM access,
                             LONG* result = nullptr);

// A value as stored: its type code and raw bytes.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::string data;
};

// Reads a value whole: its size first, then its bytes, asking again when another process
// made it larger in between. nullopt when it is missing or cannot be read; *result (may be
// null) receives the Win32 result.
std::optional<RegistryValue> ReadRegistryValue(HKEY key, const char* name, LONG* result = nullptr);

// The typed reads below take a value of another type (a number stored as the text "3", a text
// stored as REG_DWORD) as missing, so the caller's default applies instead of the raw bytes;
// each such value gives one debug line (debug_log.h).

// A REG_SZ (or REG_EXPAND_SZ) value's text: its bytes up to the first NUL, so a text stored
// with or without its terminating NUL reads the same.
std::optional<std::string> ReadRegistryText(HKEY key, const char* name);

// A REG_DWORD value of at most four bytes as a little-endian number (a shorter one is padded
// with zeros); nullopt for a missing or longer value or one of another type.
std::optional<DWORD> ReadRegistryDword(HKEY key, const char* name);

// ReadRegistryDword for a number that is never negative and is kept in an int: a DWORD above
// INT_MAX (2^31, or -1 stored as 0xFFFFFFFF) is missing too, with a debug line.
std::optional<int> ReadRegistryCount(HKEY key, const char* name);

}  // namespace ps::platform
