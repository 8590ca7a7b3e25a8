#include "engine/internal/monotonequeue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace iterlex {
namespace {

struct Identity {
  QueueKey operator()(const QueueKey& key) const { return key; }
};

TEST(DescendingBitsTest, OrdersNumbersHighestFirst) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> descending = {inf, 1e300, 2.5, 1.0, 1e-300, 4.9e-324, 0.0, -4.9e-324, -1.0, -1e300, -inf};
  for (size_t i = 1; i < descending.size(); ++i)
    EXPECT_LT(descendingBits(descending[i - 1]), descendingBits(descending[i])) << descending[i];
  EXPECT_EQ(descendingBits(0.0), descendingBits(-0.0));
}

// Used as the selection uses it: the entries taken, merged with a sorted
// stream of other keys, come in ascending order, and every entry pushed lies
// above the key just taken from either. Peeks come between every step. The
// keys are drawn from few values in either half so that they often share
// their high bits or their low ones.
TEST(MonotoneQueueTest, GivesTheLeastKeyAsAnOrderedSetWould) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 200; ++round) {
    const uint64_t highs = 1 + random() % 40;
    auto draw = [&](const QueueKey& above) {
      for (;;) {
        QueueKey key{above.high + random() % (highs + 1), static_cast<uint32_t>(random() % 50)};
        if (random() % 4 == 0) key.high = above.high;
        if (above < key) return key;
      }
    };
    std::vector<QueueKey> stream;
    for (int i = 0; i < 30; ++i) stream.push_back({random() % (highs * 20), static_cast<uint32_t>(random() % 50)});
    std::sort(stream.begin(), stream.end());
    stream.erase(std::unique(stream.begin(), stream.end()), stream.end());
    MonotoneQueue<QueueKey, Identity> queue;
    std::set<std::pair<uint64_t, uint32_t>> reference;
    size_t next = 0;
    QueueKey previous;
    for (int step = 0; step < 400 && (next < stream.size() || !reference.empty()); ++step) {
      ASSERT_EQ(queue.empty(), reference.empty());
      QueueKey current;
      if (!reference.empty() && (next == stream.size() || queue.topKey() < stream[next])) {
        const auto least = *reference.begin();
        ASSERT_EQ(queue.topKey().high, least.first);
        ASSERT_EQ(queue.topKey().low, least.second);
        current = queue.topKey();
        queue.pop();
        reference.erase(reference.begin());
      } else {
        current = stream[next++];
      }
      ASSERT_FALSE(current < previous);
      previous = current;
      for (int pushes = static_cast<int>(random() % 3); pushes > 0; --pushes) {
        const QueueKey key = draw(current);
        if (!reference.insert({key.high, key.low}).second) continue;
        queue.push(key);
      }
    }
  }
}

}  // namespace
}  // namespace iterlex
