// A search whose passes run at the same time and whose results come out in the sequential
// order: every pass goes out at once through a SearchSnmp, each responder is read as soon as it
// answers (with a bound on requests in flight), and one OrderedMerger releases the results in
// the order of one pass after another, one read after another. What a result is (an installer
// report entry, a dialog row) and how a responder is read are the caller's.
//
// Use: add the passes in their sequential order, then Run() (or let a host step the loop under
// the SearchSnmp until Finished()). Single-threaded; every handler runs from inside the loop.
// The search must outlive the work it started: destroy the loop first, or let it finish.
#pragma once

#include <functional>
#include <utility>

#include "discovery/bounded_requests.h"
#include "discovery/ordered_merger.h"
#include "discovery/search_snmp.h"

namespace ps {

template <typename Item>
class OrderedSearch {
 public:
  using Release = typename OrderedMerger<Item>::Release;
  using ItemDone = std::function<void()>;
  // One responder of a pass, in order of arrival: fill `item` (it stays in place for the
  // search's life) and start the reads it needs through `requests`; call `done` once when the item
  // is final, at once when nothing is to be read.
  using ReadResponder = std::function<void(const DiscoveredAddress& responder, Item& item,
                                           InstallerRequests& requests, ItemDone done)>;
  using PassDone = std::function<void()>;

  // `snmp` outlives the search; at most `maxInFlight` (at least 1) reads at once.
  OrderedSearch(SearchSnmp& snmp, int maxInFlight, Release release)
      : snmp_(snmp), requests_(snmp, maxInFlight), merger_(std::move(release)) {}
  OrderedSearch(const OrderedSearch&) = delete;
  OrderedSearch& operator=(const OrderedSearch&) = delete;

  // Sends the pass now; its items are released after those of every pass added before it.
  // onPassDone, when given, runs when the pass's wait has ended, before the items that this
  // makes final are released.
  void AddPass(const SearchPass& pass, ReadResponder readResponder, PassDone onPassDone = {}) {
    const std::size_t stream = merger_.AddStream();
    snmp_.StartPass(
        pass,
        [this, stream, readResponder = std::move(readResponder)](const DiscoveredAddress& found) {
          const auto place = merger_.Add(stream, Item{});
          readResponder(found, merger_.At(place), requests_,
                        [this, place] { merger_.Ready(place); });
        },
        [this, stream, onPassDone = std::move(onPassDone)] {
          if (onPassDone) onPassDone();
          merger_.Close(stream);
        });
  }

  // From now on no read runs past `deadline` on `clock` (BoundedRequests::SetDeadline).
  void SetReadDeadline(std::chrono::steady_clock::time_point deadline,
                       BoundedRequests::Clock clock = {}) {
    requests_.SetDeadline(deadline, std::move(clock));
  }

  // Runs until every pass and read has ended; everything is released then.
  void Run() { snmp_.RunUntilIdle(); }

  // Every pass has ended and every item is released.
  bool Finished() const { return merger_.Finished(); }

 private:
  SearchSnmp& snmp_;
  BoundedRequests requests_;
  OrderedMerger<Item> merger_;
};

}  // namespace ps
