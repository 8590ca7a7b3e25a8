#include "engine/internal/runindex.h"

#include <algorithm>
#include <cstddef>

#include "engine/internal/suffixarray.h"

namespace iterlex {

namespace {

// Polynomial hashing modulo the prime 2^61 - 1.
constexpr uint64_t modulus = (uint64_t{1} << 61) - 1;
constexpr uint64_t base = 1000003;

__extension__ typedef unsigned __int128 uint128;

uint64_t mulMod(uint64_t a, uint64_t b) {
  const uint128 product = static_cast<uint128>(a) * b;
  uint64_t r = static_cast<uint64_t>(product & modulus) + static_cast<uint64_t>(product >> 61);
  return r >= modulus ? r - modulus : r;
}

uint64_t addMod(uint64_t a, uint64_t b) {
  const uint64_t r = a + b;
  return r >= modulus ? r - modulus : r;
}

uint64_t symbol(const Corpus& c, const token& t) { return static_cast<uint64_t>(t.wordType - c.types.data()) + 1; }

}  // namespace

uint64_t runHash(const Corpus& c, const token* first, uint32_t n) {
  uint64_t h = 0;
  for (uint32_t i = 0; i < n; ++i) h = addMod(mulMod(h, base), symbol(c, first[i]));
  return h;
}

RunIndex::RunIndex(const Corpus& c) {
  const uint32_t n = c.tokenCount;

  // The word types of all tokens, each file closed by a symbol of its own so
  // that no common prefix runs from one file into the next.
  std::vector<uint32_t> s;
  std::vector<uint32_t> where(n);
  s.reserve(size_t{n} + c.fileCount);
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    for (const token* t = c.files[f].firstToken; t < c.files[f + 1].firstToken; ++t) {
      where[c.indexOf(t)] = static_cast<uint32_t>(s.size());
      s.push_back(static_cast<uint32_t>(t->wordType - c.types.data()));
    }
    s.push_back(c.typeCount + f);
  }
  sa = suffixArray(s, c.typeCount + c.fileCount);
  lcp = commonPrefixes(s, sa);

  std::vector<uint32_t> rankAt(s.size());
  for (uint32_t r = 0; r < sa.size(); ++r) rankAt[sa[r]] = r;
  tokenAt.assign(sa.size(), n);
  rankOfToken.resize(n);
  longest.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t r = rankAt[where[i]];
    rankOfToken[i] = r;
    tokenAt[r] = i;
    longest[i] = std::max(lcp[r], r + 1 < lcp.size() ? lcp[r + 1] : 0u);
  }

  positionOf.resize(n);
  for (uint32_t j = 0; j < n; ++j) positionOf[c.indexOf(c.positions[j])] = j;

  once.assign(size_t{n} + 1, n);
  for (uint32_t i = n; i-- > 0;) once[i] = c.tokens[i].wordType->frequency == 1 ? i : once[i + 1];

  prefixHash.resize(size_t{n} + 1);
  powers.resize(size_t{n} + 1);
  prefixHash[0] = 0;
  powers[0] = 1;
  for (uint32_t i = 0; i < n; ++i) {
    prefixHash[i + 1] = addMod(mulMod(prefixHash[i], base), symbol(c, c.tokens[i]));
    powers[i + 1] = mulMod(powers[i], base);
  }
}

uint64_t RunIndex::runHash(uint32_t i, uint32_t n) const {
  return addMod(prefixHash[i + n], modulus - mulMod(prefixHash[i], powers[n]));
}

void RunIndex::occurrences(uint32_t i, uint32_t n, uint32_t anchor, std::vector<uint32_t>& out) const {
  const size_t begin = out.size();
  const uint32_t r = rankOfToken[i];
  out.push_back(i);
  for (uint32_t up = r; up > 0 && lcp[up] >= n; --up) out.push_back(tokenAt[up - 1]);
  for (uint32_t down = r + 1; down < lcp.size() && lcp[down] >= n; ++down) out.push_back(tokenAt[down]);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [&](uint32_t a, uint32_t b) { return positionOf[a + anchor] < positionOf[b + anchor]; });
}

}  // namespace iterlex
