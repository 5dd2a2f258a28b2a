// Hexadecimal text of bytes: two digits a byte, the high half first, no separators.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ps::platform {

enum class HexLetters { Lower, Upper };

// Appends the two digits of byte to text.
void AppendHexByte(std::string& text, std::uint8_t byte, HexLetters letters = HexLetters::Lower);

// The bytes as lower-case hexadecimal text ("0a1b").
std::string HexText(std::span<const std::uint8_t> bytes);
std::string HexText(std::string_view bytes);

}  // namespace ps::platform
