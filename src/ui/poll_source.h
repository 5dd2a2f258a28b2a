// PollSource: work that a host's event loop drives without ever blocking on it, such as a
// request loop of the SNMP engine running a search for a dialog. The source names the
// descriptors it waits on for reading and the time it must be stepped next; the host watches
// both (Dialog::WatchPollSource) and calls Step() whenever a descriptor is readable or that
// time has come, then reads both anew. Step() handles what is ready and returns at once.
//
// The dialog layer knows nothing of what the source is: the SNMP request loop gets an adapter
// in the dialogs folder (dialogs/request_loop_source.h), the tests use sources of their own.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace ps::ui {

class PollSource {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~PollSource() = default;

  // The descriptors to watch for reading (POLLIN). They may change with every step.
  virtual std::vector<int> Descriptors() const = 0;
  // When the source must be stepped although no descriptor became readable, on the source's
  // own clock (Now()); nothing when it waits only for its descriptors or has nothing to do.
  virtual std::optional<Clock::time_point> NextWakeup() const = 0;
  // The source's clock. A source that uses the host's clock (DialogHost::Now) runs on the
  // virtual clock of the test host, so that its timeouts pass without real waiting.
  virtual Clock::time_point Now() const = 0;
  // One step: handles what is ready and returns at once, never waiting. It may unwatch the
  // source or end the dialog, but must not destroy the source it was called on.
  virtual void Step() = 0;
};

}  // namespace ps::ui
