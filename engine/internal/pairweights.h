// The weight functions over the corpus of one pair of files, from the pair's
// own counts: N is the tokens of both files, a word's frequency its tokens in
// both, the average frequency N over the word types of both.
//
// Every sum and product is formed term by term in the order of the phrase's
// words (and of i from 1 up), as a run of the two files forms it, so that
// each weight is that run's to the last bit.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/settings.h"
#include "engine/weights.h"

namespace iterlex {

class PairWeights {
 public:
  // Starts a pair: its corpus has `tokens` tokens of `types` word types.
  void reset(WeightFunction f, uint32_t tokens, uint32_t types);

  // The sums over a phrase's first words, in word order.
  using Sums = WeightSums;
  // Adds the next word, of frequency F (a word of letters only or not).
  void add(Sums& sums, uint32_t F, bool letters);

  // The weight of a phrase of length words with the sums over all of them;
  // frequencies holds the words' frequencies (read by probabilistic-b only).
  double weight(const Sums& sums, uint32_t frequency, uint32_t count, uint32_t length, const uint32_t* frequencies);

  WeightFunction function() const { return function_; }
  // Whether add() needs to be called at all.
  bool readsSums() const;

 private:
  struct Terms {
    uint32_t stamp = 0;
    double inverse = 0.0, relative = 0.0, logs = 0.0, share = 0.0;
  };
  const Terms& termsOf(uint32_t F);
  double sumOfLogs(uint32_t count, uint32_t length);

  WeightFunction function_ = WeightFunction::probabilistic;
  double n = 0.0, logN = 0.0, average = 0.0;
  uint32_t stamp = 0;
  std::vector<Terms> terms;  // by frequency, valid where stamp is the pair's
  // By length: the sums of ln(N - i L + 1) for i = 1 .. count, as far as a
  // phrase of the pair asked, while their stamp is the pair's.
  std::vector<std::vector<double>> logSums;
  std::vector<uint32_t> logSumStamps;
};

// ln m for a whole number m, the value std::log gives for it.
double logOfWhole(uint64_t m);
// ln(k!): the sum of ln i for i from 1 to k, added in that order.
double logFactorialOf(uint32_t k);

}  // namespace iterlex
