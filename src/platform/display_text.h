// The display form of outside text (device values, names from the store) wherever it is shown
// to a person: the tool's table and line output and the dialogs' list cells. Such text may
// carry terminal controls (ESC sequences, CR, LF, 8-bit CSI), malformed UTF-8 that some
// terminals read as controls, and invisible characters that reorder or hide what is shown (a
// right-to-left override shows "evil" as "live"); none of them is shown as it is. JSON output
// does not use this: it gives the exact text, with the same characters as \u escapes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ps::platform {

// The text with every byte that is not part of strict UTF-8 (overlong forms, surrogates, code
// points past U+10FFFF, lead bytes C0, C1 and F5 to FF, cut-off sequences) and every C0
// control and DEL as "\xNN", and the C1 controls, bidirectional controls and zero-width
// characters as "\u{NNNN}" (lower-case hexadecimal). Everything else is copied unchanged.
std::string EscapeForDisplay(std::string_view text);

// Whether a reader must not get the code point as it is: the C0 controls, DEL, the C1
// controls, the bidirectional controls, the line and paragraph separators, the zero-width and
// other invisible format characters and the tag characters. EscapeForDisplay escapes exactly
// these.
bool IsDisplayControl(char32_t code);

// One strict UTF-8 sequence: its code point and its length in bytes (1 to 4).
struct Utf8Sequence {
  char32_t code;
  std::size_t length;
};
// The strict UTF-8 sequence at the start of the text; nullopt when it is none (or the text is
// empty).
std::optional<Utf8Sequence> DecodeStrictUtf8(std::string_view text);

// Whether the text is strict UTF-8 throughout (as above: no overlong forms, surrogates, code
// points past U+10FFFF or cut-off sequences).
bool IsStrictUtf8(std::string_view text);

// The longest start of the text of at most maxBytes bytes that does not end inside a strict
// UTF-8 sequence (a fixed-size field then never holds half a character). Bytes that are not
// UTF-8 count one each. Points into text.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace ps::platform
