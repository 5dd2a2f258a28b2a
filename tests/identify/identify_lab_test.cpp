// IdentifyDevice against the lab's printers (identify.lab), run inside the lab's client
// namespace: a printer of each kind of classification row over SNMP version 1, the family
// selection, SNMPv3 and a printer found with both versions, a link-local responder of the IPv6
// multicast whose row and history keep its scope, and the caller's read timeout.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "discovery/broadcast_discovery.h"
#include "discovery/discovery_state.h"
#include "identify/device_oids.h"
#include "identify/select_families.h"
#include "lab_support/lab_network.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "platform/message_box.h"
#include "platform/platform_test_support.h"
#include "platform/registry.h"
#include "snmp/peer_address.h"

namespace ps {
namespace {

using enum ControllerFamily;

struct Printer {
  LabPrinter lab;
  std::map<std::string, std::string> info;
  std::string Setting(const std::string& key) const {
    const auto found = info.find(key);
    return found == info.end() ? std::string() : found->second;
  }
};

// What a row shows, as one comparable text.
std::string RowText(const DeviceRow& row) {
  return row.address + " | " + row.name + " | " + row.versionText + " | " + row.location + " | " +
         row.model;
}

class IdentifyLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = CurrentLabPrefix();
    if (!LabTestsCanRun() || prefix_.empty()) return;
    for (const LabPrinter& printer : ListLabPrinters(prefix_)) {
      printers_.push_back(Printer{printer, LabPrinterInfo(prefix_, printer.index)});
    }
  }

  void SetUp() override {
    if (!LabTestsCanRun() || prefix_.empty()) GTEST_SKIP() << "needs root and the lab fixture";
    ASSERT_EQ(printers_.size(), 10u);
    previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return 1;
    });
    state_ = std::make_unique<DiscoveryState>(127);
    ASSERT_NE(state_->Language(), nullptr);
  }
  void TearDown() override {
    state_.reset();
    platform::SetMessageBoxHandler(previous_);
    EXPECT_TRUE(messages_.empty());
  }

  static const Printer& At(int index) { return printers_.at(index - 1); }

  void IdentifyV1(const std::string& address) {
    state_->IdentifyDevice(address.c_str(), 1, false, "", "", "", "", 0, 0);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const DeviceRow& row : state_->DeviceRows()) rows.push_back(RowText(row));
    return rows;
  }
  std::vector<std::string> History() const {
    std::vector<std::string> addresses;
    for (const HistoryRecord& record : state_->DiscoveredAddresses()) {
      addresses.push_back(record.address);
    }
    return addresses;
  }

  // The caller's "TimeOut" (caller 127: the key of language string 141).
  void StoreTimeOut(platform::DWORD hundredths) const {
    char szKey[260] = {};
    platform::LoadStringA(state_->Language(), ids::kHandOverBaseKey, szKey, sizeof szKey);
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_CURRENT_USER, szKey, platform::KEY_ALL_ACCESS, &key,
                                        nullptr),
              0);
    platform::UniqueHKEY owner(key);
    platform::RegSetValueExA(key, "TimeOut", platform::REG_DWORD,
                             reinterpret_cast<const platform::BYTE*>(&hundredths),
                             sizeof hundredths);
  }

  static std::string prefix_;
  static std::vector<Printer> printers_;
  platform::testing::TempFolder home_;
  platform::testing::ScopedEnv env_{"PRINTSCOUT_HOME", home_.path().string()};
  std::unique_ptr<DiscoveryState> state_;
  std::vector<std::string> messages_;
  platform::MessageBoxHandler previous_;
};

std::string IdentifyLab::prefix_;
std::vector<Printer> IdentifyLab::printers_;

// A row as the test expects it from the printer's profile: the name object with or without
// ".1", the controller location, the system name in the model column.
std::string ExpectedRow(const Printer& p, const std::string& address, const std::string& nameKey,
                        const std::string& version = "V1/V2") {
  return address + " | " + p.Setting(nameKey) + " | " + version + " | " + p.Setting("ctlLocation") +
         " | " + p.Setting("sysName");
}

TEST_F(IdentifyLab, EveryKindOfPrinterOverVersion1) {
  test::SelectAllFamilies(*state_);
  for (int index = 1; index <= 9; ++index) IdentifyV1(At(index).lab.ipv4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        ExpectedRow(At(1), At(1).lab.ipv4, "ctlName"),   // Elm
                        ExpectedRow(At(2), At(2).lab.ipv4, "ctlNameN"),  // QV7720, net-snmp
                        ExpectedRow(At(3), At(3).lab.ipv4, "ctlNameN"),  // QV7730, "qv-7730"
                        ExpectedRow(At(4), At(4).lab.ipv4, "ctlNameN"),  // XR2, no model
                        ExpectedRow(At(5), At(5).lab.ipv4, "ctlName"),   // Spruce by P.30
                        // 6 (P.14.1.1), 7 (net-snmp without a model), 8 (another vendor):
                        // dropped. 9 has no name object: listed with an empty name.
                        At(9).lab.ipv4 + " |  | V1/V2 | " + At(9).Setting("ctlLocation") + " | " +
                            At(9).Setting("sysName"),
                    }));
  EXPECT_EQ(History().size(), 6u);
}

