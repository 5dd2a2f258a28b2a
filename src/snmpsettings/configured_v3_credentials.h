// The SNMP settings a discovery step reads for its caller (the version mode and the ID file),
// and the SNMPv3 credentials of an ID file as the SNMP component takes them. Every discovery
// routine decrypts an ID file the same way: the cipher library named by the language library,
// its DecryptIDFile into zero-filled buffers, the library freed again.
#pragma once

#include <string>

#include "snmpsettings/id_file_texts.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

class CPrnSnmp;
class CipherLibrary;

// The version mode (kSnmpVersionV1V2c when nothing is stored) and the ID-file path of a
// caller's record, read with the profile form for caller code 141 and the registry form
// otherwise.
struct ConfiguredSnmp {
  int nVersion = kSnmpVersionV1V2c;
  std::string strIdFilePath;
};
ConfiguredSnmp ReadConfiguredSnmp(int nCallerCode);

// True for the version modes that search or read with SNMPv3 (3 and 13).
bool UsesSnmpV3(int nVersion);

// The four texts of an ID file (260-byte buffers, wiped when they go) and its two codes.
struct V3IdFileCredentials : WipedIdFileTexts<260> {
  int nAuthCode = 0;
  int nPrivCode = 0;
};

enum class IdFileDecryption {
  kDecrypted,
  kNoCipher,  // the cipher library or its DecryptIDFile is missing: as if there were no file
  kFailed,    // the file is missing, foreign or damaged
};

// Decrypts strIdFile into credentials with the given cipher library, or with one loaded for
// the purpose.
IdFileDecryption DecryptIdFileCredentials(const CipherLibrary& cipher, const std::string& strIdFile,
                                          V3IdFileCredentials& credentials);
IdFileDecryption DecryptIdFileCredentials(const std::string& strIdFile,
                                          V3IdFileCredentials& credentials);

// CPrnSnmp::PopulateV3Parameters from decrypted credentials, in the order the component
// takes them: "", privacy password, user name, authentication password, the first text, "",
// 3 (USM), level 3 when the privacy code is 2 (DES) else 2, 1, the component's code of the
// authentication code, the privacy code.
void PopulateV3Credentials(CPrnSnmp& snmp, const V3IdFileCredentials& credentials);

}  // namespace ps
