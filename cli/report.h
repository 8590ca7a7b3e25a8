// What iterlex-cli prints after a run: the figures as the desktop program
// shows them, laid out for a terminal, or one JSON object.
#pragma once

#include <cstdint>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace iterlex::cli {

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
  std::clock_t cpuTicks = 0;

  // reducedTextLength - unmatchedTokens, which may be negative.
  int64_t sumOfPhrases() const { return int64_t{reducedTextLength} - int64_t{unmatchedTokens}; }
};

// Reads the figures from the engine after a run.
RunReport gatherReport(Task task, double repetitiveness, const std::vector<std::string>& files,
                       const std::vector<double>& similarities, std::clock_t cpuTicks);

// The processing time as "S,MMM CPU s" (whole seconds, comma, milliseconds).
std::string processingTime(std::clock_t cpuTicks);

void printText(std::FILE* out, const RunReport& report);
void printJson(std::FILE* out, const RunReport& report);

}  // namespace iterlex::cli
