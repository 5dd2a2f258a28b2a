// The USM master keys (Ku) of one request loop's requests. Deriving a key from a pass phrase
// hashes a megabyte (about 2.5 ms here, twice per SNMPv3 request), so requests of one loop
// with the same credentials derive them once. The keys live only as long as the loop and are
// wiped when it goes. Internal to the engine.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "snmp/net_snmp_session.h"

namespace ps::snmp::detail {

class UsmKeyCache {
 public:
  UsmKeyCache() = default;
  ~UsmKeyCache();
  UsmKeyCache(const UsmKeyCache&) = delete;
  UsmKeyCache& operator=(const UsmKeyCache&) = delete;

  // generate_Ku with the hash of `protocol`: writes the key to `key` (of *keyLength bytes,
  // updated to the key's length); false when the pass phrase cannot be used.
  bool Derive(const oid* protocol, std::size_t protocolLength, const std::string& passPhrase,
              u_char* key, std::size_t* keyLength);

 private:
  std::map<std::string, std::vector<u_char>> keys_;
};

}  // namespace ps::snmp::detail
