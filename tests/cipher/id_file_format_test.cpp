// The ID-file format below the library: what a payload may hold, and that a file opens only
// under the key that sealed it. (Byte-level damage is covered through the library itself.)
#include <gtest/gtest.h>

#include <vector>

#include "id_file_format.h"

namespace ps::idfile {
namespace {

// The two codes differ so that a mix-up would show. The encoded payload starts with the bytes 1,
// 2, 3, 'P', 'G', 'N': both codes, then the length of the first text and its characters.
IdFileContents Sample() {
  IdFileContents contents;
  contents.firstText = "PGN";
  contents.userName = "user";
  contents.authPassword = "auth";
  contents.privPassword = "priv";
  contents.authCode = 1;
  contents.privCode = 2;
  return contents;
}

TEST(IdFileFormat, PayloadsThatCannotComeFromAWriterAreRefused) {
  const std::vector<std::uint8_t> good = EncodePayload(Sample());
  ASSERT_TRUE(DecodePayload(good).has_value());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
  };
  // Changes one byte in a copy, so each case differs from a valid payload in a single place.
  auto with = [&](std::size_t index, std::uint8_t value) {
    auto bytes = good;
    bytes[index] = value;
    return bytes;
  };
  auto plus = [&](std::uint8_t extra) {
    auto bytes = good;
    bytes.push_back(extra);
    return bytes;
  };
  // Index 2 holds the first length, 3 for "PGN"; 200 points far beyond the payload. Index 3 is the
  // first character. Cutting the last byte leaves three characters where the length promises four.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"codes only", {1, 2}},
      {"auth code 0", with(0, 0)},
      {"auth code 3", with(0, 3)},
      {"priv code 0", with(1, 0)},
      {"priv code 255", with(1, 255)},
      {"first length past the end", with(2, 200)},
      {"NUL inside a text", with(3, 0)},
      {"a trailing byte", plus(0)},
      {"the last text cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodePayload(c.payload).has_value()) << c.what;
}

TEST(IdFileFormat, WritableContents) {
  IdFileContents contents = Sample();
  EXPECT_TRUE(IsWritable(contents));
  contents.userName.assign(kMaxTextLength, 'u');
  EXPECT_TRUE(IsWritable(contents));
  contents.userName.push_back('u');
  EXPECT_FALSE(IsWritable(contents));
  // An empty vector signals refusal; it cannot be mistaken for a payload, which holds at least the
  // two codes.
  EXPECT_TRUE(EncodePayload(contents).empty());
  contents = Sample();
  // The explicit length 3 keeps the embedded NUL; without it the string would end after "a".
  contents.authPassword = std::string("a\0b", 3);
  EXPECT_FALSE(IsWritable(contents));
}

TEST(IdFileFormat, OpensOnlyUnderTheSealingKey) {
  // sodium_init returns 1 when already initialised, so only a negative value is a failure and the
  // tests can run in any order.
  ASSERT_GE(sodium_init(), 0);
  Key key;
  randombytes_buf(key.bytes.data(), key.bytes.size());
  Key other = key;
  // A single differing bit must be enough to keep the file shut.
  other.bytes[0] ^= 1;
  const auto file = SealIdFile(Sample(), key);
  ASSERT_FALSE(file.empty());
  EXPECT_LE(file.size(), kMaxFileBytes);
  auto opened = OpenIdFile(file, key);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->userName, "user");
  EXPECT_EQ(opened->privCode, 2);
  EXPECT_FALSE(OpenIdFile(file, other).has_value());
}

TEST(IdFileFormat, LargestFileFitsTheReadLimit) {
  ASSERT_GE(sodium_init(), 0);
  IdFileContents contents = Sample();
  contents.firstText = contents.userName = contents.authPassword = contents.privPassword =
      std::string(kMaxTextLength, 'x');
  Key key;
  const auto file = SealIdFile(contents, key);
  // Demands equality, so the limit is exactly the size of a file with four longest texts. Changing
  // the layout or the limit alone breaks this test.
  EXPECT_EQ(file.size(), kMaxFileBytes);
  EXPECT_TRUE(OpenIdFile(file, key).has_value());
}

}  // namespace
}  // namespace ps::idfile
