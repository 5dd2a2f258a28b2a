// The display form of outside text: what is copied, what is escaped and how.
#include "terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::cli {
namespace {

// Pins how outside text is shown on a terminal and which bytes count as UTF-8. Each row of the
// table goes through EscapeForTerminal and is compared with the exact text expected, while a
// second test asks IsStrictUtf8 about whole strings. The table holds std::string values because
// one row contains a NUL byte, which would end a C string early.
struct Case {
  const char* what;
  std::string text;
  std::string shown;
};

class EscapeForTerminalTest : public ::testing::TestWithParam<Case> {};

TEST_P(EscapeForTerminalTest, ShowsTheTextSafely) {
  EXPECT_EQ(EscapeForTerminal(GetParam().text), GetParam().shown) << GetParam().what;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeForTerminalTest,
    ::testing::Values(
        Case{"plain ASCII", "HP LaserJet 4250 \\ 2nd floor", "HP LaserJet 4250 \\ 2nd floor"},
        Case{"empty", "", ""},
        Case{"UTF-8 of every length",
             "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5 \xf0\x9f\x96\xa8 \xf4\x8f\xbf\xbf",
             "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5 \xf0\x9f\x96\xa8 \xf4\x8f\xbf\xbf"},
        Case{"C0 controls, ESC sequences, DEL", "\x1b[2J\x1b]0;t\x07\r\n\t\x7f",
             "\\x1b[2J\\x1b]0;t\\x07\\x0d\\x0a\\x09\\x7f"},
        Case{"NUL", "a\0b"s, "a\\x00b"},
        Case{"raw 8-bit CSI and C1 bytes",
             "\x9b"
             "31m\x85",
             "\\x9b31m\\x85"},
        Case{"C1 controls encoded",
             "\xc2\x80\xc2\x9b"
             "31m\xc2\x9f\xc2\xa0",
             "\\u{0080}\\u{009b}31m\\u{009f}\xc2\xa0"},
        Case{"overlong ESC and CSI", "\xc0\x9b\xc1\x9b\xe0\x80\x9b\xf0\x80\x80\x9b",
             "\\xc0\\x9b\\xc1\\x9b\\xe0\\x80\\x9b\\xf0\\x80\\x80\\x9b"},
        Case{"surrogates", "\xed\xa0\x80\xed\xbf\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf"},
        Case{"past U+10FFFF and F5..FF lead bytes", "\xf4\x90\x80\x80\xf5\x80\xf8\xff",
             "\\xf4\\x90\\x80\\x80\\xf5\\x80\\xf8\\xff"},
        Case{"cut-off sequences",
             "a\xe6\x97"
             "b\xf0\x9f",
             "a\\xe6\\x97b\\xf0\\x9f"},
        Case{"a stray continuation byte",
             "\xbf"
             "a",
             "\\xbfa"},
        Case{"bidirectional overrides and isolates",
             "\xe2\x80\xae"
             "cod.exe\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c",
             "\\u{202e}cod.exe\\u{202c}\\u{2066}\\u{2069}\\u{200f}\\u{061c}"},
        Case{"zero-width characters and line separators",
             "a\xe2\x80\x8b"
             "b\xe2\x80\x8d"
             "c\xe2\x81\xa0"
             "d\xef\xbb\xbf"
             "e\xe2\x80\xa8",
             "a\\u{200b}b\\u{200d}c\\u{2060}d\\u{feff}e\\u{2028}"},
        Case{"tag characters, which can hide a text", "a\xf3\xa0\x80\x81\xf3\xa0\x81\x81",
             "a\\u{e0001}\\u{e0041}"}));

TEST(IsStrictUtf8, AcceptsUtf8AndNothingElse) {
  // The ESC sequence belongs here: this check is about encoding alone, and EscapeForTerminal still
  // escapes those bytes.
  for (const char* text : {"", "plain", "Gr\xc3\xbc\xc3\x9f", "\xf4\x8f\xbf\xbf", "\x1b[2J"}) {
    EXPECT_TRUE(IsStrictUtf8(text)) << text;
  }
  // f4 90 80 80 would be U+110000, one past the f4 8f bf bf accepted above.
  for (const char* text :
       {"\xc0\x9b", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5\x80", "a\xe6\x97", "\xbf"}) {
    EXPECT_FALSE(IsStrictUtf8(text)) << text;
  }
}

}  // namespace
}  // namespace ps::cli
