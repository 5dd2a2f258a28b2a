// RequestLoopSource: an SNMP request loop as a poll source of the dialog layer, so that the
// host's event loop drives a dialog's search: Dialog::WatchPollSource(source) once work has
// been submitted, and the host steps the loop when one of its sockets is readable or its next
// wake-up has come. The dialog layer knows nothing of SNMP; this folder sees both.
//
//   ps::snmp::RequestLoop loop_{{.clock = [this] { return Host().Now(); }}};
//   ps::RequestLoopSource source_{loop_, [this] { OnLoopStepped(); }};
//   ...
//   loop_.SubmitBroadcast(...);       // in a handler
//   WatchPollSource(source_);         // the host reads the loop's sockets and wake-up anew
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "snmp/request_loop.h"
#include "ui/poll_source.h"

namespace ps {

class RequestLoopSource final : public ui::PollSource {
 public:
  // `afterStep`, when given, runs after every step of the loop (the completions have run):
  // the place to see whether a search has finished. Neither the loop nor it is owned.
  explicit RequestLoopSource(snmp::RequestLoop& loop, std::function<void()> afterStep = {});

  std::vector<int> Descriptors() const override;
  std::optional<Clock::time_point> NextWakeup() const override;
  Clock::time_point Now() const override;
  // Step(Now()): handles what is ready without waiting.
  void Step() override;

 private:
  snmp::RequestLoop& loop_;
  std::function<void()> afterStep_;
};

}  // namespace ps
