// The discovery's ID files: the working file cached at opening and written back at cancel,
// the comparison that drops the rows found with SNMPv3 when the credentials changed, and the
// directed copy (whole-file replacement, mode 0600).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/discovery_state.h"
#include "handover_test_support.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

using test::FileMode;
using test::IdFileTexts;
using test::ReadFile;
using test::WriteFile;
using test::WriteIdFile;

// Caller 129 keeps its ID files in a folder of its own.
constexpr int kCaller = 129;

// Remembers the observer's calls as the window would apply them.
class RecordingObserver : public DeviceRowObserver {
 public:
  void RowAdded(std::size_t, const DeviceRow&) override {}
  void RowRemoved(std::size_t index) override { removed.push_back(index); }
  void RowsCleared() override {}
  std::vector<std::size_t> removed;
};

class IdFileUse : public ::testing::Test {
 protected:
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Decrypt(const std::string& path, V3IdFileCredentials& credentials) {
    EXPECT_EQ(DecryptIdFileCredentials(path, credentials), IdFileDecryption::kDecrypted) << path;
  }

  test::ScratchHome home_;
  const CSnmpSettingsStore store_{kCaller};
  const std::string working_ = store_.WorkingIdFile();
  const std::string lastSelected_ = store_.LastSelectedIdFile();
  const std::filesystem::path folder_ = std::filesystem::path(working_).parent_path();
  DiscoveryState state_{kCaller};
  test::MessageBoxes boxes_;
};

TEST_F(IdFileUse, TheWorkingFileIsCachedWhenItExists) {
  state_.CacheWorkingIdFile();
  EXPECT_EQ(state_.WorkingIdFilePath(), working_);
  EXPECT_EQ(state_.IdFileCached(), 0);

  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{}));
  DiscoveryState opened(kCaller);
  opened.CacheWorkingIdFile();
  EXPECT_EQ(opened.IdFileCached(), 1);
  EXPECT_STREQ(opened.IdFileCache().szFirstText, "PGN");
  EXPECT_STREQ(opened.IdFileCache().szUserName, "md5des");
  EXPECT_STREQ(opened.IdFileCache().szAuthPassword, "authpass1");
  EXPECT_STREQ(opened.IdFileCache().szPrivPassword, "privpass1");
  EXPECT_EQ(opened.IdFileCache().nAuthCode, 1);
  EXPECT_EQ(opened.IdFileCache().nPrivCode, 2);
}

TEST_F(IdFileUse, CancelWritesTheCachedCredentialsBackAndCommitsThem) {
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{}));
  state_.CacheWorkingIdFile();
  // The SNMP settings dialog changed the working file while the discovery dialog was open.
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{"other", "otherauth", "otherpriv", 2, 1}));

  state_.RestoreWorkingIdFile();

  EXPECT_TRUE(boxes_.shown.empty());
  V3IdFileCredentials restored;
  Decrypt(working_, restored);
  EXPECT_STREQ(restored.szUserName, "md5des");
  EXPECT_STREQ(restored.szPrivPassword, "privpass1");
  EXPECT_EQ(restored.nAuthCode, 1);
  EXPECT_EQ(ReadFile(lastSelected_), ReadFile(working_));
  EXPECT_EQ(FileMode(working_), 0600u);
  EXPECT_EQ(FileMode(lastSelected_), 0600u);
}

TEST_F(IdFileUse, CancelChangesNoFileWhenNothingWasCached) {
  state_.CacheWorkingIdFile();  // no working file at opening
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{}));
  const std::string before = ReadFile(working_);

  state_.RestoreWorkingIdFile();

  EXPECT_EQ(ReadFile(working_), before);
  EXPECT_EQ(Folder(), std::vector<std::string>{std::filesystem::path(working_).filename()});
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(IdFileUse, AFailedWriteBackIsToldAndLeavesTheLastSelectedFile) {
  WriteFile(working_, "not an ID file");  // exists, so it counts as cached, but decrypts to nothing
  WriteFile(lastSelected_, "last selected");
  state_.CacheWorkingIdFile();
  ASSERT_EQ(state_.IdFileCached(), 1);

  // The failure comes back to the dialog, which tells the user.
  EXPECT_FALSE(state_.RestoreWorkingIdFile());
  EXPECT_FALSE(state_.WithdrawSelection().noLanguageLibrary);
  EXPECT_TRUE(state_.WithdrawSelection().idFileNotWritten);

  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(ReadFile(working_), "not an ID file");
  EXPECT_EQ(ReadFile(lastSelected_), "last selected");
}

