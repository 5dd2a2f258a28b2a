// The display form of outside text as the dialogs' list cells and the tool show it: hostile
// printer names come out visible and on one line, and a cut to a fixed field never leaves
// half a character. (tests/cli checks the tool's name for the same rule, case by case.)
#include "platform/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::platform {
namespace {

using namespace std::string_literals;

struct Shown {
  const char* what;
  std::string text;
  std::string shown;
};

TEST(EscapeForDisplay, HostilePrinterTextsShowVisiblyOnOneLine) {
  const Shown cases[] = {
      {"a right-to-left override that shows \"evil\" as \"live\"", "\xe2\x80\xae" "live",
       "\\u{202e}live"},
      {"an override hidden inside a name", "HP\xe2\x80\xae" "fdp.exe",
       "HP\\u{202e}fdp.exe"},
      {"CR/LF that would make a two-line row", "Floor 2\r\nFloor 3", "Floor 2\\x0d\\x0aFloor 3"},
      {"a tab and a NUL", "a\tb\0c"s, "a\\x09b\\x00c"},
      {"isolates and marks", "\xe2\x81\xa7x\xe2\x81\xa9\xe2\x80\x8e", "\\u{2067}x\\u{2069}\\u{200e}"},
      {"zero-width space and the byte order mark", "\xef\xbb\xbfn\xe2\x80\x8bme",
       "\\u{feff}n\\u{200b}me"},
      {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9",
       "a\\u{2028}b\\u{2029}"},
      {"an escape sequence and an 8-bit CSI", "\x1b[31mred\xc2\x9b" "0m",
       "\\x1b[31mred\\u{009b}0m"},
      {"bytes that are no UTF-8", "Gr\xfc\xdf", "Gr\\xfc\\xdf"},
      {"ordinary non-ASCII text stays", "Dru\xc3\xbc" "cker \xe6\x97\xa5 \xf0\x9f\x96\xa8",
       "Dru\xc3\xbc" "cker \xe6\x97\xa5 \xf0\x9f\x96\xa8"},
      {"an IPv6 address with its zone stays", "fe80::1%eth0", "fe80::1%eth0"},
  };
  for (const Shown& c : cases) EXPECT_EQ(EscapeForDisplay(c.text), c.shown) << c.what;
}

struct Cut {
  const char* what;
  std::string text;
  std::size_t maxBytes;
  std::string kept;
};

TEST(Utf8Prefix, ACutNeverSplitsACharacter) {
  const std::string euros(86, 'x');  // 86 + 3 * 58 = 260 bytes with the euro signs below
  std::string long260 = euros;
  for (int i = 0; i < 58; ++i) long260 += "\xe2\x82\xac";
  const Cut cases[] = {
      {"shorter than the field", "abc", 259, "abc"},
      {"exactly the field", std::string(259, 'a'), 259, std::string(259, 'a')},
      {"ASCII is cut at the byte", std::string(300, 'a'), 259, std::string(259, 'a')},
      {"a euro sign across byte 259 goes whole", long260, 259, long260.substr(0, 257)},
      {"two-byte letter across the cut", "ab\xc3\xbc", 3, "ab"},
      {"four-byte character across the cut", "a\xf0\x9f\x96\xa8z", 4, "a"},
      {"a character that ends at the cut stays", "a\xf0\x9f\x96\xa8z", 5, "a\xf0\x9f\x96\xa8"},
      {"bytes that are no UTF-8 count one each", "\xff\xfe\xfd\xfc", 3, "\xff\xfe\xfd"},
      {"a cut-off sequence is kept byte by byte", "ab\xe2\x82z", 3, "ab\xe2"},
      {"nothing fits", "\xe2\x82\xac", 2, ""},
      {"an empty field", "abc", 0, ""},
  };
  for (const Cut& c : cases) {
    EXPECT_EQ(std::string(Utf8Prefix(c.text, c.maxBytes)), c.kept) << c.what;
    EXPECT_LE(Utf8Prefix(c.text, c.maxBytes).size(), c.maxBytes) << c.what;
  }
}

}  // namespace
}  // namespace ps::platform
