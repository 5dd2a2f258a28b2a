// The bound on a search's requests in flight (see bounded_requests.h).
#include "discovery/bounded_requests.h"

#include <algorithm>

namespace ps {

// Queues requests and passes them to the inner object while fewer than the limit are in flight. A
// new request and a finished one both lead to StartWaiting, the only place that takes from the
// queue.
BoundedRequests::BoundedRequests(InstallerRequests& inner, int limit)
    : inner_(inner), limit_(std::max(1, limit)) {}

void BoundedRequests::StartRequest(const snmp::Request& request, ResponseHandler onResponse) {
  waiting_.push_back({request, std::move(onResponse)});
  StartWaiting();
}

void BoundedRequests::SetDeadline(std::chrono::steady_clock::time_point deadline, Clock clock) {
  deadline_ = deadline;
  clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

void BoundedRequests::RunUntilIdle() { inner_.RunUntilIdle(); }

std::optional<std::chrono::milliseconds> BoundedRequests::TimeLeft() const {
  if (!deadline_) return std::nullopt;
  // Rounds up, so 0.3 ms left counts as 1 ms and zero means the deadline has really come.
  return std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - clock_());
}

void BoundedRequests::StartWaiting() {
  // A handler run from here may start requests: this loop takes them, without recursing.
  if (starting_) return;
  starting_ = true;
  while (inFlight_ < limit_ && !waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (const auto left = TimeLeft()) {
      if (*left <= std::chrono::milliseconds::zero()) {
        next.onResponse(snmp::Response{});  // past the deadline: a timeout
        continue;
      }
      next.request.target.timeout = std::min(next.request.target.timeout, *left);
    }
    // Counted before the call, so an answer delivered from inside StartRequest still finds its own
    // request in the count.
    ++inFlight_;
    inner_.StartRequest(next.request,
                        [this, onResponse = std::move(next.onResponse)](const snmp::Response& r) {
                          // The slot is freed before the handler runs, so a request started by the
                          // handler can use it.
                          --inFlight_;
                          onResponse(r);
                          StartWaiting();
                        });
  }
  starting_ = false;
}

}  // namespace ps