// --- CompareIdFiles ---------------------------------------------------------------------------

std::vector<DeviceRow> RowsOf(const std::string& layout) {
  std::vector<DeviceRow> rows;
  std::istringstream words(layout);
  std::string word;
  int n = 0;
  while (words >> word) {
    rows.push_back(test::Row("10.0.0." + std::to_string(++n), word == "-" ? "" : word));
  }
  return rows;
}

std::string LayoutOf(const std::vector<DeviceRow>& rows) {
  std::string layout;
  for (const DeviceRow& row : rows) {
    if (!layout.empty()) layout += ' ';
    layout += row.versionText.empty() ? "-" : row.versionText;
  }
  return layout;
}

struct WalkCase {
  const char* rows;  // column 2 of each row ("-": empty)
  const char* kept;  // what is left
};

class CompareIdFilesWalk : public IdFileUse, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CompareIdFilesWalk, ChangedCredentialsDropEverySnmpV3RowOnce) {
  ASSERT_TRUE(WriteIdFile(lastSelected_, IdFileTexts{}));
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{"md5des", "authpass1", "changed", 1, 2}));
  state_.SetDeviceRows(RowsOf(GetParam().rows));
  const std::vector<DeviceRow> before = state_.DeviceRows();
  RecordingObserver observer;
  state_.SetDeviceRowObserver(&observer);
  state_.SetSameIdCredentials(1);

  EXPECT_TRUE(state_.CompareIdFiles(lastSelected_, working_));

  EXPECT_EQ(state_.SameIdCredentials(), 0);
  EXPECT_EQ(LayoutOf(state_.DeviceRows()), GetParam().kept);
  // The window, removing what it is told in turn, ends with the same rows.
  std::vector<DeviceRow> shown = before;
  for (std::size_t index : observer.removed) {
    ASSERT_LT(index, shown.size());
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(index));
  }
  ASSERT_EQ(shown.size(), state_.DeviceRows().size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].address, state_.DeviceRows()[i].address);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompareIdFilesWalk,
                         ::testing::Values(WalkCase{"", ""}, WalkCase{"V3", ""},
                                           WalkCase{"V3 V3", ""}, WalkCase{"V3 V3 V3", ""},
                                           WalkCase{"V1/V2 V3 V3 V1/V2", "V1/V2 V1/V2"},
                                           WalkCase{"V3 V1/V2 V3 V3 - V3", "V1/V2 -"},
                                           WalkCase{"V1/V2 V1/V2", "V1/V2 V1/V2"},
                                           // Only the exact text counts.
                                           WalkCase{"v3 V3x V3 V1,V2", "v3 V3x V1,V2"}));

TEST_F(IdFileUse, FilesThatDifferOnlyInTheirCodesAreTheSame) {
  ASSERT_TRUE(WriteIdFile(lastSelected_, IdFileTexts{}));
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{"md5des", "authpass1", "privpass1", 2, 1}));
  const std::string lastBefore = ReadFile(lastSelected_);
  state_.SetDeviceRows(RowsOf("V3 V1/V2"));

  EXPECT_FALSE(state_.CompareIdFiles(lastSelected_, working_));
  EXPECT_EQ(state_.SameIdCredentials(), 1);
  EXPECT_EQ(LayoutOf(state_.DeviceRows()), "V3 V1/V2");

  // The same credentials copy nothing, either way.
  std::string first = working_;
  EXPECT_FALSE(state_.CopyIdFile(first, lastSelected_, 1));
  EXPECT_FALSE(state_.CopyIdFile(first, lastSelected_, 0));
  EXPECT_EQ(ReadFile(lastSelected_), lastBefore);
}

