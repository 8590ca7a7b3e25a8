// The figures of a run: repetitiveness, text lengths, per-file similarity, the
// least-squares fit of phrase length against log rank, and the cumulative
// figures of the listed phrases (those whose count is at least 2).
#pragma once

#include <cstdint>

#include "engine/corpus.h"

namespace iterlex {

struct AnalysisResults {
  double repetitiveness = 1.0;      // fiducialTextLength / reducedTextLength; 1.0 before any run
  uint32_t reducedTextLength = 0;   // unmatched tokens + the length of every claiming phrase
  uint32_t fiducialTextLength = 0;  // unmatched tokens + count * length over the claiming phrases
  double fitIntercept = 0.0;        // phrase length = intercept + slope * ln(phrase number)
  double fitSlope = 0.0;
};

extern AnalysisResults results;

// What the chart window offers the engine: series 0 holds the phrases, series 1
// the two end points of the fitted line.
class PhraseChartSink {
 public:
  virtual ~PhraseChartSink() = default;
  virtual void clearPhraseChart() = 0;
  virtual void addPhraseChartPoint(double x, double y, int series) = 0;
};

// The chart the engine feeds, or null (the default) for none. Not owned.
void setPhraseChartSink(PhraseChartSink* sink);
// The chart the engine feeds now, or null.
PhraseChartSink* phraseChartSink();

// Accumulates a straight-line fit.
struct leastSquareFitter {
  double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
  uint32_t pointCount = 0;

  void addPoint(double x, double y);
  double slope() const;      // 1e31 when undetermined
  double intercept() const;  // 1e31 without points
};

// After the last pass: sets fiducialTextLength, reducedTextLength and repetitiveness.
double computeRepetitiveness();
// Share of file i's word tokens that lie in claimed occurrences; 0.0 without word tokens.
double fileSimilarity(uint32_t i);
// After the final marking: the fit, the chart's points and the cumulative figures.
void fitAndAccumulate();

uint32_t getTypeCount();
uint32_t getFiducialTextLength();
uint32_t getReducedTextLength();
uint32_t getUnmatchedTokens();
int32_t getWordTokenCount();  // tokens that are not sentence delimiters
// The number of listed phrases of the last run; 0 before the first run.
uint32_t listedPhraseCount();

}  // namespace iterlex
