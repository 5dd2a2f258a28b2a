// The version mode and SNMPv3 credentials a discovery run reads for its caller: from the
// registry record or, for caller code 141, the profile file; the ID file decrypted only for
// modes 3 and 13; and nothing but empty credentials without the cipher library.
#include "discovery/search_credentials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "modules/cipher_library.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome

namespace ps {
namespace {

namespace pf = ps::platform;

// The tests put a version mode and an ID file path where a caller's settings live, read them into
// a fresh SearchCredentials with ReadSearchCredentials, and compare the fields. StoreRecord and
// MakeIdFile prepare the two inputs separately, so a test can have a good file with a mode that
// ignores it, or a mode that needs a file which is not there. ExpectNoCredentials is the shared
// check for the cases that end without decrypted data. The members depend on their order: the
// scratch home comes first, then the store, then the path taken from the store.
class SearchCredentialsTest : public ::testing::Test {
 protected:
  // Stores the record of caller 129 in the registry.
  void StoreRecord(int version, const std::string& idFile) {
    test::SetValue(store129_.KeyPath(), "SNMPVersion", pf::REG_DWORD, test::DwordBytes(version));
    test::SetValue(store129_.KeyPath(), "IDFilePath", pf::REG_SZ, idFile);
  }

  // Writes an ID file with the cipher library.
  static void MakeIdFile(const std::string& path, int authCode, int privCode) {
    // The cipher library is handed a path inside this folder, so the folder has to exist first; a
    // repeated call for the same path does no harm.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Zero from EncryptIDFile means failure. A failing ASSERT leaves only this helper, so the
    // calling test goes on and fails again at its own checks.
    ASSERT_NE(CipherLibrary().EncryptIDFile(path.c_str(), "PGN", "operator", "auth-secret",
                                            "priv-secret", authCode, privCode),
              0);
  }

  static void ExpectNoCredentials(const SearchCredentials& c) {
    // Leaves out VersionMode and IdFilePath, since both can be filled in while the credentials
    // stay empty, as with mode 3 and a missing file.
    EXPECT_EQ(c.DecryptResult, 0);
    EXPECT_STREQ(c.szFirstText, "");
    EXPECT_STREQ(c.szUserName, "");
    EXPECT_STREQ(c.szAuthPassword, "");
    EXPECT_STREQ(c.szPrivPassword, "");
    EXPECT_EQ(c.AuthProtocol, 0);
    EXPECT_EQ(c.PrivProtocol, 0);
  }

