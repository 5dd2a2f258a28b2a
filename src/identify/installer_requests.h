// The requests of the installer device report as it sees them: start one request, run until
// nothing is pending. InstallerRequests is the interface; MakeInstallerRequests() gives the one
// over the SNMP engine's request loop. Handlers run on the calling thread, from inside
// RunUntilIdle; a request started from a handler runs in the same RunUntilIdle.
#pragma once

#include <functional>
#include <memory>

#include "snmp/snmp_request.h"

namespace ps {

class InstallerRequests {
 public:
  using ResponseHandler = std::function<void(const snmp::Response& response)>;

  virtual ~InstallerRequests() = default;

  // Starts one request; onResponse is called once with its outcome.
  virtual void StartRequest(const snmp::Request& request, ResponseHandler onResponse) = 0;

  // Runs until every started request (and broadcast, for a search) has called its last
  // handler.
  virtual void RunUntilIdle() = 0;
};

// Requests over a request loop of their own.
std::unique_ptr<InstallerRequests> MakeInstallerRequests();

}  // namespace ps
