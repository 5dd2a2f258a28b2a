// The SNMP settings dialog on the scripted host: initialisation and texts, both record
// loaders, the control states after clicks, selections and keystrokes, Restore Default,
// Browse with its decryption check, and OK writing the record and the working ID file.
#include "snmpsettings/snmp_settings_dlg.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "caller/module_state.h"
#include "ui/dialog_ids/dlg3002.h"
#include "modules/cipher_library.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/profile_file.h"
#include "snmp_settings_test_support.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using test::DwordBytes;
using test::QueryValue;
using test::ReadFile;
using test::ScratchHome;
using test::SetValue;

// Controls of template 3002 (resources/dialogs/3002.dlg).
namespace controls = ps::ids::dlg3002;
// Short names for the template's control IDs. OK and Cancel have the standard dialog button
// numbers 1 and 2.
enum : int {
  kV1V2 = controls::IDC_VERSION_V1V2,
  kV3 = controls::IDC_VERSION_V3,
  kBoth = controls::IDC_VERSION_BOTH,
  kUseIdFile = controls::IDC_USE_ID_FILE,
  kIdFilePath = controls::IDC_ID_FILE_PATH,
  kBrowse = controls::IDC_BROWSE,
  kUseUserPassword = controls::IDC_USE_USER_PASSWORD,
  kUserNameLabel = controls::IDC_USER_NAME_LABEL,
  kUserName = controls::IDC_USER_NAME,
  kAuthProtocolLabel = controls::IDC_AUTH_PROTOCOL_LABEL,
  kAuthProtocol = controls::IDC_AUTH_PROTOCOL,
  kAuthPasswordLabel = controls::IDC_AUTH_PASSWORD_LABEL,
  kAuthPassword = controls::IDC_AUTH_PASSWORD,
  kPrivProtocolLabel = controls::IDC_PRIV_PROTOCOL_LABEL,
  kPrivProtocol = controls::IDC_PRIV_PROTOCOL,
  kPrivPasswordLabel = controls::IDC_PRIV_PASSWORD_LABEL,
  kPrivPassword = controls::IDC_PRIV_PASSWORD,
  kRestoreDefault = controls::IDC_RESTORE_DEFAULT,
  kOk = 1,
  kCancel = 2,
};

// The controls that must all be off while version 1/2c is chosen. A new SNMPv3 input belongs here,
// or ExpectSnmpV3Disabled will not check it.
constexpr int kSnmpV3Controls[] = {kUseIdFile, kUseUserPassword, kIdFilePath,
                                   kUserName,  kAuthPassword,    kPrivPassword,
                                   kBrowse,    kAuthProtocol,    kPrivProtocol};
constexpr int kLabels[] = {kUserNameLabel, kAuthProtocolLabel, kAuthPasswordLabel,
                           kPrivProtocolLabel, kPrivPasswordLabel};

// Expected texts are read from the language library itself, so the tests compare string IDs and
// not wording. The library object lasts for this one call, which matters to the test that checks
// that the modules are unmapped.
std::string LanguageText(pf::UINT id) { return LanguageLibrary().Load(id); }

// The discovery caller whose ID files SyncIdFiles commits.
void SetCurrentCallerCodeForTest(int callerCode) { CurrentCallerCode = callerCode; }

// Writes an ID file with the cipher library; false when that failed.
bool MakeIdFile(const std::string& path, const std::string& user, const std::string& auth,
                const std::string& priv, int authCode, int privCode) {
  // The protocol codes start at 1 and the combo boxes at 0, so code = item + 1: authentication 2
  // is the second item, HMAC-SHA, and privacy 1 is the first, none. The library reports success as
  // nonzero.
  const CipherLibrary cipher;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return cipher.EncryptIDFile(path.c_str(), "PGN", user.c_str(), auth.c_str(), priv.c_str(),
                              authCode, privCode) != 0;
}

// The decrypted fields of an ID file. They mean something only when ok is true, so tests assert
// that first.
struct IdFileContents {
  bool ok = false;
  std::string first, user, auth, priv;
  int authCode = 0, privCode = 0;
};

IdFileContents ReadIdFile(const std::string& path) {
  const CipherLibrary cipher;
  // The buffers start zeroed, so they are valid empty strings to copy from even when the library
  // fails without writing to them.
  char first[256] = {}, user[256] = {}, auth[256] = {}, priv[256] = {};
  IdFileContents contents;
  contents.ok = cipher.DecryptIDFile(path.c_str(), first, user, auth, priv, &contents.authCode,
                                     &contents.privCode) != 0;
  contents.first = first;
  contents.user = user;
  contents.auth = auth;
  contents.priv = priv;
  return contents;
}

// Each test scripts one or more runs of the modal dialog, then looks at the store and the files
// left behind. home_ is declared first, so the scratch home exists before the host and the store
// are built and is removed after them.
class SnmpSettingsDialog : public ::testing::Test {
 protected:
  // Runs the dialog as CallSNMPSettingsDlg does; the script acts once it is initialised.
  int Run(int callerCode, unsigned char allowCombined, std::function<void()> script) {
    // The script has to be registered before the dialog is shown, because the call below returns
    // only once the dialog has ended. The result is 1 after an accepted OK and 0 after Cancel or
    // the close box.
    host_.ExpectDialog(CSNMPSettingsDlg::kTemplateId, std::move(script));
    return ShowSnmpSettingsDialog(callerCode, allowCombined);
  }

  // False means that the control is missing or is no combo box. A combo box without a selection
  // still returns true, with CB_ERR in *selection.
  bool ComboSelection(int id, int* selection) const {
    auto* combo = dynamic_cast<ui::ComboBox*>(host_.Find(id));
    if (!combo) return false;
    *selection = combo->GetCurSel();
    return true;
  }

