// The tool's JSON output: terminal controls in strings become \u escapes, the rest is as
// nlohmann writes it, and the output parses back to the very same strings.
#include "json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace ps::cli {
namespace {

using namespace std::string_literals;

TEST(JsonText, WritesTerminalControlsAsEscapesAndStaysExact) {
  struct Case {
    const char* what;
    std::string text;
    std::string written;  // the string as JsonText writes it, quotes included
  };
  const Case cases[] = {
      {"plain", "Front desk", R"("Front desk")"},
      {"printable UTF-8 stays raw", "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5 \xf0\x9f\x96\xa8",
       "\"Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5 \xf0\x9f\x96\xa8\""},
      {"right-to-left override",
       "\xe2\x80\xae"
       "evil",
       R"("\u202eevil")"},
      {"isolates and marks", "\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c",
       R"("\u2066x\u2069\u200f\u061c")"},
      {"zero-width characters",
       "a\xe2\x80\x8b"
       "b\xef\xbb\xbf"
       "c\xe2\x81\xa0",
       R"("a\u200bb\ufeffc\u2060")"},
      {"8-bit CSI and other C1",
       "\xc2\x9b"
       "31m\xc2\x85",
       R"("\u009b31m\u0085")"},
      {"line and paragraph separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       R"("a\u2028b\u2029")"},
      {"C0 controls and DEL", "\x1b[2J\r\n\x7f", R"("\u001b[2J\r\n\u007f")"},
      {"NUL", "a\0b"s, R"("a\u0000b")"},
      {"a backslash stays one escaped backslash", "\\u202e", R"("\\u202e")"},
  };
  for (const Case& c : cases) {
    const nlohmann::ordered_json value = {{"name", c.text}};
    const std::string written = JsonText(value);
    EXPECT_EQ(written, "{\n  \"name\": " + c.written + "\n}") << c.what;
    EXPECT_EQ(nlohmann::ordered_json::parse(written).at("name").get<std::string>(), c.text)
        << c.what;
  }
}

TEST(JsonText, EscapesKeysAndArraysAndReplacesBytesThatAreNotUtf8) {
  const nlohmann::ordered_json value = {{"k\xe2\x80\xae", {"\xc2\x9b", 7, nullptr}},
                                        {"bad",
                                         "a\xff"
                                         "b"}};
  const std::string written = JsonText(value);
  EXPECT_EQ(written,
            "{\n  \"k\\u202e\": [\n    \"\\u009b\",\n    7,\n    null\n  ],\n"
            "  \"bad\": \"a\xef\xbf\xbd"
            "b\"\n}");
  EXPECT_EQ(nlohmann::ordered_json::parse(written).begin().key(), "k\xe2\x80\xae");
}

TEST(JsonText, WritesTagCharactersAsSurrogatePairs) {
  // U+E0001 LANGUAGE TAG and U+E0041 TAG LATIN CAPITAL LETTER A: invisible, beyond U+FFFF.
  const std::string text = "a\xf3\xa0\x80\x81\xf3\xa0\x81\x81";
  const std::string written = JsonText(nlohmann::ordered_json(text));
  EXPECT_EQ(written, R"("a\udb40\udc01\udb40\udc41")");
  EXPECT_EQ(nlohmann::ordered_json::parse(written).get<std::string>(), text);
}

}  // namespace
}  // namespace ps::cli
