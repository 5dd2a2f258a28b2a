// The device list's rows and history records as AddDeviceRow makes them: the address column
// (IPv6 compressed, a link-local scope kept, nothing ever emptied), the version column, the
// images, the observer, and which rows get a history record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/device_list_texts.h"
#include "discovery/discovery_state.h"
#include "identify/select_families.h"
#include "platform/message_box.h"
#include "platform/platform_test_support.h"

namespace ps {
namespace {

class RecordingObserver : public DeviceRowObserver {
 public:
  void RowAdded(std::size_t index, const DeviceRow& row) override {
    added.push_back(std::to_string(index) + " " + row.address);
  }
  void RowRemoved(std::size_t) override {}
  void RowsCleared() override {}
  std::vector<std::string> added;
};

// A discovery state over a scratch configuration folder; message boxes are recorded.
class DeviceList : public ::testing::Test {
 protected:
  DeviceList() {
    previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages_.push_back(r.text + "|" + r.caption);
      return 1;
    });
    state_.SetDeviceRowObserver(&observer_);
  }
  ~DeviceList() override { platform::SetMessageBoxHandler(previous_); }

  std::vector<std::string> HistoryAddresses() const {
    std::vector<std::string> addresses;
    for (const HistoryRecord& record : state_.DiscoveredAddresses()) {
      EXPECT_EQ(record.marker, -1);
      addresses.push_back(record.address);
    }
    return addresses;
  }

  platform::testing::TempFolder home_;
  platform::testing::ScopedEnv env_{"PRINTSCOUT_HOME", home_.path().string()};
  DiscoveryState state_{127};
  RecordingObserver observer_;
  std::vector<std::string> messages_;
  platform::MessageBoxHandler previous_;
};

TEST(DeviceListAddressText, CompressesIPv6AndKeepsEverythingElse) {
  struct Case {
    const char* address;
    const char* shown;
  };
  for (const Case& c : {
           Case{"198.51.100.11", "198.51.100.11"},
           Case{"00000001:000000000001", "00000001:000000000001"},  // IPX: one colon
           Case{"2001:0db8:0051:0000:0000:0000:0000:0011", "2001:db8:51::11"},
           // A link-local responder as discovery prints it: compressed, scope kept.
           Case{"fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0", "fe80::1808:f7ff:fed8:a3e5%eth0"},
           // Texts that do not compress are shown as they are, never as an empty column.
           Case{"2001:db8::11", "2001:db8::11"},
           Case{"fe80::1%eth0", "fe80::1%eth0"},
           Case{"fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%",
                "fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%"},
           Case{"a:b:", "a:b:"},
           Case{"", ""},
       }) {
    EXPECT_EQ(DeviceListAddressText(c.address), c.shown) << c.address;
  }
  EXPECT_EQ(DeviceListAddressText(std::string(300, '1').c_str()).size(), 259u);
  // A zone name of non-ASCII letters across byte 259 loses the letter whole, not half of it.
  const std::string zoned = "x%" + std::string(256, 'a') + "\xf0\x9f\x96\xa8z";
  EXPECT_EQ(DeviceListAddressText(zoned.c_str()), zoned.substr(0, 258));
}

