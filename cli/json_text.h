// The tool's JSON output. Device and store texts reach it as they came, and nlohmann's dump
// writes every character beyond ASCII raw; a right-to-left override, a zero-width character or
// an 8-bit CSI (U+009B) would then reach the terminal that shows the output. JsonText writes
// them as \u escapes instead, so that the output stays exact (it parses back to the same
// strings) and holds no terminal control.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ps::cli {

// The value as the tool prints it: indented by two spaces, bytes that are not UTF-8 replaced
// by U+FFFD, and every terminal control (IsTerminalControl) inside a string as "\uNNNN"
// (lower-case hexadecimal; a surrogate pair beyond U+FFFF). No final line break.
std::string JsonText(const nlohmann::ordered_json& value);

// The escaping step of JsonText on a text nlohmann's dump wrote (valid UTF-8, C0 controls
// already escaped): DEL and the other terminal controls written as "\uNNNN". Outside its
// strings a dump holds ASCII only, so only string contents change.
std::string EscapeTerminalControlsInJson(std::string_view dumped);

}  // namespace ps::cli