  void ExpectSnmpV3Disabled() const {
    for (int id : kSnmpV3Controls) EXPECT_FALSE(host_.IsEnabled(id)) << "control " << id;
    for (int id : kLabels) EXPECT_FALSE(host_.IsEnabled(id)) << "label " << id;
  }

  // Version 3, user name and password.
  void ChooseUserPassword() {
    // A failed ASSERT leaves only this helper and not the script that called it, so later checks
    // in the script still run.
    ASSERT_TRUE(host_.Click(kV3));
    ASSERT_TRUE(host_.Click(kUseUserPassword));
  }

  ScratchHome home_;
  ui::GTestScriptedHost host_;
  const CSnmpSettingsStore store129_{129};
};

// --- Initialisation ------------------------------------------------------------------------

TEST_F(SnmpSettingsDialog, OpensWithTheLanguageTextsOnVersion1) {
  // The lambda captures by reference and runs inside Run, while the locals of the test are still
  // alive. Each script must close the dialog itself.
  const int result = Run(129, 0, [&] {
    ui::Dialog* dlg = host_.ActiveDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), LanguageText(ids::kSnmpSettingsCaption));
    const std::pair<int, pf::UINT> texts[] = {{controls::IDC_VERSION_GROUP, ids::kVersionGroup},
                                              {kV1V2, ids::kVersionV1V2},
                                              {kV3, ids::kVersionV3},
                                              {kBoth, ids::kVersionBoth},
                                              {controls::IDC_V3_GROUP, ids::kSnmpV3Group},
                                              {kUseIdFile, ids::kUseIdFile},
                                              {kBrowse, ids::kBrowseButton},
                                              {kUseUserPassword, ids::kUseUserNamePassword},
                                              {kUserNameLabel, ids::kUserNameLabel},
                                              {kAuthProtocolLabel, ids::kAuthProtocolLabel},
                                              {kAuthPasswordLabel, ids::kAuthPasswordLabel},
                                              {kPrivProtocolLabel, ids::kPrivProtocolLabel},
                                              {kPrivPasswordLabel, ids::kPrivPasswordLabel},
                                              {kRestoreDefault, ids::kRestoreDefaultButton},
                                              {kOk, ids::kOkButton},
                                              {kCancel, ids::kCancelButton}};
    for (const auto& [control, stringId] : texts) {
      EXPECT_EQ(host_.Text(control), LanguageText(stringId)) << "control " << control;
    }
    // The cast gives null for a missing control or another kind of control, so the assertion below
    // guards each later use of the two pointers.
    auto* auth = dynamic_cast<ui::ComboBox*>(host_.Find(kAuthProtocol));
    auto* priv = dynamic_cast<ui::ComboBox*>(host_.Find(kPrivProtocol));
    ASSERT_TRUE(auth && priv);
    EXPECT_EQ(auth->Items(), (std::vector<std::string>{LanguageText(ids::kAuthHmacMd5),
                                                       LanguageText(ids::kAuthHmacSha)}));
    // The item order is part of the contract, since the item number plus 1 is the code written to
    // the ID file: none gives 1 and DES gives 2.
    EXPECT_EQ(priv->Items(), (std::vector<std::string>{LanguageText(ids::kPrivNone),
                                                       LanguageText(ids::kPrivDes)}));
    EXPECT_EQ(auth->GetCurSel(), 0);
    EXPECT_EQ(priv->GetCurSel(), 0);

    // Nothing is stored in the fresh home, so these are the defaults. OK is enabled at once
    // because version 1/2c needs no credentials.
    EXPECT_TRUE(host_.IsChecked(kV1V2));
    EXPECT_TRUE(host_.IsChecked(kUseIdFile));
    EXPECT_TRUE(host_.IsEnabled(kOk));
    EXPECT_TRUE(host_.IsEnabled(kV3));
    EXPECT_FALSE(host_.IsEnabled(kBoth));  // the combined version is not offered
    ExpectSnmpV3Disabled();
    host_.Click(kCancel);
  });
  EXPECT_EQ(result, 0);
}

// The combined version needs SNMPv3 credentials too, so choosing it turns those controls on and
// holds OK back until they are complete.
TEST_F(SnmpSettingsDialog, CombinedVersionOfferedWhenAllowed) {
  Run(129, 1, [&] {
    EXPECT_TRUE(host_.IsEnabled(kBoth));
    EXPECT_TRUE(host_.Click(kBoth));
    EXPECT_TRUE(host_.IsEnabled(kUseIdFile));
    EXPECT_TRUE(host_.IsEnabled(kBrowse));
    EXPECT_FALSE(host_.IsEnabled(kOk));  // no ID file chosen yet
    host_.Click(kCancel);
  });
}

TEST_F(SnmpSettingsDialog, WithoutLanguageLibraryItSaysSoAndKeepsTheTemplate) {
  test::ScopedEnv noModules("PRINTSCOUT_MODULE_PATH", (home_.Root() / "none").string());
  host_.ExpectMessageBox("Could not load language library", pf::IDOK, std::string(), pf::MB_OK);
  Run(129, 1, [&] {
    EXPECT_EQ(host_.ActiveDialog()->GetWindowText(), "SNMP Settings");
    EXPECT_EQ(host_.Text(kRestoreDefault), "&Restore Default");
    EXPECT_EQ(host_.Text(kUseIdFile), "User ID File:");
    int selection = 0;
    ASSERT_TRUE(ComboSelection(kAuthProtocol, &selection));
    EXPECT_EQ(selection, ui::CB_ERR);  // not filled
    host_.Click(kCancel);
  });
}

