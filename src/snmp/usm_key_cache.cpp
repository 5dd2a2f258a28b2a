// USM master keys of one request loop (see usm_key_cache.h).
#include "snmp/usm_key_cache.h"

#include <cstring>

namespace ps::snmp::detail {

namespace {

// explicit_bzero is used because a plain memset just before the memory is freed may be optimized
// away.
void Wipe(void* data, std::size_t size) { explicit_bzero(data, size); }

}  // namespace

// Map names contain the pass phrases, so they are wiped along with the keys; overwriting them in
// place ruins the map's order, which no lookup needs any more.
UsmKeyCache::~UsmKeyCache() {
  for (auto& [name, key] : keys_) {
    Wipe(const_cast<char*>(name.data()), name.size());
    Wipe(key.data(), key.size());
  }
}

bool UsmKeyCache::Derive(const oid* protocol, std::size_t protocolLength,
                         const std::string& passPhrase, u_char* key, std::size_t* keyLength) {
  std::string name;
  // Protocol 1.3.6 with "secretpw" gives "1.3.6.", a zero byte, then "secretpw", so one pass
  // phrase under two hashes gets two entries.
  for (std::size_t i = 0; i < protocolLength; ++i) name += std::to_string(protocol[i]) + ".";
  name += '\0';
  name += passPhrase;
  auto found = keys_.find(name);
  if (found == keys_.end()) {
    std::vector<u_char> derived(*keyLength);
    std::size_t length = derived.size();
    if (generate_Ku(protocol, static_cast<u_int>(protocolLength),
                    reinterpret_cast<const u_char*>(passPhrase.data()), passPhrase.size(),
                    derived.data(), &length) != SNMPERR_SUCCESS) {
      // A failure stores nothing, so the next call derives again.
      Wipe(name.data(), name.size());
      return false;
    }
    derived.resize(length);
    found = keys_.emplace(std::move(name), std::move(derived)).first;
  } else {
    Wipe(name.data(), name.size());
  }
  // The entry was sized by an earlier caller's buffer; if this one is smaller, key and *keyLength
  // stay untouched.
  if (found->second.size() > *keyLength) return false;
  std::memcpy(key, found->second.data(), found->second.size());
  *keyLength = found->second.size();
  return true;
}

}  // namespace ps::snmp::detail
