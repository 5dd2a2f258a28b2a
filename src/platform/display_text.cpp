// The display form of outside text: a strict UTF-8 decoder, the table of code points that are
// shown escaped, and cutting a text at a character boundary.
#include "platform/display_text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ps::platform {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Code points a terminal or a list cell must not get as they are, beside C0 and DEL: the C1 controls
// (U+009B is an 8-bit CSI), the bidirectional marks, embeddings, overrides and isolates, and
// the zero-width and separator characters that hide or break what the line shows, and the
// tag characters, which show nothing and can carry a hidden text.
constexpr std::array<CodePointRange, 10> kEscapedCodePoints = {{
    {0x0080, 0x009F},  // C1 controls
    {0x061C, 0x061C},  // Arabic letter mark
    {0x180E, 0x180E},  // Mongolian vowel separator (zero width)
    {0x200B, 0x200F},  // zero width space, non-joiner, joiner; LRM, RLM
    {0x2028, 0x202E},  // line and paragraph separators; LRE, RLE, PDF, LRO, RLO
    {0x2060, 0x2064},  // word joiner and invisible operators
    {0x2066, 0x206F},  // LRI, RLI, FSI, PDI and the deprecated format controls
    {0xFEFF, 0xFEFF},  // zero width no-break space (byte order mark)
    {0xFFF9, 0xFFFB},  // interlinear annotation controls
    {0xE0000, 0xE007F},  // tag characters
}};

}  // namespace

bool IsDisplayControl(char32_t code) {
  if (code < 0x20 || code == 0x7F) return true;
  for (const CodePointRange& range : kEscapedCodePoints) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

std::optional<Utf8Sequence> DecodeStrictUtf8(std::string_view text) {
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t extra = 0;
  char32_t code = lead;
  if (lead < 0x80) return Utf8Sequence{code, 1};
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07;
  } else {
    return std::nullopt;  // a continuation byte or F8..FF
  }
  if (text.size() <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  // Overlong forms (C0, C1, E0 80.., F0 80..), surrogates and F4 90.. or F5.. are not UTF-8.
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Sequence{code, extra + 1};
}

namespace {

// "\xNN" for a byte, "\u{NNNN}" (at least four digits) for a code point; lower-case hex.
void AppendByte(std::string& out, unsigned byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4 & 0xF];
  out += kDigits[byte & 0xF];
}

void AppendCodePoint(std::string& out, char32_t code) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u{";
  int shift = code > 0xFFFF ? (code > 0xFFFFF ? 20 : 16) : 12;
  for (; shift >= 0; shift -= 4) out += kDigits[code >> shift & 0xF];
  out += '}';
}

}  // namespace

std::string EscapeForDisplay(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::optional<Utf8Sequence> decoded = DecodeStrictUtf8(text);
    if (!decoded) {
      AppendByte(shown, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    if (decoded->length == 1 && IsDisplayControl(decoded->code)) {
      AppendByte(shown, static_cast<unsigned>(decoded->code));
    } else if (IsDisplayControl(decoded->code)) {
      AppendCodePoint(shown, decoded->code);
    } else {
      shown.append(text.substr(0, decoded->length));
    }
    text.remove_prefix(decoded->length);
  }
  return shown;
}

bool IsStrictUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::optional<Utf8Sequence> decoded = DecodeStrictUtf8(text);
    if (!decoded) return false;
    text.remove_prefix(decoded->length);
  }
  return true;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Walk whole sequences: a strict sequence that does not fit ends the prefix; any other
  // byte is one byte of its own (it is shown as "\xNN" anyway).
  std::size_t end = 0;
  while (end < maxBytes) {
    const std::optional<Utf8Sequence> decoded = DecodeStrictUtf8(text.substr(end));
    const std::size_t length = decoded ? decoded->length : 1;
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

}  // namespace ps::platform
