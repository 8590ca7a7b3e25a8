// The weight functions that rank the phrases before every selection pass.
#pragma once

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

// Weighs many phrases of one corpus. The sums over a phrase's word types are
// kept token by token, so that the phrases from one start are weighed while
// walking once along their tokens; every weight equals, to the last bit, what
// phraseWeight computes for the phrase.
class WeightCalculator {
 public:
  WeightCalculator(const Corpus& c, WeightFunction f);

  // The sums over the types of a phrase's first tokens, in token order.
  struct Sums {
    double inverse = 0.0;   // of 1 / F
    double relative = 1.0;  // product of A / F over words of letters only
    double logs = 0.0;      // of ln F
    double share = 1.0;     // product of F / N
  };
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
