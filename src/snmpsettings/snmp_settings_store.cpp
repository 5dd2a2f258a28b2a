// CSnmpSettingsStore: where a caller's SNMP settings record and ID files live, and reading and
// writing the record in its registry form and its profile-file form (caller code 141).
//
// Per-caller folder texts are language strings of the form "\Name"; paths are joined as texts
// and then turned into native paths (backslashes become slashes), so that a folder text
// written for either platform names the same folder.
#include "snmpsettings/snmp_settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/config_folder.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {

namespace pf = ps::platform;

namespace {

constexpr const char* kSnmpSection = "SNMP";
constexpr const char* kSnmpVersionValue = "SNMPVersion";
constexpr const char* kIdFilePathValue = "IDFilePath";
constexpr const char* kLastSelectedIdFilePathValue = "LastSelectedIDFilePath";

// Profile values are read into buffers of this size: large enough for any path the system
// accepts, so a long path is never cut.
constexpr pf::DWORD kProfileValueSize = 4096;

struct CallerPaths {
  int nCallerCode;
  pf::UINT nFolderStringId;
  const char* szFixedKeyName;  // null: the folder text is appended to the key as it is
};

// Callers with folders and keys of their own. Every other code uses the base key, and keeps
// its ID files in a shared folder of the home folder (never beside the home folder itself,
// where an ordinary user cannot write).
constexpr CallerPaths kCallerPaths[] = {
    {129, ids::kFolderZj, "ZJ"},
    {130, ids::kFolderXrWatcher, "XR-Watcher"},
    {132, ids::kFolderContactBrowser, "Contact Browser"},
    {133, ids::kFolderPnl, "PNL"},
    {134, ids::kFolderCaller134, nullptr},
    {141, ids::kFolderCaller141, nullptr},
};

const CallerPaths* FindCallerPaths(int nCallerCode) {
  for (const auto& entry : kCallerPaths) {
    if (entry.nCallerCode == nCallerCode) return &entry;
  }
  return nullptr;
}

std::string NativePath(std::string strPath) {
  std::replace(strPath.begin(), strPath.end(), '\\', '/');
  return strPath;
}

// Reads a text value; a missing value leaves strValue as it was. The stored bytes need not
// end with a NUL (the record's paths are written without one).
void QueryTextValue(pf::HKEY hKey, const char* szName, std::string& strValue) {
  if (std::optional<std::string> text = pf::ReadRegistryText(hKey, szName)) {
    strValue = std::move(*text);
  }
}

bool SetTextValue(pf::HKEY hKey, const char* szName, const std::string& strValue) {
  // The record's paths are stored without their terminating NUL.
  return pf::RegSetValueExA(hKey, szName, pf::REG_SZ,
                            reinterpret_cast<const pf::BYTE*>(strValue.data()),
                            static_cast<pf::DWORD>(strValue.size())) == pf::ERROR_SUCCESS;
}

std::string GetProfileText(const char* szKey, const std::string& strFile) {
  std::vector<char> buffer(kProfileValueSize, '\0');
  pf::GetPrivateProfileStringA(kSnmpSection, szKey, "", buffer.data(), kProfileValueSize,
                               strFile.c_str());
  return std::string(buffer.data());
}

// The section names of a profile file in Win32 list form, read with a buffer that grows
// until the list fits.
std::vector<std::string> ProfileSectionNames(const std::string& strFile) {
  std::vector<char> buffer(4096);
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    const pf::DWORD dwSize = static_cast<pf::DWORD>(buffer.size());
    const pf::DWORD dwCopied =
        pf::GetPrivateProfileSectionNamesA(buffer.data(), dwSize, strFile.c_str());
    if (dwCopied + 2 < dwSize || buffer.size() >= (std::size_t{1} << 24)) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::string> names;
  for (const char* p = buffer.data(); p < buffer.data() + buffer.size() && *p;) {
    names.emplace_back(p);
    p += names.back().size() + 1;
  }
  return names;
}

bool HasSnmpSection(const std::string& strFile) {
  const auto names = ProfileSectionNames(strFile);
  return std::find(names.begin(), names.end(), kSnmpSection) != names.end();
}

// "%d" of a version text: leading blanks and a sign allowed, the number ends at the first
// non-digit. False when no number is there.
bool ParseVersionText(const std::string& strText, int& nVersion) {
  std::size_t nPos = strText.find_first_not_of(" \t\n\v\f\r");
  if (nPos == std::string::npos) return false;
  const char* pBegin = strText.data() + nPos;
  const char* pEnd = strText.data() + strText.size();
  if (*pBegin == '+') ++pBegin;
  int nValue = 0;
  const auto [ptr, ec] = std::from_chars(pBegin, pEnd, nValue);
  if (ec != std::errc{}) return false;
  nVersion = nValue;
  return true;
}

// The two texts that join into the profile file's path: its folder and the full file path.
struct ProfileLocation {
  std::string strFolder;
  std::string strFile;
};

bool LocateProfileFile(ProfileLocation& location) {
  const std::string strProfile = pf::ExpandUserProfile("%USERPROFILE%");
  if (strProfile.empty() || strProfile == "%USERPROFILE%") return false;
  LanguageLibrary language;
  if (!language.IsLoaded()) return false;
  const std::string strFolder = strProfile + language.Load(ids::kProfileFolder);
  location.strFolder = NativePath(strFolder);
  location.strFile = NativePath(strFolder + language.Load(ids::kProfileFileName));
  return true;
}

// Creates the profile file when it does not exist yet, readable and writable by its owner
// only: it tells where the user's SNMPv3 credentials are.
void EnsureProfileFileExists(const std::string& strFile) {
  const int fd = ::open(strFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// Opens the record's key for reading. An empty key path (no language library) never names
// the record: the store's root is nobody's key.
pf::UniqueHKEY OpenRecordKey(const std::string& strKeyPath) {
  if (strKeyPath.empty()) return nullptr;
  return pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_QUERY_VALUE);
}

bool QueryVersionValue(pf::HKEY hKey, int& nVersion) {
  // A version stored as a text, or a number no version code comes near, counts as none.
  const std::optional<int> version = pf::ReadRegistryCount(hKey, kSnmpVersionValue);
  if (!version) return false;
  nVersion = *version;
  return true;
}

// A profile value is one line: no line break or NUL.
bool FitsProfileLine(const std::string& strValue) {
  return strValue.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

int VersionCodeFromRadio(int nVersionRadio) {
  switch (nVersionRadio) {
    case 0:
      return kSnmpVersionV1V2c;
    case 1:
      return kSnmpVersionV3;
    case 2:
      return kSnmpVersionBoth;
    default:
      return -1;
  }
}

CSnmpSettingsStore::CSnmpSettingsStore(int nCallerCode) : CallerCode_(nCallerCode) {
  LanguageLibrary language;
  std::string strBase = pf::ExpandUserProfile("%UserProfile%");
  if (!language.IsLoaded()) {
    // No key path at all (not even "\ZJ" from a caller's fixed name): the record then has
    // no key, and reads and writes of the registry form fail.
    BasePath_ = NativePath(std::move(strBase));
    return;
  }
  KeyPath_ = language.Load(ids::kSnmpSettingsBaseKey);
  const CallerPaths* pPaths = FindCallerPaths(nCallerCode);
  const std::string strFolder =
      language.Load(pPaths ? pPaths->nFolderStringId : ids::kFolderOtherCallers);
  strBase += strFolder;
  strBase += strFolder;
  if (pPaths && pPaths->szFixedKeyName) {
    KeyPath_ = KeyPath_ + "\\" + pPaths->szFixedKeyName;
  } else if (pPaths) {
    KeyPath_ += strFolder;
  }
  BasePath_ = NativePath(std::move(strBase));
}

bool CSnmpSettingsStore::ReadRegistryRecord(SnmpSettingsRecord& record) const {
  const pf::UniqueHKEY hKey = OpenRecordKey(KeyPath_);
  if (!hKey) return false;
  int nVersion = 0;
  if (!QueryVersionValue(hKey.get(), nVersion)) return false;
  record.nVersion = nVersion;
  QueryTextValue(hKey.get(), kIdFilePathValue, record.strIdFilePath);
  QueryTextValue(hKey.get(), kLastSelectedIdFilePathValue, record.strLastSelectedIdFilePath);
  return true;
}

bool CSnmpSettingsStore::ReadProfileRecord(SnmpSettingsRecord& record) const {
  ProfileLocation location;
  if (!LocateProfileFile(location)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(location.strFile, ec)) return false;
  if (!HasSnmpSection(location.strFile)) return false;
  ParseVersionText(GetProfileText(kSnmpVersionValue, location.strFile), record.nVersion);
  record.strIdFilePath = GetProfileText(kIdFilePathValue, location.strFile);
  record.strLastSelectedIdFilePath = GetProfileText(kLastSelectedIdFilePathValue, location.strFile);
  return true;
}

bool CSnmpSettingsStore::ReadRegistrySettings(int& nVersion, std::string& strIdFilePath) {
  const pf::UniqueHKEY hKey = OpenRecordKey(KeyPath_);
  if (!hKey || !QueryVersionValue(hKey.get(), Version_)) return false;
  QueryTextValue(hKey.get(), kIdFilePathValue, IdFilePath_);
  nVersion = Version_;
  strIdFilePath = IdFilePath_;
  return true;
}

bool CSnmpSettingsStore::ReadLastSelectedIdFilePath(std::string& strLastSelectedIdFilePath) {
  const pf::UniqueHKEY hKey = OpenRecordKey(KeyPath_);
  if (!hKey) return false;
  QueryTextValue(hKey.get(), kLastSelectedIdFilePathValue, LastSelectedIdFilePath_);
  strLastSelectedIdFilePath = LastSelectedIdFilePath_;
  return true;
}

bool CSnmpSettingsStore::ReadProfileSettings(int& nVersion, std::string& strIdFilePath) {
  SnmpSettingsRecord record{Version_, IdFilePath_, LastSelectedIdFilePath_};
  if (!ReadProfileRecord(record)) return false;
  Version_ = record.nVersion;
  IdFilePath_ = record.strIdFilePath;
  nVersion = Version_;
  strIdFilePath = IdFilePath_;
  return true;
}

bool CSnmpSettingsStore::WriteRegistrySettings(int nVersionRadio, int nCredentialRadio,
                                               const std::string& strIdFilePathValue,
                                               std::string& strIdFileText,
                                               const std::string& strTargetIdFilePath) {
  const int nVersionCode = VersionCodeFromRadio(nVersionRadio);
  if (KeyPath_.empty()) return false;
  const pf::UniqueHKEY hKey =
      pf::CreateRegistryKey(HKEY_CURRENT_USER, KeyPath_, pf::KEY_ALL_ACCESS);
  if (!hKey) return false;
  const auto dwVersion = static_cast<pf::DWORD>(nVersionCode);
  if (pf::RegSetValueExA(hKey.get(), kSnmpVersionValue, pf::REG_DWORD,
                         reinterpret_cast<const pf::BYTE*>(&dwVersion),
                         sizeof(dwVersion)) != pf::ERROR_SUCCESS) {
    return false;
  }
  if (nVersionCode != kSnmpVersionV3 && nVersionCode != kSnmpVersionBoth) return true;

  bool bWritten;
  if (nCredentialRadio == kCredentialUserPassword) {
    bWritten = SetTextValue(hKey.get(), kIdFilePathValue, strIdFilePathValue);
    strIdFileText = strIdFilePathValue;
  } else {
    bWritten = SetTextValue(hKey.get(), kIdFilePathValue, strTargetIdFilePath);
  }
  if (!bWritten) return false;
  return SetTextValue(hKey.get(), kLastSelectedIdFilePathValue, strIdFileText);
}

bool CSnmpSettingsStore::WriteProfileSettings(int nVersionRadio, int nCredentialRadio,
                                              const std::string& strIdFilePathValue,
                                              std::string& strIdFileText,
                                              const std::string& strTargetIdFilePath) {
  const int nVersionCode = VersionCodeFromRadio(nVersionRadio);
  // The section is rewritten whole: refuse before deleting it what a profile file cannot
  // hold, so that a path with a line break never leaves the record half written.
  const std::string& strIdFilePath =
      nCredentialRadio == kCredentialUserPassword ? strIdFilePathValue : strTargetIdFilePath;
  const std::string& strLastSelected =
      nCredentialRadio == kCredentialUserPassword ? strIdFilePathValue : strIdFileText;
  if (!FitsProfileLine(strIdFilePath) || !FitsProfileLine(strLastSelected)) return false;
  ProfileLocation location;
  if (!LocateProfileFile(location)) return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(location.strFolder, ec)) {
    if (!std::filesystem::create_directory(location.strFolder, ec)) return false;
  }
  const char* szFile = location.strFile.c_str();
  EnsureProfileFileExists(location.strFile);

  // The section is deleted and written anew with its three values in one rewrite of the
  // file, so a crash in between never loses the record.
  const std::string strVersion = std::to_string(nVersionCode);
  if (nCredentialRadio == kCredentialUserPassword) strIdFileText = strIdFilePathValue;
  const bool bWritten =
      pf::RewritePrivateProfileSection(kSnmpSection,
                                       {{kSnmpVersionValue, strVersion},
                                        {kIdFilePathValue, strIdFilePath},
                                        {kLastSelectedIdFilePathValue, strIdFileText}},
                                       szFile) != pf::FALSE;
  return bWritten;
}

bool CreateIdFileFolder(const std::string& strIdFile) {
  const std::filesystem::path folder = std::filesystem::path(strIdFile).parent_path();
  if (folder.empty()) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

std::string CSnmpSettingsStore::ProfileFilePath() {
  ProfileLocation location;
  if (!LocateProfileFile(location)) return {};
  return location.strFile;
}

}  // namespace ps
