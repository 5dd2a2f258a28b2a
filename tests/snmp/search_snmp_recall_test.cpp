// The reads of a search resend by the resend schedule of its passes: a read to an agent that
// loses the first request is answered when the pass's plan repeats reads, and costs the
// device when it does not; a read's own resendEvery wins. The passes here send nothing (a
// version selector without a broadcast), so no broadcast leaves the machine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "discovery/search_snmp.h"
#include "fake_agent.h"

namespace ps {
namespace {

using std::chrono::milliseconds;
using snmp::testing::BuildResponse;
using snmp::testing::FakeAgent;
using snmp::testing::ReceivedRequest;

snmp::Status ReadAfterPass(milliseconds planned, milliseconds own, int* sends) {
  std::atomic<int> seen{0};
  FakeAgent agent([&seen](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    if (++seen > 1) reply(BuildResponse(request, "printer"), false);
  });
  snmp::RequestLoop loop;
  std::unique_ptr<SearchSnmp> search = MakeSearchSnmpOn(loop);
  SearchPass pass;
  pass.versionSelector = 2;  // sends nothing
  pass.resend.readResendEvery = planned;
  search->StartPass(pass, {}, {});
  snmp::Request read;
  read.target.address = *snmp::PeerAddress::Parse("127.0.0.1:" + std::to_string(agent.port()));
  read.target.timeout = milliseconds(1000);
  read.target.retries = 0;
  read.target.resendEvery = own;
  read.oids = {"1.3.6.1.2.1.1.2.0"};
  snmp::Status status = snmp::Status::kSendFailed;
  search->StartRequest(read, [&status](const snmp::Response& r) { status = r.status; });
  search->RunUntilIdle();
  *sends = agent.requestsSeen();
  return status;
}

TEST(SearchSnmpRecall, ReadsResendAsThePassesPlanSays) {
  int sends = 0;
  EXPECT_EQ(ReadAfterPass(milliseconds(200), milliseconds(0), &sends), snmp::Status::kOk);
  EXPECT_EQ(sends, 2);
  EXPECT_EQ(ReadAfterPass(milliseconds(0), milliseconds(0), &sends), snmp::Status::kTimeout);
  EXPECT_EQ(sends, 1);
  // The read's own interval is kept.
  EXPECT_EQ(ReadAfterPass(milliseconds(0), milliseconds(300), &sends), snmp::Status::kOk);
  EXPECT_EQ(sends, 2);
}

}  // namespace
}  // namespace ps
