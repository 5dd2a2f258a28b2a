// CipherLibrary: access to the ID-file cipher library, whose file name is language string 224
// (modules/cipher). An object loads the library by that name and looks up EncryptIDFile and
// DecryptIDFile when it is made, and frees the library when it goes. A missing library or
// function only makes the call fail (result 0), as the ID-file steps expect.
//
// The functions' contract, with C linkage and one-byte results (non-zero: success):
//   DecryptIDFile(path, firstText, userName, authPassword, privPassword, authCode, privCode)
//     fills the four zero-filled buffers of at least kIdFileTextBufferSize bytes each and the
//     two codes (1 or 2). A missing, empty, foreign or damaged file gives 0 and leaves the
//     buffers and codes untouched.
//   EncryptIDFile(path, firstText, userName, authPassword, privPassword, authCode, privCode,
//                 result) writes the ID file (mode 0600, replaced whole); its folder must
//     exist. Refused (0, nothing written) when a text is longer than kIdFileMaxTextLength
//     bytes or a code is not 1 or 2. result (may be null) is neither read nor written.
#pragma once

#include <string>

#include "modules/language_library.h"
#include "platform/module_loader.h"

namespace ps {

// Every text of an ID file fits a 256-byte buffer with its terminating NUL.
inline constexpr int kIdFileTextBufferSize = 256;
inline constexpr int kIdFileMaxTextLength = kIdFileTextBufferSize - 1;

extern "C" {
using DecryptIDFileFunction = unsigned char (*)(const char* szPath, char* szFirstText,
                                                char* szUserName, char* szAuthPassword,
                                                char* szPrivPassword, int* pnAuthCode,
                                                int* pnPrivCode);
using EncryptIDFileFunction = unsigned char (*)(const char* szPath, const char* szFirstText,
                                                const char* szUserName, const char* szAuthPassword,
                                                const char* szPrivPassword, const int* pnAuthCode,
                                                const int* pnPrivCode, int* pnResult);
}

class CipherLibrary {
 public:
  // Reads the library's name from a language library loaded for the purpose.
  CipherLibrary();
  // Reads the library's name from the caller's language library.
  explicit CipherLibrary(const LanguageLibrary& language);
  ~CipherLibrary() = default;  // frees the library
  CipherLibrary(CipherLibrary&&) noexcept = default;
  CipherLibrary& operator=(CipherLibrary&&) noexcept = default;
  CipherLibrary(const CipherLibrary&) = delete;
  CipherLibrary& operator=(const CipherLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }
  // The name it was loaded by (language string 224); "" without a language library.
  const std::string& FileName() const { return fileName_; }

  // The looked-up functions, null when the library or the function is missing.
  DecryptIDFileFunction DecryptFunction() const { return decrypt_; }
  EncryptIDFileFunction EncryptFunction() const { return encrypt_; }

  // Calls the function; 0 when it is missing.
  unsigned char DecryptIDFile(const char* szPath, char* szFirstText, char* szUserName,
                              char* szAuthPassword, char* szPrivPassword, int* pnAuthCode,
                              int* pnPrivCode) const;
  unsigned char EncryptIDFile(const char* szPath, const char* szFirstText, const char* szUserName,
                              const char* szAuthPassword, const char* szPrivPassword, int nAuthCode,
                              int nPrivCode) const;

 private:
  void Load(const LanguageLibrary& language);

  std::string fileName_;
  platform::UniqueHMODULE module_;
  DecryptIDFileFunction decrypt_ = nullptr;
  EncryptIDFileFunction encrypt_ = nullptr;
};

}  // namespace ps
