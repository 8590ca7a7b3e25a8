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

// Entries of type T, each with the key keyOf(entry), which must be the same
// whenever it is asked.
template <class T, class KeyOf>
class MonotoneQueue {
 public:
  explicit MonotoneQueue(KeyOf keyOf = KeyOf()) : keyOf(keyOf) {}
  bool empty() const { return count == 0; }
  // Adds an entry; its key must not be below the last key taken (it may be
  // below the least key in the queue).
  void push(const T& value) {
    file(value);
    ++count;
  }
  // The entry with the least key; the queue must not be empty.
  const T& top() { return least(); }
  QueueKey topKey() { return keyOf(least()); }
  // Takes the entry with the least key; its key becomes the last one taken,
  // and the other entries of its bucket are filed again by it.
  void pop() {
    const size_t b = lowest();
    std::vector<T>& from = buckets[b];
    const size_t at = leastAt[b];
    last = keyOf(from[at]);
    from[at] = from.back();
    from.pop_back();
    --count;
    leastKnown[b] = false;
    if (b > 0) {
      // Every other entry of the bucket agrees with the key taken on the
      // bits above the one it was filed by, and so moves to a lower bucket.
      std::vector<T> moving;
      moving.swap(from);
      for (const T& e : moving) file(e);
    }
    if (from.empty()) {
      filled[b / 64] &= ~(uint64_t{1} << (b % 64));
      std::vector<T>().swap(from);  // an emptied bucket keeps no room
    }
  }

 private:
  static constexpr size_t bucketCount = 64 + 32 + 1;

  // 0 for the last key taken; else one more than the highest bit in which
  // the key differs from it.
  size_t bucketOf(const QueueKey& key) const {
    if (const uint64_t high = key.high ^ last.high) return 32 + 64 - static_cast<size_t>(std::countl_zero(high));
    return 32 - static_cast<size_t>(std::countl_zero(key.low ^ last.low));
  }

  void file(const T& e) {
    const QueueKey key = keyOf(e);
    const size_t b = bucketOf(key);
    std::vector<T>& in = buckets[b];
    in.push_back(e);
    if (in.size() == 1) {
      leastAt[b] = 0;
      leastKnown[b] = true;
      filled[b / 64] |= uint64_t{1} << (b % 64);
    } else if (leastKnown[b] && key < keyOf(in[leastAt[b]])) {
      leastAt[b] = in.size() - 1;
    }
  }

  // The lowest bucket that holds entries: it holds the least key, since a
  // lower bucket's keys share more leading bits with the last key taken,
  // which is below them all.
  size_t lowest() {
    const size_t b = filled[0] ? static_cast<size_t>(std::countr_zero(filled[0]))
                               : 64 + static_cast<size_t>(std::countr_zero(filled[1]));
    if (!leastKnown[b]) {
      const std::vector<T>& in = buckets[b];
      size_t at = 0;
      QueueKey atKey = keyOf(in[0]);
      for (size_t i = 1; i < in.size(); ++i) {
        const QueueKey key = keyOf(in[i]);
        if (key < atKey) {
          at = i;
          atKey = key;
        }
      }
      leastAt[b] = at;
      leastKnown[b] = true;
    }
    return b;
  }
  const T& least() {
    const size_t b = lowest();
    return buckets[b][leastAt[b]];
  }

  KeyOf keyOf;
  std::array<std::vector<T>, bucketCount> buckets;
  // By bucket, where its least key is, while known: found when it is first
  // asked for and kept up as entries come in, so that no bucket is searched
  // twice before it is emptied or loses its least entry.
  std::array<size_t, bucketCount> leastAt{};
  std::array<bool, bucketCount> leastKnown{};
  std::array<uint64_t, 2> filled{};  // a bit a bucket that holds entries
  QueueKey last;
  size_t count = 0;
};

}  // namespace iterlex
