#include "tests/reference_analysis.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/corpus.h"
#include "engine/settings.h"

namespace iterlex::test {

namespace {

// Every helper works on token indices of the global corpus.
class Reference {
 public:
  explicit Reference(size_t names) : names(names), n(corpus.tokenCount) {
    lists.resize(corpus.typeCount);
    result.claims.assign(n, 1);
    result.fileSentences.assign(corpus.fileCount + 1, 0);
  }

  ReferenceResult run();

 private:
  uint32_t typeAt(uint32_t i) const { return corpus.tokens[i].wordType; }
  uint32_t frequencyAt(uint32_t i) const { return corpus.types[typeAt(i)].frequency; }
  bool lettersAt(uint32_t i) const { return corpus.types[typeAt(i)].allLetters; }
  bool delimiterAt(uint32_t i) const { return isSentenceDelimiter(corpus.tokens[i]); }
  uint32_t fileStart(uint32_t f) const { return corpus.indexOf(corpus.files[f].firstToken); }
  bool sameTypes(uint32_t a, uint32_t b, int32_t length) const {
    for (int32_t i = 0; i < length; ++i)
      if (typeAt(a + i) != typeAt(b + i)) return false;
    return true;
  }
  bool withinOneFile(uint32_t first, int32_t length) const {
    for (uint32_t f = 1; f < corpus.fileCount; ++f) {
      const uint32_t s = fileStart(f);
      if (first < s && first + length > s) return false;
    }
    return true;
  }

  // The occurrence tests, over the stretch from .. to.
  bool accepted(uint32_t s, int32_t length, uint32_t from, uint32_t to) const;

  // Discovery.
  void scanRanges();
  void findRepeats(uint32_t first, uint32_t last, bool openStart, bool openEnd);
  int64_t searchRepeat(uint32_t p, uint32_t q);
  void findSentenceRepeats(uint32_t first, uint32_t last);
  void addPhrase(uint32_t anchorType, uint32_t start, int32_t anchor, int32_t length);

  // Counting, weights, claims.
  void countPhrases();
  double weightOf(const ReferencePhrase& p) const;
  uint32_t claimOccurrences(ReferencePhrase& p, bool counting);
  uint32_t claimInFile(ReferencePhrase& p, bool first, uint32_t from, uint32_t to);
  void confirmInFile(const ReferencePhrase& p, uint32_t from, uint32_t to);
  uint32_t releaseInFile(ReferencePhrase& p, uint32_t from, uint32_t to);
  void claimAll();
  void claimPerFile();
  void countUnmatched();
  void markFinal();
  void figures();

  // The candidates of a phrase, in the order of its anchor type's positions.
  std::vector<uint32_t> candidates(const ReferencePhrase& p) const;
  bool allFree(uint32_t c, int32_t length) const {
    for (int32_t i = 0; i < length; ++i)
      if (result.claims[c + i] != 1) return false;
    return true;
  }
  void mark(uint32_t c, int32_t length, uint8_t firstState) {
    result.claims[c] = firstState;
    for (int32_t i = 1; i < length - 1; ++i) result.claims[c + i] = 8;
    result.claims[c + length - 1] |= 0x10;
  }

