// CSnmpSettingsStore: the per-caller paths, both forms of the record, and what a read or a
// write does when the key, the file, the section or the language library is missing.
#include "snmpsettings/snmp_settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmp_settings_test_support.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using test::DwordBytes;
using test::Native;
using test::QueryValue;
using test::ScratchHome;
using test::SetValue;
using test::StoredValue;

// Loads each text through a fresh LanguageLibrary, so an expected path is built from the same
// language texts at the moment of the check and follows whatever module path is then in force.
std::string LanguageText(pf::UINT id) { return LanguageLibrary().Load(id); }

// --- Per-caller paths ----------------------------------------------------------------------

struct CallerPathCase {
  int callerCode;
  pf::UINT folderId;      // the folder of the caller's ID files
  const char* fixedName;  // "ZJ" and friends: KeyPath is s139 + "\" + this
  bool ownKey = true;     // false: the caller's record is under the base key itself
};

// The scratch home is a fixture member, so HOME already points at it when a test body builds its
// store. A store built earlier could take its paths from the real home folder.
class CallerPaths : public ::testing::TestWithParam<CallerPathCase> {
 protected:
  ScratchHome home_;
};

TEST_P(CallerPaths, KeyAndIdFilesFollowTheCallerTable) {
  const CallerPathCase& c = GetParam();
  const std::string base = LanguageText(ids::kSnmpSettingsBaseKey);
  ASSERT_FALSE(base.empty());
  const std::string folder = LanguageText(c.folderId);
  // The folder text brings its own backslash, which is why it is appended below to the base key
  // and to the home folder without a separator.
  ASSERT_EQ(folder.front(), '\\');
  std::string expectedKey = base;
  // Three forms of key: 129 gives base + "\ZJ", 134 gives base + its folder text, and 131 stays at
  // the base key, where the other callers without their own key meet as well.
  if (c.ownKey) expectedKey = c.fixedName ? base + "\\" + c.fixedName : base + folder;
  // The folder text goes in twice, once as the directory and once as the start of the file name.
  // With home /h and folder text \X the base is /h/X/X, and the working ID file is /h/X/X.id.
  const std::string expectedBase = Native(home_.Home().string() + folder + folder);

  const CSnmpSettingsStore store(c.callerCode);
  EXPECT_EQ(store.KeyPath(), expectedKey);
  EXPECT_EQ(store.BasePath(), expectedBase);
  EXPECT_EQ(store.WorkingIdFile(), expectedBase + ".id");
  // The suffix is glued straight onto the base path with no separator, so /h/X/X becomes
  // /h/X/XLastselectedIDfile.id.
  EXPECT_EQ(store.LastSelectedIdFile(), expectedBase + "LastselectedIDfile.id");
  // BasePath names a file in the caller's folder of the home folder, named as the folder.
  const std::filesystem::path basePath(store.BasePath());
  EXPECT_EQ(basePath.parent_path().parent_path(), home_.Home());
  EXPECT_EQ(basePath.filename(), basePath.parent_path().filename());
}

// The generated names must be unique and hold only letters, digits and underscores, so a repeated
// or negative caller code in this table would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(
    Table, CallerPaths,
    ::testing::Values(CallerPathCase{129, ids::kFolderZj, "ZJ"},
                      CallerPathCase{130, ids::kFolderXrWatcher, "XR-Watcher"},
                      CallerPathCase{132, ids::kFolderContactBrowser, "Contact Browser"},
                      CallerPathCase{133, ids::kFolderPnl, "PNL"},
                      CallerPathCase{134, ids::kFolderCaller134, nullptr},
                      CallerPathCase{141, ids::kFolderCaller141, nullptr},
                      // Every other code (the interactive discovery's, the command line's
                      // default 0): the base key, and the shared folder inside the home folder.
                      CallerPathCase{131, ids::kFolderOtherCallers, nullptr, false},
                      CallerPathCase{137, ids::kFolderOtherCallers, nullptr, false},
                      CallerPathCase{0, ids::kFolderOtherCallers, nullptr, false},
                      CallerPathCase{5, ids::kFolderOtherCallers, nullptr, false},
                      CallerPathCase{127, ids::kFolderOtherCallers, nullptr, false}),
    [](const auto& info) { return "Caller" + std::to_string(info.param.callerCode); });