TEST_F(IdFileUse, CredentialsCompareExactly) {
  ASSERT_TRUE(WriteIdFile(lastSelected_, IdFileTexts{}));
  for (const IdFileTexts& changed : {IdFileTexts{"MD5DES", "authpass1", "privpass1", 1, 2},
                                     IdFileTexts{"md5des", "Authpass1", "privpass1", 1, 2},
                                     IdFileTexts{"md5des", "authpass1", "privpass1 ", 1, 2}}) {
    ASSERT_TRUE(WriteIdFile(working_, changed));
    state_.SetDeviceRows(RowsOf("V3"));
    EXPECT_TRUE(state_.CompareIdFiles(lastSelected_, working_)) << changed.user << changed.auth;
    EXPECT_TRUE(state_.DeviceRows().empty());
  }
}

TEST_F(IdFileUse, WithoutALastSelectedFileNothingIsComparedOrDropped) {
  ASSERT_TRUE(WriteIdFile(working_, IdFileTexts{}));
  state_.SetDeviceRows(RowsOf("V3 V3"));
  state_.SetSameIdCredentials(1);

  EXPECT_TRUE(state_.CompareIdFiles(lastSelected_, working_));
  EXPECT_EQ(state_.SameIdCredentials(), 0);
  EXPECT_EQ(LayoutOf(state_.DeviceRows()), "V3 V3");

  // The first SNMPv3 selection then makes the configured file the last-selected one.
  std::string first = working_;
  EXPECT_TRUE(state_.CopyIdFile(first, lastSelected_, 1));
  EXPECT_EQ(ReadFile(lastSelected_), ReadFile(working_));
}

TEST_F(IdFileUse, FilesThatDoNotDecryptAreNeverTheSame) {
  WriteFile(lastSelected_, "damaged");
  WriteFile(working_, "damaged too");
  state_.SetDeviceRows(RowsOf("V3 V1/V2"));

  EXPECT_TRUE(state_.CompareIdFiles(lastSelected_, working_));
  EXPECT_EQ(state_.SameIdCredentials(), 0);
  EXPECT_EQ(LayoutOf(state_.DeviceRows()), "V1/V2");
}

// --- CopyIdFile --------------------------------------------------------------------------------

TEST_F(IdFileUse, ForwardCopiesTheFirstFileOverTheSecondWholeAndOwnerOnly) {
  WriteFile(folder_ / "configured.id", std::string(100000, 'c'));
  WriteFile(lastSelected_, "older");
  std::filesystem::permissions(lastSelected_, std::filesystem::perms(0644));
  // The configured path as a Windows-style text: its backslashes become slashes in place.
  std::string first = (folder_ / "configured.id").string();
  std::replace(first.begin(), first.end(), '/', '\\');

  EXPECT_TRUE(state_.CopyIdFile(first, lastSelected_, 1));

  EXPECT_EQ(first, (folder_ / "configured.id").string());
  EXPECT_EQ(ReadFile(lastSelected_), std::string(100000, 'c'));
  EXPECT_EQ(FileMode(lastSelected_), 0600u);
  std::vector<std::string> expected = {"configured.id",
                                       std::filesystem::path(lastSelected_).filename()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Folder(), expected);
}

TEST_F(IdFileUse, BackwardCopiesTheSecondFileOverTheFirst) {
  WriteFile(working_, "configured");
  WriteFile(lastSelected_, "last selected");
  std::string first = working_;

  EXPECT_TRUE(state_.CopyIdFile(first, lastSelected_, 0));

  EXPECT_EQ(ReadFile(working_), "last selected");
  EXPECT_EQ(FileMode(working_), 0600u);
}

TEST_F(IdFileUse, BackwardWithoutTheSecondFileCopiesNothing) {
  WriteFile(working_, "configured");
  std::string first = working_;

  EXPECT_FALSE(state_.CopyIdFile(first, lastSelected_, 0));

  EXPECT_EQ(ReadFile(working_), "configured");
  EXPECT_EQ(Folder(), std::vector<std::string>{std::filesystem::path(working_).filename()});
}

TEST_F(IdFileUse, ACopyThatCannotBeMadeLeavesTheTargetWholeAndSaysSo) {
  WriteFile(lastSelected_, "last selected");
  std::string missing = (folder_ / "missing.id").string();

  EXPECT_FALSE(state_.CopyIdFile(missing, lastSelected_, 1));

  EXPECT_EQ(ReadFile(lastSelected_), "last selected");
  EXPECT_EQ(Folder(), std::vector<std::string>{std::filesystem::path(lastSelected_).filename()});
}

}  // namespace
}  // namespace ps
