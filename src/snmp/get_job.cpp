// A GET or GETNEXT to one peer on the request loop.
#include "snmp/get_job.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "snmp/usm_user_table.h"

namespace ps::snmp::detail {

namespace {

// While another request holds the same SNMPv3 user with other keys, look again this often.
constexpr std::chrono::milliseconds kUserRetryInterval{5};
// Datagrams handed to net-snmp per wake-up, so one busy socket cannot starve the others.
constexpr int kDatagramsPerWakeup = 32;

// Replaces a length-counted buffer of a net-snmp session with a copy of `bytes`.
void AssignSessionBytes(u_char*& field, size_t& length, const std::string& bytes) {
  std::free(field);
  // At least one byte is requested, because malloc(0) may return null, which would look like
  // running out of memory. On a real failure the length goes to 0 together with the null pointer.
  field = static_cast<u_char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (field == nullptr) {
    length = 0;
    return;
  }
  std::memcpy(field, bytes.data(), bytes.size());
  length = bytes.size();
}

// The sends of a request: 1 + retries, or for version 1/2c with resendEvery as many as fit in
// its timeout at that interval (never fewer).
int AttemptsOf(const Target& target) {
  const int attempts = std::max(target.retries, 0) + 1;
  if (target.version == Version::kV3 || target.resendEvery <= std::chrono::milliseconds::zero()) {
    return attempts;
  }
  const auto fitting = target.timeout / target.resendEvery;
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(fitting, attempts, 1000));
}

}  // namespace

GetJob::GetJob(Request request, RequestLoop::Completion completion, UsmKeyCache* keys)
    : request_(std::move(request)), completion_(std::move(completion)), keys_(keys) {}

// Covers a job destroyed without Complete(). After Complete() both steps find nothing left to do.
GetJob::~GetJob() {
  session_.reset();
  ReleaseUser();
}

void GetJob::Start(Clock::time_point now) {
  const Target& target = request_.target;
  deadline_ = now + target.timeout;
  if (request_.oids.empty()) return Finish(Status::kBadOid);
  for (const auto& text : request_.oids) {
    auto subIds = ParseOid(text);
    if (!subIds) return Finish(Status::kBadOid);
    oids_.push_back(std::move(*subIds));
  }

  const int attempts = AttemptsOf(target);
  attemptTimeout_ =
      std::max(std::chrono::microseconds(1000),
               std::chrono::duration_cast<std::chrono::microseconds>(target.timeout) / attempts);
  SessionSettings settings;
  settings.version = target.version;
  settings.community = target.community;
  settings.usm = &target.usm;
  settings.keys = keys_;
  settings.attemptTimeout = attemptTimeout_;
  settings.retries = attempts - 1;
  Status failure = Status::kSendFailed;
  session_ = NetSnmpSession::Open(target.address, settings, &failure);
  if (!session_) return Finish(failure);

  if (target.version == Version::kV3) {
    phase_ = Phase::kProbing;
    if (!session_->Send(NewEngineProbePdu(), &GetJob::OnPdu, this)) Finish(Status::kSendFailed);
    return;
  }
  SendRequest(now);
}

int GetJob::Descriptor() const { return session_ ? session_->Descriptor() : -1; }

Clock::time_point GetJob::NextWakeup(Clock::time_point now) const {
  // Nothing on the socket signals that the user has become free, so this phase polls, though never
  // past the deadline.
  if (phase_ == Phase::kWaitingForUser) return std::min(deadline_, now + kUserRetryInterval);
  if (session_) {
    if (const auto next = session_->NextTimeout(now)) return std::min(deadline_, *next);
  }
  return deadline_;
}

void GetJob::OnReadable(Clock::time_point now) {
  if (!session_ || Finished()) return;
  session_->ReadWaiting(kDatagramsPerWakeup);
  if (engineJustDiscovered_ && !Finished()) {
    engineJustDiscovered_ = false;
    UseDiscoveredEngine(now);
  }
}

void GetJob::OnTimer(Clock::time_point now) {
  if (Finished()) return;
  // Checked before the phases, so a job still waiting for its user also ends as a timeout.
  if (now >= deadline_) return Finish(Status::kTimeout);
  if (phase_ == Phase::kWaitingForUser) return UseDiscoveredEngine(now);
  if (session_) session_->HandleTimeouts();
}

void GetJob::Complete() {
  // The session is closed and the user given back before the caller hears the result, so a
  // completion that starts another request for the same user does not find it held by this job.
  session_.reset();
  ReleaseUser();
  if (completion_) {
    auto completion = std::move(completion_);
    completion(response_);
  }
}

int GetJob::OnPdu(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  return static_cast<GetJob*>(magic)->HandlePdu(operation, pdu);
}

namespace {

// The Report's counter, as net-snmp names it (snmpv3_get_report_type).
ReportKind ReportKindOf(long reportType) {
  switch (reportType) {
    case SNMPERR_UNKNOWN_USER_NAME:
      return ReportKind::kUnknownUserName;
    case SNMPERR_AUTHENTICATION_FAILURE:
      return ReportKind::kWrongDigest;
    case SNMPERR_DECRYPTION_ERR:
      return ReportKind::kDecryptionError;
    case SNMPERR_UNSUPPORTED_SEC_LEVEL:
      return ReportKind::kUnsupportedSecurityLevel;
    default:
      return ReportKind::kOther;
  }
}

}  // namespace