// Writes take the radio index while the record holds the version code, so index 2 is stored as 13.
// An index outside 0 to 2 gives -1, which is not a code that a valid index produces.
TEST(VersionCode, FromRadioIndex) {
  EXPECT_EQ(VersionCodeFromRadio(0), 1);
  EXPECT_EQ(VersionCodeFromRadio(1), 3);
  EXPECT_EQ(VersionCodeFromRadio(2), 13);
  EXPECT_EQ(VersionCodeFromRadio(3), -1);
  EXPECT_EQ(VersionCodeFromRadio(-1), -1);
}

// --- Registry form ---------------------------------------------------------------------------

class RegistryRecord : public ::testing::Test {
 protected:
  // Declaration order matters: the home folder must be in place before the store is built, and
  // target_ is then taken from that store.
  ScratchHome home_;
  CSnmpSettingsStore store_{129};
  const std::string target_ = store_.WorkingIdFile();
};

// The values 77 and "unchanged" are markers: they show that a failed read leaves the caller's
// variables alone instead of clearing them.
TEST_F(RegistryRecord, ReadFailsWithoutKeyOrVersionAndLeavesOutputs) {
  int version = 77;
  std::string path = "unchanged";
  EXPECT_FALSE(store_.ReadRegistrySettings(version, path));
  std::string lastSelected = "unchanged";
  EXPECT_FALSE(store_.ReadLastSelectedIdFilePath(lastSelected));

  // Setting this value also creates the key, so from here on opening succeeds and the absent
  // version is the reason the settings read still fails.
  SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, "/some/file.id");
  EXPECT_FALSE(store_.ReadRegistrySettings(version, path));
  EXPECT_EQ(version, 77);
  EXPECT_EQ(path, "unchanged");
  // Only the opening can fail for the last-selected path.
  EXPECT_TRUE(store_.ReadLastSelectedIdFilePath(lastSelected));
  // A missing value is not a failure for this read: once the key opens, the output is overwritten
  // with an empty string.
  EXPECT_EQ(lastSelected, "");

  // A version value that is not 4 bytes does not read.
  SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_BINARY, std::string(8, '\x03'));
  EXPECT_FALSE(store_.ReadRegistrySettings(version, path));
}

// A version mode stored as the text "3" is not 51, and 2^31 or -1 (0xFFFFFFFF) is no mode: each
// reads as no version, so the searches use the default mode 1 instead of finding nothing.
TEST_F(RegistryRecord, AVersionOfAnotherTypeOrAboveIntMaxIsNoVersion) {
  SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, "/some/file.id");
  const std::pair<pf::DWORD, std::string> cases[] = {
      {pf::REG_SZ, std::string("3\0", 2)},
      {pf::REG_SZ, "3"},
      {pf::REG_DWORD, std::string("\0\0\0\x80", 4)},
      {pf::REG_DWORD, std::string("\xff\xff\xff\xff", 4)},
  };
  for (const auto& [type, bytes] : cases) {
    SetValue(store_.KeyPath(), "SNMPVersion", type, bytes);
    int version = 77;
    std::string path;
    EXPECT_FALSE(store_.ReadRegistrySettings(version, path)) << type;
    EXPECT_EQ(version, 77);
    EXPECT_EQ(ReadConfiguredSnmp(129).nVersion, 1) << type;
  }
  SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(3));
  EXPECT_EQ(ReadConfiguredSnmp(129).nVersion, 3);
}

// The version is the required part of the registry record and the path is optional. A missing path
// replaces the old content of the output with an empty string.
TEST_F(RegistryRecord, VersionWithoutPathReadsAnEmptyPath) {
  SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(3));
  int version = 0;
  std::string path = "unchanged";
  ASSERT_TRUE(store_.ReadRegistrySettings(version, path));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(path, "");
}

