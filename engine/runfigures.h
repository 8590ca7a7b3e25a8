// The figures of a run, gathered in one record that the front ends format:
// what the main window's labels and iterlex-cli's output show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace iterlex {

struct RunFigures {
  double repetitiveness = 1.0;       // fiducialTextLength / reducedTextLength
  uint32_t typeCount = 0;
  int32_t wordTokenCount = 0;        // tokens that are not sentence delimiters
  uint32_t fiducialTextLength = 0;   // the text length rebuilt from the claims
  uint32_t reducedTextLength = 0;    // every claiming phrase counted once
  uint32_t unmatchedTokens = 0;      // free word tokens after the final marking
  int64_t sumOfPhrases = 0;          // reducedTextLength - unmatchedTokens; may be negative
  std::optional<double> wordRepetitiveness;  // wordTokenCount / typeCount; none without types
  // The share of the non-repeated text in the text length, in whole percents
  // rounded half up; none when the text length is 0.
  std::optional<uint32_t> unmatchedPercent;
  double fitIntercept = 0.0;         // phrase length = intercept + slope * ln(phrase number)
  double fitSlope = 0.0;
  uint32_t listedPhrases = 0;        // phrases that claimed at least two occurrences
  std::vector<double> similarities;  // one per input file name, in order
};

// The figures that the engine's state holds now, with the given similarities.
RunFigures currentRunFigures(std::vector<double> similarities);

// "( 17 % of all tokens in the text. )", or "( 0% of all tokens in the text. )"
// when the share is undefined.
std::string unmatchedShareText(const RunFigures& figures);

// A processing time as "S,MMM CPU s": whole seconds, a comma, milliseconds.
std::string processingTimeText(int64_t milliseconds);

}  // namespace iterlex
