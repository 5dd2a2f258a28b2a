// IPv4 address values from dotted-decimal texts: what is an address and what is not, the
// agreement with the C library's parser, and the printable text of both kinds of value.
#include "address/ipv4_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace ps {
namespace {

TEST(ParseIPv4Octets, ReadsDottedDecimal) {
  struct Case {
    const char* text;
    IPv4Octets octets;
  };
  for (const Case& c :
       {Case{"0.0.0.0", {0, 0, 0, 0}}, Case{"255.255.255.255", {255, 255, 255, 255}},
        Case{"198.51.100.7", {198, 51, 100, 7}}, Case{"10.0.0.1", {10, 0, 0, 1}},
        Case{"1.22.103.250", {1, 22, 103, 250}}}) {
    EXPECT_EQ(ParseIPv4Octets(c.text), c.octets) << c.text;
  }
}

TEST(ParseIPv4Octets, RejectsEveryOtherText) {
  using namespace std::string_view_literals;
  for (std::string_view text : {""sv,
                                "1.2.3"sv,
                                "1.2.3.4."sv,
                                ".1.2.3.4"sv,
                                "1..3.4"sv,
                                "1.2.3.4.5"sv,
                                "256.1.1.1"sv,
                                "1.2.3.1000"sv,
                                "01.2.3.4"sv,
                                "1.2.3.04"sv,
                                "000.0.0.0"sv,
                                " 1.2.3.4"sv,
                                "1.2.3.4 "sv,
                                "1.2.3.4/161"sv,
                                "1.2.3.4:161"sv,
                                "printhost"sv,
                                "printhost.example"sv,
                                "::1"sv,
                                "2001:db8::1"sv,
                                "::ffff:1.2.3.4"sv,
                                "1.2.3.-4"sv,
                                "+1.2.3.4"sv,
                                "0x1.2.3.4"sv,
                                "1.2.3.4\n"sv,
                                "1.2.3.4\0"sv,
                                "1.2\0.3.4"sv,
                                "4294967295"sv,
                                "...."sv}) {
    EXPECT_EQ(ParseIPv4Octets(text), std::nullopt) << '"' << text << '"';
  }
}

// Generated texts of three to five fields, mostly joined by dots, each field a number or a
// near miss: accepted exactly when the C library accepts them, with the same four bytes.
TEST(ParseIPv4Octets, AgreesWithTheCLibrary) {
  constexpr std::string_view kFields[] = {"0",   "1",   "9",   "25", "99",   "100", "199",
                                          "255", "256", "010", "00", "1000", "",    " 7",
                                          "7 ",  "a",   "-1",  "+1", "0x1"};
  constexpr std::string_view kSeparators[] = {".", ".", ".", ".", ".", ".", ".", "..", ":", ""};
  std::mt19937 random(20261218);
  auto pick = [&random](const auto& pieces) {
    return pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
  };
  int nAccepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text(pick(kFields));
    for (int n = std::uniform_int_distribution<int>(2, 4)(random); n > 0; --n) {
      text += pick(kSeparators);
      text += pick(kFields);
    }
    in_addr parsed{};
    const bool bLibrary = inet_pton(AF_INET, text.c_str(), &parsed) == 1;
    const std::optional<IPv4Octets> octets = ParseIPv4Octets(text);
    ASSERT_EQ(octets.has_value(), bLibrary) << '"' << text << '"';
    if (!octets) continue;
    ++nAccepted;
    EXPECT_EQ(std::memcmp(octets->data(), &parsed, 4), 0) << text;
  }
  EXPECT_GT(nAccepted, 50);  // valid addresses come up often enough to compare
}

TEST(IPv4Address, NoAddressUntilATextIsOne) {
  const IPv4Address none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.Octets(), (IPv4Octets{0, 0, 0, 0}));
  EXPECT_EQ(none.PrintableText(), "");
  EXPECT_EQ(IPv4Address::FromText("10.0.0"), none);
  // 0.0.0.0 is an address, with the same octets as none.
  const IPv4Address zero = IPv4Address::FromText("0.0.0.0");
  EXPECT_TRUE(zero.IsValid());
  EXPECT_NE(zero, none);
  EXPECT_EQ(zero.PrintableText(), "0.0.0.0");

  const IPv4Address address = IPv4Address::FromText("198.51.100.255");
  EXPECT_TRUE(address.IsValid());
  EXPECT_EQ(address, IPv4Address(IPv4Octets{198, 51, 100, 255}));
  EXPECT_EQ(address.PrintableText(), "198.51.100.255");
  EXPECT_EQ(IPv4Address::FromText(address.PrintableText()), address);
}

}  // namespace
}  // namespace ps
