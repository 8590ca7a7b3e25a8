#include "engine/weights.h"

#include <cmath>

namespace iterlex {

namespace {

constexpr uint32_t logFactorialTableSize = 1000;
double logFactorialTable[logFactorialTableSize];

void fillLogFactorialTable() {
  logFactorialTable[0] = 0.0;
  for (uint32_t i = 1; i < logFactorialTableSize; ++i) logFactorialTable[i] = logFactorialTable[i - 1] + std::log(i);
}

const bool tableFilled = (fillLogFactorialTable(), true);

// The quantities of one phrase that the formulas read.
struct PhraseView {
  const phrase& p;
  double f() const { return p.frequency; }
  double k() const { return p.count; }
  int32_t L() const { return p.length; }
  double F(int32_t j) const { return p.tokens[j].wordType->frequency; }
  bool letters(int32_t j) const { return p.tokens[j].wordType->allLetters; }
  static double N() { return corpus.tokenCount; }
};

// ln of a count that the formulas take as positive; a count of zero or less
// adds nothing (it can only arise from overlapping occurrences).
double logCount(double n) { return n > 0 ? std::log(n) : 0.0; }

double inverseWordFrequencyWeight(const PhraseView& v) {
  double sum = 0.0;
  for (int32_t j = 0; j < v.L(); ++j) sum += 1.0 / v.F(j);
  return v.f() * sum;
}

double relativeWordFrequencyWeight(const PhraseView& v) {
  double product = 1.0;
  for (int32_t j = 0; j < v.L(); ++j)
    if (v.letters(j)) product = (corpus.averageFrequency / v.F(j)) * product;
  return (v.f() * product) * v.L();
}

double probabilisticWeight(const PhraseView& v) {
  const double N = PhraseView::N(), L = v.L(), k = v.k();
  const double G = logFactorial(v.p.count);
  double C = 0.0;
  for (uint32_t i = 1; i <= v.p.count; ++i) C += logCount(N - i * L + 1);
  double logs = 0.0;
  for (int32_t j = 0; j < v.L(); ++j) logs += std::log(v.F(j));
  const double E = k * (logs - L * std::log(N));
  double Q = 1.0;
  for (int32_t j = 0; j < v.L(); ++j) Q *= v.F(j) / N;
  const double R = Q < 1.0 ? (N - k * L) * std::log(1.0 - Q) : 0.0;
  return 0.0 - (-G + C + E + R);
}

double probabilisticBWeight(const PhraseView& v) {
  const double N = PhraseView::N(), L = v.L();
  double sum = 0.0;
  for (uint32_t i = 1; i <= v.p.count; ++i) {
    sum += logCount(N - i * L + 1);
    for (int32_t j = 0; j < v.L(); ++j)
      if (v.F(j) >= i) sum += std::log(v.F(j) - i + 1);
    double Q = 1.0;
    for (int32_t j = 0; j < v.L(); ++j)
      if (v.F(j) > i) Q = ((v.F(j) - i) / N) * Q;
    if (1.0 - Q > 0.0) sum += (N - i * L) * std::log(1.0 - Q);
  }
  sum -= std::log(N) * (L * v.k());
  sum -= logFactorial(v.p.count);
  return 0.0 - sum;
}

}  // namespace

double logFactorial(uint32_t n) {
  if (n < logFactorialTableSize) return logFactorialTable[n];
  double sum = logFactorialTable[logFactorialTableSize - 1];
  for (uint32_t i = logFactorialTableSize; i <= n && i != 0; ++i) sum += std::log(i);
  return sum;
}

double phraseWeight(WeightFunction f, const phrase& p) {
  const PhraseView v{p};
  switch (f) {
    case WeightFunction::phraseFrequency: return v.f();
    case WeightFunction::phraseLength: return v.L();
    case WeightFunction::frequencyTimesLength: return static_cast<double>(uint64_t{p.frequency} * uint64_t(p.length));
    case WeightFunction::inverseWordFrequency: return inverseWordFrequencyWeight(v);
    case WeightFunction::relativeWordFrequency: return relativeWordFrequencyWeight(v);
    case WeightFunction::probabilistic: return probabilisticWeight(v);
    case WeightFunction::probabilisticB: return probabilisticBWeight(v);
  }
  return 0.0;
}

void computeWeights() {
  const WeightFunction f = settings.weightFunction;
  if (f == WeightFunction::probabilistic || f == WeightFunction::probabilisticB) fillLogFactorialTable();
  for (type& t : corpus.types)
    for (phrase* p = t.phraseList; p; p = p->next) p->weight = phraseWeight(f, *p);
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
