// The figures of a run as both programs hand them on: gathered from the engine
// right after the run, and as the JSON object of iterlex-cli --json, which the
// JSON phrase table also carries.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "exchange/names.h"

namespace iterlex::exchange {

struct FileSimilarity {
  std::string name;
  double similarity = 0.0;
};

// The figures of the run just ended.
struct RunReport {
  Task task = Task::repetitiveness;
  double repetitiveness = 1.0;
  uint32_t typeCount = 0;
  int32_t wordTokenCount = 0;
  uint32_t fiducialTextLength = 0;
  uint32_t reducedTextLength = 0;
  uint32_t unmatchedTokens = 0;
  double fitIntercept = 0.0;
  double fitSlope = 0.0;
  uint32_t listedPhrases = 0;
  std::vector<FileSimilarity> files;
  int64_t cpuTicks = 0;  // processor time of the run
  int64_t ticksPerSecond = CLOCKS_PER_SEC;

  // reducedTextLength - unmatchedTokens, which may be negative.
  int64_t sumOfPhrases() const { return int64_t{reducedTextLength} - int64_t{unmatchedTokens}; }
};

// Reads the figures from the engine after a run; entry i of similarities
// belongs to file i.
RunReport gatherReport(Task task, double repetitiveness, const std::vector<std::string>& files,
                       const std::vector<double>& similarities, int64_t cpuTicks,
                       int64_t ticksPerSecond = CLOCKS_PER_SEC);

}  // namespace iterlex::exchange
