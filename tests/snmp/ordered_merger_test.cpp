// The ordered merger: results of passes that run together come out in the order of one pass
// after another, each as soon as its place is final.
#include "discovery/ordered_merger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps {
namespace {

using Merger = OrderedMerger<std::string>;

// Feeds items into an OrderedMerger and checks after each step what its callback has handed out.
// Streams rank in the order of AddStream and items within a stream in the order of Add; Ready
// marks an item as final, and Close says that its stream gets no more. Recorder collects the
// released items in a list, which its callback reaches through this, so a Recorder has to stay
// where it was built.
struct Recorder {
  std::vector<std::string> released;
  Merger merger{[this](std::string& item) { released.push_back(item); }};
};

TEST(OrderedMerger, ReleasesInStreamOrderWhateverOrderItemsBecomeReady) {
  Recorder r;
  const auto first = r.merger.AddStream();
  const auto second = r.merger.AddStream();
  const auto b1 = r.merger.Add(second, "b1");
  const auto a1 = r.merger.Add(first, "a1");
  const auto a2 = r.merger.Add(first, "a2");
  const auto b2 = r.merger.Add(second, "b2");

  r.merger.Ready(b1);
  r.merger.Ready(b2);
  r.merger.Ready(a2);
  EXPECT_TRUE(r.released.empty()) << "a1 comes first and is not ready";
  r.merger.Ready(a1);
  EXPECT_EQ(r.released, (std::vector<std::string>{"a1", "a2"}));
  r.merger.Close(second);
  EXPECT_EQ(r.released.size(), 2u) << "the first stream may still get items";
  const auto a3 = r.merger.Add(first, "a3");
  r.merger.Ready(a3);
  EXPECT_EQ(r.released.back(), "a3");
  EXPECT_FALSE(r.merger.Finished());
  // Closing the first stream is what lets b1 and b2 out, though both were ready long before and
  // their own stream is closed.
  r.merger.Close(first);
  EXPECT_EQ(r.released, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2"}));
  EXPECT_TRUE(r.merger.Finished());
}

TEST(OrderedMerger, EmptyAndClosedStreamsDoNotHoldBackTheNext) {
  Recorder r;
  const auto empty = r.merger.AddStream();
  const auto later = r.merger.AddStream();
  const auto third = r.merger.AddStream();
  r.merger.Ready(r.merger.Add(third, "c1"));
  r.merger.Close(third);
  // A stream without items holds back the later ones until it is closed, as it might still get
  // some.
  r.merger.Close(empty);
  EXPECT_TRUE(r.released.empty()) << "the second stream is still open";
  r.merger.Close(later);
  EXPECT_EQ(r.released, std::vector<std::string>{"c1"});
  EXPECT_TRUE(r.merger.Finished());
}

TEST(OrderedMerger, ItemsStayInPlaceAndAReleaseMayMakeTheNextReady) {
  std::vector<std::string> released;
  Merger::Place second{};
  // The callback needs the merger that is only being constructed with it, so it goes through a
  // pointer set right afterwards.
  Merger* self = nullptr;
  Merger merger([&](std::string& item) {
    released.push_back(item);
    if (item == "one") self->Ready(second);  // reentrant: released by the outer call
  });
  self = &merger;
  const auto stream = merger.AddStream();
  const auto first = merger.Add(stream, "one");
  second = merger.Add(stream, "two");
  std::string& filled = merger.At(second);
  for (int i = 0; i < 100; ++i) merger.Add(stream, "more");  // the item keeps its address
  filled += " (read)";
  EXPECT_EQ(&filled, &merger.At(second));
  merger.Ready(first);
  // The hundred "more" items never become ready, so nothing follows the second item. Its text
  // shows that the change made through the old reference reached the released item.
  EXPECT_EQ(released, (std::vector<std::string>{"one", "two (read)"}));
}

}  // namespace
}  // namespace ps
