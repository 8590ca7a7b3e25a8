// The weight functions that rank the phrases before every selection pass.
#pragma once

#include <cstdint>

#include "engine/corpus.h"
#include "engine/settings.h"

namespace iterlex {

// Sets every phrase's weight with the active weight function.
void computeWeights();

void setWeightFunction(WeightFunction f);
bool isWeightFunction(WeightFunction f);

// ln(n!), from a table for n below 1000.
double logFactorial(uint32_t n);

// The weight of one phrase under f, from its frequency, count, length and word types.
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

}  // namespace iterlex
