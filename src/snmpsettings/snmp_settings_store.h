// The per-user SNMP settings record of one calling application, and the paths of its ID files.
//
// The record holds the SNMP version code ("SNMPVersion": 1 = version 1/2c, 3 = SNMPv3, 13 =
// both), the ID file the discovery decrypts ("IDFilePath") and the ID file the user last chose
// ("LastSelectedIDFilePath"). It lives under a per-caller registry key, except for caller code
// 141, whose record is the section "SNMP" of a profile file in the user's home folder. The
// discovery code reads it through a store constructed on the stack for one use; only the SNMP
// settings dialog writes it.
//
// Each caller also owns two ID files: WorkingIdFile (what the dialog writes and the discovery
// reads) and LastSelectedIdFile (the last committed copy); SyncIdFiles copies between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/snmp_request.h"

namespace ps {

// SNMP version codes as the record stores them.
inline constexpr int kSnmpVersionV1V2c = 1;
inline constexpr int kSnmpVersionV3 = 3;
inline constexpr int kSnmpVersionBoth = 13;

// The caller code whose record lives in a profile file instead of the registry.
inline constexpr int kProfileFormCallerCode = 141;

// Version radio index of the settings dialog (0, 1, 2) to version code (1, 3, 13); -1 for
// any other index.
int VersionCodeFromRadio(int nVersionRadio);

// Credential modes of the settings dialog.
inline constexpr int kCredentialIdFile = 0;
inline constexpr int kCredentialUserPassword = 1;

// The whole record as the settings dialog reads it.
struct SnmpSettingsRecord {
  int nVersion = 0;
  std::string strIdFilePath;
  std::string strLastSelectedIdFilePath;
};

class CSnmpSettingsStore {
 public:
  // Computes KeyPath and BasePath for the caller code; the language library is loaded only
  // while the constructor runs. A caller without a folder of its own keeps its ID files in
  // the shared folder of string 228. Without the language library both per-caller texts are
  // empty and BasePath is the home folder alone.
  explicit CSnmpSettingsStore(int nCallerCode);

  // Registry form: reads "SNMPVersion" and "IDFilePath" under KeyPath. False (outputs
  // untouched) when the key or "SNMPVersion" cannot be read; a missing "IDFilePath" gives the
  // path as it was (empty on a fresh store).
  bool ReadRegistrySettings(int& nVersion, std::string& strIdFilePath);
  // Profile form: the same from section "SNMP" of the profile file. False (outputs
  // untouched) when the file or the section (exact name) is missing.
  bool ReadProfileSettings(int& nVersion, std::string& strIdFilePath);
  // Registry form only: "LastSelectedIDFilePath" under KeyPath. False when the key cannot be
  // opened; a missing value gives an empty text.
  bool ReadLastSelectedIdFilePath(std::string& strLastSelectedIdFilePath);

  // The whole record in one form, for the settings dialog: false (record untouched) as the
  // reads above; a missing path value leaves its field as it was.
  bool ReadRegistryRecord(SnmpSettingsRecord& record) const;
  bool ReadProfileRecord(SnmpSettingsRecord& record) const;

  // Writes the record as the settings dialog's OK does, from the dialog's values. In
  // user-name/password mode strIdFileText is set to strIdFilePathValue (the dialog's member is
  // changed). The registry form writes only "SNMPVersion" for version 1/2c; the profile form
  // rewrites its whole section with all three keys. False when the key, the profile folder, a
  // registry value or a profile value cannot be written (a failed write is never reported as
  // success), and for the profile form when a path holds a line break (nothing is written).
  bool WriteRegistrySettings(int nVersionRadio, int nCredentialRadio,
                             const std::string& strIdFilePathValue, std::string& strIdFileText,
                             const std::string& strTargetIdFilePath);
  bool WriteProfileSettings(int nVersionRadio, int nCredentialRadio,
                            const std::string& strIdFilePathValue, std::string& strIdFileText,
                            const std::string& strTargetIdFilePath);

  // SNMPv3 test of one device (IPv4, IPv6 or IPX address text as the discovery printed it)
  // with the credentials of WorkingIdFile: true when the device's printer name (Printer MIB
  // general printer name of entry 1) came back and starts with a letter or a digit.
  // Defined in v3_device_check.cpp.
  bool CheckV3Device(std::string_view strAddress) const;
  // The same test's reads for several devices, for a request loop of the caller's (see
  // PrepareV3CheckReads in v3_device_check.h); IsV3CheckResponse tells each result.
  std::vector<std::optional<snmp::Request>> PrepareV3CheckReads(
      const std::vector<std::string>& addresses) const;

  int CallerCode() const { return CallerCode_; }
  // Registry key (below HKEY_CURRENT_USER) of the record.
  const std::string& KeyPath() const { return KeyPath_; }
  // Home folder followed by the caller's folder and base name; ID files are named from it.
  const std::string& BasePath() const { return BasePath_; }
  std::string WorkingIdFile() const { return BasePath_ + ".id"; }
  std::string LastSelectedIdFile() const { return BasePath_ + "LastselectedIDfile.id"; }

  // The values of the last successful read (0 and empty before one).
  int Version() const { return Version_; }
  const std::string& IdFilePath() const { return IdFilePath_; }
  const std::string& LastSelectedIdFilePath() const { return LastSelectedIdFilePath_; }

  // The profile file of caller code 141: home folder, folder text 226 and file text 227.
  // Empty when the home folder or the language library is not available.
  static std::string ProfileFilePath();

 private:
  int Version_ = 0;
  std::string IdFilePath_;
  int CallerCode_ = 0;
  std::string KeyPath_;
  std::string BasePath_;
  std::string LastSelectedIdFilePath_;
};

// Creates the folder that holds an ID file (only its last level), readable by its owner only:
// ID files hold credentials. An existing folder is left as it is. True when the folder exists
// afterwards.
bool CreateIdFileFolder(const std::string& strIdFile);

}  // namespace ps