  const size_t names;
  const uint32_t n;
  std::vector<ReferencePhrase> store;
  std::vector<std::vector<size_t>> lists;  // by type: indices into store
  std::vector<size_t> order;               // the phrase table
  std::vector<int32_t> fileUnmatched;
  uint32_t unmatched = 0;
  ReferenceResult result;
};

bool Reference::accepted(uint32_t s, int32_t length, uint32_t from, uint32_t to) const {
  const int32_t level = settings.fuzzyLevel;
  if (level == 0) return true;
  if (level == 100) {
    const bool begins = s == from || delimiterAt(s - 1);
    const bool ends = s + length == to || delimiterAt(s + length);
    return begins && ends;
  }
  // The product formed in extended precision, then truncated.
  const double factor = static_cast<double>(100 - level) / level;
  const long double product = (static_cast<long double>(length) + 0.5L) * static_cast<long double>(factor);
  const int64_t allowance = static_cast<int64_t>(product);
  int64_t before = 0;
  for (uint32_t t = s; t > from && before <= allowance;) {
    --t;
    if (delimiterAt(t)) break;
    ++before;
  }
  if (before > allowance) return false;
  int64_t after = 0;
  for (uint32_t t = s + length; t < to && before + after <= allowance; ++t) {
    if (delimiterAt(t)) break;
    ++after;
  }
  return before + after <= allowance;
}

void Reference::scanRanges() {
  if (n == 0) return;
  uint32_t rangeStart = 0, file = 0;
  for (uint32_t t = 0; t < n; ++t) {
    const bool delimiter = delimiterAt(t);
    bool entered = false;
    while (t >= fileStart(file + 1)) {
      ++file;
      entered = true;
    }
    auto scan = [&](uint32_t first, uint32_t last) {
      if (settings.fuzzyLevel == 100)
        findSentenceRepeats(first, last);
      else
        findRepeats(first, last, true, true);
    };
    if (entered && !delimiter) {
      if (t - rangeStart >= 2) scan(rangeStart, t - 1);
      rangeStart = t;
    }
    if (delimiter) {
      if (t > rangeStart) scan(rangeStart, t - 1);
      rangeStart = t + 1;
      ++result.sentenceCount;
      ++result.fileSentences[file];
    }
  }
  if (n - rangeStart >= 2) {
    if (settings.fuzzyLevel == 100)
      findSentenceRepeats(rangeStart, n - 1);
    else
      findRepeats(rangeStart, n - 1, true, true);
  }
}

void Reference::findRepeats(uint32_t first, uint32_t last, bool openStart, bool openEnd) {
  const int64_t minWords = std::max(settings.minWords, 1), maxWords = settings.maxWords;
  int64_t split = -1;
  for (int64_t p = first; int64_t{last} - p >= minWords - 1 && split < 0;) {
    if ((p == first && openStart) || lettersAt(static_cast<uint32_t>(p))) {
      const int64_t qmax = (maxWords > 0 && last - p > maxWords - 1) ? p + maxWords - 1 : last;
      for (int64_t q = qmax; q - p >= minWords - 1 && split < 0; --q)
        if ((q == last && openEnd) || lettersAt(static_cast<uint32_t>(q)))
          split = searchRepeat(static_cast<uint32_t>(p), static_cast<uint32_t>(q));
    }
    if (split < 0) ++p;
  }
  if (split < 0) return;
  if (split > first) findRepeats(first, static_cast<uint32_t>(split - 1), openStart, false);
  if (split < last) findRepeats(static_cast<uint32_t>(split + 1), last, false, openEnd);
}

int64_t Reference::searchRepeat(uint32_t p, uint32_t q) {
  uint32_t anchor = p;
  for (uint32_t t = p + 1; t <= q; ++t)
    if (frequencyAt(t) < frequencyAt(anchor)) anchor = t;
  if (frequencyAt(anchor) == 1) return anchor;
  const int32_t k = static_cast<int32_t>(anchor - p), length = static_cast<int32_t>(q - p + 1);
  const type& t = corpus.types[typeAt(anchor)];
  for (uint32_t i = 0; i < t.frequency; ++i) {
    const uint32_t entry = corpus.positionsOf(t)[i];
    if (entry == anchor || entry < static_cast<uint32_t>(k)) continue;
    const uint32_t c = entry - k;
    if (c + length > n) continue;
    if (!sameTypes(c, p, length) || !withinOneFile(c, length)) continue;
    addPhrase(typeAt(anchor), c, k, length);
    return -1;
  }
  return -1;
}

void Reference::findSentenceRepeats(uint32_t first, uint32_t last) {
  if (last - first < 1) return;
  uint32_t anchor = first;
  for (uint32_t t = first + 1; t <= last; ++t)
    if (frequencyAt(t) < frequencyAt(anchor)) anchor = t;
  if (frequencyAt(anchor) == 1) return;
  const int32_t k = static_cast<int32_t>(anchor - first), length = static_cast<int32_t>(last - first + 1);
  const type& t = corpus.types[typeAt(anchor)];
  for (uint32_t i = 0; i < t.frequency; ++i) {
    const uint32_t entry = corpus.positionsOf(t)[i];
    if (entry == anchor || entry < static_cast<uint32_t>(k)) continue;
    const uint32_t c = entry - k;
    if (c + length > n || !accepted(c, length, 0, n)) continue;
    if (!sameTypes(c, first, length) || !withinOneFile(c, length)) continue;
    addPhrase(typeAt(anchor), c, k, length);
    return;
  }
}

void Reference::addPhrase(uint32_t anchorType, uint32_t start, int32_t anchor, int32_t length) {
  for (size_t i : lists[anchorType]) {
    const ReferencePhrase& p = store[i];
    if (p.anchor == anchor && p.length == length && sameTypes(p.start, start, length)) return;
  }
  ReferencePhrase p;
  p.start = start;
  p.anchor = anchor;
  p.length = length;
  lists[anchorType].push_back(store.size());
  store.push_back(p);
}

std::vector<uint32_t> Reference::candidates(const ReferencePhrase& p) const {
  std::vector<uint32_t> out;
  const type& t = corpus.types[typeAt(p.start + p.anchor)];
  for (uint32_t i = 0; i < t.frequency; ++i) {
    const uint32_t entry = corpus.positionsOf(t)[i];
    if (entry < static_cast<uint32_t>(p.anchor)) continue;
    const uint32_t c = entry - p.anchor;
    if (c + p.length > n) continue;
    if (sameTypes(c, p.start, p.length) && withinOneFile(c, p.length)) out.push_back(c);
  }
  return out;
}

void Reference::countPhrases() {
  for (ReferencePhrase& p : store) {
    uint32_t found = 0;
    for (uint32_t c : candidates(p)) found += accepted(c, p.length, 0, n);
    p.frequency = p.count = found;
  }
}

double logFactorialOf(uint32_t k) {
  double sum = 0.0;
  for (uint32_t i = 1; i <= k; ++i) sum += std::log(i);  // the table's entries are built the same way
  return sum;
}

double logCount(double x) { return x > 0 ? std::log(x) : 0.0; }

double Reference::weightOf(const ReferencePhrase& p) const {
  const double N = n, L = p.length, f = p.frequency, k = p.count;
  auto F = [&](int32_t j) -> double { return frequencyAt(p.start + j); };
  switch (settings.weightFunction) {
    case WeightFunction::phraseFrequency: return f;
    case WeightFunction::phraseLength: return L;
    case WeightFunction::frequencyTimesLength: return static_cast<double>(uint64_t{p.frequency} * uint64_t(p.length));
    case WeightFunction::inverseWordFrequency: {
      double sum = 0.0;
      for (int32_t j = 0; j < p.length; ++j) sum += 1.0 / F(j);
      return f * sum;
    }
    case WeightFunction::relativeWordFrequency: {
      double product = 1.0;
      for (int32_t j = 0; j < p.length; ++j)
        if (lettersAt(p.start + j)) product = (corpus.averageFrequency / F(j)) * product;
      return (f * product) * p.length;
    }
    case WeightFunction::probabilistic: {
      const double G = logFactorialOf(p.count);
      double C = 0.0;
      for (uint32_t i = 1; i <= p.count; ++i) C += logCount(N - i * L + 1);
      double logs = 0.0;
      for (int32_t j = 0; j < p.length; ++j) logs += std::log(F(j));
      const double E = k * (logs - L * std::log(N));
      double Q = 1.0;
      for (int32_t j = 0; j < p.length; ++j) Q *= F(j) / N;
      const double R = Q < 1.0 ? (N - k * L) * std::log(1.0 - Q) : 0.0;
      return 0.0 - (-G + C + E + R);
    }
    case WeightFunction::probabilisticB: {
      double sum = 0.0;
      for (uint32_t i = 1; i <= p.count; ++i) {
        sum += logCount(N - i * L + 1);
        for (int32_t j = 0; j < p.length; ++j)
          if (F(j) >= i) sum += std::log(F(j) - i + 1);
        double Q = 1.0;
        for (int32_t j = 0; j < p.length; ++j)
          if (F(j) > i) Q = ((F(j) - i) / N) * Q;
        if (1.0 - Q > 0.0) sum += (N - i * L) * std::log(1.0 - Q);
      }
      sum -= std::log(N) * (L * k);
      sum -= logFactorialOf(p.count);
      return 0.0 - sum;
    }
  }
  return 0.0;
}

uint32_t Reference::claimOccurrences(ReferencePhrase& p, bool counting) {
  if (counting) p.count = 0;
  int64_t lastClaimed = -1;
  for (uint32_t c : candidates(p)) {
    if (!allFree(c, p.length) || !accepted(c, p.length, 0, n)) continue;
    mark(c, p.length, 2);
    if (counting) ++p.count;
    lastClaimed = c;
  }
  if (p.count == 1 && lastClaimed >= 0) {
    for (int32_t i = 0; i < p.length; ++i) result.claims[lastClaimed + i] = 1;
    p.count = 0;
  }
  return p.count;
}

uint32_t Reference::claimInFile(ReferencePhrase& p, bool first, uint32_t from, uint32_t to) {
  if (first) p.count = 0;
  uint32_t claimed = 0;
  for (uint32_t c : candidates(p)) {
    if (c < from || c + p.length > to) continue;
    if (!allFree(c, p.length) || !accepted(c, p.length, from, to)) continue;
    mark(c, p.length, 4);
    ++p.count;
    ++claimed;
  }
  return claimed;
}

void Reference::confirmInFile(const ReferencePhrase& p, uint32_t from, uint32_t to) {
  for (uint32_t c : candidates(p)) {
    if (c < from || c + p.length > to) continue;
    if (result.claims[c] & 4) result.claims[c] = static_cast<uint8_t>((result.claims[c] & ~4) | 2);
  }
}

uint32_t Reference::releaseInFile(ReferencePhrase& p, uint32_t from, uint32_t to) {
  uint32_t released = 0;
  const int32_t length = p.length;
  for (uint32_t c : candidates(p)) {
    if (c < from || c + length > to) continue;
    if (!(result.claims[c] & 4) || !(result.claims[c + length - 1] & 0x10)) continue;
    bool inner = true;
    for (int32_t j = 1; j < length - 1; ++j) inner = inner && (result.claims[c + j] & 8);
    if (!inner) continue;
    for (int32_t j = 0; j < length; ++j) result.claims[c + j] = 1;
    --p.count;
    ++released;
  }
  return released;
}

void Reference::countUnmatched() {
  unmatched = 0;
  fileUnmatched.assign(corpus.fileCount, 0);
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    for (uint32_t t = fileStart(f); t < fileStart(f + 1); ++t)
      if (result.claims[t] == 1) ++fileUnmatched[f];
    unmatched += static_cast<uint32_t>(fileUnmatched[f]);
    fileUnmatched[f] -= result.fileSentences[f];
  }
  unmatched -= result.sentenceCount;
}

void Reference::claimAll() {
  std::fill(result.claims.begin(), result.claims.end(), 1);
  for (size_t i : order) claimOccurrences(store[i], true);
  countUnmatched();
}

void Reference::claimPerFile() {
  std::fill(result.claims.begin(), result.claims.end(), 1);
  for (size_t i : order) {
    ReferencePhrase& p = store[i];
    uint32_t f = 0, claimed = 0;
    for (; fileStart(f) != n; ++f) {
      const uint32_t got = claimInFile(p, f == 0, fileStart(f), fileStart(f + 1));
      if (got == 0) break;
      claimed += got;
    }
    if (fileStart(f) == n) {
      for (uint32_t j = f; j-- > 0;) confirmInFile(p, fileStart(j), fileStart(j + 1));
    } else {
      uint32_t released = 0;
      for (uint32_t j = f; j-- > 0;) released += releaseInFile(p, fileStart(j), fileStart(j + 1));
      assert(released == claimed);
    }
  }
  countUnmatched();
}

void Reference::markFinal() {
  std::fill(result.claims.begin(), result.claims.end(), 1);
  for (size_t i : order)
    if (store[i].count > 1) claimOccurrences(store[i], false);
  countUnmatched();
}

void Reference::figures() {
  // Step A and B: from the claims of the last pass.
  result.fiducialTextLength = result.reducedTextLength = unmatched;
  for (size_t i : order) {
    const ReferencePhrase& p = store[i];
    if (p.count == 0) continue;
    result.fiducialTextLength += p.count * static_cast<uint32_t>(p.length);
    result.reducedTextLength += static_cast<uint32_t>(p.length);
  }
  result.repetitiveness = result.reducedTextLength > 0
                              ? static_cast<double>(result.fiducialTextLength) / result.reducedTextLength
                              : 1.0;
  for (size_t i = 0; i < names; ++i) {
    double similarity = 0.0;
    if (i < corpus.fileCount) {
      const int64_t words = int64_t{fileStart(static_cast<uint32_t>(i) + 1)} - fileStart(static_cast<uint32_t>(i)) -
                            result.fileSentences[i];
      if (words > 0) similarity = static_cast<double>(words - fileUnmatched[i]) / static_cast<double>(words);
    }
    result.similarities.push_back(similarity);
  }
  markFinal();
  result.unmatchedTokens = unmatched;

  // Step C: the fit and the cumulative figures.
  double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
  uint32_t points = 0, number = 1;
  for (size_t i : order) {
    const ReferencePhrase& p = store[i];
    if (p.count < 2 || p.length < 3) continue;
    const double x = std::log(static_cast<double>(number)), y = p.length;
    ++points;
    sumX += x;
    sumY += y;
    sumXX += x * x;
    sumXY += x * y;
    result.chart.emplace_back(x, y, 0);
    ++number;
  }
  if (order.size() > 1) {
    const double d = points * sumXX - sumX * sumX;
    const double slope = d == 0 ? 1e31 : (points * sumXY - sumX * sumY) / d;
    result.fitted = true;
    result.fitIntercept = points == 0 ? 1e31 : (sumY - slope * sumX) / points;
    result.chart.emplace_back(0, result.fitIntercept, 1);
    result.fitSlope = slope;
    if (slope != 0)
      result.chart.emplace_back((2 - result.fitIntercept) / slope, 2, 1);
    else
      result.chart.emplace_back(1, 2, 1);
  }
  uint32_t after = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ReferencePhrase& p = store[*it];
    if (p.count < 2) continue;
    p.textAfter = static_cast<int32_t>(after);
    after += p.count * static_cast<uint32_t>(p.length);
  }
  result.fiducialTextLength = after + unmatched;
  const double words = static_cast<uint32_t>(n - result.sentenceCount);
  uint32_t reduced = unmatched;
  for (size_t i : order) {
    ReferencePhrase& p = store[i];
    if (p.count < 2) continue;
    reduced += static_cast<uint32_t>(p.length);
    p.repetitivenessSoFar = words / static_cast<uint32_t>(reduced + static_cast<uint32_t>(p.textAfter));
  }
}

ReferenceResult Reference::run() {
  scanRanges();
  for (const std::vector<size_t>& list : lists) order.insert(order.end(), list.begin(), list.end());
  countPhrases();
  for (int32_t pass = 0; pass < settings.passes; ++pass) {
    for (ReferencePhrase& p : store) p.weight = weightOf(p);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return store[a].weight > store[b].weight; });
    if (settings.versionComparison)
      claimPerFile();
    else
      claimAll();
  }
  figures();
  for (size_t i : order) result.table.push_back(store[i]);
  return result;
}

}  // namespace

ReferenceResult referenceAnalysis(size_t names) { return Reference(names).run(); }

}  // namespace iterlex::test