TEST_F(SnmpSettingsDialog, WithoutCipherLibraryOnlyVersion1CanBeChosen) {
  // A module folder with the language library but no cipher library.
  const std::filesystem::path modules = home_.Root() / "lang-only";
  std::filesystem::create_directories(modules);
  // The pointer is used for the link before ScopedEnv changes the variable, because a string
  // returned by getenv may not survive a later change of the environment.
  const char* modulePath = getenv("PRINTSCOUT_MODULE_PATH");
  ASSERT_NE(modulePath, nullptr);
  std::filesystem::create_symlink(std::filesystem::path(modulePath) / "QXDSCVLG.so",
                                  modules / "QXDSCVLG.so");
  test::ScopedEnv langOnly("PRINTSCOUT_MODULE_PATH", modules.string());
  // A stored version 3 makes the test tell "not loaded" from "nothing stored": without it the
  // dialog would open on version 1 anyway.
  SetValue(store129_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(3));
  Run(129, 1, [&] {
    EXPECT_TRUE(host_.IsChecked(kV1V2));  // the stored version 3 is not loaded
    EXPECT_FALSE(host_.IsEnabled(kV3));
    EXPECT_FALSE(host_.IsEnabled(kBoth));
    // Version 1/2c can still be confirmed, since it writes no ID file and so needs no cipher
    // library.
    EXPECT_TRUE(host_.IsEnabled(kOk));
    host_.Click(kCancel);
  });
}

// --- Loading the stored record ------------------------------------------------------------------

TEST_F(SnmpSettingsDialog, StoredCombinedVersionNotAllowedOpensOnVersion1WithoutTheIdFile) {
  // Version codes in the record are 1, 3 and 13, the last being the combined version. Run with
  // allowCombined 0 this opens on version 1/2c, and the second run gets the same record because
  // Cancel stores nothing.
  SetValue(store129_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(13));
  SetValue(store129_.KeyPath(), "IDFilePath", pf::REG_SZ, store129_.WorkingIdFile());
  SetValue(store129_.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "/media/chosen.id");
  Run(129, 0, [&] {
    EXPECT_TRUE(host_.IsChecked(kV1V2));
    // The stored "IDFilePath" was dropped, so the credential mode reads as "ID file".
    EXPECT_TRUE(host_.IsChecked(kUseIdFile));
    EXPECT_FALSE(host_.IsChecked(kUseUserPassword));
    // The path shown is the file the user last chose and never the working copy named by
    // "IDFilePath".
    EXPECT_EQ(host_.Text(kIdFilePath), "/media/chosen.id");
    ExpectSnmpV3Disabled();
    host_.Click(kCancel);
  });
  // Allowed, the same record opens on the combined version in user-name mode.
  Run(129, 1, [&] {
    EXPECT_TRUE(host_.IsChecked(kBoth));
    EXPECT_TRUE(host_.IsChecked(kUseUserPassword));
    EXPECT_TRUE(host_.IsEnabled(kUserName));
    host_.Click(kCancel);
  });
}

struct StoredRecordCase {
  const char* name;
  int callerCode;
  int version;
  const char* idFilePath;
  int checkedVersion;     // kV1V2, kV3 or kBoth
  int checkedCredential;  // kUseIdFile or kUseUserPassword
};

// The dialog fixture is already a gtest Test, so the parameter is added through the interface
// class; TestWithParam would bring in a second Test base.
class StoredRecord : public SnmpSettingsDialog,
                     public ::testing::WithParamInterface<StoredRecordCase> {};

// In the registry form a path in "IDFilePath" means user name and password, and an empty one means
// ID file. The profile form turns this round for versions 3 and 13, but version 1 without a path
// still reads as ID file. An unknown version code such as 7 opens on version 1/2c.
TEST_P(StoredRecord, SetsTheRadios) {
  const StoredRecordCase& c = GetParam();
  // One caller code keeps its record in the [SNMP] section of a profile file; the other callers
  // have a registry key of their own. The same three values are seeded in either place.
  if (c.callerCode == kProfileFormCallerCode) {
    const std::string file = CSnmpSettingsStore::ProfileFilePath();
    test::WriteFile(file, "[SNMP]\nSNMPVersion=" + std::to_string(c.version) + "\nIDFilePath=" +
                              c.idFilePath + "\nLastSelectedIDFilePath=/media/last.id\n");
  } else {
    const CSnmpSettingsStore store(c.callerCode);
    SetValue(store.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(c.version));
    SetValue(store.KeyPath(), "IDFilePath", pf::REG_SZ, c.idFilePath);
    SetValue(store.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "/media/last.id");
  }
  Run(c.callerCode, 1, [&] {
    EXPECT_TRUE(host_.IsChecked(c.checkedVersion));
    EXPECT_TRUE(host_.IsChecked(c.checkedCredential));
    EXPECT_EQ(host_.Text(kIdFilePath), "/media/last.id");
    host_.Click(kCancel);
  });
}

