// libFuzzer target for the display form of outside text (the tool's output and the dialogs'
// list cells): whatever the bytes, the shown text carries no control byte, is strict UTF-8
// with nothing left to escape (escaping it again changes nothing), and is never shorter than
// the text; the tool's name for it gives the same; a cut to a field of any size is a start of
// the text, fits the field and never splits a character that the text holds whole. Run:
// build/fuzz/bin/fuzz_terminal_text fuzz/terminal_text/corpus
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display_text.h"
#include "terminal_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = ps::platform::EscapeForDisplay(text);
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  if (shown.size() < text.size()) __builtin_trap();
  if (!ps::platform::IsStrictUtf8(shown)) __builtin_trap();
  if (ps::platform::EscapeForDisplay(shown) != shown) __builtin_trap();
  if (ps::cli::EscapeForTerminal(text) != shown) __builtin_trap();
  // The field size comes from the first byte, so that every cut point is tried.
  const std::size_t field = size > 0 ? data[0] : 0;
  const std::string_view kept = ps::platform::Utf8Prefix(text, field);
  if (kept.size() > field || kept != text.substr(0, kept.size())) __builtin_trap();
  if (text.size() <= field && kept != text) __builtin_trap();
  // A strict text is cut at a character boundary: what is kept is strict too, and at most
  // three bytes short of the field.
  if (ps::platform::IsStrictUtf8(text) && !ps::platform::IsStrictUtf8(kept)) __builtin_trap();
  if (text.size() > field && kept.size() + 3 < field) __builtin_trap();
  return 0;
}