// The return value goes back to net-snmp: 1 ends the pending request, 0 keeps it waiting. Stray or
// unacceptable datagrams therefore return 0, so that the true answer can still arrive.
int GetJob::HandlePdu(int operation, netsnmp_pdu* pdu) {
  if (Finished()) return 1;
  switch (operation) {
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
      Finish(Status::kTimeout);
      return 1;
    case NETSNMP_CALLBACK_OP_SEND_FAILED:
      Finish(Status::kSendFailed);
      return 1;
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
      break;
    default:
      return 0;
  }
  if (pdu == nullptr || !AcceptableReply(*pdu)) return 0;

  if (pdu->command == SNMP_MSG_REPORT) {
    // During the probe a Report is the hoped-for answer, since it carries the engine ID; one
    // without an ID is ignored and the probe stays pending. In a later phase a Report means the
    // peer refused the request, and it ends the job.
    if (phase_ == Phase::kProbing) {
      engineId_ = SecurityEngineId(*pdu);
      if (engineId_.empty()) return 0;
      engineJustDiscovered_ = true;
      return 1;
    }
    Response report;
    report.status = Status::kReport;
    report.errorStatus = snmpv3_get_report_type(pdu);
    report.report = ReportKindOf(report.errorStatus);
    Finish(std::move(report));
    return 1;
  }
  if (pdu->command == SNMP_MSG_RESPONSE && phase_ == Phase::kRequesting) {
    Finish(ResponseFromPdu(*pdu));
    return 1;
  }
  return 0;
}

// A reply counts only if it comes from the address and port that were asked, has the version that
// was sent and, for versions 1 and 2c, carries the same community. IPX addresses are compared as a
// whole.
bool GetJob::AcceptableReply(const netsnmp_pdu& pdu) const {
  const Target& target = request_.target;
  const auto source = PduSource(pdu, target.address.family());
  if (!source) return false;
  const bool fromPeer =
      target.address.family() == AddressFamily::kIPX
          ? *source == target.address
          : target.address.SameEndpoint(source->SocketAddress(), source->SocketAddressLength());
  if (!fromPeer) return false;
  switch (target.version) {
    case Version::kV1:
      return pdu.version == SNMP_VERSION_1 && CommunityMatches(pdu, target.community);
    case Version::kV2c:
      return pdu.version == SNMP_VERSION_2c && CommunityMatches(pdu, target.community);
    case Version::kV3:
      return pdu.version == SNMP_VERSION_3;
  }
  return false;
}

void GetJob::UseDiscoveredEngine(Clock::time_point now) {
  netsnmp_session* session = session_->Session();
  // May run several times for one job: after kBusy, OnTimer calls it again until the user is
  // acquired or the deadline passes. The engine ID has to be in the session before Acquire, which
  // is handed only the session.
  if (!userHeld_) {
    AssignSessionBytes(session->securityEngineID, session->securityEngineIDLen, engineId_);
    // A context engine ID that is already set is kept; otherwise the context is taken to be the
    // discovered engine itself.
    if (session->contextEngineIDLen == 0) {
      AssignSessionBytes(session->contextEngineID, session->contextEngineIDLen, engineId_);
    }
    switch (UsmUserTable::Instance().Acquire(*session)) {
      case UsmUserTable::Outcome::kReady:
        userHeld_ = true;
        break;
      case UsmUserTable::Outcome::kBusy:
        phase_ = Phase::kWaitingForUser;
        return;
      case UsmUserTable::Outcome::kFailed:
        return Finish(Status::kBadCredentials);
    }
  }
  SendRequest(now);
}

void GetJob::SendRequest(Clock::time_point now) {
  // What is left of the request's time, shared by the attempts still to come.
  const int attempts = AttemptsOf(request_.target);
  const auto remaining =
      std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - now) / attempts;
  session_->SetAttemptTimeout(
      std::clamp(remaining, std::chrono::microseconds(1000), attemptTimeout_));
  phase_ = Phase::kRequesting;
  if (!session_->Send(NewRequestPdu(request_.operation, oids_), &GetJob::OnPdu, this)) {
    Finish(Status::kSendFailed);
  }
}

void GetJob::Finish(Response response) {
  // The first outcome stands; later ones are dropped. Finish only records the result, and the
  // completion is called from Complete().
  if (phase_ == Phase::kDone) return;
  response_ = std::move(response);
  phase_ = Phase::kDone;
}

void GetJob::Finish(Status status) {
  Response response;
  response.status = status;
  Finish(std::move(response));
}

void GetJob::ReleaseUser() {
  if (!userHeld_) return;
  // Clearing the flag first makes a second call harmless, as when the destructor follows
  // Complete(). The release must name the same engine and user as the acquisition; engineId_ still
  // matches, because HandlePdu changes it only while probing.
  userHeld_ = false;
  const auto& name = request_.target.usm.securityName;
  UsmUserTable::Instance().Release(engineId_, name);
}

}  // namespace ps::snmp::detail
