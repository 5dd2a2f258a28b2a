// The SNMP work of a search: its passes (search_pass.h) and the requests that read the
// devices that answered, all on one request loop, so that they wait together. SearchSnmp is
// the interface every search sends through; MakeSearchSnmp() gives the one over a request loop
// of its own, MakeSearchSnmpOn() the one over a loop that a host drives (request_loop.h,
// Step()); tests hand a search a scripted one. Handlers run on the calling thread, from inside
// RunUntilIdle (or the host's steps of the loop).
#pragma once

#include <functional>
#include <memory>

#include "discovery/discovered_address.h"
#include "discovery/search_pass.h"
#include "identify/installer_requests.h"
#include "snmp/request_loop.h"

namespace ps {

class SearchSnmp : public InstallerRequests {
 public:
  using ResponderHandler = std::function<void(const DiscoveredAddress& responder)>;
  using DoneHandler = std::function<void()>;

  // Sends the pass. onResponder, when given, gets each responder in order of arrival (once
  // each: the SNMP engine drops repeated answers) while the wait runs; onDone, when given,
  // follows once after the last responder, when the wait has ended, or at once, from here,
  // when the pass sends nothing.
  virtual void StartPass(const SearchPass& pass, ResponderHandler onResponder,
                         DoneHandler onDone) = 0;
};

// The reads of the SearchSnmp below resend by the resend schedule of the passes started on it
// (SearchPass::resend, readResendEvery), unless a request sets its own Target::resendEvery.

// Over a request loop of its own, with room for 512 sockets at once (a search bounds its
// requests below that, bounded_requests.h).
std::unique_ptr<SearchSnmp> MakeSearchSnmp();

// Over `loop`, which must outlive the result. RunUntilIdle runs the loop to its end; a host
// that does not want to block steps the loop instead.
std::unique_ptr<SearchSnmp> MakeSearchSnmpOn(snmp::RequestLoop& loop);

// The pass submitted to `loop` directly, with the handlers of StartPass.
void SubmitSearchPass(snmp::RequestLoop& loop, const SearchPass& pass,
                      SearchSnmp::ResponderHandler onResponder, SearchSnmp::DoneHandler onDone);

}  // namespace ps
