// The SNMP query component over the SNMP engine (see prn_snmp.h).
#include "snmp/prn_snmp.h"

#include <chrono>

#include "snmp/request_loop.h"
#include "snmp/value_text.h"

namespace ps {

namespace {

// One resend within the timeout: a lost datagram does not cost the answer.
constexpr int kRetries = 1;

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

std::optional<snmp::SecurityLevel> LevelOf(int code) {
  switch (code) {
    case 1:
      return snmp::SecurityLevel::kNoAuthNoPriv;
    case 2:
      return snmp::SecurityLevel::kAuthNoPriv;
    case 3:
      return snmp::SecurityLevel::kAuthPriv;
    default:
      return std::nullopt;
  }
}

std::optional<snmp::AuthProtocol> AuthOf(long code) {
  switch (code) {
    case 1:
      return snmp::AuthProtocol::kNone;
    case 2:
      return snmp::AuthProtocol::kMd5;
    case 3:
      return snmp::AuthProtocol::kSha;
    default:
      return std::nullopt;
  }
}

std::optional<snmp::PrivProtocol> PrivOf(long code) {
  switch (code) {
    case 1:
      return snmp::PrivProtocol::kNone;
    case 2:
      return snmp::PrivProtocol::kDes;
    case 19:
      return snmp::PrivProtocol::kAes128;
    default:
      return std::nullopt;
  }
}

}  // namespace

CPrnSnmp::CPrnSnmp() = default;

CPrnSnmp::CPrnSnmp(const char* szOid, int nTimeout, const char* szAddress, int nSnmpVersion) {
  SetPduAndTimeoutAndAddress(szOid, nTimeout, szAddress);
  SetSnmpVersion(nSnmpVersion);
}

CPrnSnmp::~CPrnSnmp() = default;

void CPrnSnmp::SetSnmpVersion(int nSnmpVersion) { version_ = nSnmpVersion; }

void CPrnSnmp::PopulateV3Parameters(const char* szContextName, const char* szPrivPassword,
                                    const char* szUserName, const char* szAuthPassword,
                                    const char* szIdFileTag, const char* szContextEngineId,
                                    int nSecurityModel, int nSecurityLevel, int /*nReserved*/,
                                    long lAuthProtocol, long lPrivProtocol) {
  v3Populated_ = true;
  idFileTag_ = TextOf(szIdFileTag);
  contextEngineId_ = TextOf(szContextEngineId);
  usm_ = snmp::UsmCredentials{};
  usm_.contextName = TextOf(szContextName);
  usm_.securityName = TextOf(szUserName);
  usm_.authPassword = TextOf(szAuthPassword);
  usm_.privPassword = TextOf(szPrivPassword);

  const auto level = LevelOf(nSecurityLevel);
  const auto auth = AuthOf(lAuthProtocol);
  const auto priv = PrivOf(lPrivProtocol);
  v3Usable_ = nSecurityModel == 3 && level && auth && priv;
  if (!v3Usable_) return;
  usm_.level = *level;
  usm_.auth = *auth;
  usm_.priv = *priv;
  if (*level != snmp::SecurityLevel::kNoAuthNoPriv && *auth == snmp::AuthProtocol::kNone) {
    v3Usable_ = false;
  }
  if (*level == snmp::SecurityLevel::kAuthPriv && *priv == snmp::PrivProtocol::kNone) {
    v3Usable_ = false;
  }
}

void CPrnSnmp::SetIPOrIPXAddress(const char* szAddress) { address_ = TextOf(szAddress); }

void CPrnSnmp::FormPduWithOid(const char* szOid) { oid_ = TextOf(szOid); }

void CPrnSnmp::SetTimeOut(int nTimeout) {
  timeoutSeconds_ = nTimeout > 0 ? nTimeout : kDefaultTimeoutSeconds;
}

void CPrnSnmp::SetPduAndTimeoutAndAddress(const char* szOid, int nTimeout, const char* szAddress) {
  FormPduWithOid(szOid);
  SetTimeOut(nTimeout);
  SetIPOrIPXAddress(szAddress);
}

std::optional<snmp::Request> CPrnSnmp::PrepareRequest(snmp::Operation operation) const {
  const auto address = snmp::PeerAddress::Parse(address_);
  if (!address || !snmp::ParseOid(oid_)) return std::nullopt;

  snmp::Request request;
  request.operation = operation;
  request.oids = {oid_};
  request.target.address = *address;
  request.target.timeout = std::chrono::seconds(timeoutSeconds_);
  request.target.retries = kRetries;
  switch (version_) {
    case 1:
      request.target.version = snmp::Version::kV1;
      request.target.community = community_;
      break;
    case 2:
      request.target.version = snmp::Version::kV2c;
      request.target.community = community_;
      break;
    case 3:
      if (!v3Populated_ || !v3Usable_) return std::nullopt;
      request.target.version = snmp::Version::kV3;
      request.target.usm = usm_;
      break;
    default:
      return std::nullopt;
  }
  return request;
}

int CPrnSnmp::CopyResponseValue(const snmp::Response& response, char* szValue, std::size_t nSize) {
  const std::string* text = response.ValueText();
  if (text == nullptr) return kNoAnswer;
  snmp::CopyValueText(*text, szValue, nSize);
  return kSuccess;
}

std::optional<snmp::Response> CPrnSnmp::Read() {
  auto request = PrepareRequest();
  if (!request) return std::nullopt;
  if (!loop_) loop_ = std::make_unique<snmp::RequestLoop>();
  snmp::Response response;
  loop_->Submit(std::move(*request),
                [&response](const snmp::Response& result) { response = result; });
  loop_->Run();
  return response;
}

int CPrnSnmp::SnmpGetStringValue(char* szValue) {
  const auto response = Read();
  if (!response) return kNotReadable;
  return CopyResponseValue(*response, szValue);
}

const char* CPrnSnmp::SnmpGetPtrToStringValue() {
  const auto response = Read();
  if (!response || response->ValueText() == nullptr) return nullptr;
  auto& value = values_.emplace_back();
  value.fill('\0');
  snmp::CopyValueText(*response->ValueText(), value.data(), value.size());
  return value.data();
}

}  // namespace ps