// The two forms read the credential mode the opposite way from the same "IDFilePath".
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredRecord,
    ::testing::Values(StoredRecordCase{"RegistryV3WithPath", 129, 3, "/w.id", kV3,
                                       kUseUserPassword},
                      StoredRecordCase{"RegistryV3WithoutPath", 129, 3, "", kV3, kUseIdFile},
                      StoredRecordCase{"RegistryV1", 5, 1, "/w.id", kV1V2, kUseUserPassword},
                      StoredRecordCase{"RegistryUnknownCode", 5, 7, "", kV1V2, kUseIdFile},
                      StoredRecordCase{"ProfileV3WithPath", 141, 3, "/w.id", kV3, kUseIdFile},
                      StoredRecordCase{"ProfileV3WithoutPath", 141, 3, "", kV3, kUseUserPassword},
                      StoredRecordCase{"ProfileBoth", 141, 13, "", kBoth, kUseUserPassword},
                      StoredRecordCase{"ProfileV1WithoutPath", 141, 1, "", kV1V2, kUseIdFile}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Control states ---------------------------------------------------------------------------

TEST_F(SnmpSettingsDialog, NoPrivacyNeedsOnlyUserNameAndAuthenticationPassword) {
  // OK follows the completeness of the credentials after each change: user name and authentication
  // password are needed, and the privacy password only while DES is selected.
  Run(129, 0, [&] {
    ChooseUserPassword();
    for (int id : kLabels) EXPECT_TRUE(host_.IsEnabled(id));
    EXPECT_FALSE(host_.IsEnabled(kIdFilePath));
    EXPECT_FALSE(host_.IsEnabled(kBrowse));
    EXPECT_FALSE(host_.IsEnabled(kPrivPassword));  // privacy item 1: none
    EXPECT_FALSE(host_.IsEnabled(kOk));
    host_.TypeChars(kUserName, "operator");
    EXPECT_FALSE(host_.IsEnabled(kOk));
    // One character is enough, so the dialog itself demands no minimum password length.
    host_.TypeChars(kAuthPassword, "x");
    EXPECT_TRUE(host_.IsEnabled(kOk));

    // DES: the privacy password is wanted too.
    ASSERT_TRUE(host_.SelectCombo(kPrivProtocol, 1));
    EXPECT_TRUE(host_.IsEnabled(kPrivPassword));
    // Choosing DES makes the credentials incomplete again, so OK must go off on the selection
    // itself and not wait for the next keystroke.
    EXPECT_FALSE(host_.IsEnabled(kOk));
    host_.TypeChars(kPrivPassword, "secret");
    EXPECT_TRUE(host_.IsEnabled(kOk));

    // Back to none: the privacy password is emptied and disabled.
    ASSERT_TRUE(host_.SelectCombo(kPrivProtocol, 0));
    EXPECT_EQ(host_.Text(kPrivPassword), "");
    EXPECT_FALSE(host_.IsEnabled(kPrivPassword));
    EXPECT_TRUE(host_.IsEnabled(kOk));

    // Emptying the user name disables OK at once.
    host_.Type(kUserName, "");
    EXPECT_FALSE(host_.IsEnabled(kOk));

    // Back to version 1/2c: OK again, everything SNMPv3 off.
    host_.Click(kV1V2);
    // The emptied user name no longer counts here: OK depends on the credentials only while an
    // SNMPv3 version is chosen.
    EXPECT_TRUE(host_.IsEnabled(kOk));
    ExpectSnmpV3Disabled();
    host_.Click(kCancel);
  });
}

TEST_F(SnmpSettingsDialog, CredentialsAreLimitedTo32Characters) {
  Run(129, 0, [&] {
    ChooseUserPassword();
    // 40 characters go in and the first 32 stay; the rest is cut without a message.
    host_.Type(kUserName, std::string(40, 'u'));
    host_.Type(kAuthPassword, std::string(40, 'a'));
    EXPECT_EQ(host_.Text(kUserName), std::string(32, 'u'));
    EXPECT_EQ(host_.Text(kAuthPassword), std::string(32, 'a'));
    host_.Click(kCancel);
  });
}

TEST_F(SnmpSettingsDialog, RestoreDefaultEmptiesEverything) {
  // Every value that Restore Default resets is first moved away from its default, or the checks
  // after the click would pass without it doing anything.
  SetValue(store129_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(3));
  SetValue(store129_.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "/media/chosen.id");
  Run(129, 1, [&] {
    EXPECT_EQ(host_.Text(kIdFilePath), "/media/chosen.id");
    host_.Click(kUseUserPassword);
    host_.Type(kUserName, "user");
    host_.Type(kAuthPassword, "auth");
    host_.SelectCombo(kAuthProtocol, 1);
    // DES has to be selected before the privacy password is typed, because that field is disabled
    // and emptied while privacy is none.
    host_.SelectCombo(kPrivProtocol, 1);
    host_.Type(kPrivPassword, "priv");

    ASSERT_TRUE(host_.Click(kRestoreDefault));
    EXPECT_TRUE(host_.IsChecked(kV1V2));
    EXPECT_TRUE(host_.IsChecked(kUseIdFile));
    for (int id : {kIdFilePath, kUserName, kAuthPassword, kPrivPassword}) {
      EXPECT_EQ(host_.Text(id), "") << "control " << id;
    }
    int selection = -1;
    ASSERT_TRUE(ComboSelection(kAuthProtocol, &selection));
    EXPECT_EQ(selection, 0);
    ASSERT_TRUE(ComboSelection(kPrivProtocol, &selection));
    EXPECT_EQ(selection, 0);
    ExpectSnmpV3Disabled();
    EXPECT_TRUE(host_.IsEnabled(kOk));
    // The focus stays on the button that was clicked, although the version and credential choices
    // change under it.
    EXPECT_EQ(host_.FocusId(), kRestoreDefault);
    host_.Click(kCancel);
  });
}

// --- OK ----------------------------------------------------------------------------------------

TEST_F(SnmpSettingsDialog, OkWithVersion1WritesOnlyTheVersion) {
  // Old paths are seeded to show that OK with version 1/2c leaves them alone in the registry form.
  // The profile form, in the next test, rewrites them.
  SetValue(store129_.KeyPath(), "IDFilePath", pf::REG_SZ, "/old/working.id");
  SetValue(store129_.KeyPath(), "LastSelectedIDFilePath", pf::REG_SZ, "/old/chosen.id");
  const int result = Run(129, 0, [&] { host_.Click(kOk); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "SNMPVersion").bytes, DwordBytes(1));
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "IDFilePath").bytes, "/old/working.id");
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "LastSelectedIDFilePath").bytes, "/old/chosen.id");
  // No file was touched: the home folder is as empty as before.
  EXPECT_TRUE(std::filesystem::is_empty(home_.Home()));
}