// Radio index 0 stores version 1 and leaves both path values as they were, although new paths are
// passed in. The profile form differs here: it rewrites the paths for version 1 too.
TEST_F(RegistryRecord, Version1WritesOnlyTheVersion) {
  SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, "/old/working.id");
  SetValue(store_.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "/old/chosen.id");
  std::string idFileText = "/new/chosen.id";
  ASSERT_TRUE(
      store_.WriteRegistrySettings(0, kCredentialIdFile, "/new/value.id", idFileText, target_));
  EXPECT_EQ(QueryValue(store_.KeyPath(), "SNMPVersion").bytes, DwordBytes(1));
  EXPECT_EQ(QueryValue(store_.KeyPath(), "SNMPVersion").type, pf::REG_DWORD);
  EXPECT_EQ(QueryValue(store_.KeyPath(), "IDFilePath").bytes, "/old/working.id");
  EXPECT_EQ(QueryValue(store_.KeyPath(), "LastSelectedIDFilePath").bytes, "/old/chosen.id");
  EXPECT_EQ(idFileText, "/new/chosen.id");
}

// In ID file mode the two paths have different sources: IDFilePath takes the target argument, the
// working file, and LastSelectedIDFilePath takes the text of the chosen file.
TEST_F(RegistryRecord, IdFileModeRecordsTheWorkingFileAndTheChosenOne) {
  std::string idFileText = "/media/stick/printer.id";
  ASSERT_TRUE(store_.WriteRegistrySettings(1, kCredentialIdFile, "", idFileText, target_));
  // Both paths are stored without a terminating NUL.
  const StoredValue idFilePath = QueryValue(store_.KeyPath(), "IDFilePath");
  EXPECT_EQ(idFilePath.type, pf::REG_SZ);
  EXPECT_EQ(idFilePath.bytes, target_);
  EXPECT_EQ(QueryValue(store_.KeyPath(), "LastSelectedIDFilePath").bytes,
            "/media/stick/printer.id");

  int version = 0;
  std::string path;
  ASSERT_TRUE(store_.ReadRegistrySettings(version, path));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(path, target_);
  std::string lastSelected;
  ASSERT_TRUE(store_.ReadLastSelectedIdFilePath(lastSelected));
  EXPECT_EQ(lastSelected, "/media/stick/printer.id");
  // The store's own accessors must agree with the values handed out through the reference
  // parameters.
  EXPECT_EQ(store_.Version(), 3);
  EXPECT_EQ(store_.IdFilePath(), target_);
  EXPECT_EQ(store_.LastSelectedIdFilePath(), "/media/stick/printer.id");
}

// In this mode the value argument fills both path entries. It also replaces idFileText, which is
// an in-out parameter, and the target argument has no effect.
TEST_F(RegistryRecord, UserPasswordModeRecordsTheGeneratedFileTwice) {
  std::string idFileText = "/media/stick/old-choice.id";
  ASSERT_TRUE(store_.WriteRegistrySettings(2, kCredentialUserPassword, target_, idFileText,
                                           "/ignored/target.id"));
  EXPECT_EQ(idFileText, target_);
  EXPECT_EQ(QueryValue(store_.KeyPath(), "SNMPVersion").bytes, DwordBytes(13));
  EXPECT_EQ(QueryValue(store_.KeyPath(), "IDFilePath").bytes, target_);
  EXPECT_EQ(QueryValue(store_.KeyPath(), "LastSelectedIDFilePath").bytes, target_);
}

TEST_F(RegistryRecord, PathsStoredWithOrWithoutNulReadBackWhole) {
  // The path is 1 + 1000 + 3 = 1004 characters, so a read through a small fixed buffer would cut
  // it and fail the comparison.
  const std::string longPath = "/" + std::string(1000, 'p') + ".id";
  std::string idFileText = longPath;
  ASSERT_TRUE(store_.WriteRegistrySettings(1, kCredentialIdFile, "", idFileText, longPath));
  SnmpSettingsRecord record;
  ASSERT_TRUE(store_.ReadRegistryRecord(record));
  EXPECT_EQ(record.nVersion, 3);
  EXPECT_EQ(record.strIdFilePath, longPath);
  EXPECT_EQ(record.strLastSelectedIdFilePath, longPath);

  // Another writer's form, with the NUL counted, reads the same.
  SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, std::string("/with/nul.id") + '\0');
  // Here the value is present but holds zero bytes, not even a NUL, and must still read as an
  // empty string.
  SetValue(store_.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "");
  ASSERT_TRUE(store_.ReadRegistryRecord(record));
  EXPECT_EQ(record.strIdFilePath, "/with/nul.id");
  EXPECT_EQ(record.strLastSelectedIdFilePath, "");
}

