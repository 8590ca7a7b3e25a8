/*
 * Turns the phrase table and token counts of the corpus into the shared results record, and feeds
 * the length fit to a chart if one is set. computeRepetitiveness derives both text lengths and
 * their ratio; fitAndAccumulate then fits the line and replaces the fiducial length with one
 * summed over listed phrases, leaving the ratio as it was.
 */
#include "engine/figures.h"

#include <cmath>

namespace iterlex {

AnalysisResults results;

namespace {

PhraseChartSink* chartSink = nullptr;

void clearChart() {
  if (chartSink) chartSink->clearPhraseChart();
}

void addChartPoint(double x, double y, int series) {
  if (chartSink) chartSink->addPhraseChartPoint(x, y, series);
}

// Fits phrase length against ln(phrase number) over the listed phrases of
// three or more tokens, and puts the points and the fitted line on the chart.
void fitPhraseLengths() {
  clearChart();
  leastSquareFitter fitter;
  uint32_t number = 1;
  for (const phrase& p : corpus.phrases) {
    // Skipped phrases take no number, so the first point always lies at ln(1) = 0.
    if (!isListed(p) || p.length < 3) continue;
    const double x = std::log(static_cast<double>(number)), y = p.length;
    fitter.addPoint(x, y);
    addChartPoint(x, y, 0);
    ++number;
  }
  if (corpus.phraseCount > 1) {
    results.fitIntercept = fitter.intercept();
    addChartPoint(0, results.fitIntercept, 1);
    results.fitSlope = fitter.slope();
    // The line's second end is where it falls to length 2: intercept 8 and slope -2 give x = 3. A
    // level line has no such x, so slope 0 is kept out of the division.
    if (results.fitSlope != 0)
      addChartPoint((2 - results.fitIntercept) / results.fitSlope, 2, 1);
    else
      addChartPoint(1, 2, 1);
  }
}

// textAfter and repetitivenessSoFar of every listed phrase, and the fiducial
// text length from the final claims.
void accumulate() {
  // Walking backwards lets one running sum serve: with count * length of 12 and then 6, the later
  // phrase gets 0 and the earlier one 6.
  uint32_t after = 0;
  for (auto it = corpus.phrases.rbegin(); it != corpus.phrases.rend(); ++it) {
    phrase& p = *it;
    if (!isListed(p)) continue;
    p.textAfter = static_cast<int32_t>(after);
    after += p.count * static_cast<uint32_t>(p.length);
  }
  results.fiducialTextLength = after + corpus.unmatchedTokens;
  const double words = static_cast<uint32_t>(getWordTokenCount());
  uint32_t reduced = corpus.unmatchedTokens;
  for (phrase& p : corpus.phrases) {
    if (!isListed(p)) continue;
    reduced += static_cast<uint32_t>(p.length);
    // The text with phrases up to this one counted once and later ones in full: 100 words, 60
    // unmatched, length 4 and 16 after give 100 / 80 = 1.25.
    p.repetitivenessSoFar = words / static_cast<uint32_t>(reduced + static_cast<uint32_t>(p.textAfter));
  }
}

}  // namespace

void setPhraseChartSink(PhraseChartSink* sink) { chartSink = sink; }
PhraseChartSink* phraseChartSink() { return chartSink; }

void leastSquareFitter::addPoint(double x, double y) {
  ++pointCount;
  sumX += x;
  sumY += y;
  sumXX += x * x;
  sumXY += x * y;
}

double leastSquareFitter::slope() const {
  const double d = pointCount * sumXX - sumX * sumX;
  // Without points, or with every x the same, no slope is determined. A single point at x = 0
  // still gets its own height as intercept, since sumX is 0.
  if (d == 0) return 1e31;
  return (pointCount * sumXY - sumX * sumY) / d;
}

double leastSquareFitter::intercept() const {
  if (pointCount == 0) return 1e31;
  return (sumY - slope() * sumX) / pointCount;
}

double computeRepetitiveness() {
  if (corpus.hasPhraseTable) {
    results.fiducialTextLength = results.reducedTextLength = corpus.unmatchedTokens;
    for (const phrase& p : corpus.phrases) {
      // A phrase claimed once counts here, though it is not listed; it adds the same length to
      // both sums.
      if (p.count == 0) continue;
      results.fiducialTextLength += p.count * static_cast<uint32_t>(p.length);
      results.reducedTextLength += static_cast<uint32_t>(p.length);
    }
  }
  results.repetitiveness = results.reducedTextLength > 0
                               ? static_cast<double>(results.fiducialTextLength) / results.reducedTextLength
                               : 1.0;
  return results.repetitiveness;
}

double fileSimilarity(uint32_t i) {
  if (i >= corpus.fileCount) return 0.0;
  const filedata& file = corpus.files[i];
  // The next entry's firstToken ends this file, so files must hold one entry past the last file.
  // With 50 tokens, 5 delimiters and 9 unmatched, the share is 36 / 45 = 0.8.
  const int64_t n = (corpus.files[i + 1].firstToken - file.firstToken) - int64_t{file.sentences};
  if (n <= 0) return 0.0;
  return static_cast<double>(n - file.unmatched) / static_cast<double>(n);
}

void fitAndAccumulate() {
  fitPhraseLengths();
  if (corpus.hasPhraseTable) accumulate();
}

uint32_t getTypeCount() { return corpus.typeCount; }
uint32_t getFiducialTextLength() { return results.fiducialTextLength; }
uint32_t getReducedTextLength() { return results.reducedTextLength; }
uint32_t getUnmatchedTokens() { return corpus.unmatchedTokens; }
int32_t getWordTokenCount() { return static_cast<int32_t>(corpus.tokenCount - corpus.sentenceCount); }

uint32_t listedPhraseCount() {
  uint32_t listed = 0;
  for (const phrase& p : corpus.phrases) listed += isListed(p);
  return listed;
}

}  // namespace iterlex
