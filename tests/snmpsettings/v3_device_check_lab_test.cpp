// CheckV3Device against the printers of v3check.lab over SNMPv3: the right ID file finds the
// printer over IPv4 and IPv6 with each protocol pair; a wrong password, a wrong protocol, a
// missing or damaged ID file, a printer name that does not start with a letter or a digit and
// a silent printer all fail; CheckV3DevicesWithIdFile gives several at once each its own
// result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lab_support/lab_network.h"
#include "modules/cipher_library.h"
#include "snmp_settings_test_support.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/v3_device_check.h"

namespace ps {
namespace {

struct Credentials {
  const char* user;
  const char* authPassword;
  const char* privPassword;
  int authCode;  // ID-file codes: 1 MD5, 2 SHA
  int privCode;  // 1 none, 2 DES
};

constexpr Credentials kMd5Des{"labmd5", "labauth-md5", "labpriv-md5", 1, 2};
constexpr Credentials kShaDes{"labsha", "labauth-sha", "labpriv-sha", 2, 2};
constexpr Credentials kShaNoPriv{"labshanp", "labauth-sha", "", 2, 1};

class V3DeviceCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
    prefix_ = CurrentLabPrefix();
    ASSERT_FALSE(prefix_.empty()) << "run through ctest (PRINTSCOUT_LAB)";
    printers_ = ListLabPrinters(prefix_);
    ASSERT_EQ(printers_.size(), 5u);
  }

  void WriteWorkingIdFile(const Credentials& c) {
    const std::string path = store_.WorkingIdFile();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_NE(CipherLibrary().EncryptIDFile(path.c_str(), "PGN", c.user, c.authPassword,
                                            c.privPassword, c.authCode, c.privCode),
              0);
  }

  // The check as the discovery runs it: from the client namespace of the lab.
  bool Check(const std::string& address) {
    LabNamespaceScope scope(prefix_ + "-c");
    EXPECT_TRUE(scope.ok());
    return scope.ok() && store_.CheckV3Device(address);
  }

  test::ScratchHome home_;
  CSnmpSettingsStore store_{129};
  std::string prefix_;
  std::vector<LabPrinter> printers_;
};

TEST_F(V3DeviceCheck, RightIdFileFindsThePrinter) {
  for (const Credentials& c : {kMd5Des, kShaDes, kShaNoPriv}) {
    WriteWorkingIdFile(c);
    EXPECT_TRUE(Check(printers_[0].ipv4)) << c.user;
    EXPECT_TRUE(Check(printers_[0].ipv6)) << c.user;
  }
  // The texts the discovery prints for the same printer.
  EXPECT_TRUE(Check(printers_[0].ipv4 + "/161"));
  EXPECT_TRUE(Check("[" + printers_[0].ipv6 + "]/161"));
  EXPECT_TRUE(Check(printers_[0].linkLocal + "%eth0"));
}

TEST_F(V3DeviceCheck, WrongIdFileFails) {
  const Credentials wrong[] = {
      {"labmd5", "wrong-auth-pw", "labpriv-md5", 1, 2},  // authentication password
      {"labmd5", "labauth-md5", "wrong-priv-pw", 1, 2},  // privacy password
      {"labsha", "labauth-sha", "labpriv-sha", 1, 2},    // MD5 for a SHA user
      {"labmd5", "labauth-md5", "labpriv-md5", 1, 1},    // no privacy for an authPriv read
      {"nobody", "labauth-md5", "labpriv-md5", 1, 2},    // unknown user
  };
  for (const Credentials& c : wrong) {
    WriteWorkingIdFile(c);
    EXPECT_FALSE(Check(printers_[0].ipv4))
        << c.user << " " << c.authPassword << " " << c.privPassword << " " << c.authCode << "/"
        << c.privCode;
  }
}

TEST_F(V3DeviceCheck, MissingOrDamagedIdFileFails) {
  EXPECT_FALSE(Check(printers_[0].ipv4));  // no working ID file
  test::WriteFile(store_.WorkingIdFile(), "not an ID file");
  EXPECT_FALSE(Check(printers_[0].ipv4));
}

TEST_F(V3DeviceCheck, PrinterNameMustStartWithALetterOrADigit) {
  WriteWorkingIdFile(kShaDes);
  EXPECT_TRUE(Check(printers_[1].ipv4));   // "4-up printer"
  EXPECT_FALSE(Check(printers_[2].ipv4));  // " Alder with a blank"
  EXPECT_FALSE(Check(printers_[3].ipv4));  // "-Alder with a dash"
  EXPECT_FALSE(Check(printers_[4].ipv4));  // silent
}

TEST_F(V3DeviceCheck, SeveralDevicesAtOnceGiveEachItsOwnResultInOrder) {
  WriteWorkingIdFile(kShaDes);
  const std::vector<std::string> addresses = {
      printers_[4].ipv4,  // silent: its wait must not hold the others' results
      printers_[0].ipv4, printers_[2].ipv4, printers_[1].ipv6,
      "not an address",  printers_[3].ipv4, printers_[0].linkLocal + "%eth0"};
  LabNamespaceScope scope(prefix_ + "-c");
  ASSERT_TRUE(scope.ok());
  EXPECT_EQ(CheckV3DevicesWithIdFile(store_.WorkingIdFile(), addresses),
            (std::vector<bool>{false, true, false, true, false, false, true}));
  EXPECT_TRUE(CheckV3DevicesWithIdFile(store_.WorkingIdFile(), {}).empty());
}

}  // namespace
}  // namespace ps
