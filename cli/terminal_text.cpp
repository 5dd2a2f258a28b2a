// The tool's name for the display form of outside text; the rule itself is the platform
// layer's, shared with the dialogs' list cells.
#include "terminal_text.h"

#include "platform/display_text.h"

namespace ps::cli {

std::string EscapeForTerminal(std::string_view text) { return platform::EscapeForDisplay(text); }

bool IsStrictUtf8(std::string_view text) { return platform::IsStrictUtf8(text); }

bool IsTerminalControl(char32_t code) { return platform::IsDisplayControl(code); }

std::optional<Utf8Sequence> DecodeStrictUtf8(std::string_view text) {
  return platform::DecodeStrictUtf8(text);
}

}  // namespace ps::cli