TEST_F(SnmpSettingsDialog, OkWithVersion1RewritesTheProfileSection) {
  const std::string file = CSnmpSettingsStore::ProfileFilePath();
  // "Stray" and [Other] show how far the rewrite goes: the whole [SNMP] section is replaced, so an
  // unknown key in it is lost, while other sections stay.
  test::WriteFile(file, "[SNMP]\nSNMPVersion=3\nIDFilePath=/old.id\nStray=1\n[Other]\nA=b\n");
  const CSnmpSettingsStore store141(141);
  EXPECT_EQ(Run(141, 0,
                [&] {
                  EXPECT_TRUE(host_.IsChecked(kV3));
                  host_.Click(kV1V2);
                  host_.Click(kOk);
                }),
            1);
  // The default "<missing>" tells an absent key from one stored empty, which
  // "LastSelectedIDFilePath" is below.
  auto get = [&](const char* section, const char* key) {
    char buffer[512] = {};
    pf::GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, file.c_str());
    return std::string(buffer);
  };
  EXPECT_EQ(get("SNMP", "SNMPVersion"), "1");
  // The profile record names the working file even for version 1/2c, though no such file is made.
  // A path there is therefore no proof that the file exists.
  EXPECT_EQ(get("SNMP", "IDFilePath"), store141.WorkingIdFile());
  EXPECT_EQ(get("SNMP", "LastSelectedIDFilePath"), "");
  EXPECT_EQ(get("SNMP", "Stray"), "<missing>");
  EXPECT_EQ(get("Other", "A"), "b");
  EXPECT_FALSE(std::filesystem::exists(store141.WorkingIdFile()));
}

TEST_F(SnmpSettingsDialog, BrowseAndOkCopyTheChosenFileOverTheWorkingOne) {
  const std::string chosen = (home_.Root() / "stick" / "printer.id").string();
  // The codes 2 and 1 differ from the old working file's 1 and 1, as do the names, so the two
  // files cannot be taken for each other.
  ASSERT_TRUE(MakeIdFile(chosen, "chosen-user", "chosen-auth", "", 2, 1));
  // An older working file, as a previous OK left it.
  ASSERT_TRUE(MakeIdFile(store129_.WorkingIdFile(), "old", "old-auth", "", 1, 1));
  // OK commits the ID files of this global caller code and not of the dialog's own caller, so a
  // test that expects a last-selected copy has to set it first.
  SetCurrentCallerCodeForTest(129);

  const int result = Run(129, 0, [&] {
    host_.Click(kV3);
    EXPECT_FALSE(host_.IsEnabled(kOk));
    // The answer to the file dialog is queued before the click, because Browse opens it and uses
    // the result within that click.
    host_.ExpectOpenFile(chosen);
    ASSERT_TRUE(host_.Click(kBrowse));
    EXPECT_EQ(host_.Text(kIdFilePath), chosen);
    EXPECT_TRUE(host_.IsEnabled(kOk));
    host_.Click(kOk);
  });
  EXPECT_EQ(result, 1);
  // Equal bytes mean that the chosen file is copied as it is, not decrypted and encrypted again.
  EXPECT_EQ(ReadFile(store129_.WorkingIdFile()), ReadFile(chosen));
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "SNMPVersion").bytes, DwordBytes(3));
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "IDFilePath").bytes, store129_.WorkingIdFile());
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "LastSelectedIDFilePath").bytes, chosen);
  // The first commit made the last-selected copy of the current caller's working file.
  EXPECT_EQ(ReadFile(store129_.LastSelectedIdFile()), ReadFile(chosen));
}

TEST_F(SnmpSettingsDialog, FirstCommitFollowsTheCurrentDiscoveryCaller) {
  const std::string chosen = (home_.Root() / "stick" / "printer.id").string();
  ASSERT_TRUE(MakeIdFile(chosen, "u", "a", "", 1, 1));
  const CSnmpSettingsStore store130(130);
  ASSERT_TRUE(MakeIdFile(store130.WorkingIdFile(), "other", "a", "", 1, 1));
  // The dialog runs for caller 129 while 130 is current. The chosen file goes to 129's working
  // file, but the commit then copies 130's working file, so 130 gets a last-selected copy and 129
  // gets none.
  SetCurrentCallerCodeForTest(130);

  EXPECT_EQ(Run(129, 0,
                [&] {
                  host_.Click(kV3);
                  host_.ExpectOpenFile(chosen);
                  host_.Click(kBrowse);
                  host_.Click(kOk);
                }),
            1);
  EXPECT_FALSE(std::filesystem::exists(store129_.LastSelectedIdFile()));
  EXPECT_EQ(ReadFile(store130.LastSelectedIdFile()), ReadFile(store130.WorkingIdFile()));
}

