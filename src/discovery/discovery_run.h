// DiscoveryRun: one search of the discovery dialog (or of `printscout search`) over the
// request loop, with the rows coming out exactly as the sequential algorithm gives them.
//
// The sequential algorithm: the passes of the plan (PlanSearch) one after another (IPX, IPv4,
// IPv6; version 1/2c before SNMPv3 within each), each one broadcast wait; every responder of a
// pass, in order of arrival, kept or dropped by the range rules (answer_filter.h), then
// identified one after another (IdentifyDevice: sysObjectID, controller model, descriptive
// reads), each accepted device appended as a row.
//
// Here every pass goes out at once and each responder is identified as soon as it answers,
// with a bound on reads in flight (OrderedSearch); one merger releases the rows in the
// sequential order, so the same rows and history records come out in the same order, about
// one broadcast wait plus one read after Start() instead of six waits plus every read.
//
// Single-threaded: Start() and every step of the loop run on the caller's thread (a dialog's
// handlers, with the host driving the loop; or Run() for a program without a window).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "discovery/search_plan.h"

namespace ps {

class DiscoveryState;
class SearchSnmp;
namespace snmp {
class RequestLoop;
}

class DiscoveryRun {
 public:
  struct Progress {
    std::size_t passesRunning = 0;
    std::size_t responders = 0;  // answers kept so far
    std::size_t rows = 0;        // rows released so far
    // Kept answers released without being read because the language library is missing
    // (the caller says so, as the identification did for each of them).
    std::size_t withoutLanguageLibrary = 0;
  };

  // The run adds its rows to `state` (AddIdentifiedDeviceRow) with the state's search
  // settings, transports and caller code as they are when Start() is called. Neither `state`
  // nor `loop` is owned; both must outlive the run.
  DiscoveryRun(DiscoveryState& state, snmp::RequestLoop& loop);
  // The same over the given SNMP work (tests script it); `snmp` must outlive the run's work.
  DiscoveryRun(DiscoveryState& state, SearchSnmp& snmp);
  // A run destroyed before it finished leaves the state alone from then on; what it still
  // has on the loop ends there without effect (or goes with the loop).
  ~DiscoveryRun();
  DiscoveryRun(const DiscoveryRun&) = delete;
  DiscoveryRun& operator=(const DiscoveryRun&) = delete;

  // Plans the run (PlanSearch: the caller's SNMP version mode and credentials, or the mode
  // given, as printscout search --snmp does) and submits every pass to the loop. Returns at once; nothing is sent when there is nothing to search for (the entry
  // check: no model or family chosen, or neither TCP/IP nor IPX to search). One start per
  // run: a second call does nothing. The rows are added after those already in the state
  // (emptying the list is the caller's).
  void Start();
  void StartWithVersionMode(int versionMode);
  // The same with a plan made before (PlanSearch on the same state): the dialog makes it
  // to ask whether there is anything to search, and hands it over.
  void Start(SearchPlan plan);

  // Started, and every pass and read has ended and every row is released.
  bool Finished() const;
  // What the run has done so far.
  Progress CurrentProgress() const;
  // Steps the loop until Finished() (for a program without a window).
  void Run();

  // Called on the loop's thread whenever the progress changes; may be empty.
  std::function<void(const Progress&)> onProgress;
  // Reads in flight at once at most.
  int maxInFlight = 256;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The sequential algorithm itself, blocking: each pass one after another with its full wait,
// each identification one after another (IdentifyDevice). The reference the run's order is
// checked against, and the peer of the benchmark. versionMode 0: the caller's stored mode.
// Returns the number of kept answers that were not read for a missing language library.
std::size_t RunSequentialDiscovery(DiscoveryState& state, int versionMode = 0);

}  // namespace ps
