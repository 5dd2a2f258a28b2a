// A bound on a search's requests in flight: requests beyond the bound wait, in the order they
// were started, and go out as answers come in. Wraps the requests of a SearchSnmp (or any
// other InstallerRequests). With a deadline, no request runs past it: a request starts with
// at most the time left, and one still waiting then ends at once as unanswered, so however
// many responders a search reads, its reads end by the deadline.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "identify/installer_requests.h"

namespace ps {

class BoundedRequests final : public InstallerRequests {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `inner` outlives this object; `limit` counts as 1 when smaller.
  BoundedRequests(InstallerRequests& inner, int limit);

  // From now on no request runs past `deadline` on `clock` (empty: the steady clock).
  void SetDeadline(std::chrono::steady_clock::time_point deadline, Clock clock = {});

  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override;
  void RunUntilIdle() override;

 private:
  struct Waiting {
    snmp::Request request;
    ResponseHandler onResponse;
  };

  void StartWaiting();
  // The time left before the deadline, nullopt without one.
  std::optional<std::chrono::milliseconds> TimeLeft() const;

  InstallerRequests& inner_;
  int limit_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  Clock clock_;
  bool starting_ = false;
  int inFlight_ = 0;
  std::deque<Waiting> waiting_;
};

}  // namespace ps
