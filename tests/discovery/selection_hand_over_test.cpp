// The selection hand-over: the six "Last Selected" values that OK writes (the port read from a
// loopback snmpd, over SNMPv3 with the configured credentials for a "V3" row), string 49 for
// each value that cannot be written, Cancel's removal and ID-file write-back; and what
// selecting a row shows as its link.
#include "discovery/selection_hand_over.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "discovery/discovery_state.h"
#include "discovery/selected_device_link.h"
#include "handover_test_support.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "snmp/loopback_snmpd.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using snmp::testing::LoopbackSnmpd;
using snmp::testing::LoopbackSnmpdValues;
using test::IdFileTexts;
using test::TextsOf;

constexpr int kCaller = 129;

using Values = std::map<std::string, std::string>;

class SelectionHandOver : public ::testing::Test {
 protected:
  std::string HandOverKey() const { return test::Text(ids::kHandOverBaseKey) + "\\Installer"; }

  // The caller's SNMP settings record: the version mode and an ID file holding texts.
  void Configure(int version, const IdFileTexts* texts) {
    test::SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_DWORD, test::DwordBytes(version));
    test::SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, store_.WorkingIdFile());
    if (texts) {
      ASSERT_TRUE(test::WriteIdFile(store_.WorkingIdFile(), *texts));
    }
  }

  test::ScratchHome home_;
  const CSnmpSettingsStore store_{kCaller};
  DiscoveryState state_{kCaller};
  test::MessageBoxes boxes_;
};

class SelectionHandOverWithAgent : public SelectionHandOver {
 protected:
  void SetUp() override {
    if (!agent_.available()) GTEST_SKIP() << "snmpd is not available";
  }
  LoopbackSnmpd agent_;
};

TEST_F(SelectionHandOverWithAgent, OkWritesTheSixValuesOfTheSelectedRow) {
  const DeviceRow row = test::Row(agent_.ipv4(), "V1/V2");

  EXPECT_EQ(HandOverOutcome::kHandedOver, state_.HandOverSelection(&row));

  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, agent_.ipv4()},
                                            {kLastSelectedName, row.name},
                                            {kLastSelectedLocation, "Room 12"},
                                            {kLastSelectedModel, "Elm 2400"},
                                            {kLastSelectedSnmpVersion, "V1/V2"},
                                            {kLastSelectedPort, LoopbackSnmpdValues::kPort}}));
  EXPECT_TRUE(boxes_.shown.empty());
}

// The port of a "V3" row is read with the configured ID file's credentials, so the agent
// answers only when they reach it in the right order and with the right protocol codes.
struct V3Case {
  const char* name;
  int configuredVersion;
  IdFileTexts texts;
  const char* port;
};

class V3PortQuery : public SelectionHandOverWithAgent,
                    public ::testing::WithParamInterface<V3Case> {};

