// The display form of outside text (device values, names from the store) in the tool's table
// and line output. Such text may carry terminal controls (ESC sequences, CR, 8-bit CSI),
// malformed UTF-8 that some terminals read as controls, and invisible characters that reorder
// or hide what is shown; none of them reaches the terminal as it is. JSON output does not use
// this: it gives the exact text, with the same controls written as \u escapes (json_text.h).
// The rule is platform/display_text.h's, which the dialogs' list cells use too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display_text.h"

namespace ps::cli {

// The text with every byte that is not part of strict UTF-8 (overlong forms, surrogates, code
// points past U+10FFFF, lead bytes C0, C1 and F5 to FF, cut-off sequences) and every C0
// control and DEL as "\xNN", and the C1 controls, bidirectional controls and zero-width
// characters as "\u{NNNN}" (lower-case hexadecimal). Everything else is copied unchanged.
std::string EscapeForTerminal(std::string_view text);

// Whether the text is strict UTF-8 throughout (as above: no overlong forms, surrogates, code
// points past U+10FFFF or cut-off sequences).
bool IsStrictUtf8(std::string_view text);

// Whether a terminal must not get the code point as it is: the C0 controls, DEL, the C1
// controls, the bidirectional controls, the line and paragraph separators and the zero-width
// and other invisible format characters. EscapeForTerminal escapes exactly these.
bool IsTerminalControl(char32_t code);

// One strict UTF-8 sequence: its code point and its length in bytes (1 to 4).
using Utf8Sequence = platform::Utf8Sequence;
// The strict UTF-8 sequence at the start of the text; nullopt when it is none (or the text is
// empty).
std::optional<Utf8Sequence> DecodeStrictUtf8(std::string_view text);

}  // namespace ps::cli