TEST_F(SnmpSettingsDialog, BrowseOfAFileThatDoesNotDecryptSaysSo) {
  const std::string bogus = (home_.Root() / "bogus.id").string();
  test::WriteFile(bogus, "not an ID file");
  Run(129, 0, [&] {
    host_.Click(kV3);
    // The message box is queued before the file answer only by habit of the script; both must be
    // in place before the click, since Browse decrypts the file as soon as it is chosen.
    host_.ExpectMessageBox(LanguageText(ids::kIdFileUnreadable), pf::IDOK,
                           LanguageText(ids::kErrorCaption), pf::MB_OK | pf::MB_ICONSTOP);
    host_.ExpectOpenFile(bogus);
    host_.Click(kBrowse);
    EXPECT_EQ(host_.Text(kIdFilePath), bogus);  // the path stays
    EXPECT_FALSE(host_.IsEnabled(kOk));         // OK keeps its state

    // Cancelling the open-file dialog changes nothing.
    host_.ExpectOpenFile(std::nullopt);
    host_.Click(kBrowse);
    EXPECT_EQ(host_.Text(kIdFilePath), bogus);
    host_.Click(kCancel);
  });
  // Cancel after a failed check stores nothing, not even the version that was clicked.
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "SNMPVersion").present);
}

TEST_F(SnmpSettingsDialog, OkGeneratesTheWorkingIdFileFromTheTypedCredentials) {
  // The credentials are distinctive strings, so that the search for the passwords in the files
  // below cannot hit by chance.
  const std::string userName = "operator";
  const std::string authPassword = "auth-Pa55word";
  const std::string privPassword = "priv-Pa55word";
  const int result = Run(129, 0, [&] {
    ChooseUserPassword();
    host_.Type(kUserName, userName);
    host_.SelectCombo(kAuthProtocol, 1);  // HMAC-SHA: code 2
    host_.Type(kAuthPassword, authPassword);
    host_.SelectCombo(kPrivProtocol, 1);  // DES: code 2
    host_.Type(kPrivPassword, privPassword);
    ASSERT_TRUE(host_.IsEnabled(kOk));
    host_.Click(kOk);
  });
  EXPECT_EQ(result, 1);
  const IdFileContents contents = ReadIdFile(store129_.WorkingIdFile());
  ASSERT_TRUE(contents.ok);
  EXPECT_EQ(contents.first, "PGN");
  EXPECT_EQ(contents.user, userName);
  EXPECT_EQ(contents.auth, authPassword);
  EXPECT_EQ(contents.priv, privPassword);
  EXPECT_EQ(contents.authCode, 2);
  EXPECT_EQ(contents.privCode, 2);
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "SNMPVersion").bytes, DwordBytes(3));
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "IDFilePath").bytes, store129_.WorkingIdFile());
  // No file was chosen in this mode, so both paths of the record name the generated working file.
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "LastSelectedIDFilePath").bytes,
            store129_.WorkingIdFile());

  // The passwords are nowhere in the clear: not in the ID file, the store or a message.
  for (const std::string& secret : {authPassword, privPassword}) {
    EXPECT_EQ(ReadFile(store129_.WorkingIdFile()).find(secret), std::string::npos);
    // The walk covers the whole scratch root and not just the home folder, so a temporary or
    // backup copy left in any folder below it would be found as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Root())) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(ReadFile(entry.path()).find(secret), std::string::npos) << entry.path();
      }
    }
  }
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(SnmpSettingsDialog, NoPrivacyGeneratesAnIdFileWithoutPrivacyPassword) {
  Run(141, 0, [&] {
    ChooseUserPassword();
    host_.Type(kUserName, "u");
    host_.Type(kAuthPassword, "a");
    host_.Click(kOk);
  });
  const CSnmpSettingsStore store141(141);
  const IdFileContents contents = ReadIdFile(store141.WorkingIdFile());
  ASSERT_TRUE(contents.ok);
  EXPECT_EQ(contents.priv, "");
  // Both combo boxes were left on item 0, which gives code 1 for each: HMAC-MD5 and no privacy.
  EXPECT_EQ(contents.authCode, 1);
  EXPECT_EQ(contents.privCode, 1);
  // The record is read back through the store's own profile reader, which also shows that a
  // generated file is recorded the same way as in the registry form.
  SnmpSettingsRecord record;
  ASSERT_TRUE(store141.ReadProfileRecord(record));
  EXPECT_EQ(record.nVersion, 3);
  EXPECT_EQ(record.strIdFilePath, store141.WorkingIdFile());
  EXPECT_EQ(record.strLastSelectedIdFilePath, store141.WorkingIdFile());
}

TEST_F(SnmpSettingsDialog, FailedGenerationKeepsTheDialogOpen) {
  // A file where the caller's folder should be: the ID file cannot be written.
  test::WriteFile(std::filesystem::path(store129_.WorkingIdFile()).parent_path(), "in the way");
  // The credentials are complete, so OK is enabled and the failure can only come from writing the
  // file.
  const int result = Run(129, 0, [&] {
    ChooseUserPassword();
    host_.Type(kUserName, "u");
    host_.Type(kAuthPassword, "a");
    host_.ExpectMessageBox("Unable to Generate IDFIle", pf::IDOK, std::string("Error"),
                           pf::MB_OK | pf::MB_ICONSTOP);
    host_.Click(kOk);
    ASSERT_NE(host_.ActiveDialog(), nullptr);
    // OK was refused, so the dialog must still be open and the user can correct the input. The
    // script then has to cancel it, or the run would not end.
    EXPECT_FALSE(host_.ActiveDialog()->HasEnded());
    host_.Click(kCancel);
  });
  EXPECT_EQ(result, 0);
  // No record names a file that is not there.
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "SNMPVersion").present);
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "IDFilePath").present);
}

