/*
 * Snapshots the engine's shared figures into one record and formats display text. The state is
 * read as it stands, so the run's figures and fit must be computed first.
 */
#include "engine/runfigures.h"

#include <cstdio>

#include "engine/figures.h"

namespace iterlex {

RunFigures currentRunFigures(std::vector<double> similarities) {
  RunFigures f;
  f.repetitiveness = results.repetitiveness;
  f.typeCount = getTypeCount();
  f.wordTokenCount = getWordTokenCount();
  f.fiducialTextLength = getFiducialTextLength();
  f.reducedTextLength = getReducedTextLength();
  f.unmatchedTokens = getUnmatchedTokens();
  // Widened before subtracting: 5 - 8 gives -3, where unsigned 32-bit arithmetic would wrap.
  f.sumOfPhrases = int64_t{f.reducedTextLength} - int64_t{f.unmatchedTokens};
  if (f.typeCount != 0) f.wordRepetitiveness = static_cast<double>(f.wordTokenCount) / f.typeCount;
  // Adding 0.5 before the truncating cast rounds half up: 1 of 8 gives 12.5, then 13.
  if (static_cast<int32_t>(f.fiducialTextLength) > 0)
    f.unmatchedPercent = static_cast<uint32_t>(f.unmatchedTokens * 100.0 / f.fiducialTextLength + 0.5);
  f.fitIntercept = results.fitIntercept;
  f.fitSlope = results.fitSlope;
  f.listedPhrases = listedPhraseCount();
  f.similarities = std::move(similarities);
  return f;
}

std::string unmatchedShareText(const RunFigures& figures) {
  if (!figures.unmatchedPercent) return "( 0% of all tokens in the text. )";
  return "( " + std::to_string(*figures.unmatchedPercent) + " % of all tokens in the text. )";
}

std::string processingTimeText(int64_t milliseconds) {
  char text[64];
  // Zero padding keeps the milliseconds at three digits: 61005 gives "61,005 CPU s", not "61,5 CPU
  // s".
  std::snprintf(text, sizeof text, "%lld,%03lld CPU s", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

}  // namespace iterlex
