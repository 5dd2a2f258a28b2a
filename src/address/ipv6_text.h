// IPv6 address texts as the dialogs and the discovery code share them: telling an IPv6 text
// from an IPv4 or IPX text, cutting a text to its first word, expanding any IPv6 text to the
// full form of eight four-digit groups and compressing the full form for display.
//
// The discovery run and the settings dialog keep IPv6 range bounds in the full form so that
// they can compare addresses as plain text; lists and edit fields show the short form. All of
// these work on zero-terminated single-byte text and keep no state.
#pragma once

#include <cstddef>

namespace ps {

// The full form: eight groups of four lower-case hexadecimal digits and seven colons.
inline constexpr std::size_t kIPv6FullFormLength = 39;
// The output buffer of ExpandIPv6Text and CompressIPv6Text must hold this many bytes.
inline constexpr std::size_t kIPv6OutputSize = 40;
// The work buffers of the conversions: 40 characters and the terminator.
inline constexpr std::size_t kIPv6WorkBufferSize = 41;
// ExpandIPv6Text rejects a longer input before it trims it.
inline constexpr std::size_t kIPv6ExpandMaxInput = 60;
// CompressIPv6Text rejects a longer input before it trims it.
inline constexpr std::size_t kIPv6CompressMaxInput = 40;
// The interface scope of a link-local address ("%eth0", "%3"): at most this many characters
// after the "%", as an interface name has.
inline constexpr std::size_t kIPv6ScopeMaxLength = 15;
// CompressIPv6TextKeepingScope rejects a longer input before it trims it.
inline constexpr std::size_t kIPv6ScopedMaxInput = 60;
// Its output buffer must hold this many bytes: the full form, "%", the scope, the terminator.
inline constexpr std::size_t kIPv6ScopedOutputSize =
    kIPv6FullFormLength + 1 + kIPv6ScopeMaxLength + 1;

// True when szText holds a colon and another colon somewhere after it. This is how the whole
// system tells an IPv6 text: an IPX text (network:node) has one colon, an IPv4 text none.
// A null text is not IPv6.
bool IsIPv6Text(const char* szText);

// Cuts szText in place to its first word: leading spaces (only ' ', not tabs) are skipped and
// the following characters, up to the next space or the end, move to the start. A null text
// is left alone.
void TrimToFirstWord(char* szText);

// Writes the full form of the IPv6 text szInput (after cutting it to its first word) to
// szOutput, which must hold kIPv6OutputSize bytes, and returns 1. Returns 0 and leaves
// szOutput untouched when the input is null, longer than 60 characters, longer than 39 after
// the cut, holds more than one "::", a group of five digits, any character other than
// hexadecimal digits and colons, or would give more than eight groups. The number of groups
// is not checked otherwise: "1:2" gives "0001:0002".
int ExpandIPv6Text(const char* szInput, char* szOutput);

// Writes the short form of the full-form text szInput (after cutting it to its first word)
// to szOutput, which must hold kIPv6OutputSize bytes, and returns 1: leading zeros dropped,
// lower case, and only the first run of zero groups written as "::", however short it is.
// Returns 0 and leaves szOutput untouched when either pointer is null, the input is longer
// than 40 characters, or the cut text is not exactly 39 characters long.
int CompressIPv6Text(const char* szInput, char* szOutput);

// CompressIPv6Text for an address that may carry its interface scope, as discovery prints a
// link-local responder ("fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0"): the text is cut to
// its first word, the part before the first "%" is compressed and the "%" and scope are kept
// after it ("fe80::1808:f7ff:fed8:a3e5%eth0"). A text without "%" gives what CompressIPv6Text
// gives. Writes to szOutput, which must hold kIPv6ScopedOutputSize bytes, and returns 1.
// Returns 0 and leaves szOutput untouched when either pointer is null, the input is longer
// than 60 characters, the address part is not the full form, or the scope is empty, longer
// than 15 characters or holds anything but ASCII letters, digits, ".", "_" and "-".
int CompressIPv6TextKeepingScope(const char* szInput, char* szOutput);

}  // namespace ps
