// The ID-file cipher library's two functions, with C linkage and one-byte results (non-zero:
// success); the contract is described in src/modules/cipher_library.h. The key is the user's
// own (id_file_key.h), the format is id_file_format.h's.
//
// Nothing here throws across the C boundary, and the caller's buffers are written only after
// a file has opened completely, so a failed decryption leaves them as they were.
#include <sodium.h>

#include <cstring>
#include <exception>
#include <type_traits>

#include "file_io.h"
#include "id_file_format.h"
#include "id_file_key.h"
#include "modules/cipher_library.h"
#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/debug_log.h"
#include "platform/own_files.h"

#define PS_CIPHER_EXPORT extern "C" __attribute__((visibility("default")))

PS_CIPHER_EXPORT unsigned char DecryptIDFile(const char* szPath, char* szFirstText,
                                             char* szUserName, char* szAuthPassword,
                                             char* szPrivPassword, int* pnAuthCode,
                                             int* pnPrivCode);
PS_CIPHER_EXPORT unsigned char EncryptIDFile(const char* szPath, const char* szFirstText,
                                             const char* szUserName, const char* szAuthPassword,
                                             const char* szPrivPassword, const int* pnAuthCode,
                                             const int* pnPrivCode, int* pnResult);

static_assert(std::is_same_v<decltype(&DecryptIDFile), ps::DecryptIDFileFunction>);
static_assert(std::is_same_v<decltype(&EncryptIDFile), ps::EncryptIDFileFunction>);
static_assert(ps::idfile::kMaxTextLength == ps::kIdFileMaxTextLength);

namespace {

using ps::idfile::IdFileContents;

bool SodiumReady() { return sodium_init() >= 0; }

// Copies a text of at most kMaxTextLength bytes and its NUL.
void CopyOut(const std::string& text, char* buffer) {
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// The configuration folder whose key may be used: the user's own, which nobody else may
// change; else empty, and the debug log says why and how to mend it.
std::filesystem::path TrustedKeyFolder(std::filesystem::path folder) {
  if (folder.empty()) return folder;
  std::string problem = ps::platform::PrivateFolderProblem(folder);
  if (problem.empty()) {
    problem = ps::platform::OwnFileProblem(folder / ps::idfile::kKeyFileName, true);
  }
  if (problem.empty()) return folder;
  ps::platform::OutputDebugStringA(("printscout: ID-file key refused: " + problem).c_str());
  return {};
}

bool Decrypt(const char* szPath, char* szFirstText, char* szUserName, char* szAuthPassword,
             char* szPrivPassword, int* pnAuthCode, int* pnPrivCode) {
  if (szPath == nullptr || *szPath == '\0' || szFirstText == nullptr || szUserName == nullptr ||
      szAuthPassword == nullptr || szPrivPassword == nullptr || pnAuthCode == nullptr ||
      pnPrivCode == nullptr || !SodiumReady()) {
    return false;
  }
  auto file = ps::idfile::ReadSmallFile(szPath, ps::idfile::kMaxFileBytes);
  if (!file) return false;
  ps::idfile::Key key;
  // A missing key cannot open any file: it is not made here.
  const std::filesystem::path folder = TrustedKeyFolder(ps::platform::ConfigFolderPath());
  if (folder.empty() || ps::idfile::ReadKey(folder, &key) != ps::idfile::KeyState::Found) {
    return false;
  }
  std::optional<IdFileContents> contents = ps::idfile::OpenIdFile(*file, key);
  sodium_memzero(file->data(), file->size());
  if (!contents) return false;
  CopyOut(contents->firstText, szFirstText);
  CopyOut(contents->userName, szUserName);
  CopyOut(contents->authPassword, szAuthPassword);
  CopyOut(contents->privPassword, szPrivPassword);
  *pnAuthCode = contents->authCode;
  *pnPrivCode = contents->privCode;
  return true;
}

bool Encrypt(const char* szPath, const char* szFirstText, const char* szUserName,
             const char* szAuthPassword, const char* szPrivPassword, const int* pnAuthCode,
             const int* pnPrivCode) {
  if (szPath == nullptr || *szPath == '\0' || szFirstText == nullptr || szUserName == nullptr ||
      szAuthPassword == nullptr || szPrivPassword == nullptr || pnAuthCode == nullptr ||
      pnPrivCode == nullptr || !SodiumReady()) {
    return false;
  }
  IdFileContents contents;
  contents.firstText = szFirstText;
  contents.userName = szUserName;
  contents.authPassword = szAuthPassword;
  contents.privPassword = szPrivPassword;
  contents.authCode = *pnAuthCode;
  contents.privCode = *pnPrivCode;
  if (!ps::idfile::IsWritable(contents)) return false;
  std::optional<ps::idfile::Key> key =
      ps::idfile::LoadOrCreateKey(TrustedKeyFolder(ps::platform::ConfigFolder()));
  if (!key) return false;
  std::vector<std::uint8_t> sealed = ps::idfile::SealIdFile(contents, *key);
  return !sealed.empty() && ps::platform::AtomicWriteFile(szPath, sealed, 0600);
}

}  // namespace

unsigned char DecryptIDFile(const char* szPath, char* szFirstText, char* szUserName,
                            char* szAuthPassword, char* szPrivPassword, int* pnAuthCode,
                            int* pnPrivCode) {
  try {
    return Decrypt(szPath, szFirstText, szUserName, szAuthPassword, szPrivPassword, pnAuthCode,
                   pnPrivCode)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

unsigned char EncryptIDFile(const char* szPath, const char* szFirstText, const char* szUserName,
                            const char* szAuthPassword, const char* szPrivPassword,
                            const int* pnAuthCode, const int* pnPrivCode, int* /*pnResult*/) {
  try {
    return Encrypt(szPath, szFirstText, szUserName, szAuthPassword, szPrivPassword, pnAuthCode,
                   pnPrivCode)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}
