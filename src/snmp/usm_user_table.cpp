// Registration of SNMPv3 users with net-snmp's USM (see usm_user_table.h).
#include "snmp/usm_user_table.h"

#include <cstring>

namespace ps::snmp::detail {

namespace {

std::string TableKey(const std::string& engineId, const std::string& securityName) {
  return engineId + std::string(1, '\0') + securityName;
}

// What tells two holders of a user apart: level, protocols and the keys derived from the
// pass phrases (never the pass phrases themselves).
std::string KeysOf(const netsnmp_session& session) {
  std::string keys = std::to_string(session.securityLevel);
  keys += '|';
  for (std::size_t i = 0; i < session.securityAuthProtoLen; ++i) {
    keys += std::to_string(session.securityAuthProto[i]) + ".";
  }
  keys += '|';
  keys.append(reinterpret_cast<const char*>(session.securityAuthKey), session.securityAuthKeyLen);
  keys += '|';
  for (std::size_t i = 0; i < session.securityPrivProtoLen; ++i) {
    keys += std::to_string(session.securityPrivProto[i]) + ".";
  }
  keys += '|';
  keys.append(reinterpret_cast<const char*>(session.securityPrivKey), session.securityPrivKeyLen);
  return keys;
}

// Only the entry of exactly this engine: usm_get_user falls back to an entry without an
// engine ID (the discovery's empty user), which must stay.
void RemoveNetSnmpUser(const std::string& engineId, const std::string& securityName) {
  usmUser* user = usm_get_user(reinterpret_cast<u_char*>(const_cast<char*>(engineId.data())),
                               engineId.size(), const_cast<char*>(securityName.c_str()));
  if (user == nullptr || user->engineIDLen != engineId.size() ||
      (!engineId.empty() && std::memcmp(user->engineID, engineId.data(), engineId.size()) != 0)) {
    return;
  }
  usm_remove_user(user);
  usm_free_user(user);
}

}  // namespace

UsmUserTable& UsmUserTable::Instance() {
  static UsmUserTable table;
  return table;
}

UsmUserTable::Outcome UsmUserTable::Acquire(netsnmp_session& session) {
  const std::string engineId(reinterpret_cast<const char*>(session.securityEngineID),
                             session.securityEngineIDLen);
  const std::string securityName(session.securityName != nullptr ? session.securityName : "",
                                 session.securityNameLen);
  const std::string key = TableKey(engineId, securityName);
  const std::string keys = KeysOf(session);

  const auto found = entries_.find(key);
  if (found != entries_.end()) {
    if (found->second.keys != keys) return Outcome::kBusy;
    ++found->second.holders;
    return Outcome::kReady;
  }
  // An entry nobody of ours holds is stale: replace it with this session's keys.
  RemoveNetSnmpUser(engineId, securityName);
  if (create_user_from_session(&session) != SNMPERR_SUCCESS) return Outcome::kFailed;
  entries_[key] = Entry{keys, 1};
  return Outcome::kReady;
}

void UsmUserTable::Release(const std::string& engineId, const std::string& securityName) {
  const auto found = entries_.find(TableKey(engineId, securityName));
  if (found == entries_.end()) return;
  if (--found->second.holders > 0) return;
  entries_.erase(found);
  RemoveNetSnmpUser(engineId, securityName);
}

}  // namespace ps::snmp::detail
