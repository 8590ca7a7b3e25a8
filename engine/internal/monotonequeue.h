// A priority queue whose keys never fall below the last key taken from it
// (a radix heap): an entry is filed by the highest bit in which its key
// differs from the last key taken, and a bucket is sorted out only when the
// lower ones are empty, so that an entry moves a few times at most instead of
// sifting through a heap of them all, and every move reads and writes
// memory in order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace iterlex {

// A key of 96 bits: high first, then low.
struct QueueKey {
  uint64_t high = 0;
  uint32_t low = 0;
  bool operator<(const QueueKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool operator==(const QueueKey& other) const = default;
};

// The bits of a double whose order as unsigned numbers is the order of the
// numbers, highest first; -0.0 and 0.0 give the same bits.
inline uint64_t descendingBits(double value) {
  if (value == 0) value = 0;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t ascending = bits >> 63 ? ~bits : bits | uint64_t{1} << 63;
  return ~ascending;
}

template <class T>
class MonotoneQueue {
 public:
  bool empty() const { return count == 0; }
  // Adds an entry; its key must not be below the last key taken (it may be
  // below the least key in the queue).
  void push(QueueKey key, const T& value) {
    const size_t b = bucketOf(key);
    buckets[b].push_back({key, value});
    ++count;
    if (found && key < buckets[least.bucket][least.at].key) least = {b, buckets[b].size() - 1};
  }
  // The entry with the least key; the queue must not be empty.
  const T& top() { return entry().value; }
  QueueKey topKey() { return entry().key; }
  // Takes the entry with the least key; its key becomes the last one taken,
  // and the other entries of its bucket are filed again by it.
  void pop() {
    entry();
    found = false;
    --count;
    std::vector<Entry>& from = buckets[least.bucket];
    last = from[least.at].key;
    from[least.at] = from.back();
    from.pop_back();
    if (least.bucket == 0) return;
    // Every other entry of the bucket agrees with the key taken on the bits
    // above the one it was filed by, and so moves to a lower bucket.
    for (const Entry& e : from) buckets[bucketOf(e.key)].push_back(e);
    from.clear();
  }

 private:
  struct Entry {
    QueueKey key;
    T value;
  };
  static constexpr size_t bucketCount = 64 + 32 + 1;

  // 0 for the last key taken; else one more than the highest bit in which
  // the key differs from it.
  size_t bucketOf(const QueueKey& key) const {
    if (const uint64_t high = key.high ^ last.high) return 32 + 64 - static_cast<size_t>(std::countl_zero(high));
    return 32 - static_cast<size_t>(std::countl_zero(key.low ^ last.low));
  }

  // The entry with the least key: in the lowest bucket that holds any, since
  // a lower bucket's keys share more leading bits with the last key taken,
  // which is below them all.
  const Entry& entry() {
    if (!found) {
      size_t b = 0;
      while (buckets[b].empty()) ++b;
      const std::vector<Entry>& in = buckets[b];
      size_t at = 0;
      for (size_t i = 1; i < in.size(); ++i)
        if (in[i].key < in[at].key) at = i;
      least = {b, at};
      found = true;
    }
    return buckets[least.bucket][least.at];
  }

  std::array<std::vector<Entry>, bucketCount> buckets;
  QueueKey last;
  size_t count = 0;
  // Where the entry with the least key is, while found.
  struct Place {
    size_t bucket, at;
  } least{0, 0};
  bool found = false;
};

}  // namespace iterlex
