// Which answers to a discovery make a responder: a loopback responder answers the request
// many times, from one address and several ports, and from thousands of addresses of
// 127.0.0.0/8 (each chosen per datagram with IP_PKTINFO), so the result keeps one responder
// per address, in order of first arrival, and no more than the pass's cap.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

// One answer datagram to send: from 127.0.0.1 + `host` (host 0 is 127.0.0.1), and from the
// responder's second port when `otherPort`.
struct Answer {
  std::uint32_t host = 0;
  bool otherPort = false;
};

// Answers the first request it receives with every answer of its list, then stops.
class FloodResponder {
 public:
  explicit FloodResponder(std::vector<Answer> answers) : answers_(std::move(answers)) {
    for (int* fd : {&socket_, &otherSocket_}) {
      *fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FloodResponder() {
    thread_.join();
    close(socket_);
    close(otherSocket_);
  }
  FloodResponder(const FloodResponder&) = delete;
  FloodResponder& operator=(const FloodResponder&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void Serve() {
    pollfd waiting{socket_, POLLIN, 0};
    if (poll(&waiting, 1, 5000) != 1) return;
    char buffer[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(socket_, buffer, sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    ReceivedRequest request;
    if (n <= 0 || !ParseRequest(std::string(buffer, static_cast<std::size_t>(n)), &request)) {
      return;
    }
    const std::string reply = BuildResponse(request, "flooding printer");
    int sent = 0;
    for (const Answer& answer : answers_) {
      SendFrom(answer.otherPort ? otherSocket_ : socket_, answer.host, reply, from);
      // A short pause now and then, so the loopback queue never overflows.
      if (++sent % 256 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  static void SendFrom(int fd, std::uint32_t host, const std::string& datagram,
                       const sockaddr_in& to) {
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
    info.ipi_spec_dst.s_addr = htonl(INADDR_LOOPBACK + host);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    sendmsg(fd, &message, 0);
  }

  std::vector<Answer> answers_;
  int socket_ = -1;
  int otherSocket_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

BroadcastResult DiscoverFrom(const FloodResponder& responder, std::size_t cap) {
  BroadcastRequest request{*PeerAddress::Parse("127.0.0.1:" + std::to_string(responder.port()))};
  request.wait = std::chrono::milliseconds(1500);
  request.maxResponders = cap;
  return RunBroadcast(request);
}

std::vector<std::string> Hosts(const BroadcastResult& result) {
  std::vector<std::string> hosts;
  for (const Responder& responder : result.responders) {
    hosts.push_back(responder.address.HostText());
  }
  return hosts;
}

TEST(BroadcastResponders, RepeatedAnswersFromOneAddressAreOneResponder) {
  std::vector<Answer> answers;
  for (int i = 0; i < 3000; ++i) answers.push_back({0, i % 2 == 1});  // two ports
  FloodResponder responder(answers);
  const BroadcastResult result = DiscoverFrom(responder, kMaxBroadcastResponders);
  EXPECT_TRUE(result.sent);
  EXPECT_EQ(Hosts(result), std::vector<std::string>{"127.0.0.1"});
  EXPECT_FALSE(result.capped);
}

TEST(BroadcastResponders, EachAddressCountsOnceInOrderOfFirstArrival) {
  // 127.0.0.3, .2, .3 again, .4, .2 again: three responders.
  FloodResponder responder({{2}, {1}, {2}, {3}, {1, true}});
  const BroadcastResult result = DiscoverFrom(responder, kMaxBroadcastResponders);
  EXPECT_EQ(Hosts(result), (std::vector<std::string>{"127.0.0.3", "127.0.0.2", "127.0.0.4"}));
}

TEST(BroadcastResponders, APassKeepsAtMostItsCap) {
  // 5,000 addresses, each answering twice: the default cap keeps the first 4,096.
  std::vector<Answer> answers;
  for (std::uint32_t host = 1; host <= 5000; ++host) {
    answers.push_back({host});
    answers.push_back({host});
  }
  FloodResponder responder(answers);
  const BroadcastResult result = DiscoverFrom(responder, kMaxBroadcastResponders);
  ASSERT_EQ(result.responders.size(), kMaxBroadcastResponders);
  EXPECT_TRUE(result.capped);
  EXPECT_EQ(result.responders.front().address.HostText(), "127.0.0.2");
  EXPECT_EQ(result.responders.back().address.HostText(), "127.0.16.1");  // host 4096
}

}  // namespace
}  // namespace ps::snmp
