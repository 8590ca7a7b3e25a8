/*
 * Writes a finished run to a stream, as text or as one JSON object. For text, the task decides the
 * body: the version task gets one similarity per file, any other task the figures, and the
 * processing time closes both. The report is only read.
 */
#include "cli/report.h"

#include <algorithm>

#include "exchange/figuresjson.h"

namespace iterlex::cli {

namespace {

void printFigures(std::FILE* out, const RunFigures& f) {
  std::fprintf(out,
               "Repetitiveness (phrase & sentence level)\n"
               "  text length         = %u\n"
               "  reduced text length = %u\n"
               "  repetitiveness      = %f\n\n",
               f.fiducialTextLength, f.reducedTextLength, f.repetitiveness);

  // Made into strings first, since the longest one sets the column width: lengths 3, 2 and 4 give
  // width 4, and the shorter numbers are padded on the left.
  const std::string unmatched = std::to_string(f.unmatchedTokens), repeated = std::to_string(f.sumOfPhrases),
                    reduced = std::to_string(f.reducedTextLength);
  const int width = static_cast<int>(std::max({unmatched.size(), repeated.size(), reduced.size()}));
  std::fprintf(out,
               "The reduced text length is computed as follows:\n"
               "  Non-repeated text:     %*s  %s\n"
               "  Repeated text:       + %*s\n"
               "  Reduced text length:   %*s\n\n",
               width, unmatched.c_str(), unmatchedShareText(f).c_str(), width, repeated.c_str(), width,
               reduced.c_str());

  std::fprintf(out,
               "Repetitiveness (word level)\n"
               "  tokens         = %d\n"
               "  types          = %u\n",
               f.wordTokenCount, f.typeCount);
  // Without a value the line is left out.
  if (f.wordRepetitiveness) std::fprintf(out, "  repetitiveness = %f\n", *f.wordRepetitiveness);
}

void printSimilarities(std::FILE* out, const RunReport& r) {
  std::fputs("Similarity to all other selected texts (percents):\n", out);
  size_t width = 0;
  for (const std::string& name : r.files) width = std::max(width, name.size());
  // similarities runs parallel to files, so it needs an entry for every file. The cast cuts off
  // the fraction: 0.999 prints as 99, and 100 appears only from 1.0 on.
  for (size_t i = 0; i < r.files.size(); ++i)
    std::fprintf(out, "  %-*s  %3d %%\n", static_cast<int>(width), r.files[i].c_str(),
                 static_cast<int>(r.figures.similarities[i] * 100));
}

}  // namespace

std::string processingTime(std::clock_t cpuTicks) {
  // Widened to 64 bits and multiplied before the division, so that only parts of a millisecond are
  // lost: at 1,000,000 ticks a second, 1,234,567 ticks give 1234.
  return processingTimeText(static_cast<int64_t>(cpuTicks) * 1000 / CLOCKS_PER_SEC);
}

void printText(std::FILE* out, const RunReport& report) {
  if (report.task == exchange::Task::version)
    printSimilarities(out, report);
  else
    printFigures(out, report.figures);
  std::fprintf(out, "\nProcessing time: %s\n", processingTime(report.cpuTicks).c_str());
}

void printJson(std::FILE* out, const RunReport& report) {
  std::fprintf(out, "%s\n", exchange::jsonText(exchange::figuresJson(report)).c_str());
}

}  // namespace iterlex::cli
