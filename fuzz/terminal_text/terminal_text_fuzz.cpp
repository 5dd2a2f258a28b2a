// libFuzzer target for the display form of outside text and the JSON output of it: whatever
// the bytes, the shown text carries no control byte, is strict UTF-8 with nothing left to
// escape (escaping it again changes nothing), and is never shorter than the text; the JSON
// text holds no terminal control raw and, for a UTF-8 text, parses back to the very text.
// Run: build/fuzz/bin/fuzz_terminal_text fuzz/terminal_text/corpus
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "json_text.h"
#include "terminal_text.h"

namespace {

void CheckShown(std::string_view text) {
  const std::string shown = ps::cli::EscapeForTerminal(text);
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  if (shown.size() < text.size()) __builtin_trap();
  if (ps::cli::EscapeForTerminal(shown) != shown) __builtin_trap();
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
  CheckJson(text);
  return 0;
}