TEST_P(V3PortQuery, UsesTheConfiguredCredentials) {
  Configure(GetParam().configuredVersion, &GetParam().texts);
  const DeviceRow row = test::Row(agent_.ipv4(), "V3");

  EXPECT_EQ(HandOverOutcome::kHandedOver, state_.HandOverSelection(&row));

  Values values = TextsOf(HandOverKey());
  EXPECT_EQ(values[kLastSelectedSnmpVersion], "V3");
  EXPECT_EQ(values[kLastSelectedPort], GetParam().port);
  EXPECT_TRUE(boxes_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Credentials, V3PortQuery,
    ::testing::Values(
        V3Case{"Md5Des", 3, IdFileTexts{"md5des", "authpass1", "privpass1", 1, 2}, "9100"},
        V3Case{"ShaDesWithBothVersions", 13, IdFileTexts{"shades", "authpass2", "privpass2", 2, 2},
               "9100"},
        V3Case{"AuthenticationOnly", 3, IdFileTexts{"authonly", "authpass3", "", 1, 1}, "9100"},
        V3Case{"WrongPassword", 3, IdFileTexts{"md5des", "wrongpass", "privpass1", 1, 2}, ""},
        // Version mode 1: the ID file is not used, the read has no credentials.
        V3Case{"VersionOneMode", 1, IdFileTexts{"md5des", "authpass1", "privpass1", 1, 2}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionHandOver, WithoutASelectedRowEarlierValuesStay) {
  test::CreateKey(HandOverKey());
  test::SetValue(HandOverKey(), kLastSelectedIp, pf::REG_SZ, std::string("10.0.0.9\0", 9));

  EXPECT_EQ(HandOverOutcome::kHandedOver, state_.HandOverSelection(nullptr));

  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, "10.0.0.9"}}));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SelectionHandOver, ValuesThatCannotBeWrittenChangeNothing) {
  test::CreateKey(HandOverKey());
  test::SetValue(HandOverKey(), kLastSelectedIp, pf::REG_SZ, std::string("10.0.0.9\0", 9));
  // A key opened for reading only refuses every write.
  const pf::UniqueHKEY key =
      pf::OpenRegistryKey(HKEY_CURRENT_USER, HandOverKey(), pf::KEY_QUERY_VALUE);
  ASSERT_TRUE(key);

  EXPECT_FALSE(WriteHandOverValues(key.get(), test::Row("10.0.0.5", "V3"), "9100"));

  EXPECT_TRUE(boxes_.shown.empty());  // the dialog tells the user
  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, "10.0.0.9"}}));
}

TEST_F(SelectionHandOver, ColumnTextsAreCutAt259Bytes) {
  test::CreateKey(HandOverKey());
  const pf::UniqueHKEY key =
      pf::OpenRegistryKey(HKEY_CURRENT_USER, HandOverKey(), pf::KEY_ALL_ACCESS);
  DeviceRow row = test::Row("10.0.0.5", "V1/V2");
  row.location = std::string(300, 'L');

  EXPECT_TRUE(WriteHandOverValues(key.get(), row, ""));

  EXPECT_EQ(TextsOf(HandOverKey())[kLastSelectedLocation], std::string(259, 'L'));
}

// The port is the device's answer: only a decimal port 1-65535 is handed on, else nothing.
TEST_F(SelectionHandOver, ThePortValueIsAPortNumberOrEmpty) {
  test::CreateKey(HandOverKey());
  const pf::UniqueHKEY key =
      pf::OpenRegistryKey(HKEY_CURRENT_USER, HandOverKey(), pf::KEY_ALL_ACCESS);
  const DeviceRow row = test::Row("10.0.0.5", "V1/V2");
  const std::pair<std::string, std::string> cases[] = {
      {"9100", "9100"},
      {"  515\r\n", "515"},
      {"$(id>x);9100" + std::string(300, '9'), ""},
      {"9100" + std::string(300, '1'), ""},
      {"70000", ""},
      {"", ""}};
  for (const auto& [answer, stored] : cases) {
    ASSERT_TRUE(WriteHandOverValues(key.get(), row, answer.c_str()));
    EXPECT_EQ(TextsOf(HandOverKey())[kLastSelectedPort], stored) << answer;
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

// Until the port read has ended nothing is written: a process killed while it waits leaves
// the earlier printer's six values, not the new printer's five with the old port.
TEST_F(SelectionHandOver, NothingIsWrittenBeforeThePortReadEnds) {
  test::CreateKey(HandOverKey());
  const Values earlier = {{kLastSelectedIp, "10.0.0.9"},   {kLastSelectedName, "old"},
                          {kLastSelectedLocation, "here"}, {kLastSelectedModel, "Elm"},
                          {kLastSelectedSnmpVersion, "V3"}, {kLastSelectedPort, "515"}};
  for (const auto& [name, text] : earlier) {
    test::SetValue(HandOverKey(), name.c_str(), pf::REG_SZ, text + std::string(1, '\0'));
  }
  const DeviceRow row = test::Row("10.0.0.5", "V1/V2");

  {
    std::unique_ptr<PendingPortRead> portRead;
    ASSERT_EQ(state_.BeginHandOverSelection(&row, &portRead), HandOverOutcome::kHandedOver);
    ASSERT_TRUE(portRead);
    EXPECT_EQ(TextsOf(HandOverKey()), earlier);
  }  // the read never finishes
  EXPECT_EQ(TextsOf(HandOverKey()), earlier);

  std::unique_ptr<PendingPortRead> portRead;
  ASSERT_EQ(state_.BeginHandOverSelection(&row, &portRead), HandOverOutcome::kHandedOver);
  ASSERT_TRUE(portRead->Finish("9100"));
  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, "10.0.0.5"},
                                            {kLastSelectedName, row.name},
                                            {kLastSelectedLocation, row.location},
                                            {kLastSelectedModel, row.model},
                                            {kLastSelectedSnmpVersion, "V1/V2"},
                                            {kLastSelectedPort, "9100"}}));
}

