// Range texts and their limits: the forms read, the caps, the refusals, and stored lists
// taken whole or not at all.
#include "address/search_range.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

// These two dereference the result without a check, so they are for literals known to parse; a
// refused text would be undefined behaviour, not a failed test.
RangeAddress V4(std::string_view text) { return *ParseRangeAddress(text, RangeFamily::kIPv4); }
RangeAddress V6(std::string_view text) { return *ParseRangeAddress(text, RangeFamily::kIPv6); }

TEST(SearchRange, ReadsTheForms) {
  struct Case {
    const char* text;
    AddressBlock block;
  };
  const Case kCases[] = {
      {"203.0.113.1-203.0.113.254",
       {RangeFamily::kIPv4, V4("203.0.113.1"), V4("203.0.113.254"), false}},
      {"203.0.112.0/22", {RangeFamily::kIPv4, V4("203.0.112.0"), V4("203.0.115.255"), true}},
      // The address is rounded down to its prefix.
      {"203.0.113.77/24", {RangeFamily::kIPv4, V4("203.0.113.0"), V4("203.0.113.255"), true}},
      {"203.0.113.9/32", {RangeFamily::kIPv4, V4("203.0.113.9"), V4("203.0.113.9"), true}},
      {"198.51.0.0/16", {RangeFamily::kIPv4, V4("198.51.0.0"), V4("198.51.255.255"), true}},
      {"2001:db8::1-2001:db8::ff", {RangeFamily::kIPv6, V6("2001:db8::1"), V6("2001:db8::ff")}},
      {"2001:db8:0:0:0:0:0:1-2001:DB8::2",
       {RangeFamily::kIPv6, V6("2001:db8::1"), V6("2001:db8::2")}},
      {"2001:db8::/112", {RangeFamily::kIPv6, V6("2001:db8::"), V6("2001:db8::ffff"), true}},
  };
  for (const Case& c : kCases) {
    const RangeParse parse = ParseSearchRange(c.text);
    // This has to be an ASSERT, because the next line dereferences the block.
    ASSERT_TRUE(parse.block) << c.text;
    EXPECT_EQ(*parse.block, c.block) << c.text;
  }
}

TEST(SearchRange, RefusesWithAReason) {
  struct Case {
    const char* text;
    RangeRefusal refusal;
  };
  const Case kCases[] = {
      {"", RangeRefusal::kMalformed},
      {"203.0.113.9", RangeRefusal::kMalformed},  // one address is ADDRESS/32
      {"203.0.113.1-", RangeRefusal::kMalformed},
      {"203.0.113.1 - 203.0.113.9", RangeRefusal::kMalformed},
      {"203.0.113.1-2001:db8::1", RangeRefusal::kMalformed},
      {"printer.example-203.0.113.9", RangeRefusal::kMalformed},
      {"203.0.113.0/", RangeRefusal::kMalformed},
      {"203.0.113.0/33", RangeRefusal::kMalformed},
      {"203.0.113.0/2x", RangeRefusal::kMalformed},
      {"203.0.113.0/-1", RangeRefusal::kMalformed},
      {"2001:db8::1%eth0-2001:db8::9", RangeRefusal::kMalformed},
      {"203.0.113.9-203.0.113.1", RangeRefusal::kFromAboveTo},
      {"10.0.0.0/15", RangeRefusal::kPrefixTooShort},
      {"10.0.0.0/8", RangeRefusal::kPrefixTooShort},
      // One address over the cap.
      {"10.0.0.0-10.1.0.0", RangeRefusal::kTooManyAddresses},
      {"2001:db8::/111", RangeRefusal::kTooManyAddresses},
      {"2001:db8::-2001:db8::1:0", RangeRefusal::kTooManyAddresses},
      {"224.0.0.1-224.0.0.9", RangeRefusal::kMulticast},
      {"223.255.255.0-224.0.0.1", RangeRefusal::kMulticast},  // touching is enough
      {"ff02::1/128", RangeRefusal::kMulticast},
      {"127.0.0.1/32", RangeRefusal::kLoopback},
      {"::1/128", RangeRefusal::kLoopback},
      {"0.0.0.1-0.0.0.9", RangeRefusal::kReserved},
      {"255.255.255.255/32", RangeRefusal::kReserved},
      {"::ffff:203.0.113.9-::ffff:203.0.113.10", RangeRefusal::kReserved},
  };
  for (const Case& c : kCases) {
    const RangeParse parse = ParseSearchRange(c.text);
    // A refusal must come without a block, so that a caller who looks only at the block cannot go
    // on with a refused range.
    EXPECT_FALSE(parse.block) << c.text;
    EXPECT_EQ(parse.refusal, c.refusal) << c.text;
  }
}

