/*
 * Weighs phrases for one pair of files after another while reusing its tables between pairs. A
 * caller starts each pair with reset, passes a phrase's words through add when readsSums says so,
 * then asks weight for the result. Terms by frequency and log sums by length are filled on first
 * use and count only while their stamp is the current pair's. The tables of plain logs and log
 * factorials depend on no pair, so all instances share them.
 */
#include "engine/internal/pairweights.h"

#include <cmath>

namespace iterlex {

namespace {

// ln m for the whole numbers met so far, up to a bound.
std::vector<double>& wholeLogs() {
  static std::vector<double> logs{0.0};
  return logs;
}

// Bounds the table at 2^22 doubles, 32 MiB; larger numbers are computed on each call.
constexpr uint64_t keptWholeLogs = uint64_t{1} << 22;

}  // namespace

double logOfWhole(uint64_t m) {
  if (m >= keptWholeLogs) return std::log(static_cast<double>(m));
  std::vector<double>& logs = wholeLogs();
  while (logs.size() <= m) logs.push_back(std::log(static_cast<double>(logs.size())));
  return logs[m];
}

double logFactorialOf(uint32_t k) {
  static std::vector<double> table{0.0};
  while (table.size() <= k) {
    const auto i = static_cast<uint32_t>(table.size());
    table.push_back(table.back() + std::log(static_cast<double>(i)));
  }
  return table[k];
}

void PairWeights::reset(WeightFunction f, uint32_t tokens, uint32_t types) {
  function_ = f;
  n = tokens;
  logN = std::log(n);
  average = types ? n / types : 0.0;
  // A new stamp outdates every cached entry without touching it. When the counter wraps to 0, old
  // stamps could match again, so all are cleared and counting restarts at 1, leaving 0 to mean
  // never filled.
  if (++stamp == 0) {
    for (Terms& t : terms) t.stamp = 0;
    std::fill(logSumStamps.begin(), logSumStamps.end(), 0);
    stamp = 1;
  }
}

bool PairWeights::readsSums() const {
  return function_ == WeightFunction::inverseWordFrequency || function_ == WeightFunction::relativeWordFrequency ||
         function_ == WeightFunction::probabilistic;
}

const PairWeights::Terms& PairWeights::termsOf(uint32_t F) {
  // Growing may move the entries, so a returned reference holds only until the next call.
  if (terms.size() <= F) terms.resize(size_t{F} + 1);
  Terms& t = terms[F];
  if (t.stamp != stamp) {
    const double frequency = F;
    t.stamp = stamp;
    t.inverse = 1.0 / frequency;
    t.relative = average / frequency;
    t.logs = logOfWhole(F);
    t.share = frequency / n;
  }
  return t;
}

void PairWeights::add(Sums& sums, uint32_t F, bool letters) {
  const Terms& t = termsOf(F);
  addWordTerms(sums, t.inverse, t.relative, letters, t.logs, t.share);
}

// The sum of ln(N - i L + 1) for i from 1 to count; a term that is not
// positive (the count's occurrences overlap) adds nothing, nor does any after it.
double PairWeights::sumOfLogs(uint32_t count, uint32_t length) {
  if (logSums.size() <= length) {
    logSums.resize(size_t{length} + 1);
    logSumStamps.resize(size_t{length} + 1, 0);
  }
  std::vector<double>& sums = logSums[length];
  if (logSumStamps[length] != stamp) {
    logSumStamps[length] = stamp;
    sums.assign(1, 0.0);
  }
  const double L = length;
  // sums[i] holds the first i terms, so the size is the next i. With N = 10 and length 4 the terms
  // are ln 7 and ln 3; the third would be ln(-1), so any count above 2 gets ln 7 + ln 3.
  while (sums.size() <= count) {
    const double term = n - static_cast<double>(sums.size()) * L + 1;
    if (term <= 0) return sums.back();
    sums.push_back(sums.back() + logOfWhole(static_cast<uint64_t>(term)));
  }
  return sums[count];
}

double PairWeights::weight(const Sums& sums, uint32_t frequency, uint32_t count, uint32_t length,
                           const uint32_t* frequencies) {
  if (function_ == WeightFunction::probabilisticB)
    return probabilisticBWeight(count, length, frequencies, n, logN, logFactorialOf(count), logOfWhole,
                                [](uint64_t) {});
  return weightFromSums(function_, sums, frequency, count, length, n, logN, logFactorialOf,
                        [&](uint32_t k, uint32_t l) { return sumOfLogs(k, l); });
}

}  // namespace iterlex
