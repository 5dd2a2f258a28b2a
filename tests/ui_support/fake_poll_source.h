// FakePollSource: a poll source over one datagram socket for the tests of how hosts drive
// poll sources. Each step reads every datagram that waits and notes when it ran (on the
// source's clock); a wake-up, when set, is taken by the first step at or after it. Datagram
// sockets of the tests: a connected pair of local sockets (what is sent is readable at once)
// and a pair of UDP sockets on 127.0.0.1.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"
#include "ui/poll_source.h"

namespace ps::ui::testing {

class FakePollSource : public PollSource {
 public:
  using ClockFunction = std::function<Clock::time_point()>;

  FakePollSource(ClockFunction clock, int fd) : clock_(std::move(clock)), fd_(fd) {}

  std::vector<int> Descriptors() const override { return {fd_}; }
  std::optional<Clock::time_point> NextWakeup() const override { return wakeup_; }
  Clock::time_point Now() const override { return clock_(); }
  void Step() override {
    const Clock::time_point now = Now();
    stepTimes.push_back(now);
    char buffer[2048];
    while (recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) ++datagrams;
    if (wakeup_ && now >= *wakeup_) {
      ++wakeupsTaken;
      wakeup_.reset();
    }
    if (onStep) onStep();
  }

  void WakeAt(Clock::time_point when) { wakeup_ = when; }
  int Steps() const { return static_cast<int>(stepTimes.size()); }

  std::vector<Clock::time_point> stepTimes;
  int datagrams = 0;
  int wakeupsTaken = 0;
  std::function<void()> onStep;  // runs at the end of each step

 private:
  ClockFunction clock_;
  int fd_;
  std::optional<Clock::time_point> wakeup_;
};

// Two connected datagram sockets; what one sends the other can read when send returns.
struct SocketPair {
  SocketPair() {
    int fds[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
      reader.reset(fds[0]);
      writer.reset(fds[1]);
    }
  }
  bool Send(std::string_view data) const {
    return send(writer.get(), data.data(), data.size(), 0) == static_cast<ssize_t>(data.size());
  }
  ps::platform::UniqueFd reader;
  ps::platform::UniqueFd writer;
};

// A UDP socket bound to 127.0.0.1 (an ephemeral port) and one that sends to it.
struct LoopbackUdp {
  LoopbackUdp() {
    reader.reset(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    writer.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(reader.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(reader.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      reader.reset();
    }
  }
  bool Send(std::string_view data) const {
    return sendto(writer.get(), data.data(), data.size(), 0,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(data.size());
  }
  ps::platform::UniqueFd reader;
  ps::platform::UniqueFd writer;
  sockaddr_in address{};
};

// Whether a datagram waits on the socket, or arrives within waitMs (a bound for loopback
// delivery on a busy machine, not a measurement); it is read.
inline bool DatagramWaits(int fd, int waitMs = 5000) {
  pollfd descriptor{fd, POLLIN, 0};
  if (poll(&descriptor, 1, waitMs) <= 0) return false;
  char buffer[2048];
  return recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0;
}

}  // namespace ps::ui::testing
