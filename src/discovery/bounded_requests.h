// A bound on a search's requests in flight: requests beyond the bound wait, in the order they
// were started, and go out as answers come in. Wraps the requests of a SearchSnmp (or any
// other InstallerRequests).
#pragma once

#include <deque>

#include "identify/installer_requests.h"

namespace ps {

class BoundedRequests final : public InstallerRequests {
 public:
  // `inner` outlives this object; `limit` counts as 1 when smaller.
  BoundedRequests(InstallerRequests& inner, int limit);

  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override;
  void RunUntilIdle() override;

 private:
  struct Waiting {
    snmp::Request request;
    ResponseHandler onResponse;
  };

  void StartWaiting();

  InstallerRequests& inner_;
  int limit_;
  int inFlight_ = 0;
  std::deque<Waiting> waiting_;
};

}  // namespace ps
