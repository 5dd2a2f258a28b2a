// Every text operation on many generated texts of up to 100 characters, each in a heap buffer
// of exactly its size and with an output buffer of exactly 40 bytes, so that the address
// sanitizer sees any read or write past either. Along the way the results must keep the
// promises the callers rely on: a rejection leaves the output alone, an accepted result is
// terminated inside the 40 bytes, and the forms convert back and forth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "address/ipv6_check.h"
#include "address/ipv6_text.h"

namespace ps {
namespace {

constexpr std::string_view kAlphabet = "0123456789abcdefABCDEF:.% g";
constexpr std::size_t kMaxLength = 100;
constexpr int kTextsPerLength = 1500;

// Pieces that make the generated texts look like addresses often enough to reach the
// deeper rules (gaps, dotted tails, eight groups).
constexpr std::string_view kPieces[] = {"0",       "1",    "a",  "F",  "ffff", "0000", "12345",
                                        ":",       "::",   ".",  "%",  " ",    "g",    "255",
                                        "1.2.3.4", "fe80", "0:", "00", "256",  ":::"};

class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view text) : nSize_(text.size() + 1) {
    pBytes_ = std::make_unique<char[]>(nSize_);
    std::memcpy(pBytes_.get(), text.data(), text.size());
    pBytes_[text.size()] = '\0';
  }
  char* Data() { return pBytes_.get(); }

 private:
  std::size_t nSize_;
  std::unique_ptr<char[]> pBytes_;
};

std::string RandomText(std::mt19937& random, std::size_t nLength) {
  std::string text;
  if (random() % 2 == 0) {
    for (std::size_t i = 0; i < nLength; ++i) text += kAlphabet[random() % kAlphabet.size()];
  } else {
    while (text.size() < nLength) text += kPieces[random() % std::size(kPieces)];
    text.resize(nLength);
  }
  return text;
}

// Runs a conversion with an exactly sized output; returns the result, or "" with *pAccepted
// false when the input was rejected (and checks the output was left alone).
std::string RunConversion(int (*convert)(const char*, char*), std::string_view input,
                          bool* pAccepted) {
  ExactBuffer in(input);
  auto pOutput = std::make_unique<char[]>(kIPv6OutputSize);
  std::fill_n(pOutput.get(), kIPv6OutputSize, '#');
  *pAccepted = convert(in.Data(), pOutput.get()) == 1;
  if (!*pAccepted) {
    const bool bUntouched = std::all_of(pOutput.get(), pOutput.get() + kIPv6OutputSize,
                                        [](char c) { return c == '#'; });
    EXPECT_TRUE(bUntouched) << '"' << input << '"';
    return "";
  }
  const std::size_t nLength = strnlen(pOutput.get(), kIPv6OutputSize);
  EXPECT_LE(nLength, kIPv6FullFormLength) << '"' << input << '"';
  return std::string(pOutput.get(), nLength);
}

void CheckText(const std::string& text) {
  SCOPED_TRACE('"' + text + '"');
  {
    ExactBuffer buffer(text);
    (void)IsIPv6Text(buffer.Data());
  }
  {
    ExactBuffer buffer(text);
    TrimToFirstWord(buffer.Data());
    ASSERT_LE(std::strlen(buffer.Data()), text.size());
  }
  bool bExpanded = false;
  const std::string full = RunConversion(ExpandIPv6Text, text, &bExpanded);
  bool bCompressed = false;
  (void)RunConversion(CompressIPv6Text, text, &bCompressed);

  ExactBuffer checked(text);
  const bool bValid = IsValidIPv6Text(checked.Data());
  // An accepted address without a dotted tail always has a full form.
  if (bValid && text.find('.') == std::string::npos) {
    EXPECT_TRUE(bExpanded);
    EXPECT_EQ(full.size(), kIPv6FullFormLength);
  }
  // A full form compresses, and the short form expands to the same full form.
  if (bExpanded && full.size() == kIPv6FullFormLength) {
    bool bShort = false;
    const std::string shortForm = RunConversion(CompressIPv6Text, full, &bShort);
    ASSERT_TRUE(bShort);
    bool bAgain = false;
    EXPECT_EQ(RunConversion(ExpandIPv6Text, shortForm, &bAgain), full);
    EXPECT_TRUE(bAgain);
  }
}

TEST(AddressTextBounds, NoTextOfUpTo100CharactersReachesPastItsBuffers) {
  std::mt19937 random(20240604);  // fixed: the same texts on every run
  for (std::size_t nLength = 0; nLength <= kMaxLength; ++nLength) {
    for (int i = 0; i < kTextsPerLength; ++i) {
      CheckText(RandomText(random, nLength));
      if (HasFatalFailure() || HasFailure()) return;  // one failing text is enough to report
    }
  }
}

// Every text of up to three characters of the alphabet, where the edge rules crowd together.
TEST(AddressTextBounds, EveryShortText) {
  std::string text;
  for (char a : kAlphabet) {
    CheckText(std::string(1, a));
    for (char b : kAlphabet) {
      CheckText(std::string{a, b});
      for (char c : kAlphabet) CheckText(std::string{a, b, c});
    }
  }
  CheckText("");
}

}  // namespace
}  // namespace ps
