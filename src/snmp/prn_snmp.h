// CPrnSnmp, the SNMP query component: one object serves one device. It holds an address, an
// SNMP version, optional SNMPv3 credentials, a current object identifier and a timeout, and
// reads the current object with a GET. Callers create it on the stack, read one or more
// objects and destroy it. Nothing is thrown: every failure (no answer, timeout, error status,
// a missing object, a bad address or object identifier) shows only as a non-zero result or a
// null pointer.
//
// Reads run on the SNMP engine (snmp/request_loop.h), one request each, with one resend
// within the timeout, on a request loop of the object's own (so its SNMPv3 keys are derived
// once per object, not once per read). To read many devices at once, build the requests with
// PrepareRequest() (or use the engine directly, as the installer report does) and run them together
// on one snmp::RequestLoop; CopyResponseValue() gives each result the form SnmpGetStringValue gives
// it.
//
// Value texts: an OBJECT IDENTIFIER in dotted decimals without a leading dot, an octet string
// as its characters, numbers and addresses in plain text (snmp/value_text.h). What reaches a
// caller's buffer is cut at 259 characters and always terminated, whatever the agent sent.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include <memory>

#include "snmp/snmp_request.h"

namespace ps::snmp {
class RequestLoop;
}

namespace ps {

class CPrnSnmp {
 public:
  // The callers' value buffers: 260 bytes, zero-filled.
  static constexpr std::size_t kValueBufferSize = 260;
  // Results of SnmpGetStringValue and CopyResponseValue; callers test for 0 only.
  static constexpr int kSuccess = 0;
  static constexpr int kNoAnswer = -1;     // timeout, error status, missing object, Report
  static constexpr int kNotReadable = -2;  // bad address, object identifier or settings

  // Address, OID and timeout follow. Version 1, community "public", timeout 3 seconds.
  CPrnSnmp();
  // OID, timeout (seconds), address text, SNMP version (1 or 3).
  CPrnSnmp(const char* szOid, int nTimeout, const char* szAddress, int nSnmpVersion);
  ~CPrnSnmp();
  CPrnSnmp(const CPrnSnmp&) = delete;
  CPrnSnmp& operator=(const CPrnSnmp&) = delete;

  // 1 = SNMP version 1/2c (sent as version 1), 3 = SNMPv3 (2 is taken as version 2c); any
  // other value makes every read fail.
  void SetSnmpVersion(int nSnmpVersion);

  // The SNMPv3 credentials, after SetSnmpVersion(3) and before the first read, in the order
  // the callers fill them from a decrypted ID file:
  //   szContextName     "" (the default context)
  //   szPrivPassword    privacy pass phrase
  //   szUserName        USM user name
  //   szAuthPassword    authentication pass phrase
  //   szIdFileTag       the ID file's first text ("PGN"); kept, not sent
  //   szContextEngineId "" (the agent's own engine is the context engine); kept, not sent
  //   nSecurityModel    3 (USM); anything else makes reads fail
  //   nSecurityLevel    1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
  //   nReserved         callers pass 1; not used
  //   lAuthProtocol     1 none, 2 HMAC-MD5, 3 HMAC-SHA
  //   lPrivProtocol     1 none, 2 DES, 19 AES-128
  // Null texts count as empty. Codes outside these, or a level its protocols cannot give
  // (authentication without an authentication protocol, privacy without a privacy one), make
  // every read fail without sending anything.
  void PopulateV3Parameters(const char* szContextName, const char* szPrivPassword,
                            const char* szUserName, const char* szAuthPassword,
                            const char* szIdFileTag, const char* szContextEngineId,
                            int nSecurityModel, int nSecurityLevel, int nReserved,
                            long lAuthProtocol, long lPrivProtocol);

  // IPv4, IPv6 (with its "%interface" when link-local) or IPX text as discovery printed it,
  // with or without brackets and port.
  void SetIPOrIPXAddress(const char* szAddress);
  // The object of the next read; may be called many times.
  void FormPduWithOid(const char* szOid);
  // Seconds; 0 or less keeps 3.
  void SetTimeOut(int nTimeout);
  void SetPduAndTimeoutAndAddress(const char* szOid, int nTimeout, const char* szAddress);

  // GET of the current object. kSuccess: the value text is in szValue (at most 259
  // characters, terminated); otherwise szValue is left as it was.
  int SnmpGetStringValue(char* szValue);
  // GET of the current object: the value text (at most 259 characters), or null for no
  // answer. The text stays valid and unchanged until this object is destroyed, also across
  // later reads.
  const char* SnmpGetPtrToStringValue();

  // For batch reads: the GET (or GETNEXT) of the current object as the next read would send
  // it; nullopt when the object could not read (the reads would fail without traffic).
  std::optional<snmp::Request> PrepareRequest(
      snmp::Operation operation = snmp::Operation::kGet) const;
  // The result of a batch read in SnmpGetStringValue's form.
  static int CopyResponseValue(const snmp::Response& response, char* szValue,
                               std::size_t nSize = kValueBufferSize);

 private:
  // The engine's default timeout, in the whole seconds this component counts in.
  static constexpr int kDefaultTimeoutSeconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(snmp::kDefaultTimeout).count());

  std::optional<snmp::Response> Read();

  std::string oid_;
  std::string address_;
  int version_ = 1;
  int timeoutSeconds_ = kDefaultTimeoutSeconds;
  std::string community_ = snmp::kDefaultCommunity;
  bool v3Populated_ = false;
  bool v3Usable_ = false;
  snmp::UsmCredentials usm_;
  std::string idFileTag_;
  std::string contextEngineId_;
  std::unique_ptr<snmp::RequestLoop> loop_;  // made by the first read
  // Every text SnmpGetPtrToStringValue handed out, kept until destruction.
  std::deque<std::array<char, kValueBufferSize>> values_;
};

}  // namespace ps
