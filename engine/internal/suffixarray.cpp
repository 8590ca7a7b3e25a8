#include "engine/internal/suffixarray.h"

#include <algorithm>
#include <numeric>

namespace iterlex {

namespace {

// Sorts the positions in `order` stably by key[position] (counting sort).
void sortByKey(const std::vector<uint32_t>& order, const std::vector<uint32_t>& key, uint32_t keyCount,
               std::vector<uint32_t>& out) {
  std::vector<uint32_t> start(keyCount + 1, 0);
  for (uint32_t position : order) ++start[key[position] + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  for (uint32_t position : order) out[start[key[position]]++] = position;
}

}  // namespace

// Kasai's method.
std::vector<uint32_t> commonPrefixes(const std::vector<uint32_t>& s, const std::vector<uint32_t>& sa) {
  const size_t n = s.size();
  std::vector<uint32_t> rank(n), lcp(n, 0);
  for (size_t i = 0; i < n; ++i) rank[sa[i]] = static_cast<uint32_t>(i);
  size_t h = 0;
  for (size_t i = 0; i < n; ++i) {
    if (rank[i] == 0) {
      h = 0;
      continue;
    }
    const size_t j = sa[rank[i] - 1];
    while (i + h < n && j + h < n && s[i + h] == s[j + h]) ++h;
    lcp[rank[i]] = static_cast<uint32_t>(h);
    if (h > 0) --h;
  }
  return lcp;
}

// Prefix doubling: after the round for k, suffixes are ordered and ranked by
// their first 2k symbols; it stops once every rank is distinct.
std::vector<uint32_t> suffixArray(const std::vector<uint32_t>& s, uint32_t alphabetSize) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  std::vector<uint32_t> sa(n), rank(s), order(n), next(n);
  if (n == 0) return sa;
  std::iota(order.begin(), order.end(), 0u);
  sortByKey(order, rank, alphabetSize, sa);
  auto classify = [&](auto sameAsPrevious) {
    next[sa[0]] = 0;
    for (uint32_t i = 1; i < n; ++i) next[sa[i]] = next[sa[i - 1]] + (sameAsPrevious(sa[i - 1], sa[i]) ? 0 : 1);
    rank.swap(next);
    return rank[sa[n - 1]] + 1;
  };
  uint32_t classes = classify([&](uint32_t a, uint32_t b) { return s[a] == s[b]; });
  for (uint32_t k = 1; classes < n; k *= 2) {
    // Order by the second half first: suffixes without one come first.
    uint32_t j = 0;
    for (uint32_t i = n - std::min(k, n); i < n; ++i) order[j++] = i;
    for (uint32_t i = 0; i < n; ++i)
      if (sa[i] >= k) order[j++] = sa[i] - k;
    sortByKey(order, rank, classes, sa);
    auto second = [&](uint32_t i) { return i + k < n ? int64_t{rank[i + k]} : -1; };
    classes = classify([&](uint32_t a, uint32_t b) { return rank[a] == rank[b] && second(a) == second(b); });
    if (k > n) break;
  }
  return sa;
}

}  // namespace iterlex
