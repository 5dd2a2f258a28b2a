// Value texts of SNMP variable bindings and the copy into callers' 260-byte buffers.
#include "snmp/value_text.h"

#include <gtest/gtest.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <array>
#include <cstring>
#include <string>

namespace ps::snmp {
namespace {

// One variable binding built by net-snmp itself, freed at the end of the test.
class Binding {
 public:
  // The new variable belongs to list_, and binding_ only points into that list, so the destructor
  // frees list_ alone. Every binding gets the same name, so differences between the texts come
  // from type and value.
  Binding(u_char type, const void* value, std::size_t length) {
    const oid name[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    binding_ = snmp_varlist_add_variable(&list_, name, OID_LENGTH(name), type, value, length);
  }
  ~Binding() { snmp_free_varbind(list_); }
  const variable_list& get() const { return *binding_; }

 private:
  netsnmp_variable_list* list_ = nullptr;
  netsnmp_variable_list* binding_ = nullptr;
};

// The text is returned by value and so outlives the binding, which is freed on return.
std::optional<std::string> TextOf(u_char type, const void* value, std::size_t length) {
  Binding binding(type, value, length);
  return ValueText(binding.get());
}

TEST(ValueText, ConvertsEachType) {
  // The length given to net-snmp is in bytes, not sub-identifiers, hence sizeof of the whole
  // array.
  const oid objectId[] = {1, 3, 6, 1, 4, 1, 271828, 2, 3, 15, 1};
  EXPECT_EQ(TextOf(ASN_OBJECT_ID, objectId, sizeof objectId), "1.3.6.1.4.1.271828.2.3.15.1");

  EXPECT_EQ(TextOf(ASN_OCTET_STR, "QV-7730", 7), "QV-7730");
  EXPECT_EQ(TextOf(ASN_OCTET_STR, "", 0), "");

  const long negative = -42;
  EXPECT_EQ(TextOf(ASN_INTEGER, &negative, sizeof negative), "-42");
  // The largest 32-bit value, 2^32 - 1, must come out unsigned; read as a signed 32-bit number it
  // would print as -1.
  const long big = 4294967295L;
  EXPECT_EQ(TextOf(ASN_COUNTER, &big, sizeof big), "4294967295");
  EXPECT_EQ(TextOf(ASN_GAUGE, &big, sizeof big), "4294967295");
  const long ticks = 123456;
  EXPECT_EQ(TextOf(ASN_TIMETICKS, &ticks, sizeof ticks), "123456");

  // The high word comes first: 1 * 2^32 + 2 = 4294967298. With the words swapped the text would be
  // 8589934593.
  counter64 c64{0x1, 0x2};
  EXPECT_EQ(TextOf(ASN_COUNTER64, &c64, sizeof c64), std::to_string((1ULL << 32) + 2));

  const unsigned char ip[] = {198, 51, 100, 11};
  EXPECT_EQ(TextOf(ASN_IPADDRESS, ip, sizeof ip), "198.51.100.11");
}

// No answer is nullopt, which callers can tell from the empty text that a zero-length octet string
// gives.
TEST(ValueText, ExceptionsAndNullAreNoAnswer) {
  for (u_char type :
       {static_cast<u_char>(ASN_NULL), static_cast<u_char>(SNMP_NOSUCHOBJECT),
        static_cast<u_char>(SNMP_NOSUCHINSTANCE), static_cast<u_char>(SNMP_ENDOFMIBVIEW)}) {
    EXPECT_EQ(TextOf(type, nullptr, 0), std::nullopt) << static_cast<int>(type);
  }
}

TEST(ValueText, OctetStringsKeepEveryByte) {
  // The explicit length 6 keeps the zero bytes, since a plain literal would end at the first one.
  // The literal is split because A and B are hex digits and would otherwise be read as part of the
  // escapes before them.
  const std::string binary(
      "\x00\x01\xff"
      "A\x00"
      "B",
      6);
  EXPECT_EQ(TextOf(ASN_OCTET_STR, binary.data(), binary.size()), binary);
  const std::string large(64 * 1024, 'x');
  EXPECT_EQ(TextOf(ASN_OCTET_STR, large.data(), large.size()), large);
}

struct CopyCase {
  std::string text;
  std::string expected;  // what the 260-byte buffer holds up to its terminator
};

class CopyValueTextTable : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyValueTextTable, CutsAt259AndTerminates) {
  // One byte more than the size passed below: the '#' in buffer[260] is a guard that an overrun
  // would change.
  std::array<char, 261> buffer;
  buffer.fill('#');
  CopyValueText(GetParam().text, buffer.data(), 260);
  EXPECT_EQ(std::string(buffer.data()), GetParam().expected);
  EXPECT_EQ(buffer[260], '#') << "wrote past the buffer";
  // Index of the terminator: 5 for a 5-byte text, 259 for 260 bytes or more. For "ab\0cd" this is
  // 5 although the buffer reads as "ab", so the copy has to go on past the embedded zero.
  const std::size_t copied = std::min<std::size_t>(GetParam().text.size(), 259);
  EXPECT_EQ(buffer[copied], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyValueTextTable,
    ::testing::Values(CopyCase{"", ""}, CopyCase{"Birch", "Birch"},
                      CopyCase{std::string(259, 'a'), std::string(259, 'a')},
                      CopyCase{std::string(260, 'a'), std::string(259, 'a')},
                      CopyCase{std::string(64 * 1024, 'b'), std::string(259, 'b')},
                      CopyCase{std::string("ab\0cd", 5), "ab"},
                      CopyCase{std::string("\xff\xfe\x01", 3), "\xff\xfe\x01"}));

TEST(CopyValueText, ACharacterAcrossTheCutIsLeftOutWhole) {
  // 257 ASCII bytes and a euro sign (3 bytes): byte 259 would be its middle.
  const std::string text = std::string(257, 'n') + "\xe2\x82\xac";
  std::array<char, 260> buffer;
  buffer.fill('#');
  CopyValueText(text, buffer.data(), buffer.size());
  // Of the 259 text bytes that fit, the last two would be the first two of the euro sign. Both are
  // dropped, so the text ends after 257.
  EXPECT_EQ(std::string(buffer.data()), std::string(257, 'n'));
}

// With size 0 not even a terminator may be written; with size 1 there is room for the terminator
// only.
TEST(CopyValueText, ZeroSizedBufferIsLeftAlone) {
  char byte = '#';
  CopyValueText("text", &byte, 0);
  EXPECT_EQ(byte, '#');
  CopyValueText("text", &byte, 1);
  EXPECT_EQ(byte, '\0');
}

struct OidCase {
  const char* text;
  std::optional<OidSubIds> expected;
};

class ParseOidTable : public ::testing::TestWithParam<OidCase> {};

TEST_P(ParseOidTable, ReadsDottedDecimals) {
  EXPECT_EQ(ParseOid(GetParam().text), GetParam().expected);
}

// One leading dot is accepted, but empty parts are not. A sub-identifier may be at most
// 4294967295; one more is refused and not wrapped to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseOidTable,
    ::testing::Values(OidCase{"1.3.6.1.2.1.1.2.0", OidSubIds{1, 3, 6, 1, 2, 1, 1, 2, 0}},
                      OidCase{".1.3.6", OidSubIds{1, 3, 6}},
                      OidCase{"1.3.4294967295", OidSubIds{1, 3, 4294967295u}},
                      OidCase{"", std::nullopt}, OidCase{".", std::nullopt},
                      OidCase{"1..3", std::nullopt}, OidCase{"1.3.", std::nullopt},
                      OidCase{"1.3.x", std::nullopt}, OidCase{"1.3.-1", std::nullopt},
                      OidCase{"1.3.4294967296", std::nullopt},
                      OidCase{"sysDescr.0", std::nullopt}));

TEST(ParseOid, LimitsTheLength) {
  std::string text = "1";
  // Starting from one sub-identifier, 127 more make 128, the longest accepted; the 129th is
  // refused.
  for (int i = 1; i < 128; ++i) text += ".1";
  EXPECT_TRUE(ParseOid(text));
  EXPECT_FALSE(ParseOid(text + ".1"));
  EXPECT_EQ(OidText(*ParseOid("1.3.6.1")), "1.3.6.1");
}

}  // namespace
}  // namespace ps::snmp
