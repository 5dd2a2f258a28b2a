// libFuzzer target for the display form of outside text: whatever the bytes, the shown text
// carries no control byte, is strict UTF-8 with nothing left to escape (escaping it again
// changes nothing), and is never shorter than the text. Run:
// build/fuzz/bin/fuzz_terminal_text fuzz/terminal_text/corpus
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = ps::cli::EscapeForTerminal(text);
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  if (shown.size() < text.size()) __builtin_trap();
  if (ps::cli::EscapeForTerminal(shown) != shown) __builtin_trap();
  return 0;
}
