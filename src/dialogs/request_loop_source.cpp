// The request loop seen as a poll source.
#include "dialogs/request_loop_source.h"

#include <utility>

namespace ps {

// Presents an SNMP request loop as a poll source: queries go straight to the loop, so the answers
// are as fresh as the call.
RequestLoopSource::RequestLoopSource(snmp::RequestLoop& loop, std::function<void()> afterStep)
    : loop_(loop), afterStep_(std::move(afterStep)) {}

std::vector<int> RequestLoopSource::Descriptors() const {
  std::vector<int> descriptors;
  for (const pollfd& socket : loop_.Sockets()) descriptors.push_back(socket.fd);
  return descriptors;
}

std::optional<RequestLoopSource::Clock::time_point> RequestLoopSource::NextWakeup() const {
  return loop_.NextWakeup();
}

RequestLoopSource::Clock::time_point RequestLoopSource::Now() const { return loop_.Now(); }

void RequestLoopSource::Step() {
  // The loop's own clock supplies the time, so the step judges wake-ups by the time Now() reports.
  loop_.Step(loop_.Now());
  if (afterStep_) afterStep_();
}

}  // namespace ps
