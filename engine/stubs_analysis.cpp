// Placeholders until the analysis lands.
#include "collection.h"
#include "discovery.h"
#include "figures.h"
#include "selection.h"
#include "weights.h"

namespace iterlex {

// The starting pair fits the default fuzzyLevel of 0, which accepts every occurrence.
// setFuzzyLevel stores the level and leaves both of these as they are.
RangeScan rangeScan = findRepeats;
OccurrenceTest occurrenceTest = acceptAny;
double fuzzyFactor = 0.0;
void setFuzzyLevel(int32_t level) { settings.fuzzyLevel = level; }
int32_t getFuzzyLevel() { return settings.fuzzyLevel; }
void scanRanges() {}
void findRepeats(token*, token*, bool, bool) {}
void findSentenceRepeats(token*, token*, bool, bool) {}
token* searchRepeat(token*, token*) { return nullptr; }
// All three tests accept whatever they are given, so the result is the same whichever one
// occurrenceTest holds, and neither fuzzyFactor nor fuzzyAllowance enters into it.
bool acceptAny(const token*, int32_t, const token*, const token*) { return true; }
bool acceptWholeSentence(const token*, int32_t, const token*, const token*) { return true; }
bool acceptFuzzy(const token*, int32_t, const token*, const token*) { return true; }
int64_t fuzzyAllowance(int32_t) { return 0; }
bool withinOneFile(const token*, int32_t) { return true; }

void addPhrase(type*, token*, int32_t, int32_t) {}
// Sets hasPhraseTable even though the table is left empty, so the flag says that collection has
// run, not that phrases exist. The 0 returned agrees with the cleared table.
uint32_t collectPhrases() {
  corpus.PhraseTable.clear();
  corpus.hasPhraseTable = true;
  return 0;
}
uint64_t countPhrases() { return 0; }
uint64_t countOccurrences(type*) { return 0; }

void selectPass() {}
// 0 ranks every pair as equal, so a sort using this has no preferred order.
int byWeightDescending(const phrase*, const phrase*) { return 0; }
uint64_t claimAll() { return 0; }
uint64_t claimPerFile() { return 0; }
uint32_t claimOccurrences(phrase*, token*, bool) { return 0; }
uint32_t claimInFile(phrase*, bool, token*, token*) { return 0; }
void confirmInFile(phrase*, token*, token*) {}
uint32_t releaseInFile(phrase*, token*, token*) { return 0; }
void markFinal() {}
void countUnmatched() {}

void computeWeights() {}
void setWeightFunction(WeightFunction f) { settings.weightFunction = f; }
bool isWeightFunction(WeightFunction f) { return settings.weightFunction == f; }
double logFactorial(uint32_t) { return 0.0; }
double phraseWeight(WeightFunction, const phrase&) { return 0.0; }
// The switch has no default, so a compiler can warn when a new enumerator lacks a text.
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
  // Reached only by a value outside the enumerators, such as a cast integer; without it the
  // function would end with no return value.
  return "";
}
const char* weightSentence(WeightFunction) { return ""; }

AnalysisResults results;
void setPhraseChartSink(PhraseChartSink*) {}
void leastSquareFitter::addPoint(double, double) {}
// addPoint keeps nothing, so slope and intercept give this same 1e31 however many points were
// added.
double leastSquareFitter::slope() const { return 1e31; }
double leastSquareFitter::intercept() const { return 1e31; }
double computeRepetitiveness() { return 1.0; }
double fileSimilarity(uint32_t) { return 0.0; }
void fitAndAccumulate() {}
// These getters compute nothing: they pass on what corpus and results hold at the time of the
// call.
uint32_t getTypeCount() { return corpus.typeCount; }
uint32_t getFiducialTextLength() { return results.fiducialTextLength; }
uint32_t getReducedTextLength() { return results.reducedTextLength; }
uint32_t getUnmatchedTokens() { return corpus.unmatchedTokens; }
// Takes one token per sentence off the total: 120 tokens in 7 sentences give 113. sentenceCount
// must not exceed tokenCount, and the difference has to fit in a signed 32-bit value.
int32_t getWordTokenCount() { return static_cast<int32_t>(corpus.tokenCount - corpus.sentenceCount); }

}  // namespace iterlex
