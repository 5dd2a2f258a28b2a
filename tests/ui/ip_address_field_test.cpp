// The typing rules of an IP address field: what a typed text stands for, when the caret moves
// on, and the message a value above 255 gets.
#include "ui/ip_address_field.h"

#include <gtest/gtest.h>

namespace ps::ui {
namespace {

TEST(IpAddressField, ATypedTextStandsForItsFirstThreeDigits) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"", std::nullopt}, {"x.", std::nullopt}, {"0", 0},     {"007", 7},
               {"255", 255},       {"256", 256},         {"999", 999}, {"1x2", 12},
               {"7777", 777},      {" 42 ", 42}};
  for (const auto& c : cases) EXPECT_EQ(ParseIpField(c.text), c.value) << c.text;
}

TEST(IpAddressField, ThreeDigitsOfAValidValueMoveOn) {
  for (const char* text : {"198", "255", "000", "010"}) EXPECT_TRUE(IpFieldIsComplete(text)) << text;
  // Fewer digits stay; a refused value keeps the caret in its field for the user to mend.
  for (const char* text : {"", "1", "19", "256", "300", "999"}) {
    EXPECT_FALSE(IpFieldIsComplete(text)) << text;
  }
}

TEST(IpAddressField, ADotMovesOnFromWhatTheUserTypedOrKept) {
  EXPECT_TRUE(IpFieldDotMovesOn("10", false));
  EXPECT_TRUE(IpFieldDotMovesOn("1", false));
  // An empty field, and one just entered with its text selected (after "198" filled the one
  // before it): the dot of "198.51" belongs to the field that filled up.
  EXPECT_FALSE(IpFieldDotMovesOn("", false));
  EXPECT_FALSE(IpFieldDotMovesOn("51", true));
}

TEST(IpAddressField, AValueAbove255IsNamedInTheMessage) {
  EXPECT_EQ(IpFieldRangeMessage(300),
            "300 is not a valid entry. Please specify a value between 0 and 255.");
}

}  // namespace
}  // namespace ps::ui