TEST_F(DeviceList, RowsCarryTheirColumnsImagesAndVersions) {
  ASSERT_NE(state_.Language(), nullptr);
  state_.AddDeviceRow("Front desk", "198.51.100.11", "Floor 2", "printer-7", 0, 1);
  state_.AddDeviceRow("Lab", "fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0", "Bay 3", "pc-1", 1, 3);
  state_.AddDeviceRow("Odd", "198.51.100.12", "", "", 0, 2);
  ASSERT_EQ(state_.DeviceRows().size(), 3u);
  const DeviceRow& v1 = state_.DeviceRows()[0];
  EXPECT_EQ(v1.name, "Front desk");
  EXPECT_EQ(v1.address, "198.51.100.11");
  EXPECT_EQ(v1.versionText, "V1/V2");
  EXPECT_EQ(v1.location, "Floor 2");
  EXPECT_EQ(v1.model, "printer-7");
  EXPECT_EQ(v1.image, kDeviceRowImage);
  EXPECT_EQ(v1.snmpVersion, 1);
  const DeviceRow& v3 = state_.DeviceRows()[1];
  EXPECT_EQ(v3.address, "fe80::1808:f7ff:fed8:a3e5%eth0");
  EXPECT_EQ(v3.versionText, "V3");
  EXPECT_EQ(v3.image, kDeviceRowHighlightImage);
  EXPECT_EQ(state_.DeviceRows()[2].versionText, "");
  EXPECT_EQ(state_.DeviceRows()[2].snmpVersion, 0);
  EXPECT_EQ(observer_.added,
            (std::vector<std::string>{"0 198.51.100.11", "1 fe80::1808:f7ff:fed8:a3e5%eth0",
                                      "2 198.51.100.12"}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DeviceList, HistoryRecordsTheShownAddressOfEveryRowWithOne) {
  // Found once per SNMP version: two rows, two records.
  state_.AddDeviceRow("A", "198.51.100.11", "", "", 0, 1);
  state_.AddDeviceRow("A", "198.51.100.11", "", "", 0, 3);
  // Neither "." nor ":": listed, not recorded.
  state_.AddDeviceRow("Named", "printer", "", "", 0, 1);
  state_.AddDeviceRow("Empty", "", "", "", 0, 1);
  state_.AddDeviceRow("Ipx", "00000001:000000000001", "", "", 0, 1);
  state_.AddDeviceRow("Six", "2001:0db8:0051:0000:0000:0000:0000:0011", "", "", 0, 1);
  state_.AddDeviceRow("Link", "fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0", "", "", 0, 3);
  EXPECT_EQ(state_.DeviceRows().size(), 7u);
  EXPECT_EQ(HistoryAddresses(),
            (std::vector<std::string>{"198.51.100.11", "198.51.100.11", "00000001:000000000001",
                                      "2001:db8:51::11", "fe80::1808:f7ff:fed8:a3e5%eth0"}));
}

TEST_F(DeviceList, IdentifiedDevicesShowTheVersionTheirReadsUsed) {
  const DeviceIdentity identity{"Front desk", "printer-7", "Floor 2"};
  state_.AddIdentifiedDeviceRow("198.51.100.11", 1, identity);
  state_.AddIdentifiedDeviceRow("198.51.100.11", 13, identity);  // both versions: SNMPv3
  ASSERT_EQ(state_.DeviceRows().size(), 2u);
  for (const DeviceRow& row : state_.DeviceRows()) {
    EXPECT_EQ(row.name, "Front desk");
    EXPECT_EQ(row.location, "Floor 2");
    EXPECT_EQ(row.model, "printer-7");  // the system name fills the model column
    EXPECT_EQ(row.image, kDeviceRowImage);
  }
  EXPECT_EQ(state_.DeviceRows()[0].versionText, "V1/V2");
  EXPECT_EQ(state_.DeviceRows()[1].versionText, "V3");
  EXPECT_EQ(state_.DeviceRows()[1].snmpVersion, 3);
}

TEST_F(DeviceList, WithoutTheLanguageLibraryNothingIsAddedAndTheCallerIsTold) {
  state_.UnloadLanguageLibrary();
  EXPECT_FALSE(state_.AddDeviceRow("A", "198.51.100.11", "", "", 0, 1));
  test::SelectAllFamilies(state_);
  EXPECT_FALSE(state_.IdentifyDevice("127.0.0.1", 1, false, "", "", "", "", 2, 1));
  EXPECT_TRUE(state_.DeviceRows().empty());
  EXPECT_TRUE(state_.DiscoveredAddresses().empty());
  EXPECT_TRUE(observer_.added.empty());
  EXPECT_TRUE(messages_.empty());  // the caller tells the user
}

}  // namespace
}  // namespace ps