TEST_F(SnmpSettingsDialog, FailedCopyKeepsTheDialogOpenAndTheRecordAsItWas) {
  const std::string chosen = (home_.Root() / "stick" / "printer.id").string();
  ASSERT_TRUE(MakeIdFile(chosen, "u", "a", "", 1, 1));
  // The record of an earlier OK (version 1/2c), and a folder where the working file should be:
  // the copy cannot be put in place.
  SetValue(store129_.KeyPath(), "SNMPVersion", pf::REG_DWORD, DwordBytes(1));
  // A folder at the working file's own path stops the copy at its last step, when the finished
  // file would take that name. The chosen file itself decrypts well, so the earlier check passes.
  std::filesystem::create_directories(store129_.WorkingIdFile());
  const int result = Run(129, 0, [&] {
    host_.Click(kV3);
    host_.ExpectOpenFile(chosen);
    host_.Click(kBrowse);
    ASSERT_TRUE(host_.IsEnabled(kOk));
    host_.ExpectMessageBox(LanguageText(ids::kIdFileCopyFailed), pf::IDOK,
                           LanguageText(ids::kErrorCaption), pf::MB_OK | pf::MB_ICONSTOP);
    host_.Click(kOk);
    ASSERT_NE(host_.ActiveDialog(), nullptr);
    EXPECT_FALSE(host_.ActiveDialog()->HasEnded());
    host_.Click(kCancel);
  });
  EXPECT_EQ(result, 0);
  // The files come first and the record after them: a failed copy leaves version 1 stored and adds
  // no paths, so the record still describes a usable state.
  EXPECT_EQ(QueryValue(store129_.KeyPath(), "SNMPVersion").bytes, DwordBytes(1));
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "IDFilePath").present);
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "LastSelectedIDFilePath").present);
  EXPECT_FALSE(std::filesystem::exists(store129_.LastSelectedIdFile()));
}

TEST_F(SnmpSettingsDialog, OkRefusesAChosenFileThatDoesNotDecryptAndKeepsTheWorkingOne) {
  // A good file enables OK; a later Browse of a bad file leaves OK enabled. OK must not copy
  // the bad file over the working credentials.
  const std::string good = (home_.Root() / "stick" / "good.id").string();
  const std::string bogus = (home_.Root() / "stick" / "bogus.id").string();
  ASSERT_TRUE(MakeIdFile(good, "u", "a", "", 1, 1));
  test::WriteFile(bogus, "not an ID file");
  ASSERT_TRUE(MakeIdFile(store129_.WorkingIdFile(), "old", "a", "", 1, 1));
  // The bytes are kept for comparison, because a partial overwrite could still leave a file at
  // that path.
  const std::string oldWorking = ReadFile(store129_.WorkingIdFile());
  const int result = Run(129, 0, [&] {
    host_.Click(kV3);
    host_.ExpectOpenFile(good);
    host_.Click(kBrowse);
    host_.ExpectMessageBox(LanguageText(ids::kIdFileUnreadable), pf::IDOK,
                           LanguageText(ids::kErrorCaption), pf::MB_OK | pf::MB_ICONSTOP);
    host_.ExpectOpenFile(bogus);
    host_.Click(kBrowse);
    EXPECT_TRUE(host_.IsEnabled(kOk));
    // The same message is expected a second time: Browse reported the file once, and OK decrypts
    // it again before copying.
    host_.ExpectMessageBox(LanguageText(ids::kIdFileUnreadable), pf::IDOK,
                           LanguageText(ids::kErrorCaption), pf::MB_OK | pf::MB_ICONSTOP);
    host_.Click(kOk);
    host_.Click(kCancel);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(store129_.WorkingIdFile()), oldWorking);
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "SNMPVersion").present);
}

