#include "engine/weights.h"

#include <algorithm>
#include <cmath>

#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

constexpr uint32_t logFactorialTableSize = 1000;

// ln(n!) for n below 1000, each entry the one before plus ln(n).
const std::vector<double>& logFactorialTable() {
  static const std::vector<double> table = [] {
    std::vector<double> t(logFactorialTableSize);
    t[0] = 0.0;
    for (uint32_t i = 1; i < logFactorialTableSize; ++i) t[i] = t[i - 1] + std::log(i);
    return t;
  }();
  return table;
}

}  // namespace

double logFactorial(uint32_t n) {
  const std::vector<double>& table = logFactorialTable();
  if (n < logFactorialTableSize) return table[n];
  double sum = table[logFactorialTableSize - 1];
  for (uint32_t i = logFactorialTableSize; i <= n && i != 0; ++i) sum += std::log(i);
  return sum;
}

WeightCalculator::WeightCalculator(const Corpus& c, WeightFunction f)
    : c(c),
      function(f),
      n(c.tokenCount),
      logN(std::log(static_cast<double>(c.tokenCount))),
      average(c.averageFrequency),
      logFactorials(logFactorialTable()) {
  const size_t types = c.types.size();
  inverse.resize(types);
  relative.resize(types);
  logs.resize(types);
  share.resize(types);
  for (size_t t = 0; t < types; ++t) {
    const double frequency = c.types[t].frequency;
    inverse[t] = 1.0 / frequency;
    relative[t] = c.types[t].allLetters ? average / frequency : 1.0;
    logs[t] = std::log(frequency);
    share[t] = frequency / n;
  }
}

void WeightCalculator::add(Sums& sums, uint32_t type) const {
  addWordTerms(sums, inverse[type], relative[type], c.types[type].allLetters, logs[type], share[type]);
}

double WeightCalculator::logFactorialOf(uint32_t count) {
  while (logFactorials.size() <= count) {
    const uint32_t i = static_cast<uint32_t>(logFactorials.size());
    logFactorials.push_back(logFactorials.back() + std::log(i));
  }
  return logFactorials[count];
}

// The terms vanish once N - i L + 1 is no longer positive, and adding 0.0 to
// the (never negative) sum leaves it as it is. Each length keeps its running
// sums for the small counts most phrases have; larger counts go on from there.
double WeightCalculator::sumOfLogs(uint32_t count, uint32_t length) {
  constexpr uint32_t keptCounts = 64, keptLengths = 4096;
  const double L = length;
  if (length >= keptLengths) {  // few counts each, and few phrases share a length this long
    double sum = 0.0;
    for (uint32_t i = 1; i <= count; ++i) {
      const double term = n - i * L + 1;
      if (term <= 0) break;
      sum += std::log(term);
    }
    return sum;
  }
  if (logSums.size() <= length) logSums.resize(size_t{length} + 1);
  std::vector<double>& sums = logSums[length];
  if (sums.empty()) sums.push_back(0.0);
  while (sums.size() <= std::min(count, keptCounts)) {
    const uint32_t i = static_cast<uint32_t>(sums.size());
    const double term = n - i * L + 1;
    if (term <= 0) return sums.back();
    sums.push_back(sums.back() + std::log(term));
  }
  if (count < sums.size()) return sums[count];
  double sum = sums.back();
  for (uint32_t i = static_cast<uint32_t>(sums.size()); i <= count; ++i) {
    const double term = n - i * L + 1;
    if (term <= 0) break;
    sum += std::log(term);
  }
  return sum;
}

// The words' frequencies are read once, and the logarithms of the whole
// numbers F - i + 1 come from a table of std::log over whole numbers, the very
// values the formula's calls give. A word with F below i adds nothing, nor
// does any once i passes the largest F (then Q stays 1), and a share Q that
// reaches 0 stays 0: those steps are left out.
double WeightCalculator::probabilisticB(uint32_t count, uint32_t length, const token* first) {
  frequencies.resize(length);
  uint32_t largest = 0;
  for (uint32_t j = 0; j < length; ++j) {
    frequencies[j] = c.typeOf(first[j]).frequency;
    largest = std::max(largest, frequencies[j]);
  }
  constexpr uint32_t tableSize = 1 << 22;  // beyond it the logarithm is taken each time
  while (logWhole.size() <= std::min(largest, tableSize))
    logWhole.push_back(std::log(static_cast<double>(logWhole.size())));
  uint64_t work = 0;
  const double weight = probabilisticBWeight(
      count, length, frequencies.data(), n, logN, logFactorialOf(count),
      [&](uint64_t m) { return m < logWhole.size() ? logWhole[m] : std::log(static_cast<double>(m)); },
      [&](uint64_t steps) {
        if ((work += steps) >= 4096) {
          spendWork(work);
          work = 0;
        }
      });
  spendWork(work);
  return weight;
}

double WeightCalculator::weight(const Sums& sums, uint32_t frequency, uint32_t count, uint32_t length,
                                const token* first) {
  if (function == WeightFunction::probabilisticB) return probabilisticB(count, length, first);
  return weightFromSums(
      function, sums, frequency, count, length, n, logN, [&](uint32_t k) { return logFactorialOf(k); },
      [&](uint32_t k, uint32_t l) { return sumOfLogs(k, l); });
}

double phraseWeight(WeightFunction f, const phrase& p) {
  WeightCalculator calculator(corpus, f);
  WeightCalculator::Sums sums;
  const bool readsTypes = f == WeightFunction::inverseWordFrequency || f == WeightFunction::relativeWordFrequency ||
                          f == WeightFunction::probabilistic;
  for (int32_t j = 0; readsTypes && j < p.length; ++j) calculator.add(sums, p.tokens[j].wordType);
  return calculator.weight(sums, p.frequency, p.count, static_cast<uint32_t>(p.length), p.tokens);
}

void setWeightFunction(WeightFunction f) { settings.weightFunction = f; }

bool isWeightFunction(WeightFunction f) { return settings.weightFunction == f; }

const char* weightDescription(WeightFunction f) {
  switch (f) {
    case WeightFunction::phraseFrequency: return "Prefer phrases that are frequent.";
    case WeightFunction::phraseLength: return "The longer the phrase, the better";
    case WeightFunction::frequencyTimesLength: return "Prefer phrases that are both long and frequent.";
    case WeightFunction::inverseWordFrequency: return "Prefer long, frequent phrases that have some infrequent words.";
    case WeightFunction::relativeWordFrequency:
      return "Prefer long, frequent phrases with words that are less common than average.";
    case WeightFunction::probabilistic: return "Information-theoretical optimal ranking";
    case WeightFunction::probabilisticB: return "Information-theoretical optimal ranking (new)";
  }
  return "";
}

const char* weightSentence(WeightFunction f) {
  switch (f) {
    case WeightFunction::phraseFrequency: return "weight = phrase frequency";
    case WeightFunction::phraseLength: return "weight = phrase length";
    case WeightFunction::frequencyTimesLength: return "weight = phrase frequency * phrase length";
    case WeightFunction::inverseWordFrequency:
      return "weight = phrase frequency * phrase length * average of inverse of word frequency";
    case WeightFunction::relativeWordFrequency:
      return "weight = phrase frequency * phrase length * ratios (average word frequency / real word frequency)";
    case WeightFunction::probabilistic: return "weight = 2005";
    case WeightFunction::probabilisticB: return "weight = 2005b";
  }
  return "";
}

}  // namespace iterlex
