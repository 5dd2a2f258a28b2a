// libFuzzer target for the display form of outside text (the tool's output and the dialogs'
// list cells) and the JSON output of it: whatever the bytes, the shown text carries no control
// byte, is strict UTF-8 with nothing left to escape (escaping it again changes nothing), and is
// never shorter than the text; the tool's name for it gives the same; a cut to a field of any
// size is a start of the text, fits the field and never splits a character that the text holds
// whole; the JSON text holds no terminal control raw and, for a UTF-8 text, parses back to the
// very text. Run: build/fuzz/bin/fuzz_terminal_text fuzz/terminal_text/corpus
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "json_text.h"
#include "platform/display_text.h"
#include "terminal_text.h"

namespace {

void CheckShown(std::string_view text) {
  const std::string shown = ps::platform::EscapeForDisplay(text);
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  if (shown.size() < text.size()) __builtin_trap();
  if (!ps::platform::IsStrictUtf8(shown)) __builtin_trap();
  if (ps::platform::EscapeForDisplay(shown) != shown) __builtin_trap();
  if (ps::cli::EscapeForTerminal(text) != shown) __builtin_trap();
}

void CheckCut(std::string_view text, std::size_t field) {
  const std::string_view kept = ps::platform::Utf8Prefix(text, field);
  if (kept.size() > field || kept != text.substr(0, kept.size())) __builtin_trap();
  if (text.size() <= field && kept != text) __builtin_trap();
  // A strict text is cut at a character boundary: what is kept is strict too, and at most
  // three bytes short of the field.
  if (ps::platform::IsStrictUtf8(text) && !ps::platform::IsStrictUtf8(kept)) __builtin_trap();
  if (text.size() > field && kept.size() + 3 < field) __builtin_trap();
}

void CheckJson(std::string_view text) {
  const std::string written = ps::cli::JsonText(nlohmann::ordered_json(std::string(text)));
  std::string_view rest = written;
  while (!rest.empty()) {
    const std::optional<ps::cli::Utf8Sequence> sequence = ps::cli::DecodeStrictUtf8(rest);
    if (!sequence || ps::cli::IsTerminalControl(sequence->code)) __builtin_trap();
    rest.remove_prefix(sequence->length);
  }
  const auto parsed = nlohmann::ordered_json::parse(written, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_string()) __builtin_trap();
  if (ps::cli::IsStrictUtf8(text) && parsed.get<std::string>() != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckShown(text);
  // The field size comes from the first byte, so that every cut point is tried.
  CheckCut(text, size > 0 ? data[0] : 0);
  CheckJson(text);
  return 0;
}
