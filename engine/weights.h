// The weight functions that rank the phrases before every selection pass.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/corpus.h"
#include "engine/settings.h"

namespace iterlex {

void setWeightFunction(WeightFunction f);
bool isWeightFunction(WeightFunction f);

// ln(n!): a table for n below 1000, then continued term by term.
double logFactorial(uint32_t n);

// The weight of one phrase under f, from its frequency, count, length and word
// types, with N and the average word frequency of the corpus.
double phraseWeight(WeightFunction f, const phrase& p);

// How the main window describes f ("Information-theoretical optimal ranking", ...).
const char* weightDescription(WeightFunction f);
// How the phrase list page states f ("weight = 2005", ...).
const char* weightSentence(WeightFunction f);

inline constexpr WeightFunction allWeightFunctions[] = {
    WeightFunction::phraseFrequency,      WeightFunction::phraseLength,          WeightFunction::frequencyTimesLength,
    WeightFunction::inverseWordFrequency, WeightFunction::relativeWordFrequency, WeightFunction::probabilistic,
    WeightFunction::probabilisticB,
};

// The sums over a phrase's words that the weight functions read, each word
// added in the phrase's order.
struct WeightSums {
  double inverse = 0.0;   // of 1 / F
  double relative = 1.0;  // product of A / F over words of letters only
  double logs = 0.0;      // of ln F
  double share = 1.0;     // product of F / N
};

// Adds one word's terms: 1 / F, A / F (read only for a word of letters
// only), ln F and F / N.
inline void addWordTerms(WeightSums& sums, double inverse, double relative, bool letters, double logs,
                         double share) {
  sums.inverse += inverse;
  if (letters) sums.relative = relative * sums.relative;
  sums.logs += logs;
  sums.share *= share;
}

// The weight of a phrase under f, except probabilistic-b, from its sums, its
// frequency, its count and its length, in a corpus of n tokens (logN = ln n).
// logFactorial(count) and sumOfLogs(count, length) give ln(count!) and the sum
// of ln(n - i length + 1) for i from 1 to count, read by the probabilistic weight.
template <class LogFactorial, class SumOfLogs>
double weightFromSums(WeightFunction f, const WeightSums& sums, uint32_t frequency, uint32_t count,
                      uint32_t length, double n, double logN, LogFactorial logFactorial, SumOfLogs sumOfLogs) {
  const double F = frequency, L = length, k = count;
  switch (f) {
    case WeightFunction::phraseFrequency: return F;
    case WeightFunction::phraseLength: return L;
    case WeightFunction::frequencyTimesLength: return static_cast<double>(uint64_t{frequency} * uint64_t{length});
    case WeightFunction::inverseWordFrequency: return F * sums.inverse;
    case WeightFunction::relativeWordFrequency: return (F * sums.relative) * L;
    case WeightFunction::probabilistic: {
      const double G = logFactorial(count);
      const double C = sumOfLogs(count, length);
      const double E = k * (sums.logs - L * logN);
      // ln(1 - Q), spared where 1 - Q rounds to 1 (its value is then +0).
      const double rest = 1.0 - sums.share;
      const double R = sums.share < 1.0 ? (n - k * L) * (rest == 1.0 ? 0.0 : std::log(rest)) : 0.0;
      return 0.0 - (-G + C + E + R);
    }
    case WeightFunction::probabilisticB: break;
  }
  return 0.0;
}

// The probabilistic-b weight of a phrase of length words, whose frequencies
// are given in word order, with count occurrences in a corpus of n tokens
// (logN = ln n). logWhole(m) gives ln m for a whole number m, spend(work)
// counts the work done, a word at a time.
template <class LogWhole, class Spend>
double probabilisticBWeight(uint32_t count, uint32_t length, const uint32_t* frequencies, double n, double logN,
                            double logFactorialOfCount, LogWhole logWhole, Spend spend) {
  const double L = length;
  uint32_t largest = 0;
  for (uint32_t j = 0; j < length; ++j) largest = std::max(largest, frequencies[j]);
  double sum = 0.0;
  for (uint32_t i = 1; i <= count; ++i) {
    // A count of places of zero or less adds nothing (it can only arise from
    // overlapping occurrences).
    const double places = n - i * L + 1;
    if (places > 0) sum += logWhole(static_cast<uint64_t>(places));
    // Past the largest frequency no word adds a term and Q stays 1.
    if (i > largest) continue;
    spend(length);
    for (uint32_t j = 0; j < length; ++j)
      if (frequencies[j] >= i) sum += logWhole(uint64_t{frequencies[j]} - i + 1);
    double Q = 1.0;
    for (uint32_t j = 0; j < length && Q != 0.0; ++j) {
      const double F = frequencies[j];
      if (F > i) Q = ((F - i) / n) * Q;
    }
    if (1.0 - Q > 0.0) sum += (n - i * L) * std::log(1.0 - Q);
  }
  spend(count);
  sum -= logN * (L * count);
  sum -= logFactorialOfCount;
  return 0.0 - sum;
}

// Weighs many phrases of one corpus. The sums over a phrase's word types are
// kept token by token, so that the phrases from one start are weighed while
// walking once along their tokens; every weight equals, to the last bit, what
// phraseWeight computes for the phrase.
class WeightCalculator {
 public:
  WeightCalculator(const Corpus& c, WeightFunction f);

  // The sums over the types of a phrase's first tokens, in token order.
  using Sums = WeightSums;
  // Adds the next token's type to the sums.
  void add(Sums& sums, uint32_t type) const;

  // The weight of the phrase of length tokens from first, with the sums over
  // all its tokens.
  double weight(const Sums& sums, uint32_t frequency, uint32_t count, uint32_t length, const token* first);

  WeightFunction active() const { return function; }
  double tokens() const { return n; }        // N
  double logTokens() const { return logN; }  // ln N
  // The terms a type adds to the sums: 1 / F, A / F (1 for a type that is not
  // all letters), ln F.
  double inverseOf(uint32_t type) const { return inverse[type]; }
  double relativeOf(uint32_t type) const { return relative[type]; }
  double logOf(uint32_t type) const { return logs[type]; }

  double logFactorialOf(uint32_t n);
  double sumOfLogs(uint32_t count, uint32_t length);  // C: ln(N - i L + 1) for i = 1 .. count

 private:
  double probabilisticB(uint32_t count, uint32_t length, const token* first);

  const Corpus& c;
  WeightFunction function;
  double n, logN, average;
  std::vector<double> inverse, relative, logs, share;  // by type
  std::vector<double> logFactorials;
  std::vector<std::vector<double>> logSums;  // by length, by count
  std::vector<double> logWhole{0.0};         // ln m by whole number m (0 unused)
  std::vector<uint32_t> frequencies;         // scratch: the frequencies of a phrase's words
};

}  // namespace iterlex
