#include "cli/report.h"

#include <algorithm>

namespace iterlex::cli {

namespace {

void printFigures(std::FILE* out, const RunFigures& f) {
  std::fprintf(out,
               "Repetitiveness (phrase & sentence level)\n"
               "  text length         = %u\n"
               "  reduced text length = %u\n"
               "  repetitiveness      = %f\n\n",
               f.fiducialTextLength, f.reducedTextLength, f.repetitiveness);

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
  if (f.wordRepetitiveness) std::fprintf(out, "  repetitiveness = %f\n", *f.wordRepetitiveness);
}

void printSimilarities(std::FILE* out, const RunReport& r) {
  std::fputs("Similarity to all other selected texts (percents):\n", out);
  size_t width = 0;
  for (const std::string& name : r.files) width = std::max(width, name.size());
  for (size_t i = 0; i < r.files.size(); ++i)
    std::fprintf(out, "  %-*s  %3d %%\n", static_cast<int>(width), r.files[i].c_str(),
                 static_cast<int>(r.figures.similarities[i] * 100));
}

}  // namespace

std::string processingTime(std::clock_t cpuTicks) {
  return processingTimeText(static_cast<int64_t>(cpuTicks) * 1000 / CLOCKS_PER_SEC);
}

void printText(std::FILE* out, const RunReport& report) {
  if (report.task == Task::version)
    printSimilarities(out, report);
  else
    printFigures(out, report.figures);
  std::fprintf(out, "\nProcessing time: %s\n", processingTime(report.cpuTicks).c_str());
}

nlohmann::ordered_json figuresJson(const RunReport& r) {
  const RunFigures& f = r.figures;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (size_t i = 0; i < r.files.size(); ++i) files.push_back({{"name", r.files[i]}, {"similarity", f.similarities[i]}});
  nlohmann::ordered_json json = {
      {"task", taskName(r.task)},
      {"repetitiveness", f.repetitiveness},
      {"typeCount", f.typeCount},
      {"wordTokenCount", f.wordTokenCount},
      {"fiducialTextLength", f.fiducialTextLength},
      {"reducedTextLength", f.reducedTextLength},
      {"unmatchedTokens", f.unmatchedTokens},
      {"sumOfPhrases", f.sumOfPhrases},
      {"wordRepetitiveness", nullptr},
      {"fitIntercept", f.fitIntercept},
      {"fitSlope", f.fitSlope},
      {"listedPhrases", f.listedPhrases},
      {"files", files},
      {"cpuSeconds", static_cast<double>(r.cpuTicks) / CLOCKS_PER_SEC},
  };
  if (f.wordRepetitiveness) json["wordRepetitiveness"] = *f.wordRepetitiveness;
  return json;
}

void printJson(std::FILE* out, const RunReport& report) {
  const std::string text = figuresJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace iterlex::cli
