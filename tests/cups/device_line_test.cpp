// The backend's device lines: URIs, fields and quoting, with the texts a hostile or broken
// printer may answer.
#include "device_line.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::cups {
namespace {

// Compares the parts of a device line with exact strings, first alone and then as a whole line.
// Most tests start from the well-formed printer made here and spoil single texts. SplitLine takes
// a finished line apart again and undoes its quoting, so a test can tell whether a spoiled text
// stayed in its own field. The length tests hold whole lines under 2048 bytes and the quoted texts
// other than the device ID to 127.
FoundPrinter Alder() {
  FoundPrinter p;
  p.address = "198.51.100.11";
  p.port = 9100;
  p.model = "Alder Model 1400";
  p.family = "Alder";
  p.name = "Alder-1";
  p.location = "Floor 1, bay 1";
  return p;
}

// The fields of a line the way cups-deviced reads them: class, URI, then quoted strings with
// backslash escapes.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  // Class and URI carry no quotes and end at a blank, so a raw blank in the URI would shift the
  // fields after it.
  for (int i = 0; i < 2; ++i) {
    const std::size_t space = line.find(' ', at);
    fields.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  // Stops at the first thing that is not an opening quote. Broken quoting thus tends to show as a
  // wrong number of fields, which is why callers assert the size before they index.
  while (at < line.size() && line[at] == '"') {
    std::string field;
    ++at;
    while (at < line.size() && line[at] != '"') {
      // Drops the backslash and takes the next character as it stands, so an escaped quote does
      // not end the field.
      if (line[at] == '\\') ++at;
      field += line[at++];
    }
    fields.push_back(field);
    at += 2;  // closing quote and the blank (or newline)
  }
  return fields;
}

TEST(DeviceLine, OrdinaryPrinter) {
  EXPECT_EQ(DeviceLine(Alder()),
            "network socket://198.51.100.11:9100 \"Alder Model 1400\" \"Alder-1 (198.51.100.11)\" "
            "\"MFG:Alder;MDL:Alder Model 1400;CLS:PRINTER;\" \"Floor 1, bay 1\"\n");
}

TEST(DeviceLine, SocketUris) {
  struct Case {
    const char* address;
    int port;
    const char* uri;
  };
  // An address with colons gets brackets. The % before the interface is itself written as %25, and
  // a blank in the interface name as %20.
  const Case cases[] = {
      {"198.51.100.11", 9100, "socket://198.51.100.11:9100"},
      {"2001:db8:51::11", 9100, "socket://[2001:db8:51::11]:9100"},
      {"fe80::51ff:fe00:1%eth0", 9101, "socket://[fe80::51ff:fe00:1%25eth0]:9101"},
      {"fe80::1%br-0 x", 1, "socket://[fe80::1%25br-0%20x]:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(SocketUri(c.address, c.port), c.uri) << c.address;
}

TEST(DeviceLine, EmptyTextsFallBack) {
  FoundPrinter p = Alder();
  p.model = "";
  p.name = "";
  EXPECT_EQ(MakeAndModel(p), "Alder");
  EXPECT_EQ(DeviceInfo(p), "Alder (198.51.100.11)");
  EXPECT_EQ(DeviceId(p), "MFG:Alder;MDL:Alder;CLS:PRINTER;");
  // Name and model are still empty here, so the family was the last text left and only the address
  // remains for the info.
  p.family = "";
  EXPECT_EQ(MakeAndModel(p), "Unknown");
  EXPECT_EQ(DeviceInfo(p), "198.51.100.11");
}

TEST(DeviceLine, HostileTextsStayInTheirFields) {
  FoundPrinter p = Alder();
  p.name = "a\"b\\c\nnetwork socket://evil:1 \"x\"";
  // Tab, carriage return, 0x01 and 0x7F come out as one blank each, hence the four blanks expected
  // below; quote and backslash survive through escaping.
  p.model = "M\"\\\t\r\x01\x7f";
  p.location = "\\\"";
  const std::string line = DeviceLine(p);
  // One line only, and every field where it belongs.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  const std::vector<std::string> fields = SplitLine(line);
  ASSERT_EQ(fields.size(), 6U);
  EXPECT_EQ(fields[0], "network");
  EXPECT_EQ(fields[1], "socket://198.51.100.11:9100");
  EXPECT_EQ(fields[2], "M\"\\    ");
  EXPECT_EQ(fields[3], "a\"b\\c network socket://evil:1 \"x\" (198.51.100.11)");
  EXPECT_EQ(fields[5], "\\\"");
  // Four characters become eight: two outer quotes, and a backslash before the inner quote and
  // before the backslash.
  EXPECT_EQ(QuotedField("a\"b\\"), "\"a\\\"b\\\\\"");
}

TEST(DeviceLine, DeviceIdSeparatorsCannotForgeFields) {
  FoundPrinter p = Alder();
  p.family = "Alder;CMD:PCL";
  // Colons and semicolons turn into blanks, so the text cannot open a second MFG field. The blank
  // left by its last semicolon stays.
  p.model = "X:Y;MFG:Evil;";
  EXPECT_EQ(DeviceId(p), "MFG:Alder CMD PCL;MDL:X Y MFG Evil ;CLS:PRINTER;");
}

TEST(DeviceLine, LongTextsAreCutAtCharacters) {
  FoundPrinter p = Alder();
  p.name = std::string(2000, 'n');
  p.model = std::string(1999, 'm') + "\xC3\xA9";
  // 126 bytes and the three of the euro sign make 129, so the whole sign is dropped and 126 bytes
  // remain.
  p.location = std::string(126, 'l') + "\xE2\x82\xAC";  // the euro sign would pass byte 127
  p.family = std::string(2000, 'f');
  const std::string line = DeviceLine(p);
  EXPECT_LT(line.size(), 2048U);
  const std::vector<std::string> fields = SplitLine(line);
  ASSERT_EQ(fields.size(), 6U);
  EXPECT_EQ(fields[2], std::string(127, 'm'));
  EXPECT_EQ(fields[3].size(), 127U);
  // The address suffix takes 16 of the 127 bytes, so it is the name that gets cut, to 111.
  EXPECT_TRUE(fields[3].ends_with(" (198.51.100.11)"));
  EXPECT_EQ(fields[5], std::string(126, 'l'));
  // The limit of 127 holds for family and model separately; the device ID around them comes to 276
  // bytes.
  EXPECT_EQ(fields[4],
            "MFG:" + std::string(127, 'f') + ";MDL:" + std::string(127, 'm') + ";CLS:PRINTER;");
}

TEST(DeviceLine, WorstCaseLineStaysShort) {
  FoundPrinter p;
  p.address = "fe80::ffff:ffff:ffff:ffff%" + std::string(300, '~');
  p.port = 65535;
  // A quote doubles when it is escaped, so this text makes the quoted fields grow the most.
  p.name = p.model = p.family = p.location = std::string(2000, '"');
  EXPECT_LT(DeviceLine(p).size(), 2048U);
}

TEST(DeviceLine, InvalidUtf8BecomesQuestionMarks) {
  // The literal is split because a hex escape swallows all hex digits that follow, and 'b' is one.
  // A broken sequence gives one question mark per bad byte, while the '(' after \xC3 is kept.
  EXPECT_EQ(CleanText("a\xFF"
                      "b\xC3(\xE2\x82",
                      127),
            "a?b?(??");
  EXPECT_EQ(CleanText("\xED\xA0\x80", 127), "???");  // a surrogate
  EXPECT_EQ(CleanText("\xC0\xAF", 127), "??");       // overlong
  EXPECT_EQ(CleanText("\xF0\x9F\x96\xA8", 127), "\xF0\x9F\x96\xA8");
  // Two letters and a four-byte character need six bytes; with five allowed, the character goes
  // entirely.
  EXPECT_EQ(CleanText("ab\xF0\x9F\x96\xA8", 5), "ab");  // never half a character
}

TEST(DeviceLine, PortObjectTexts) {
  struct Case {
    const char* text;
    int port;
  };
  // 65535 is the highest port taken and 65536 falls back to 9100. Blanks around the number are
  // accepted, but a sign or trailing letter is not.
  const Case cases[] = {{"9100", 9100},  {" 9101 ", 9101}, {"", 9100},    {"0", 9100},
                        {"65536", 9100}, {"-1", 9100},     {"91x", 9100}, {"65535", 65535},
                        {"+515", 9100},  {"515", 515}};
  for (const Case& c : cases) EXPECT_EQ(PortOfText(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace ps::cups
