#include "report.h"

#include <algorithm>

#include "exchange/figuresjson.h"

namespace iterlex::cli {

namespace {

// "( 17 % of all tokens in the text. )": the share of the non-repeated text,
// rounded half up.
std::string unmatchedShare(const RunReport& r) {
  if (static_cast<int32_t>(r.fiducialTextLength) <= 0) return "( 0% of all tokens in the text. )";
  const auto percent = static_cast<uint32_t>(r.unmatchedTokens * 100.0 / r.fiducialTextLength + 0.5);
  return "( " + std::to_string(percent) + " % of all tokens in the text. )";
}

void printFigures(std::FILE* out, const RunReport& r) {
  std::fprintf(out,
               "Repetitiveness (phrase & sentence level)\n"
               "  text length         = %u\n"
               "  reduced text length = %u\n"
               "  repetitiveness      = %f\n\n",
               r.fiducialTextLength, r.reducedTextLength, r.repetitiveness);

  const std::string unmatched = std::to_string(r.unmatchedTokens), repeated = std::to_string(r.sumOfPhrases()),
                    reduced = std::to_string(r.reducedTextLength);
  const int width = static_cast<int>(std::max({unmatched.size(), repeated.size(), reduced.size()}));
  std::fprintf(out,
               "The reduced text length is computed as follows:\n"
               "  Non-repeated text:     %*s  %s\n"
               "  Repeated text:       + %*s\n"
               "  Reduced text length:   %*s\n\n",
               width, unmatched.c_str(), unmatchedShare(r).c_str(), width, repeated.c_str(), width, reduced.c_str());

  std::fprintf(out,
               "Repetitiveness (word level)\n"
               "  tokens         = %d\n"
               "  types          = %u\n",
               r.wordTokenCount, r.typeCount);
  if (r.typeCount != 0)
    std::fprintf(out, "  repetitiveness = %f\n", static_cast<double>(r.wordTokenCount) / r.typeCount);
}

void printSimilarities(std::FILE* out, const RunReport& r) {
  std::fputs("Similarity to all other selected texts (percents):\n", out);
  size_t width = 0;
  for (const exchange::FileSimilarity& f : r.files) width = std::max(width, f.name.size());
  for (const exchange::FileSimilarity& f : r.files)
    std::fprintf(out, "  %-*s  %3d %%\n", static_cast<int>(width), f.name.c_str(), static_cast<int>(f.similarity * 100));
}

}  // namespace

std::string processingTime(int64_t cpuTicks, int64_t ticksPerSecond) {
  const long long milliseconds = static_cast<long long>(cpuTicks) * 1000 / ticksPerSecond;
  char text[64];
  std::snprintf(text, sizeof text, "%lld,%03lld CPU s", milliseconds / 1000, milliseconds % 1000);
  return text;
}

void printText(std::FILE* out, const RunReport& report) {
  if (report.task == exchange::Task::version)
    printSimilarities(out, report);
  else
    printFigures(out, report);
  std::fprintf(out, "\nProcessing time: %s\n", processingTime(report.cpuTicks, report.ticksPerSecond).c_str());
}

void printJson(std::FILE* out, const RunReport& report) {
  std::fprintf(out, "%s\n", exchange::jsonText(exchange::figuresJson(report)).c_str());
}

}  // namespace iterlex::cli