// Without the second argument both families are read, as in the tests above. With it, a
// well-formed range of the other family gets a reason of its own instead of kMalformed.
TEST(SearchRange, KeepsToTheFamilyAsked) {
  EXPECT_EQ(ParseSearchRange("2001:db8::1/128", RangeFamily::kIPv4).refusal,
            RangeRefusal::kWrongFamily);
  EXPECT_EQ(ParseSearchRange("203.0.113.1/32", RangeFamily::kIPv6).refusal,
            RangeRefusal::kWrongFamily);
  EXPECT_TRUE(ParseSearchRange("203.0.113.1/32", RangeFamily::kIPv4).block);
}

TEST(SearchRange, ARunHoldsAtMostTheCap) {
  // Two /16s are each allowed, together over the cap; a /16 and one more address too.
  EXPECT_EQ(ParseSearchRanges({"198.51.0.0/16"}).blocks.size(), 1U);
  // The cap applies to the sum: 65,536 + 65,536 here and 65,536 + 1 below are both refused. The
  // blocks that were fine by themselves are dropped too.
  const RangeListParse two = ParseSearchRanges({"198.51.0.0/16", "203.0.0.0/16"});
  EXPECT_TRUE(two.blocks.empty());
  EXPECT_EQ(two.refusal, RangeRefusal::kTooManyAddresses);
  EXPECT_EQ(ParseSearchRanges({"198.51.0.0/16", "203.0.113.9/32"}).refusal,
            RangeRefusal::kTooManyAddresses);
}

TEST(SearchRange, AStoredListIsTakenWholeOrNotAtAll) {
  // Commas, spaces and tabs all separate entries, and several in a row or at the ends make no
  // empty entry. A range in a list therefore cannot have blanks around its dash.
  const RangeListParse list =
      ParseSearchRangeList(" 203.0.113.0/24,198.51.100.1-198.51.100.9  2001:db8::/120,\t");
  ASSERT_EQ(list.blocks.size(), 3U);
  EXPECT_EQ(list.blocks[2].family, RangeFamily::kIPv6);

  // The first entry is valid and is still not returned; offending holds the text of the entry that
  // caused the refusal.
  const RangeListParse bad = ParseSearchRangeList("203.0.113.0/24, 198.51.100.9-198.51.100.1");
  EXPECT_TRUE(bad.blocks.empty());
  EXPECT_EQ(bad.refusal, RangeRefusal::kFromAboveTo);
  EXPECT_EQ(bad.offending, "198.51.100.9-198.51.100.1");

  // Separators alone are an empty list, not an error. Empty blocks therefore do not mean a bad
  // list; the refusal has to be checked to tell the two apart.
  EXPECT_TRUE(ParseSearchRangeList(" , ").blocks.empty());
  EXPECT_EQ(ParseSearchRangeList(" , ").refusal, RangeRefusal::kNone);
}

TEST(SearchRange, AddressTextsAndMembership) {
  EXPECT_EQ(RangeAddressText(RangeFamily::kIPv4, V4("203.0.113.9")), "203.0.113.9");
  EXPECT_EQ(RangeAddressText(RangeFamily::kIPv6, V6("2001:0db8::0011")), "2001:db8::11");
  // The length 13 takes in the NUL and the x after the 11 address characters. A parser that
  // treated the view as a C string would stop at the NUL and accept the address.
  EXPECT_FALSE(ParseRangeAddress(std::string_view("2001:db8::1\0x", 13), RangeFamily::kIPv6));
  const std::vector<AddressBlock> blocks = ParseSearchRangeList("203.0.113.0/24").blocks;
  // A CIDR range's own ends still belong to it (an answer from there is of the range).
  EXPECT_TRUE(InAnyBlock(blocks, RangeFamily::kIPv4, V4("203.0.113.0")));
  EXPECT_TRUE(InAnyBlock(blocks, RangeFamily::kIPv4, V4("203.0.113.255")));
  EXPECT_FALSE(InAnyBlock(blocks, RangeFamily::kIPv4, V4("203.0.114.0")));
  // Addresses of both families have the same type, so the family must be compared too; by its
  // number alone this address would lie in the block.
  EXPECT_FALSE(InAnyBlock(blocks, RangeFamily::kIPv6, V4("203.0.113.9")));
}

}  // namespace
}  // namespace ps
