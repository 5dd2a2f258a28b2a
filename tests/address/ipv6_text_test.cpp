// The IPv6 text forms: the IPv6 test, the first-word cut, expansion and compression, each as
// a table of texts and what they must give.
#include "address/ipv6_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace ps {
namespace {

// What the conversion gives: the output text, or nothing when it rejects the input. A
// rejection must leave the output buffer as it was, which the sentinel fill shows.
using Conversion = int (*)(const char*, char*);
std::optional<std::string> Convert(Conversion convert, const char* szInput) {
  std::array<char, kIPv6OutputSize> szOutput;
  szOutput.fill('#');
  if (convert(szInput, szOutput.data()) == 0) {
    for (char c : szOutput) EXPECT_EQ(c, '#') << "rejected input changed the output";
    return std::nullopt;
  }
  return std::string(szOutput.data(), strnlen(szOutput.data(), szOutput.size()));
}

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

TEST(IsIPv6Text, TellsIPv6FromIPv4AndIpx) {
  struct Case {
    const char* szText;
    bool bIPv6;
  };
  const Case kCases[] = {
      {"fe80::1", true},
      {"::", true},
      {"a:b:", true},
      {"2001:db8:0:0:0:0:0:1", true},
      {"00000001:000000000001", false},  // IPX: network:node
      {"10.0.0.1", false},
      {"", false},
      {":", false},
      {"abc", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsIPv6Text(c.szText), c.bIPv6) << c.szText;
  EXPECT_FALSE(IsIPv6Text(nullptr));
}

TEST(TrimToFirstWord, KeepsTheFirstWordOnly) {
  struct Case {
    const char* szText;
    const char* szWord;
  };
  const Case kCases[] = {
      {" fe80::1 x", "fe80::1"},    {"fe80::1", "fe80::1"}, {"   ", ""}, {"", ""}, {"a b c", "a"},
      {"\tfe80::1", "\tfe80::1"},  // only the space character separates words
      {"fe80::1\t x", "fe80::1\t"},
  };
  for (const Case& c : kCases) {
    std::string text = c.szText;
    TrimToFirstWord(text.data());
    EXPECT_STREQ(text.c_str(), c.szWord) << '"' << c.szText << '"';
  }
  TrimToFirstWord(nullptr);
}

struct ConversionCase {
  std::string input;
  std::optional<std::string> output;  // nothing: rejected
};

TEST(ExpandIPv6Text, GivesTheFullForm) {
  const std::string kZeros = "0000:0000:0000:0000:0000:0000:0000:0000";
  const ConversionCase kCases[] = {
      {"::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
      {"fe80::", "fe80:0000:0000:0000:0000:0000:0000:0000"},
      {"::", kZeros},
      {"2001:DB8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
      {"2001:db8:0:0:1::1", "2001:0db8:0000:0000:0001:0000:0000:0001"},
      {"fe80::202:b3ff:fe1e:8329", "fe80:0000:0000:0000:0202:b3ff:fe1e:8329"},
      {"1:2:3:4:5:6:7:8", "0001:0002:0003:0004:0005:0006:0007:0008"},
      {"1:2:3:4:5:6:7::", "0001:0002:0003:0004:0005:0006:0007:0000"},
      // A "::" among eight groups stands for no group at all.
      {"1:2:3:4::5:6:7:8", "0001:0002:0003:0004:0005:0006:0007:0008"},
      {"1:2:3:4:5:6:7:8::", "0001:0002:0003:0004:0005:0006:0007:0008"},
      {"::2:3:4:5:6:7:8", "0000:0002:0003:0004:0005:0006:0007:0008"},
      {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:0db8:0000:0000:0000:0000:0000:0001"},
      // The number of groups is not checked without a "::".
      {"1:2", "0001:0002"},
      {"abcd", "abcd"},
      {"1:2:", "0001:0002"},
      {":1", "0001"},
      {"", ""},
      // Cut to the first word.
      {" fe80::1 x", "fe80:0000:0000:0000:0000:0000:0000:0001"},
      {Spaces(57) + "::1", "0000:0000:0000:0000:0000:0000:0000:0001"},  // 60 characters
      // Rejected.
      {"1::2::3", std::nullopt},
      {"12345::1", std::nullopt},
      {"fe80::1%4", std::nullopt},
      {"::ffff:1.2.3.4", std::nullopt},
      {"1::g", std::nullopt},
      {Spaces(58) + "::1", std::nullopt},    // 61 characters, rejected before the cut
      {kZeros + "0", std::nullopt},          // 40 characters after the cut
      {"1:2:3:4:5:6:7:8:9", std::nullopt},   // nine groups
      {"1:2:3:4:5:6:7::8:9", std::nullopt},  // nine groups
      {"0:0:0:0:0:0:0:0:0:0:0:0:0", std::nullopt},
  };
  for (const ConversionCase& c : kCases) {
    EXPECT_EQ(Convert(ExpandIPv6Text, c.input.c_str()), c.output) << '"' << c.input << '"';
  }
  EXPECT_EQ(Convert(ExpandIPv6Text, nullptr), std::nullopt);
  char szOutput[kIPv6OutputSize] = {};
  EXPECT_EQ(ExpandIPv6Text("::1", nullptr), 0);
  EXPECT_EQ(ExpandIPv6Text(nullptr, szOutput), 0);
}

TEST(CompressIPv6Text, GivesTheShortForm) {
  const ConversionCase kCases[] = {
      {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"0000:0000:0000:0000:0000:0000:0000:0000", "::"},
      {"fe80:0000:0000:0000:0202:b3ff:fe1e:8329", "fe80::202:b3ff:fe1e:8329"},
      {"0000:0000:0000:0000:0000:0000:0000:0001", "::1"},
      {"fe80:0000:0000:0000:0000:0000:0000:0000", "fe80::"},
      {"2001:0db8:0001:0002:0003:0004:0005:0000", "2001:db8:1:2:3:4:5::"},
      {"2001:0DB8:ABCD:0001:0002:0003:0004:0005", "2001:db8:abcd:1:2:3:4:5"},
      {"0001:0002:0003:0004:0005:0006:0007:0008", "1:2:3:4:5:6:7:8"},
      // Only the first run of zero groups is compressed, even a single group before a longer
      // run.
      {"2001:0db8:0000:0001:0000:0000:0000:0001", "2001:db8::1:0:0:0:1"},
      {"0000:0001:0000:0000:0000:0000:0000:0002", "::1:0:0:0:0:0:2"},
      {"1000:0100:0010:0001:f000:0f00:00f0:000f", "1000:100:10:1:f000:f00:f0:f"},
      // Cut to the first word; 40 characters are allowed before the cut.
      {" 2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"2001:0db8:0000:0000:0000:0000:0000:0001 ", "2001:db8::1"},
      // Rejected: not exactly 39 characters after the cut, or more than 40 before it.
      {"fe80::1", std::nullopt},
      {"", std::nullopt},
      {"2001:0db8:0000:0000:0000:0000:0000:00011", std::nullopt},
      {"  2001:0db8:0000:0000:0000:0000:0000:0001", std::nullopt},
      {" 2001:0db8:0000:0000:0000:0000:0000:000", std::nullopt},
  };
  for (const ConversionCase& c : kCases) {
    EXPECT_EQ(Convert(CompressIPv6Text, c.input.c_str()), c.output) << '"' << c.input << '"';
  }
  EXPECT_EQ(Convert(CompressIPv6Text, nullptr), std::nullopt);
  EXPECT_EQ(CompressIPv6Text("2001:0db8:0000:0000:0000:0000:0000:0001", nullptr), 0);
}

// Compression and expansion undo each other on the full form and on the short form.
TEST(IPv6TextForms, RoundTrip) {
  const char* kShortForms[] = {
      "::",
      "::1",
      "1::",
      "fe80::202:b3ff:fe1e:8329",
      "2001:db8::1",
      "1:2:3:4:5:6:7:8",
      "2001:db8::1:0:0:0:1",
      "2001:db8:1:2:3:4:5::",
      "1::2",
      "0:1::",
      "abcd:ef01::2345",
  };
  for (const char* szShort : kShortForms) {
    const std::optional<std::string> full = Convert(ExpandIPv6Text, szShort);
    ASSERT_TRUE(full) << szShort;
    EXPECT_EQ(full->size(), kIPv6FullFormLength) << szShort;
    const std::optional<std::string> shortAgain = Convert(CompressIPv6Text, full->c_str());
    ASSERT_TRUE(shortAgain) << szShort;
    EXPECT_EQ(Convert(ExpandIPv6Text, shortAgain->c_str()), full) << szShort;
  }
}

TEST(CompressIPv6TextKeepingScope, CompressesTheAddressAndKeepsItsScope) {
  struct Case {
    std::string input;
    std::optional<std::string> output;
  };
  const std::string kLinkLocal = "fe80:0000:0000:0000:1808:f7ff:fed8:a3e5";
  const Case kCases[] = {
      {kLinkLocal + "%eth0", "fe80::1808:f7ff:fed8:a3e5%eth0"},
      {kLinkLocal + "%3", "fe80::1808:f7ff:fed8:a3e5%3"},
      {"  " + kLinkLocal + "%br-lab.1_x y", "fe80::1808:f7ff:fed8:a3e5%br-lab.1_x"},
      {kLinkLocal + "%" + std::string(15, 'e'),
       "fe80::1808:f7ff:fed8:a3e5%" + std::string(15, 'e')},
      // Without a scope it is CompressIPv6Text.
      {kLinkLocal, "fe80::1808:f7ff:fed8:a3e5"},
      {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      // Rejected: the address part is not the full form.
      {"fe80::1%eth0", std::nullopt},
      {"%eth0", std::nullopt},
      {kLinkLocal + "0%eth0", std::nullopt},
      // Rejected: an empty, long or odd scope.
      {kLinkLocal + "%", std::nullopt},
      {kLinkLocal + "%" + std::string(16, 'e'), std::nullopt},
      {kLinkLocal + "%eth0%1", std::nullopt},
      {kLinkLocal + "%eth/0", std::nullopt},
      {kLinkLocal + "%eth0]:161", std::nullopt},
      {kLinkLocal + "%\xc3\xa9", std::nullopt},
      // Rejected before the cut: more than 60 characters.
      {Spaces(20) + kLinkLocal + "%eth0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    std::array<char, kIPv6ScopedOutputSize> szOutput;
    szOutput.fill('#');
    const int nResult = CompressIPv6TextKeepingScope(c.input.c_str(), szOutput.data());
    if (!c.output) {
      EXPECT_EQ(nResult, 0) << c.input;
      for (char ch : szOutput) EXPECT_EQ(ch, '#') << "rejected input changed the output";
      continue;
    }
    ASSERT_EQ(nResult, 1) << c.input;
    EXPECT_EQ(std::string(szOutput.data()), *c.output) << c.input;
  }
  EXPECT_EQ(CompressIPv6TextKeepingScope(nullptr, std::array<char, 56>{}.data()), 0);
  EXPECT_EQ(CompressIPv6TextKeepingScope("::", nullptr), 0);
}

}  // namespace
}  // namespace ps
