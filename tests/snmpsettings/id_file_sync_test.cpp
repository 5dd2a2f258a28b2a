// SyncIdFiles and the whole-file copy under it: each mode's direction, what happens when a
// source is missing, and that a copy replaces its target whole.
#include "snmpsettings/id_file_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "snmp_settings_test_support.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

using test::ReadFile;
using test::ScratchHome;
using test::WriteFile;

class IdFileSync : public ::testing::Test {
 protected:
  // Caller 129 has a folder of its own in the home folder.
  const int caller_ = 129;
  ScratchHome home_;
  CSnmpSettingsStore store_{caller_};
  const std::string working_ = store_.WorkingIdFile();
  const std::string lastSelected_ = store_.LastSelectedIdFile();
};

struct SyncCase {
  const char* name;
  int mode;
  bool workingExists;
  bool lastSelectedExists;
  const char* workingAfter;       // nullptr: the file does not exist
  const char* lastSelectedAfter;  // nullptr: the file does not exist
};

class IdFileSyncModes : public IdFileSync, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(IdFileSyncModes, CopiesInTheModesDirection) {
  const SyncCase& c = GetParam();
  std::filesystem::create_directories(std::filesystem::path(working_).parent_path());
  if (c.workingExists) WriteFile(working_, "working");
  if (c.lastSelectedExists) WriteFile(lastSelected_, "last");

  SyncIdFiles(c.mode, caller_);

  auto contents = [](const std::string& path) -> std::string {
    return std::filesystem::exists(path) ? ReadFile(path) : std::string("<none>");
  };
  EXPECT_EQ(contents(working_), c.workingAfter ? c.workingAfter : "<none>");
  EXPECT_EQ(contents(lastSelected_), c.lastSelectedAfter ? c.lastSelectedAfter : "<none>");
  // Nothing but the two ID files is left in the folder (no temporary copies).
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(working_).parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, (c.workingAfter ? 1 : 0) + (c.lastSelectedAfter ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, IdFileSyncModes,
    ::testing::Values(
        SyncCase{"RollBack", kSyncRollBack, true, true, "last", "last"},
        SyncCase{"RollBackWithoutCopy", kSyncRollBack, true, false, "working", nullptr},
        SyncCase{"Commit", kSyncCommit, true, true, "working", "working"},
        SyncCase{"CommitWithoutWorking", kSyncCommit, false, true, nullptr, "last"},
        SyncCase{"FirstCommit", kSyncFirstCommit, true, false, "working", "working"},
        SyncCase{"FirstCommitWhenCopyExists", kSyncFirstCommit, true, true, "working", "last"},
        SyncCase{"OtherMode", 4, true, true, "working", "last"},
        SyncCase{"ModeZero", 0, true, false, "working", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdFileSync, CopyReplacesTheTargetWholeAndOwnerOnly) {
  const std::filesystem::path folder = home_.Root() / "copies";
  WriteFile(folder / "from.id", std::string(200000, 'n'));
  WriteFile(folder / "to.id", "a much older file");
  std::filesystem::permissions(folder / "to.id", std::filesystem::perms(0644));

  ASSERT_TRUE(CopyFileOver((folder / "from.id").string(), (folder / "to.id").string()));
  EXPECT_EQ(ReadFile(folder / "to.id"), std::string(200000, 'n'));
  EXPECT_EQ(test::FileMode(folder / "to.id"), 0600u);

  // A file copied over itself stays as it is.
  ASSERT_TRUE(CopyFileOver((folder / "to.id").string(), (folder / "to.id").string()));
  EXPECT_EQ(ReadFile(folder / "to.id"), std::string(200000, 'n'));
}

TEST_F(IdFileSync, FailedCopyLeavesTheTarget) {
  const std::filesystem::path folder = home_.Root() / "copies";
  WriteFile(folder / "to.id", "keep me");
  EXPECT_FALSE(CopyFileOver((folder / "missing.id").string(), (folder / "to.id").string()));
  EXPECT_FALSE(CopyFileOver(folder.string(), (folder / "to.id").string()));  // a folder
  EXPECT_EQ(ReadFile(folder / "to.id"), "keep me");
  EXPECT_FALSE(
      CopyFileOver((folder / "to.id").string(), (folder / "no-folder" / "to.id").string()));
}

}  // namespace
}  // namespace ps