// Caller 130 writes under its own key, so the store of caller 129 finds nothing to open and the
// read fails.
TEST_F(RegistryRecord, ARecordOfAnotherCallerIsNotRead) {
  std::string idFileText;
  ASSERT_TRUE(
      CSnmpSettingsStore(130).WriteRegistrySettings(1, kCredentialIdFile, "", idFileText, "/x.id"));
  int version = 0;
  std::string path;
  EXPECT_FALSE(store_.ReadRegistrySettings(version, path));
}

// --- Profile form (caller code 141) ------------------------------------------------------------

class ProfileRecord : public ::testing::Test {
 protected:
  // Builds the expected path from the language texts, not from the store, so that ProfileFilePath
  // can be checked against it.
  std::string ProfileFile() const {
    return Native(home_.Home().string() + LanguageText(ids::kProfileFolder) +
                  LanguageText(ids::kProfileFileName));
  }
  // The default text tells an absent key from one that is present but empty. The buffer holds 512
  // bytes, so longer values have to be checked through the store's own read.
  std::string Get(const char* section, const char* key) const {
    char buffer[512] = {};
    pf::GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer,
                                 ProfileFile().c_str());
    return buffer;
  }

  // As in the registry fixture, the home folder comes first, then the store, then the path taken
  // from the store.
  ScratchHome home_;
  CSnmpSettingsStore store_{141};
  const std::string target_ = store_.WorkingIdFile();
};

TEST_F(ProfileRecord, FileLivesInTheHomeFolder) {
  EXPECT_EQ(CSnmpSettingsStore::ProfileFilePath(), ProfileFile());
  EXPECT_EQ(std::filesystem::path(ProfileFile()).parent_path().parent_path(), home_.Home());
}

TEST_F(ProfileRecord, FirstWriteCreatesFolderAndAnOwnerOnlyFile) {
  std::string idFileText;
  // Without this precondition the test could pass on a folder that already existed and say nothing
  // about its creation.
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(ProfileFile()).parent_path()));
  ASSERT_TRUE(store_.WriteProfileSettings(0, kCredentialIdFile, "", idFileText, target_));
  ASSERT_TRUE(std::filesystem::exists(ProfileFile()));
  // The mode is octal and compared whole, so any group or other permission bit fails the check.
  EXPECT_EQ(test::FileMode(ProfileFile()), 0600u);
  // A rewrite keeps the mode.
  ASSERT_TRUE(store_.WriteProfileSettings(1, kCredentialIdFile, "", idFileText, target_));
  EXPECT_EQ(test::FileMode(ProfileFile()), 0600u);
}

// The section is replaced, not merged: Stray disappears while the other section survives.
// IDFilePath becomes the target path even for version 1, and "/value.id" is unused because the
// credential mode is the ID file.
TEST_F(ProfileRecord, Version1RewritesTheWholeSectionWithAllThreeKeys) {
  test::WriteFile(ProfileFile(),
                  "[Other]\nKeep=yes\n[SNMP]\nSNMPVersion=3\nIDFilePath=/old.id\n"
                  "LastSelectedIDFilePath=/old-choice.id\nStray=gone\n");
  std::string idFileText = "/chosen.id";
  ASSERT_TRUE(store_.WriteProfileSettings(0, kCredentialIdFile, "/value.id", idFileText, target_));
  EXPECT_EQ(Get("SNMP", "SNMPVersion"), "1");
  EXPECT_EQ(Get("SNMP", "IDFilePath"), target_);
  EXPECT_EQ(Get("SNMP", "LastSelectedIDFilePath"), "/chosen.id");
  EXPECT_EQ(Get("SNMP", "Stray"), "<missing>");
  EXPECT_EQ(Get("Other", "Keep"), "yes");
}

