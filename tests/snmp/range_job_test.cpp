// The range discovery against loopback agents: 127.0.0.0/8 is all this host's, so one socket
// bound to the wildcard address receives what is sent to any 127.0.0.x and answers from the
// address of its choice (IP_PKTINFO): from the address asked, from another (a forged
// answer), or not at all. A port where nothing listens gives ICMP port unreachable.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_agent.h"
#include "snmp/request_loop.h"

namespace ps::snmp {
namespace {

using testing::BuildResponse;
using testing::ParseRequest;
using testing::ReceivedRequest;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kLoopbackNet = 0x7f000000;  // 127.0.0.0: host x is 127.0.0.x

// Answers requests to 127.0.0.x as its script says: the script gets x and the request, and
// returns the hosts (x values) to answer from, each with the community to answer with.
class LoopbackAgents {
 public:
  struct Answer {
    std::uint32_t fromHost;
    std::string community = "public";
  };
  using Script = std::function<std::vector<Answer>(std::uint32_t host)>;

  explicit LoopbackAgents(Script script) : script_(std::move(script)) {
    socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackAgents() {
    stop_ = true;
    thread_.join();
    close(socket_);
  }
  LoopbackAgents(const LoopbackAgents&) = delete;
  LoopbackAgents& operator=(const LoopbackAgents&) = delete;

  std::uint16_t port() const { return port_; }
  // When each request arrived, by host, in order of arrival.
  std::vector<std::pair<std::uint32_t, Clock::time_point>> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd waiting{socket_, POLLIN, 0};
      if (poll(&waiting, 1, 20) != 1) continue;
      char buffer[2048];
      alignas(cmsghdr) char control[256];
      sockaddr_in from{};
      iovec part{buffer, sizeof buffer};
      msghdr message{};
      message.msg_name = &from;
      message.msg_namelen = sizeof from;
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t n = recvmsg(socket_, &message, 0);
      ReceivedRequest request;
      if (n <= 0 || !ParseRequest(std::string(buffer, static_cast<std::size_t>(n)), &request)) {
        continue;
      }
      std::uint32_t host = 0;
      for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level == IPPROTO_IP && h->cmsg_type == IP_PKTINFO) {
          in_pktinfo info{};
          std::memcpy(&info, CMSG_DATA(h), sizeof info);
          host = ntohl(info.ipi_addr.s_addr) - kLoopbackNet;
        }
      }
      {
        std::lock_guard lock(mutex_);
        seen_.emplace_back(host, Clock::now());
      }
      for (const Answer& answer : script_(host)) {
        ReceivedRequest asked = request;
        asked.community = answer.community;
        SendFrom(answer.fromHost, BuildResponse(asked, "printer " + std::to_string(host)), from);
      }
    }
  }

  void SendFrom(std::uint32_t host, const std::string& datagram, const sockaddr_in& to) {
    iovec part{const_cast<char*>(datagram.data()), datagram.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(kLoopbackNet + host);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    sendmsg(socket_, &message, 0);
  }

  Script script_;
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, Clock::time_point>> seen_;
  std::thread thread_;
};

// 127.0.0.first .. 127.0.0.last on `port`, one at a time.
std::function<std::optional<PeerAddress>()> Hosts(std::uint32_t first, std::uint32_t last,
                                                  std::uint16_t port) {
  return [next = first, last, port]() mutable -> std::optional<PeerAddress> {
    if (next > last) return std::nullopt;
    return PeerAddress::Parse("127.0.0." + std::to_string(next++) + ":" + std::to_string(port));
  };
}

struct RangeRun {
  BroadcastResult result;
  std::vector<std::string> arrived;  // responders as onResponder saw them
  std::size_t arrivedBeforeCompletion = 0;
  Clock::duration took{};
};

RangeRun RunRange(RangeRequest request) {
  RangeRun run;
  RequestLoop loop;
  const auto start = Clock::now();
  loop.SubmitRange(
      std::move(request),
      [&run](const BroadcastResult& result) {
        run.result = result;
        run.arrivedBeforeCompletion = run.arrived.size();
      },
      [&run](const Responder& responder) { run.arrived.push_back(responder.address.HostText()); });
  loop.Run();
  run.took = Clock::now() - start;
  return run;
}

