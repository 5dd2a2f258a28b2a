// Port numbers from a device's text: which answers are a port and the text that is kept.
#include "address/port_number.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

TEST(PortNumber, OnlyADecimalPortFrom1To65535IsKept) {
  struct Case {
    std::string answer;
    std::string kept;
  };
  const Case cases[] = {
      {"9100", "9100"},
      {"1", "1"},
      {"65535", "65535"},
      {" \t9100\r\n", "9100"},
      {"009100", "9100"},
      {"", ""},
      {"   ", ""},
      {"0", ""},
      {"00000", ""},
      {"65536", ""},
      {"4294967305", ""},  // 2^32 + 9: no wrap to 9
      {"9100" + std::string(300, '1'), ""},
      {"$(id>x);9100", ""},
      {"9100;rm -rf x", ""},
      {"+9100", ""},
      {"-1", ""},
      {"91 00", ""},
      {"0x238c", ""},
      {"9100.0", ""},
      {std::string("9100\0" "1", 6), ""},
      {"\xd9\xa9", ""},  // ARABIC-INDIC DIGIT NINE
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortNumberText(c.answer), c.kept) << c.answer;
    EXPECT_EQ(ParsePortNumber(c.answer).has_value(), !c.kept.empty()) << c.answer;
  }
  EXPECT_EQ(ParsePortNumber(" 515 "), 515u);
}

}  // namespace
}  // namespace ps
