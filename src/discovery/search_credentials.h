// The SNMP material of one discovery run: the caller's SNMP version mode and, for SNMPv3, the
// credentials of its ID file, decrypted with the cipher library (language string 224).
//
// The credential texts are held only for the run: they are wiped when the object goes, and
// never written to any log.
#pragma once

#include <string>

#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

// The texts and the ID file's own codes (nAuthCode, nPrivCode) come from the ID file.
struct SearchCredentials : V3IdFileCredentials {
  // 1 = version 1/2c only, 3 = SNMPv3 only, 13 = both; 1 when nothing is stored.
  int VersionMode = kSnmpVersionV1V2c;
  // "IDFilePath" of the record; empty when none is stored.
  std::string IdFilePath;
  // The SNMP component's authentication protocol code (ID-file code 1 is 2, 2 is 3, any other
  // as the file holds it) and the ID file's privacy code; 0 when nothing was decrypted.
  int AuthProtocol = 0;
  int PrivProtocol = 0;
  // DecryptIDFile's result: non-zero when the texts (szFirstText, szUserName, szAuthPassword,
  // szPrivPassword) were filled; 0 when no decryption took place or it failed, and then the
  // texts are empty.
  unsigned char DecryptResult = 0;
};

// Reads the version mode and ID-file path of the caller's SNMP settings record (the profile
// form for caller code 141, the registry form otherwise) and, for mode 3 or 13, decrypts the
// ID file into `credentials`, which must be fresh. Without the cipher library or its
// DecryptIDFile the result is 0 and the texts stay empty; identification then goes on without
// SNMPv3 credentials.
void ReadSearchCredentials(int nCallerCode, SearchCredentials& credentials);
// The same with the version mode given instead of the stored one (a run of `printscout
// search --snmp`): the ID file of the record is decrypted for modes 3 and 13.
void ReadSearchCredentials(int nCallerCode, int nVersionMode, SearchCredentials& credentials);
// The same with the version mode and the ID file given instead of the caller's record (a
// listing configured on its own, device_listing_inputs.h).
void ReadSearchCredentialsFromFile(int nVersionMode, std::string strIdFilePath,
                                   SearchCredentials& credentials);

}  // namespace ps
