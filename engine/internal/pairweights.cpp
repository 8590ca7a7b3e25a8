#include "engine/internal/pairweights.h"

#include <algorithm>
#include <cmath>

namespace iterlex {

namespace {

// ln m for the whole numbers met so far, up to a bound.
std::vector<double>& wholeLogs() {
  static std::vector<double> logs{0.0};
  return logs;
}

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
  sums.inverse += t.inverse;
  if (letters) sums.relative = t.relative * sums.relative;
  sums.logs += t.logs;
  sums.share = t.share * sums.share;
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
  while (sums.size() <= count) {
    const double term = n - static_cast<double>(sums.size()) * L + 1;
    if (term <= 0) return sums.back();
    sums.push_back(sums.back() + logOfWhole(static_cast<uint64_t>(term)));
  }
  return sums[count];
}

double PairWeights::probabilisticB(uint32_t count, uint32_t length, const uint32_t* frequencies) {
  const double L = length;
  uint32_t largest = 0;
  for (uint32_t j = 0; j < length; ++j) largest = std::max(largest, frequencies[j]);
  double sum = 0.0;
  for (uint32_t i = 1; i <= count; ++i) {
    const double slots = n - i * L + 1;
    if (slots > 0) sum += logOfWhole(static_cast<uint64_t>(slots));
    // Past the largest frequency no word adds a term and Q stays 1.
    if (i > largest) continue;
    for (uint32_t j = 0; j < length; ++j)
      if (frequencies[j] >= i) sum += logOfWhole(frequencies[j] - i + 1);
    double Q = 1.0;
    for (uint32_t j = 0; j < length && Q != 0.0; ++j) {
      const double F = frequencies[j];
      if (F > i) Q = ((F - i) / n) * Q;
    }
    if (1.0 - Q > 0.0) sum += (n - i * L) * std::log(1.0 - Q);
  }
  sum -= logN * (L * count);
  sum -= logFactorialOf(count);
  return 0.0 - sum;
}

double PairWeights::weight(const Sums& sums, uint32_t frequency, uint32_t count, uint32_t length,
                           const uint32_t* frequencies) {
  const double f = frequency, L = length, k = count;
  switch (function_) {
    case WeightFunction::phraseFrequency: return f;
    case WeightFunction::phraseLength: return L;
    case WeightFunction::frequencyTimesLength: return static_cast<double>(uint64_t{frequency} * length);
    case WeightFunction::inverseWordFrequency: return f * sums.inverse;
    case WeightFunction::relativeWordFrequency: return (f * sums.relative) * L;
    case WeightFunction::probabilistic: {
      const double G = logFactorialOf(count);
      const double C = sumOfLogs(count, length);
      const double E = k * (sums.logs - L * logN);
      const double R = sums.share < 1.0 ? (n - k * L) * std::log(1.0 - sums.share) : 0.0;
      return 0.0 - (-G + C + E + R);
    }
    case WeightFunction::probabilisticB: return probabilisticB(count, length, frequencies);
  }
  return 0.0;
}

}  // namespace iterlex
