// The tool's JSON output with terminal controls written as \u escapes.
#include "json_text.h"

#include <optional>

#include "terminal_text.h"

namespace ps::cli {
namespace {

void AppendUnit(std::string& out, unsigned unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[unit >> shift & 0xF];
}

void AppendEscaped(std::string& out, char32_t code) {
  if (code <= 0xFFFF) {
    AppendUnit(out, code);
    return;
  }
  const char32_t offset = code - 0x10000;
  AppendUnit(out, 0xD800 + (offset >> 10));
  AppendUnit(out, 0xDC00 + (offset & 0x3FF));
}

}  // namespace

std::string EscapeTerminalControlsInJson(std::string_view dumped) {
  std::string out;
  out.reserve(dumped.size());
  while (!dumped.empty()) {
    const std::optional<Utf8Sequence> sequence = DecodeStrictUtf8(dumped);
    const std::size_t length = sequence ? sequence->length : 1;
    // The dump's own line breaks and indentation are C0 and stay; C0 inside strings the dump
    // has escaped already.
    if (sequence && sequence->code >= 0x7F && IsTerminalControl(sequence->code)) {
      AppendEscaped(out, sequence->code);
    } else {
      out.append(dumped.substr(0, length));
    }
    dumped.remove_prefix(length);
  }
  return out;
}

std::string JsonText(const nlohmann::ordered_json& value) {
  return EscapeTerminalControlsInJson(
      value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace ps::cli
