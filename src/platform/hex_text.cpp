// The hexadecimal text of hex_text.h.
#include "platform/hex_text.h"

namespace ps::platform {

void AppendHexByte(std::string& text, std::uint8_t byte, HexLetters letters) {
  const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // For 0xA7 the shift gives 10, the digit "a", and the mask below gives 7.
  text += digits[byte >> 4];
  text += digits[byte & 0xF];
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) AppendHexByte(text, byte);
  return text;
}

std::string HexText(std::string_view bytes) {
  // Plain char may be signed; read as std::uint8_t, a byte such as 0xFF indexes digit 15, not a
  // negative position.
  return HexText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace ps::platform
