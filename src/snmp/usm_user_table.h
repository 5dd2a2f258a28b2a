// The SNMPv3 users that requests in flight have registered with net-snmp's USM.
//
// net-snmp keeps one process-wide user list keyed by engine ID and user name, and reuses an
// entry it finds instead of taking the session's keys. Left alone, a request with a wrong
// password would poison every later request of that user to that engine, and an entry would
// stay behind after every request. So each request registers its user once it knows the
// agent's engine, shares an entry only when the keys are the same, waits while another
// request holds the name with other keys, and removes the entry when the last holder ends.
// Internal to the SNMP engine.
#pragma once

#include <map>
#include <string>

#include "snmp/net_snmp_session.h"

namespace ps::snmp::detail {

class UsmUserTable {
 public:
  static UsmUserTable& Instance();

  enum class Outcome { kReady, kBusy, kFailed };
  // Registers (or shares) the user of `session` for the session's securityEngineID.
  Outcome Acquire(netsnmp_session& session);
  // Ends one holding of the user; the last one removes it from net-snmp's list.
  void Release(const std::string& engineId, const std::string& securityName);

 private:
  struct Entry {
    std::string keys;
    int holders = 0;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace ps::snmp::detail