// Same rule as in the registry form: the value argument is recorded in both path keys and copied
// back into idFileText, and the target argument is ignored.
TEST_F(ProfileRecord, UserPasswordModeRecordsTheValueTwice) {
  std::string idFileText = "/old-choice.id";
  ASSERT_TRUE(
      store_.WriteProfileSettings(1, kCredentialUserPassword, target_, idFileText, "/ignored.id"));
  EXPECT_EQ(idFileText, target_);
  EXPECT_EQ(Get("SNMP", "SNMPVersion"), "3");
  EXPECT_EQ(Get("SNMP", "IDFilePath"), target_);
  EXPECT_EQ(Get("SNMP", "LastSelectedIDFilePath"), target_);

  int version = 0;
  std::string path;
  ASSERT_TRUE(store_.ReadProfileSettings(version, path));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(path, target_);
}

// Failure depends on the file and the section, not on the keys. Both outputs keep their markers
// through all three failed reads.
TEST_F(ProfileRecord, ReadFailsWithoutFileOrExactSection) {
  int version = 77;
  std::string path = "unchanged";
  EXPECT_FALSE(store_.ReadProfileSettings(version, path));

  test::WriteFile(ProfileFile(), "[Other]\nSNMPVersion=3\nIDFilePath=/x.id\n");
  EXPECT_FALSE(store_.ReadProfileSettings(version, path));
  // The section name must be exactly "SNMP".
  test::WriteFile(ProfileFile(), "[snmp]\nSNMPVersion=3\nIDFilePath=/x.id\n");
  EXPECT_FALSE(store_.ReadProfileSettings(version, path));
  EXPECT_EQ(version, 77);
  EXPECT_EQ(path, "unchanged");

  // A bare section is enough for success: the missing keys then read as 0 and an empty path, which
  // overwrite the markers.
  test::WriteFile(ProfileFile(), "[SNMP]\n");
  ASSERT_TRUE(store_.ReadProfileSettings(version, path));
  EXPECT_EQ(version, 0);
  EXPECT_EQ(path, "");
}

TEST_F(ProfileRecord, APathWithALineBreakChangesNothing) {
  test::WriteFile(ProfileFile(), "[SNMP]\nSNMPVersion=3\nIDFilePath=/kept.id\n");
  // Stored as it stands, this text would end its value after /media/a and open a new section with
  // a version of its own. The write is refused as a whole, so even the version and the working
  // path keep their old values.
  std::string idFileText = "/media/a\n[Injected]\nSNMPVersion=1";
  EXPECT_FALSE(store_.WriteProfileSettings(1, kCredentialIdFile, "", idFileText, target_));
  EXPECT_EQ(Get("SNMP", "SNMPVersion"), "3");
  EXPECT_EQ(Get("SNMP", "IDFilePath"), "/kept.id");
  EXPECT_EQ(Get("Injected", "SNMPVersion"), "<missing>");
}

TEST_F(ProfileRecord, LongPathsAreNotCut) {
  // At 1 + 600 + 3 = 604 characters the path would not fit the buffer of Get, so the check goes
  // through ReadProfileRecord.
  const std::string longPath = "/" + std::string(600, 'q') + ".id";
  std::string idFileText = longPath;
  ASSERT_TRUE(store_.WriteProfileSettings(1, kCredentialIdFile, "", idFileText, longPath));
  SnmpSettingsRecord record;
  ASSERT_TRUE(store_.ReadProfileRecord(record));
  EXPECT_EQ(record.strIdFilePath, longPath);
  EXPECT_EQ(record.strLastSelectedIdFilePath, longPath);
}

struct VersionTextCase {
  const char* text;
  int expected;  // the version read; 0 = what a fresh store holds (nothing parsed)
};

// The parameter comes from WithParamInterface because ProfileRecord already derives from
// ::testing::Test, and TestWithParam would bring in a second copy of that base.
class ProfileVersionText : public ProfileRecord,
                           public ::testing::WithParamInterface<VersionTextCase> {};

TEST_P(ProfileVersionText, ParsesAsPercentD) {
  test::WriteFile(ProfileFile(), std::string("[SNMP]\nSNMPVersion=") + GetParam().text + "\n");
  // A start value that no case expects shows that unparsable text really stores 0 and does not
  // just leave the variable alone.
  int version = -99;
  std::string path;
  ASSERT_TRUE(store_.ReadProfileSettings(version, path));
  EXPECT_EQ(version, GetParam().expected);
}

