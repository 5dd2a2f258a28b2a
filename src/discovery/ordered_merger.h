// Releases the results of passes that run at the same time in the order one pass after
// another would give them: every item of the first pass in the order it arrived, then every
// item of the second, and so on. Each pass is a stream: it adds items as its responders
// arrive, marks each one ready when its reads are done (in any order), and is closed when its
// wait has ended. An item is released as soon as its place is final: it is ready, every item
// before it is released, and the streams before its own are closed. So numbers, rows and
// stored values given out in release order are those of the sequential search, and most of
// them are given out while the waits still run.
//
// Generic over what is released (the installer's report entries, the dialog's rows).
// Single-threaded; release runs from inside Ready() and Close().
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace ps {

template <typename Item>
class OrderedMerger {
 public:
  using Release = std::function<void(Item& item)>;

  // Where an item is: its stream and its index in that stream.
  struct Place {
    std::size_t stream = 0;
    std::size_t index = 0;
  };

  explicit OrderedMerger(Release release) : release_(std::move(release)) {}
  OrderedMerger(const OrderedMerger&) = delete;
  OrderedMerger& operator=(const OrderedMerger&) = delete;

  // The next stream in release order: its items come after those of every stream before it.
  std::size_t AddStream() {
    streams_.emplace_back();
    return streams_.size() - 1;
  }

  // Appends an item, not yet ready, to an open stream. Items keep their address for the
  // merger's life, so a read may fill the item in place.
  Place Add(std::size_t stream, Item item) {
    Stream& s = streams_.at(stream);
    s.entries.push_back(Entry{std::move(item), false});
    return Place{stream, s.entries.size() - 1};
  }

  Item& At(Place place) { return streams_.at(place.stream).entries.at(place.index).item; }

  // The item's result is final; releases whatever that makes final.
  void Ready(Place place) {
    streams_.at(place.stream).entries.at(place.index).ready = true;
    ReleaseReady();
  }

  // The stream gets no more items; releases whatever that makes final.
  void Close(std::size_t stream) {
    streams_.at(stream).closed = true;
    ReleaseReady();
  }

  // Every stream is closed and every item released.
  bool Finished() const { return nextStream_ == streams_.size(); }

 private:
  struct Entry {
    Item item;
    bool ready = false;
  };
  struct Stream {
    std::deque<Entry> entries;
    bool closed = false;
  };

  void ReleaseReady() {
    // A release that marks another item ready lands here again: the outer call releases it.
    if (releasing_) return;
    releasing_ = true;
    while (nextStream_ < streams_.size()) {
      Stream& current = streams_[nextStream_];
      while (nextEntry_ < current.entries.size() && current.entries[nextEntry_].ready) {
        release_(current.entries[nextEntry_++].item);
      }
      if (nextEntry_ < current.entries.size() || !current.closed) break;
      ++nextStream_;
      nextEntry_ = 0;
    }
    releasing_ = false;
  }

  Release release_;
  std::deque<Stream> streams_;
  std::size_t nextStream_ = 0;  // the stream whose items are being released
  std::size_t nextEntry_ = 0;   // its next item to release
  bool releasing_ = false;
};

}  // namespace ps
