// The installer device report's pieces that need no network: address kinds and texts, the
// installer key, the values of one device, and a store that cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "discovery/installer_discovery.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_report.h"
#include "discovery/scoped_home.h"

namespace ps {
namespace {

// Feeds literal inputs to the report's helpers and, for the store, hands made-up device reads to
// ApplyInstallerDeviceReads on the state of a CDseDiscoveryDlg, then reads the written values back
// through ValuesOf. The state keeps the report count, so in one test the order of the Apply calls
// decides the numbers the checks expect. The store tests run inside a ScopedHome, whose
// configuration folder holds the store they write to. P is the stem of the sysObjectIDs used here;
// a test appends the part that decides the family, such as .19 or .15.
const std::string P = "1.3.6.1.4.1.271828.2.3";

// The kind is a first sorting and no proof of an address: the empty text counts as IPv4 and "a:b:"
// as IPv6, although InstallerTargetOf gives no target for an empty text.
TEST(InstallerAddress, KindByShapeAndLength) {
  struct Case {
    const char* text;
    InstallerAddressKind kind;
  };
  // The cases sit on the edges: 15 characters are still IPv4, 20 and 21 with one colon are IPX,
  // and 22 without a colon are no kind at all. Several colons make a text IPv6 at a length as
  // short as the 3 characters of "::1".
  for (const Case& c : {
           Case{"198.51.100.11", InstallerAddressKind::IPv4},
           Case{"255.255.255.255", InstallerAddressKind::IPv4},  // 15 characters
           Case{"", InstallerAddressKind::IPv4},
           Case{"00000001:00000000001", InstallerAddressKind::Ipx},     // 20
           Case{"00000001:000000000001", InstallerAddressKind::Ipx},    // 21
           Case{"0000000100000000000001", InstallerAddressKind::None},  // 22, no colons
           Case{"2001:0db8:0051:0000:0000:0000:0000:0011", InstallerAddressKind::IPv6},
           Case{"fe80:0000:0000:0000:51ff:feff:0000:0001%eth0", InstallerAddressKind::IPv6},
           Case{"::1", InstallerAddressKind::IPv6},
           Case{"a:b:", InstallerAddressKind::IPv6},
       }) {
    EXPECT_EQ(InstallerAddressKindOf(c.text), c.kind) << c.text;
  }
}

TEST(InstallerAddress, TargetOnlyForTextsOfTheirKind) {
  EXPECT_TRUE(InstallerTargetOf("198.51.100.11"));
  EXPECT_TRUE(InstallerTargetOf("2001:0db8:0051:0000:0000:0000:0000:0011"));
  EXPECT_TRUE(InstallerTargetOf("00000001:000000000001"));
  EXPECT_FALSE(InstallerTargetOf("198.51.100.111/161"));  // IPX length, IPv4 text
  EXPECT_FALSE(InstallerTargetOf("0000000100000000000001"));
  EXPECT_FALSE(InstallerTargetOf("printer.example"));
  // Empty text has a kind, IPv4, but must not become a target, or a request would be built for no
  // address.
  EXPECT_FALSE(InstallerTargetOf(""));
  auto target = InstallerTargetOf("198.51.100.11");
  ASSERT_TRUE(target);
  // Each read takes these settings from the target, so they are checked once here and the requests
  // below only for their object and operation.
  EXPECT_EQ(target->version, snmp::Version::kV1);
  EXPECT_EQ(target->community, "public");
  EXPECT_EQ(target->timeout, std::chrono::milliseconds(3000));
  EXPECT_EQ(SysObjectIdRequest(*target).oids, std::vector<std::string>{"1.3.6.1.2.1.1.2.0"});
  EXPECT_EQ(DescriptiveRequest(*target, InstallerRead::Name).oids.at(0),
            "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1.1");
  // The model is asked for with get-next on the column, so the device answers with its first row
  // whatever index that row has; a plain get would need the index.
  EXPECT_EQ(DescriptiveRequest(*target, InstallerRead::Model).operation, snmp::Operation::kGetNext);
  EXPECT_EQ(DescriptiveRequest(*target, InstallerRead::Model).oids.at(0), "1.3.6.1.2.1.25.3.2.1.3");
  EXPECT_EQ(DescriptiveRequest(*target, InstallerRead::Location).oids.at(0),
            "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1");
}

TEST(InstallerAddress, TextOfEachPass) {
  struct Case {
    InstallerPass pass;
    std::string printable;
    std::string reported;
  };
  // The port goes at the slash, and IPv6 also loses its brackets but keeps its scope. For IPX only
  // the first dash becomes a colon: "00000001-0000-0001/36879" gives "00000001:0000-0001". An IPv6
  // text without brackets, such as "x", gives an empty address. The cut at 259 characters holds
  // for addresses as well.
  for (const Case& c : {
           Case{InstallerPass::Ipx, "00000001-000000000001/36879", "00000001:000000000001"},
           Case{InstallerPass::Ipx, "00000001-0000-0001/36879", "00000001:0000-0001"},
           Case{InstallerPass::Ipx, "00000001:000000000001", "00000001:000000000001"},
           Case{InstallerPass::IPv4, "198.51.100.11/161", "198.51.100.11"},
           Case{InstallerPass::IPv4, "198.51.100.11", "198.51.100.11"},
           Case{InstallerPass::IPv6, "[2001:0db8:0051:0000:0000:0000:0000:0011]/161",
                "2001:0db8:0051:0000:0000:0000:0000:0011"},
           Case{InstallerPass::IPv6, "[fe80:0000:0000:0000:0000:0000:0000:0011%eth0]/161",
                "fe80:0000:0000:0000:0000:0000:0000:0011%eth0"},
           Case{InstallerPass::IPv6, "[::1]", "::1"},
           Case{InstallerPass::IPv6, "", ""},
           Case{InstallerPass::IPv6, "x", ""},
           Case{InstallerPass::IPv4, std::string(300, '1'), std::string(259, '1')},
       }) {
    EXPECT_EQ(InstallerAddressText(c.pass, c.printable), c.reported) << c.printable;
  }
}

TEST(InstallerValues, FieldTextEndsAtNulAndAt259Characters) {
  EXPECT_EQ(InstallerFieldText("abc"), "abc");
  // The length 4 is passed because a plain literal would already end at the NUL and test nothing.
  EXPECT_EQ(InstallerFieldText(std::string("ab\0c", 4)), "ab");
  EXPECT_EQ(InstallerFieldText(std::string(259, 'x')), std::string(259, 'x'));
  EXPECT_EQ(InstallerFieldText(std::string(260, 'x')), std::string(259, 'x'));
  EXPECT_EQ(InstallerFieldText(std::string(65536, 'x')).size(), 259u);
  // A name of 258 ASCII bytes and a two-byte letter: the letter does not fit and goes whole.
  EXPECT_EQ(InstallerFieldText(std::string(258, 'x') + "\xc3\xbc"), std::string(258, 'x'));
}

TEST(InstallerValues, SysObjectIdIsTheValuesTextWhateverItsType) {
  struct Case {
    int type;
    std::optional<std::string> value;
    std::optional<std::string> expected;
  };
  // The type never changes the outcome, only the text does: it is cut at the first NUL and at 259
  // characters, and if nothing is left there is no value. So "\0abc" counts as missing just as the
  // empty text does.
  for (const Case& c : {
           Case{0x06, P + ".19", P + ".19"},              // OBJECT IDENTIFIER
           Case{0x04, P + ".18.1", P + ".18.1"},          // OCTET STRING holding the text
           Case{0x04, std::string("1.3\0.6", 6), "1.3"},  // a text ends at its first NUL
           Case{0x04, std::string(300, '1'), std::string(259, '1')},
           Case{0x02, "19", "19"},        // INTEGER: the classification decides
           Case{0x04, "", std::nullopt},  // no printable value
           Case{0x04, std::string("\0abc", 4), std::nullopt},
           Case{0x06, std::nullopt, std::nullopt},  // noSuchObject and the like
       }) {
    snmp::Response response;
    response.status = snmp::Status::kOk;
    response.varbinds.push_back({"1.3.6.1.2.1.1.2.0", c.type, c.value});
    EXPECT_EQ(SysObjectIdOf(response), c.expected) << c.type << " " << c.value.value_or("-");
  }
  // The varbind is good this time and only the status is not, which shows that the status decides
  // before the value is looked at. The timeout case has no varbind at all, so none may be read
  // there.
  snmp::Response response;
  response.varbinds.push_back({"1.3.6.1.2.1.1.2.0", 0x06, P + ".19"});
  response.status = snmp::Status::kErrorStatus;
  EXPECT_FALSE(SysObjectIdOf(response));
  response.status = snmp::Status::kTimeout;
  response.varbinds.clear();
  EXPECT_FALSE(SysObjectIdOf(response));
}

// GoogleTest builds the fixture anew for each test, so home_ gives each one its own store, and the
// values of one test do not count in the next.
class InstallerStore : public ::testing::Test {
 protected:
  test::ScopedHome home_;
};

TEST_F(InstallerStore, KeyIsString146WithSingleBackslashes) {
  std::string raw = test::LanguageString(kInstallerKeyString);
  ASSERT_FALSE(raw.empty()) << "the language library holds string 146";
  std::string expected;
  // Works out the expected path by itself: of two backslashes in a row the second is skipped, so
  // a\\b becomes a\b. The test on i + 1 keeps a single backslash at the end of the string from
  // reading past it.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    expected.push_back(raw[i]);
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') ++i;
  }
  EXPECT_EQ(test::InstallerKeyPath(), expected);
  EXPECT_EQ(test::InstallerKeyPath().find("\\\\"), std::string::npos);
}

TEST_F(InstallerStore, FiveValuesWithFormatNameAndNumber) {
  CDseDiscoveryDlg dlg(nullptr, 127);
  // Without the language library the report returns 0 and stores nothing, so the checks below
  // would fail for a reason that has nothing to do with them.
  ASSERT_NE(dlg.State().Language(), nullptr);
  InstallerDeviceReads reads;
  reads.sysObjectId = P + ".17.1";
  reads.name = "Cedar 1";
  reads.model = "Cedar Model";
  reads.location = "Room 7";
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.11", 127, reads), 1);
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.12", 127, reads), 2);
  // A device outside the caller's families returns 0 and uses up no number: the count stays 2 and
  // the store at two times five values.
  reads.sysObjectId = P + ".15";  // not caller 127's
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.13", 127, reads), 0);
  EXPECT_EQ(dlg.State().ReportCount(), 2);

  auto values = test::ValuesOf(test::InstallerKeyPath());
  ASSERT_EQ(values.size(), 10u);
  auto expect = [&values](const std::string& name, const std::string& text) {
    // The name is looked up before values[name] is used, because operator[] would add an empty
    // entry for a missing one. The ASSERT leaves only this lambda, not the test.
    ASSERT_TRUE(values.count(name)) << name;
    EXPECT_EQ(values[name].type, platform::REG_SZ) << name;
    EXPECT_EQ(values[name].bytes, text + std::string(1, '\0')) << name;
  };
  expect("Address1", "198.51.100.11");
  expect("Name1", "Cedar 1");
  expect("SNMP Version1", "");
  expect("Location1", "Room 7");
  expect("Model1", "Cedar Model");
  expect("Address2", "198.51.100.12");
}

TEST_F(InstallerStore, UnwritableStoreLosesTheDeviceButKeepsItsNumber) {
  CDseDiscoveryDlg dlg(nullptr, 127);
  InstallerDeviceReads reads;
  reads.sysObjectId = P + ".19";
  reads.name = "Hazel";
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.11", 127, reads), 1);
  {
    // A configuration folder whose store file is not a store.
    test::ScopedHome broken;
    { std::ofstream(broken.path() / "registry.sqlite3") << "not a database, just text\n"; }
    // The number is given although the write fails, so the next device gets 3 and not 2 again.
    EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.12", 127, reads), 2);
    EXPECT_TRUE(test::ValuesOf(test::InstallerKeyPath()).empty());
  }
  // The inner ScopedHome is gone, so this write goes to the first store again and succeeds:
  // devices 1 and 3 make ten values, with a gap at 2.
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.13", 127, reads), 3);
  auto values = test::ValuesOf(test::InstallerKeyPath());
  EXPECT_EQ(values.size(), 10u);
  EXPECT_TRUE(values.count("Address1"));
  EXPECT_FALSE(values.count("Address2"));
  EXPECT_EQ(values["Address3"].bytes, std::string("198.51.100.13") + '\0');
}

}  // namespace
}  // namespace ps