// A loopback port nothing listens on (one that was free a moment ago).
std::uint16_t ClosedPort() {
  int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

std::vector<std::string> HostTexts(const BroadcastResult& result) {
  std::vector<std::string> texts;
  for (const Responder& responder : result.responders) texts.push_back(responder.address.HostText());
  return texts;
}

TEST(RangeJob, EveryAddressAskedAndEachAnswerTakenAsItComes) {
  // Even hosts answer, odd ones stay silent.
  LoopbackAgents agents([](std::uint32_t host) {
    return host % 2 == 0 ? std::vector<LoopbackAgents::Answer>{{host}}
                         : std::vector<LoopbackAgents::Answer>{};
  });
  RangeRequest request;
  request.next = Hosts(2, 41, agents.port());
  request.wait = std::chrono::milliseconds(300);
  const RangeRun run = RunRange(request);
  EXPECT_TRUE(run.result.sent);
  EXPECT_EQ(run.result.asked, 40U);
  EXPECT_EQ(run.result.responders.size(), 20U);
  EXPECT_EQ(run.arrived, HostTexts(run.result));
  EXPECT_EQ(run.arrivedBeforeCompletion, 20U);  // handed over before the wait ended
  EXPECT_EQ(agents.Seen().size(), 40U);
}

TEST(RangeJob, OnlyAnAnswerFromTheAddressAskedCounts) {
  // .5 answers from .6 (asked, silent) and from .1 (not asked); .7 answers with another
  // community; .8 answers twice and truthfully; .9 forges for .8 first, then answers itself.
  LoopbackAgents agents([](std::uint32_t host) -> std::vector<LoopbackAgents::Answer> {
    switch (host) {
      case 5:
        return {{6}, {1}};
      case 7:
        return {{7, "private"}};
      case 8:
        return {{8}, {8}};
      case 9:
        return {{8}, {9}};
      default:
        return {};
    }
  });
  RangeRequest request;
  request.next = Hosts(5, 9, agents.port());
  request.wait = std::chrono::milliseconds(300);
  const RangeRun run = RunRange(request);
  EXPECT_EQ(HostTexts(run.result), (std::vector<std::string>{"127.0.0.8", "127.0.0.9"}));
}

TEST(RangeJob, KeepsToTheRate) {
  LoopbackAgents agents([](std::uint32_t host) {
    return std::vector<LoopbackAgents::Answer>{{host}};
  });
  RangeRequest request;
  request.next = Hosts(2, 21, agents.port());
  request.rate = 50;  // 20 requests: at least 19 / 50 s from the first to the last
  request.wait = std::chrono::milliseconds(200);
  const RangeRun run = RunRange(request);
  EXPECT_EQ(run.result.responders.size(), 20U);
  const auto seen = agents.Seen();
  ASSERT_EQ(seen.size(), 20U);
  EXPECT_GE(seen.back().second - seen.front().second, std::chrono::milliseconds(19 * 20 * 9 / 10));
}

TEST(RangeJob, AtMostMaxWaitingAddressesWaitAtOnce) {
  // Silent agents and one address waiting at a time: each request goes only when the one
  // before has had its whole wait.
  LoopbackAgents agents([](std::uint32_t) { return std::vector<LoopbackAgents::Answer>{}; });
  RangeRequest request;
  request.next = Hosts(2, 4, agents.port());
  request.rate = 10000;
  request.maxWaiting = 1;
  request.wait = std::chrono::milliseconds(100);
  const RangeRun run = RunRange(request);
  const auto seen = agents.Seen();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_GE(seen[1].second - seen[0].second, std::chrono::milliseconds(90));
  EXPECT_GE(seen[2].second - seen[1].second, std::chrono::milliseconds(90));
  EXPECT_EQ(run.result.asked, 3U);
}

TEST(RangeJob, AnUnreachableAddressEndsItsWaitEarly) {
  // Nothing listens on the port: each request comes back as ICMP port unreachable, and the
  // range ends long before its wait.
  RangeRequest request;
  request.next = Hosts(2, 6, ClosedPort());
  request.wait = std::chrono::seconds(20);
  const RangeRun run = RunRange(request);
  EXPECT_EQ(run.result.asked, 5U);
  EXPECT_EQ(run.result.unreachable, 5U);
  EXPECT_TRUE(run.result.responders.empty());
  EXPECT_LT(run.took, std::chrono::seconds(20));
}

TEST(RangeJob, AnUnreachableAddressDoesNotFailTheNextSend) {
  // The ICMP error of a closed port sets the socket's pending error, which would fail the
  // next send: the printer after them is asked and answers all the same.
  LoopbackAgents agents([](std::uint32_t host) {
    return std::vector<LoopbackAgents::Answer>{{host}};
  });
  const std::uint16_t closedPort = ClosedPort();
  std::vector<PeerAddress> addresses;
  for (int host = 2; host <= 4; ++host) {
    addresses.push_back(
        *PeerAddress::Parse("127.0.0." + std::to_string(host) + ":" + std::to_string(closedPort)));
  }
  addresses.push_back(*PeerAddress::Parse("127.0.0.5:" + std::to_string(agents.port())));
  RangeRequest request;
  request.next = [addresses, next = std::size_t{0}]() mutable -> std::optional<PeerAddress> {
    if (next >= addresses.size()) return std::nullopt;
    return addresses[next++];
  };
  request.wait = std::chrono::seconds(5);
  request.rate = 100000;
  const RangeRun run = RunRange(request);
  EXPECT_EQ(run.result.unreachable, 3U);
  EXPECT_EQ(HostTexts(run.result), std::vector<std::string>{"127.0.0.5"});
}

TEST(RangeJob, AnEmptyRangeSendsNothing) {
  RangeRequest request;
  request.next = [] { return std::optional<PeerAddress>(); };
  const RangeRun run = RunRange(request);
  EXPECT_FALSE(run.result.sent);
  EXPECT_EQ(run.result.asked, 0U);
}

}  // namespace
}  // namespace ps::snmp
