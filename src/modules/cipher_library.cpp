// CipherLibrary: loading the ID-file cipher library named by language string 224 and calling
// its two functions.
#include "modules/cipher_library.h"

#include "modules/string_ids.h"

namespace ps {

CipherLibrary::CipherLibrary() { Load(LanguageLibrary()); }

CipherLibrary::CipherLibrary(const LanguageLibrary& language) { Load(language); }

void CipherLibrary::Load(const LanguageLibrary& language) {
  fileName_ = language.Load(ids::kCipherLibraryName);
  if (fileName_.empty()) return;
  module_.reset(platform::LoadLibraryA(fileName_.c_str()));
  if (!module_) return;
  decrypt_ = reinterpret_cast<DecryptIDFileFunction>(
      platform::GetProcAddress(module_.get(), "DecryptIDFile"));
  encrypt_ = reinterpret_cast<EncryptIDFileFunction>(
      platform::GetProcAddress(module_.get(), "EncryptIDFile"));
}

unsigned char CipherLibrary::DecryptIDFile(const char* szPath, char* szFirstText, char* szUserName,
                                           char* szAuthPassword, char* szPrivPassword,
                                           int* pnAuthCode, int* pnPrivCode) const {
  if (decrypt_ == nullptr) return 0;
  return decrypt_(szPath, szFirstText, szUserName, szAuthPassword, szPrivPassword, pnAuthCode,
                  pnPrivCode);
}

unsigned char CipherLibrary::EncryptIDFile(const char* szPath, const char* szFirstText,
                                           const char* szUserName, const char* szAuthPassword,
                                           const char* szPrivPassword, int nAuthCode,
                                           int nPrivCode) const {
  if (encrypt_ == nullptr) return 0;
  int nResult = 0;
  return encrypt_(szPath, szFirstText, szUserName, szAuthPassword, szPrivPassword, &nAuthCode,
                  &nPrivCode, &nResult);
}

}  // namespace ps