  test::ScratchHome home_;
  const CSnmpSettingsStore store129_{129};
  const std::string idFile_ = store129_.WorkingIdFile();
};

TEST_F(SearchCredentialsTest, NothingStoredIsVersion1WithoutCredentials) {
  SearchCredentials c;
  ReadSearchCredentials(129, c);
  EXPECT_EQ(c.VersionMode, 1);
  EXPECT_EQ(c.IdFilePath, "");
  ExpectNoCredentials(c);
}

TEST_F(SearchCredentialsTest, ModesThreeAndThirteenDecryptTheIdFile) {
  struct Case {
    int mode;
    int authCode, privCode;
    int authProtocol;  // the SNMP component's code
  };
  // The authentication code changes on the way and the privacy code does not: 1 in the file is
  // reported as 2, and 2 as 3, while the privacy codes 2 and 1 come back as they are.
  for (const Case& k : {Case{3, 1, 2, 2}, Case{13, 2, 1, 3}}) {
    MakeIdFile(idFile_, k.authCode, k.privCode);
    StoreRecord(k.mode, idFile_);
    SearchCredentials c;
    ReadSearchCredentials(129, c);
    EXPECT_EQ(c.VersionMode, k.mode);
    EXPECT_EQ(c.IdFilePath, idFile_);
    EXPECT_NE(c.DecryptResult, 0) << k.mode;
    EXPECT_STREQ(c.szFirstText, "PGN");
    EXPECT_STREQ(c.szUserName, "operator");
    EXPECT_STREQ(c.szAuthPassword, "auth-secret");
    EXPECT_STREQ(c.szPrivPassword, "priv-secret");
    EXPECT_EQ(c.AuthProtocol, k.authProtocol) << k.mode;
    EXPECT_EQ(c.PrivProtocol, k.privCode) << k.mode;  // as the file holds it
  }
}

TEST_F(SearchCredentialsTest, Version1DecryptsNothingAndAMissingIdFileGivesNoCredentials) {
  // The file is a good one, so empty credentials below come from mode 1 and not from a file that
  // could not be read.
  MakeIdFile(idFile_, 1, 1);
  StoreRecord(1, idFile_);
  SearchCredentials v1;
  ReadSearchCredentials(129, v1);
  EXPECT_EQ(v1.VersionMode, 1);
  ExpectNoCredentials(v1);

  StoreRecord(3, (home_.Home() / "gone.id").string());
  SearchCredentials missing;
  ReadSearchCredentials(129, missing);
  EXPECT_EQ(missing.VersionMode, 3);
  ExpectNoCredentials(missing);

  // This file exists but does not decrypt, which must end like the missing one.
  test::WriteFile(home_.Home() / "damaged.id", "not an ID file");
  StoreRecord(3, (home_.Home() / "damaged.id").string());
  SearchCredentials damaged;
  ReadSearchCredentials(129, damaged);
  ExpectNoCredentials(damaged);
}

TEST_F(SearchCredentialsTest, Caller141ReadsItsProfileFileNotTheRegistry) {
  const CSnmpSettingsStore store141(141);
  // A registry record under 141's key is not its record.
  test::SetValue(store141.KeyPath(), "SNMPVersion", pf::REG_DWORD, test::DwordBytes(3));
  // The registry value just set is 3, so reading it by mistake would show here as mode 3 instead
  // of the default 1.
  SearchCredentials none;
  ReadSearchCredentials(141, none);
  EXPECT_EQ(none.VersionMode, 1);
  ExpectNoCredentials(none);

  const std::string idFile = store141.WorkingIdFile();
  MakeIdFile(idFile, 2, 2);
  test::WriteFile(CSnmpSettingsStore::ProfileFilePath(),
                  "[SNMP]\nSNMPVersion=13\nIDFilePath=" + idFile + "\n");
  SearchCredentials c;
  ReadSearchCredentials(141, c);
  EXPECT_EQ(c.VersionMode, 13);
  EXPECT_EQ(c.IdFilePath, idFile);
  EXPECT_NE(c.DecryptResult, 0);
  EXPECT_STREQ(c.szUserName, "operator");
  EXPECT_EQ(c.AuthProtocol, 3);
  EXPECT_EQ(c.PrivProtocol, 2);
}

TEST_F(SearchCredentialsTest, WithoutTheCipherLibraryTheResultIsZeroAndTheTextsEmpty) {
  // Written while the cipher library can still be loaded; after the module path changes below,
  // this call would fail.
  MakeIdFile(idFile_, 1, 2);
  StoreRecord(3, idFile_);
  // A module folder with the language library but no cipher library.
  const std::filesystem::path modules = home_.Root() / "lang-only";
  std::filesystem::create_directories(modules);
  const char* modulePath = std::getenv("PRINTSCOUT_MODULE_PATH");
  // Stops the test before a null pointer is turned into a path.
  ASSERT_NE(modulePath, nullptr);
  std::filesystem::create_symlink(std::filesystem::path(modulePath) / "QXDSCVLG.so",
                                  modules / "QXDSCVLG.so");
  // Must follow the getenv call above, which needs the real module folder to find the link's
  // target.
  test::ScopedEnv langOnly("PRINTSCOUT_MODULE_PATH", modules.string());

  SearchCredentials c;
  ReadSearchCredentials(129, c);
  // Mode and path come from the record alone, so they are filled in even though nothing can be
  // decrypted.
  EXPECT_EQ(c.VersionMode, 3);
  EXPECT_EQ(c.IdFilePath, idFile_);
  ExpectNoCredentials(c);
}

}  // namespace
}  // namespace ps
