// The bound on a search's requests in flight (see bounded_requests.h).
#include "discovery/bounded_requests.h"

#include <algorithm>

namespace ps {

BoundedRequests::BoundedRequests(InstallerRequests& inner, int limit)
    : inner_(inner), limit_(std::max(1, limit)) {}

void BoundedRequests::StartRequest(const snmp::Request& request, ResponseHandler onResponse) {
  waiting_.push_back({request, std::move(onResponse)});
  StartWaiting();
}

void BoundedRequests::RunUntilIdle() { inner_.RunUntilIdle(); }

void BoundedRequests::StartWaiting() {
  while (inFlight_ < limit_ && !waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    ++inFlight_;
    inner_.StartRequest(next.request,
                        [this, onResponse = std::move(next.onResponse)](const snmp::Response& r) {
                          --inFlight_;
                          onResponse(r);
                          StartWaiting();
                        });
  }
}

}  // namespace ps