TEST_F(SnmpSettingsDialog, ChosenFileGoneBeforeOkKeepsTheDialogOpenAndTheOldWorkingFile) {
  const std::string chosen = (home_.Root() / "stick" / "printer.id").string();
  ASSERT_TRUE(MakeIdFile(chosen, "u", "a", "", 1, 1));
  ASSERT_TRUE(MakeIdFile(store129_.WorkingIdFile(), "old", "a", "", 1, 1));
  const std::string oldWorking = ReadFile(store129_.WorkingIdFile());
  const int result = Run(129, 0, [&] {
    host_.Click(kV3);
    host_.ExpectOpenFile(chosen);
    host_.Click(kBrowse);
    // The path stays in the field and OK stays enabled, so only the new check at OK can notice
    // that the file is gone. It shows the same message as for a file that does not decrypt.
    std::filesystem::remove(chosen);  // gone before OK
    host_.ExpectMessageBox(LanguageText(ids::kIdFileUnreadable), pf::IDOK,
                           LanguageText(ids::kErrorCaption), pf::MB_OK | pf::MB_ICONSTOP);
    host_.Click(kOk);
    host_.Click(kCancel);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(store129_.WorkingIdFile()), oldWorking);
}

TEST_F(SnmpSettingsDialog, CancelAndCloseBoxChangeNothing) {
  EXPECT_EQ(Run(129, 0,
                [&] {
                  host_.Click(kV3);
                  host_.Click(kCancel);
                }),
            0);
  EXPECT_EQ(Run(129, 0,
                [&] {
                  host_.Click(kV3);
                  host_.CloseBox();
                }),
            0);
  EXPECT_FALSE(QueryValue(store129_.KeyPath(), "SNMPVersion").present);
  // Empty means that not even the caller's folder was created; folders are made only when an ID
  // file is written.
  EXPECT_TRUE(std::filesystem::is_empty(home_.Home()));
}

// --- An ordinary user ---------------------------------------------------------------------------

// What the SNMP settings dialog leaves for a caller without a folder of its own (an interactive
// discovery caller), run by an ordinary user whose home folder sits in a folder that user
// cannot write, as /home/NAME does. "" when everything is as it should be, else what is not.
std::string GenerateIdFileAsThisUser(ui::GTestScriptedHost& host, const std::string& home,
                                     int callerCode) {
  // The global code must match the dialog's caller, or the commit would look at another caller's
  // files and the last-selected copy checked below would be missing.
  SetCurrentCallerCodeForTest(callerCode);
  host.ExpectDialog(CSNMPSettingsDlg::kTemplateId, [&] {
    host.Click(kV3);
    host.Click(kUseUserPassword);
    host.Type(kUserName, "operator");
    host.Type(kAuthPassword, "auth-Pa55word");
    host.Click(kOk);
    // If OK was refused the dialog is still open. Cancelling it lets the call return, and the
    // result 0 is then reported as text.
    if (host.ActiveDialog() && !host.ActiveDialog()->HasEnded()) host.Click(kCancel);
  });
  if (ShowSnmpSettingsDialog(callerCode, 0) != 1) return "the dialog did not end with OK";
  if (!host.MessageBoxes().empty()) return "message box: " + host.MessageBoxes().front().text;
  const CSnmpSettingsStore store(callerCode);
  const std::string working = store.WorkingIdFile();
  // rfind with position 0 is a prefix test. The added slash matters: "/x/home.id" begins with
  // "/x/home" but does not lie inside it.
  if (working.rfind(home + "/", 0) != 0) return "working file outside the home folder: " + working;
  if (!ReadIdFile(working).ok) return "no working ID file " + working;
  if (!std::filesystem::exists(store.LastSelectedIdFile())) return "no last-selected copy";
  const std::string folder = std::filesystem::path(working).parent_path().string();
  // The folder holds credentials, so it must be open to its owner alone.
  if (test::FileMode(folder) != 0700) {
    return "folder " + folder + " has mode " + std::to_string(test::FileMode(folder));
  }
  if (QueryValue(store.KeyPath(), "SNMPVersion").bytes != DwordBytes(3)) return "no version 3";
  if (QueryValue(store.KeyPath(), "IDFilePath").bytes != working) return "IDFilePath not set";
  return "";
}

TEST_F(SnmpSettingsDialog, AnOrdinaryUserGetsTheIdFilesOfACallerWithoutAFolderInsideTheHome) {
  // root/ belongs to root (mode 0755), root/home/ to the user: the folder beside the home
  // folder is not the user's to write.
  const std::filesystem::path root = home_.Root() / "users";
  const std::filesystem::path home = root / "home";
  std::filesystem::create_directories(home);
  // Others get the execute bit on the scratch root, because the child, once it is another user,
  // must pass through it to reach its home.
  std::filesystem::permissions(home_.Root(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
  std::filesystem::permissions(
      root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec);
  // The test works both ways: run as root it switches to user 65534, and run by an ordinary user
  // it keeps that user, for whom the chown below changes nothing.
  const uid_t uid = geteuid() == 0 ? 65534 : geteuid();  // nobody when run as root
  const gid_t gid = geteuid() == 0 ? 65534 : getegid();
  ASSERT_EQ(::chown(home.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0700), 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The user change happens in a child, because a process that gives up root cannot take it back
  // for the tests that follow. Failures recorded by gtest in the child would not reach the parent,
  // so the outcome comes back through the pipe as text.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    std::string error;
    // The order matters: once setuid has given up root, the groups can no longer be changed.
    // Clearing the supplementary groups keeps root's group rights from hiding a permission
    // problem.
    if (geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
      error = "cannot become an ordinary user";
    } else {
      // The environment is changed in the child only, so the parent's scratch settings stay as
      // they are.
      setenv("HOME", home.c_str(), 1);
      setenv("PRINTSCOUT_HOME", (home / ".config" / "printscout").c_str(), 1);
      for (int callerCode : {5, 127, 0}) {
        error = GenerateIdFileAsThisUser(host_, home.string(), callerCode);
        if (!error.empty()) {
          error = "caller " + std::to_string(callerCode) + ": " + error;
          break;
        }
      }
    }
    // An empty text writes 0 bytes and still exits with 0, so the parent judges by the text. _exit
    // skips the destructors and exit handlers, which would otherwise clean up the scratch home
    // that the parent still uses.
    const ssize_t written = ::write(fds[1], error.data(), error.size());
    ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string error;
  char buffer[512];
  // The loop ends when the last write end is closed, which is why the parent closes its own copy
  // first. Reading before waitpid keeps a child with a long text from blocking on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(error, "");
  // This name is the home folder's path with ".id" added, beside the home instead of inside it.
  EXPECT_FALSE(std::filesystem::exists(root / "home.id"));
}

// --- Closing ------------------------------------------------------------------------------------

bool ModuleMapped(const char* fileName) {
  // Linux lists the files mapped into the process here, one mapping a line. Callers pass the name
  // with its leading slash, so that it matches from the start of the file name.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(fileName) != std::string::npos) return true;
  }
  return false;
}

TEST_F(SnmpSettingsDialog, LibrariesAreReleasedHoweverTheDialogCloses) {
  // OK can be clicked straight away because the dialog opens on version 1/2c. The first pass
  // stores that version, so the later passes open the same way.
  const std::function<void()> closers[] = {[&] { host_.Click(kOk); }, [&] { host_.Click(kCancel); },
                                           [&] { host_.CloseBox(); }};
  for (const auto& close : closers) {
    Run(129, 0, [&] {
      EXPECT_TRUE(ModuleMapped("/QXIDCRYP.so"));
      EXPECT_TRUE(ModuleMapped("/QXDSCVLG.so"));
      close();
    });
    // A module stays mapped while anything in the process holds it, so the tests must keep no
    // library object alive across a run.
    EXPECT_FALSE(ModuleMapped("/QXIDCRYP.so"));
    EXPECT_FALSE(ModuleMapped("/QXDSCVLG.so"));
  }
}

}  // namespace
}  // namespace ps