TEST_F(IdentifyLab, UnselectedFamiliesAreDropped) {
  // A QV7730 is dropped with QV7730 off, even with XR2 on.
  test::SelectOnly(*state_, {XR2, Elm});
  for (int index : {3, 4, 1, 5}) IdentifyV1(At(index).lab.ipv4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{ExpectedRow(At(4), At(4).lab.ipv4, "ctlNameN"),
                                              ExpectedRow(At(1), At(1).lab.ipv4, "ctlName")}));
}

TEST_F(IdentifyLab, SnmpV3AndAPrinterFoundWithBothVersions) {
  test::SelectAllFamilies(*state_);
  const Printer& elm = At(1);
  const std::string& address = elm.lab.ipv4;
  IdentifyV1(address);
  // 13 (both versions) reads as SNMPv3: MD5 (2) with DES (privacy code 2).
  state_->IdentifyDevice(address.c_str(), 13, true, "PGN", "labmd5", "labauth-md5", "labpriv-md5",
                         2, 2);
  // SHA (3) with DES, and SHA without privacy (privacy code 1: authentication only).
  state_->IdentifyDevice(address.c_str(), 3, true, "PGN", "labsha", "labauth-sha", "labpriv-sha", 3,
                         2);
  state_->IdentifyDevice(address.c_str(), 3, true, "PGN", "labshanp", "labauth-sha", "", 3, 1);
  // No decrypted ID file, or a wrong password: no row.
  state_->IdentifyDevice(address.c_str(), 3, false, "PGN", "labmd5", "labauth-md5", "labpriv-md5",
                         2, 2);
  state_->IdentifyDevice(address.c_str(), 13, true, "PGN", "labmd5", "wrong-pass", "labpriv-md5", 2,
                         2);
  const std::string v1 = ExpectedRow(elm, address, "ctlName");
  const std::string v3 = ExpectedRow(elm, address, "ctlName", "V3");
  EXPECT_EQ(Rows(), (std::vector<std::string>{v1, v3, v3, v3}));
  EXPECT_EQ(state_->DeviceRows().at(1).snmpVersion, 3);
  EXPECT_EQ(History(), (std::vector<std::string>(4, address)));
}

// A printer that answers the multicast from its link-local address is listed and recorded as
// "fe80::...%eth0", and that text reaches the printer again (the link and the hand-over use it).
TEST_F(IdentifyLab, LinkLocalResponderKeepsItsScope) {
  test::SelectAllFamilies(*state_);
  SnmpCollection addresses;
  BroadcastDiscoverIPv6(2, addresses, 1, "public");
  int linkLocal = 0;
  for (int i = 0; i < addresses.size(); ++i) {
    const std::string printable = addresses[i].get_printable();
    if (printable.rfind("[fe80:", 0) != 0) continue;
    ++linkLocal;
    // As the discovery run cuts it: at the first "/", drop the first character, at "]".
    std::string bare = printable.substr(0, printable.find('/')).substr(1);
    IdentifyV1(bare.substr(0, bare.find(']')));
  }
  EXPECT_GE(linkLocal, 9);  // every snmpd printer answers; the delayed one may miss the wait

  const std::string elmText = At(1).lab.linkLocal + "%eth0";
  const DeviceRow* elmRow = nullptr;
  for (const DeviceRow& row : state_->DeviceRows()) {
    EXPECT_NE(row.address, "") << RowText(row);
    if (row.address == elmText) elmRow = &row;
  }
  ASSERT_NE(elmRow, nullptr) << "no row for " << elmText;
  EXPECT_EQ(RowText(*elmRow), ExpectedRow(At(1), elmText, "ctlName"));
  const std::vector<std::string> history = History();
  EXPECT_NE(std::find(history.begin(), history.end(), elmText), history.end());
  EXPECT_EQ(history.size(), state_->DeviceRows().size());

  CPrnSnmp device(kSysNameOid, 3, elmRow->address.c_str(), 1);
  const char* value = device.SnmpGetPtrToStringValue();
  ASSERT_NE(value, nullptr) << elmRow->address;
  EXPECT_EQ(std::string(value), At(1).Setting("sysName"));
}

// The slow printer answers two seconds late: a TimeOut of one second misses it, four reach it.
TEST_F(IdentifyLab, ReadsUseTheCallersTimeOut) {
  test::SelectAllFamilies(*state_);
  const Printer& slow = At(10);
  StoreTimeOut(100);
  IdentifyV1(slow.lab.ipv4);
  EXPECT_TRUE(state_->DeviceRows().empty());
  StoreTimeOut(400);
  IdentifyV1(slow.lab.ipv4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{ExpectedRow(slow, slow.lab.ipv4, "ctlName")}));
}

}  // namespace
}  // namespace ps

// Into the lab's client namespace before any socket is opened: the multicast of these tests
// goes out there, never on the host's own network.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string prefix = ps::CurrentLabPrefix();
  if (ps::LabTestsCanRun() && !prefix.empty()) {
    std::string error;
    if (!ps::EnterClientNamespace(prefix, &error)) {
      std::cerr << "cannot enter the lab's client namespace: " << error << "\n";
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