// A store that is no store (random bytes, a FIFO) saves nothing: the hand-over fails (OK
// then shows string 49 and the dialog stays open), and the file is left as it was.
TEST_F(SelectionHandOver, AnUnusableStoreFailsTheHandOver) {
  const DeviceRow row = test::Row("10.0.0.5", "V1/V2");
  const std::filesystem::path file = pf::RegistryStoreFile();
  for (const bool fifo : {false, true}) {
    // The file is replaced whole, with the journal of the store the fixture opened.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(file.string() + suffix);
    }
    std::filesystem::create_directories(file.parent_path());
    if (fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      test::WriteFile(file.string(), "random bytes \x01\x02\xff");
    }
    boxes_.shown.clear();

    std::unique_ptr<PendingPortRead> portRead;
    EXPECT_EQ(state_.BeginHandOverSelection(&row, &portRead), HandOverOutcome::kStoreRefused)
        << fifo;
    EXPECT_FALSE(portRead);
    EXPECT_EQ(state_.HandOverSelection(nullptr), HandOverOutcome::kStoreRefused) << fifo;
    EXPECT_TRUE(boxes_.shown.empty()) << fifo;
    if (!fifo) {
      EXPECT_EQ(test::ReadFile(file.string()), "random bytes \x01\x02\xff");
    }
  }
  std::filesystem::remove(file);
}

TEST_F(SelectionHandOver, TheRowsOwnVersionChoosesTheReadsVersion) {
  EXPECT_EQ(HandOverSnmpVersion(1), 1);
  EXPECT_EQ(HandOverSnmpVersion(3), 3);
  for (int other : {0, 2, 13, -1}) EXPECT_EQ(HandOverSnmpVersion(other), 0) << other;
}

// A row typed in by Manual Selection shows language string 192 ("V1,V2"), not the search's
// "V1/V2": its selection check and OK's port read go by the row's version all the same,
// whatever the text (they used SNMPv3 for it before).
TEST_F(SelectionHandOver, ARowTypedInWithVersion1IsReadWithVersion1WhateverItsText) {
  CallerContext caller(kCaller);
  for (const char* text : {"V1,V2", "V1/V2", ""}) {
    SCOPED_TRACE(text);
    DeviceRow row = test::Row("10.0.0.5", text);
    row.snmpVersion = 1;
    const std::unique_ptr<CPrnSnmp> check = PrepareSelectedDeviceRead(row, caller).snmp;
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->PrepareRequest().has_value());
    EXPECT_EQ(check->PrepareRequest()->target.version, snmp::Version::kV1);

    CPrnSnmp port;
    port.SetSnmpVersion(3);
    AimPortQuery(port, row, true);
    ASSERT_TRUE(port.PrepareRequest().has_value());
    EXPECT_EQ(port.PrepareRequest()->target.version, snmp::Version::kV1);
  }
}

