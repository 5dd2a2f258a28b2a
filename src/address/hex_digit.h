// Hexadecimal digits of address texts, read without the C locale's classification so that
// every byte value, including those above 127, is safe to test.
#pragma once

namespace ps {

constexpr bool IsAsciiHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool IsAsciiDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The lower-case form of a hexadecimal digit; other characters are returned as they are.
constexpr char LowerAsciiHexDigit(char c) {
  return (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
}

// The value 0 to 15 of a hexadecimal digit (either case).
constexpr unsigned HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  return unsigned(c - 'A' + 10);
}

}  // namespace ps