// Parsing stops at the first character that is not part of the number, so "3abc" gives 3. Text
// without leading digits gives 0, and so does 99999999999, which does not fit an int and is not
// clipped to the largest value.
INSTANTIATE_TEST_SUITE_P(Texts, ProfileVersionText,
                         ::testing::Values(VersionTextCase{"13", 13}, VersionTextCase{"3", 3},
                                           VersionTextCase{"+3", 3}, VersionTextCase{"-1", -1},
                                           VersionTextCase{"3abc", 3}, VersionTextCase{"abc", 0},
                                           VersionTextCase{"", 0},
                                           VersionTextCase{"99999999999", 0}));

TEST(IdFileFolder, IsMadeForItsOwnerOnlyAndAnExistingOneIsLeftAsItIs) {
  ScratchHome home;
  // The mask belongs to the whole process, so it must be put back before the test ends. The checks
  // in between are EXPECT_ because a failed ASSERT_ would return early and leave the mask at 0.
  const mode_t previous = ::umask(0);  // whatever the umask, the folder is the owner's only
  const std::filesystem::path made = home.Home() / ".printscout-snmp";
  // The argument is the path of the ID file. The folder made is its parent, and the file itself
  // need not exist.
  EXPECT_TRUE(CreateIdFileFolder((made / ".printscout-snmp.id").string()));
  EXPECT_EQ(test::FileMode(made), 0700u);
  const std::filesystem::path existing = home.Home() / "shared";
  std::filesystem::create_directory(existing);
  // Mode 0750 differs from the 0700 of a new folder, so a call that reset the permissions of an
  // existing one would show. Success is still reported in that case.
  std::filesystem::permissions(existing, std::filesystem::perms(0750));
  EXPECT_TRUE(CreateIdFileFolder((existing / "x.id").string()));
  EXPECT_EQ(test::FileMode(existing), 0750u);
  ::umask(previous);
  // Only the last level is made.
  EXPECT_FALSE(CreateIdFileFolder((home.Home() / "a" / "b" / "x.id").string()));
  EXPECT_FALSE(std::filesystem::exists(home.Home() / "a"));
}

// --- Without the language library -------------------------------------------------------------

class NoLanguageLibrary : public ::testing::Test {
 protected:
  ScratchHome home_;
  // Must follow home_, whose root it uses. The folder is never created, so no language module can
  // be found there and the texts come back empty.
  test::ScopedEnv modulePath_{"PRINTSCOUT_MODULE_PATH", (home_.Root() / "no-modules").string()};
};

TEST_F(NoLanguageLibrary, PathsAreTheHomeFolderAloneAndNothingIsWritten) {
  const CSnmpSettingsStore store(129);
  EXPECT_EQ(store.KeyPath(), "");
  EXPECT_EQ(store.BasePath(), home_.Home().string());
  // With an empty folder text the suffix lands on the home path itself: /h becomes /h.id, a name
  // beside the home folder and not inside it.
  EXPECT_EQ(store.WorkingIdFile(), home_.Home().string() + ".id");

  // The record never lands in (or comes from) the root of the store.
  SetValue("", "SNMPVersion", pf::REG_DWORD, DwordBytes(3));
  int version = 0;
  std::string path;
  // The version just planted at the root would satisfy a read with an empty key path, so this
  // failure shows that the store turns such a path down before using it.
  EXPECT_FALSE(CSnmpSettingsStore(129).ReadRegistrySettings(version, path));
  std::string idFileText;
  // The same kind of call, also with an empty ID file text, succeeds for caller 130 when the
  // language texts are there, so the empty key path is what stops it here.
  EXPECT_FALSE(CSnmpSettingsStore(129).WriteRegistrySettings(1, 0, "", idFileText, "/x.id"));
  EXPECT_FALSE(QueryValue("", "IDFilePath").present);

  // Unlike BasePath, the profile path does not fall back to the home folder. It is empty, and both
  // the write and the read then fail.
  EXPECT_EQ(CSnmpSettingsStore::ProfileFilePath(), "");
  EXPECT_FALSE(CSnmpSettingsStore(141).WriteProfileSettings(0, 0, "", idFileText, "/x.id"));
  EXPECT_FALSE(CSnmpSettingsStore(141).ReadProfileSettings(version, path));
}

}  // namespace
}  // namespace ps