TEST_F(SelectionHandOver, CancelRemovesTheSixValuesAndRestoresTheIdFile) {
  ASSERT_TRUE(test::WriteIdFile(store_.WorkingIdFile(), IdFileTexts{}));
  state_.CacheWorkingIdFile();
  ASSERT_TRUE(test::WriteIdFile(store_.WorkingIdFile(), IdFileTexts{"other", "a", "b", 2, 1}));
  test::CreateKey(HandOverKey());
  for (const char* name :
       {kLastSelectedIp, kLastSelectedName, kLastSelectedLocation, kLastSelectedModel,
        kLastSelectedPort, kLastSelectedSnmpVersion, "Something Else"}) {
    test::SetValue(HandOverKey(), name, pf::REG_SZ, std::string("x\0", 2));
  }

  state_.WithdrawSelection();

  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{"Something Else", "x"}}));
  V3IdFileCredentials restored;
  ASSERT_EQ(DecryptIdFileCredentials(store_.WorkingIdFile(), restored),
            IdFileDecryption::kDecrypted);
  EXPECT_STREQ(restored.szUserName, "md5des");
  EXPECT_EQ(test::ReadFile(store_.LastSelectedIdFile()), test::ReadFile(store_.WorkingIdFile()));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SelectionHandOver, CancelWithoutAnyHandOverCreatesNoKey) {
  state_.WithdrawSelection();
  EXPECT_FALSE(test::KeyExists(HandOverKey()));
}

TEST_F(SelectionHandOver, WithoutTheLanguageLibraryNothingIsWrittenOrRemoved) {
  test::CreateKey(HandOverKey());
  const std::string key = HandOverKey();
  test::SetValue(key, kLastSelectedIp, pf::REG_SZ, std::string("10.0.0.9\0", 9));
  pf::testing::TempFolder empty;
  pf::testing::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", empty.path().string());
  const DeviceRow row = test::Row("10.0.0.5", "V1/V2");

  EXPECT_EQ(state_.HandOverSelection(&row), HandOverOutcome::kNoLanguageLibrary);
  EXPECT_TRUE(state_.WithdrawSelection().noLanguageLibrary);

  EXPECT_TRUE(boxes_.shown.empty());  // the dialog says it
  EXPECT_EQ(TextsOf(key), (Values{{kLastSelectedIp, "10.0.0.9"}}));
}

// --- The selected device's link ----------------------------------------------------------------

TEST_F(SelectionHandOver, AV3RowWhoseIdFileDoesNotDecryptGivesNoReadAndNoLink) {
  test::WriteFile(store_.WorkingIdFile(), "not an ID file");
  Configure(3, nullptr);

  EXPECT_EQ(state_.SelectedDeviceLink(test::Row("192.0.2.1", "V3")), std::nullopt);
  const SelectedDeviceRead read =
      PrepareSelectedDeviceRead(test::Row("192.0.2.1", "V3"), state_.Caller());
  EXPECT_EQ(read.snmp, nullptr);
  EXPECT_TRUE(read.idFileUnreadable);  // the dialog shows string 206

  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SelectionHandOver, AV3RowReadsWithoutCredentialsWhenVersionOneIsConfigured) {
  test::WriteFile(store_.WorkingIdFile(), "not an ID file");  // not looked at
  Configure(1, nullptr);

  EXPECT_EQ(state_.SelectedDeviceLink(test::Row("fe80::1%eth0", "V3")),
            "http://[fe80::1%25eth0]:8080");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SelectionHandOverWithAgent, ARowThatAnswersShowsItsLink) {
  const IdFileTexts texts;
  Configure(3, &texts);
  // Column 1 goes into the link as it is (here with the agent's port).
  for (const char* version : {"V1/V2", "V3"}) {
    EXPECT_EQ(state_.SelectedDeviceLink(test::Row(agent_.ipv4(), version)),
              "http://" + agent_.ipv4() + ":8080");
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
}  // namespace ps
