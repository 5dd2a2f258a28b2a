// One unit of work of the request loop: a GET/GETNEXT to one peer, or one broadcast. The loop
// starts a job, watches its socket, wakes it at the times it asks for, and once it is
// finished lets it close its socket and call the caller's completion. Internal to the engine.
#pragma once

#include <chrono>

namespace ps::snmp::detail {

using Clock = std::chrono::steady_clock;

class LoopJob {
 public:
  virtual ~LoopJob() = default;

  // Opens the job's socket and sends its first datagram; may finish at once (bad input).
  virtual void Start(Clock::time_point now) = 0;
  virtual bool Finished() const = 0;
  // The socket to watch for reading, or -1.
  virtual int Descriptor() const = 0;
  // When OnTimer must run next; never later than the job's own deadline.
  virtual Clock::time_point NextWakeup(Clock::time_point now) const = 0;
  virtual void OnReadable(Clock::time_point now) = 0;
  virtual void OnTimer(Clock::time_point now) = 0;
  // Called once, after Finished(), outside every net-snmp call: closes the socket, then hands
  // the result to the caller (who may submit more work from there).
  virtual void Complete() = 0;
};

}  // namespace ps::snmp::detail
