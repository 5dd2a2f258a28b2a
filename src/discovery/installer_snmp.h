// The SNMP work of the installer search: the device report's requests and the passes'
// broadcasts on one request loop. InstallerSnmp is the interface; MakeInstallerSnmp() gives
// the one over the SNMP engine (installer_snmp_loop.cpp); tests hand the search a scripted
// one. Handlers run on the calling thread, from inside RunUntilIdle.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "discovery/installer_discovery.h"
#include "identify/installer_requests.h"

namespace ps {

class InstallerSnmp : public InstallerRequests {
 public:
  using ResponderHandler = std::function<void(const std::string& printable)>;
  using DoneHandler = std::function<void()>;

  // Starts the broadcast of the pass: wait 3 seconds, SNMP version 1, community "public".
  // onResponder gets each responder's printable text in the order of the result collection,
  // as the answers arrive; onDone follows once, after the last responder, when the wait ends.
  virtual void StartBroadcast(InstallerPass pass, ResponderHandler onResponder,
                              DoneHandler onDone) = 0;
};

std::unique_ptr<InstallerSnmp> MakeInstallerSnmp();

}  // namespace ps
