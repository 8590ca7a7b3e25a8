#include "report.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/figures.h"
#include "engine/phraselist.h"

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
  for (const FileSimilarity& f : r.files) width = std::max(width, f.name.size());
  for (const FileSimilarity& f : r.files)
    std::fprintf(out, "  %-*s  %3d %%\n", static_cast<int>(width), f.name.c_str(), static_cast<int>(f.similarity * 100));
}

}  // namespace

RunReport gatherReport(Task task, double repetitiveness, const std::vector<std::string>& files,
                       const std::vector<double>& similarities, std::clock_t cpuTicks) {
  RunReport r;
  r.task = task;
  r.repetitiveness = repetitiveness;
  r.typeCount = getTypeCount();
  r.wordTokenCount = getWordTokenCount();
  r.fiducialTextLength = getFiducialTextLength();
  r.reducedTextLength = getReducedTextLength();
  r.unmatchedTokens = getUnmatchedTokens();
  r.fitIntercept = results.fitIntercept;
  r.fitSlope = results.fitSlope;
  r.listedPhrases = listedPhraseCount();
  for (size_t i = 0; i < files.size(); ++i) r.files.push_back({files[i], similarities[i]});
  r.cpuTicks = cpuTicks;
  return r;
}

std::string processingTime(std::clock_t cpuTicks) {
  const long long milliseconds = static_cast<long long>(cpuTicks) * 1000 / CLOCKS_PER_SEC;
  char text[64];
  std::snprintf(text, sizeof text, "%lld,%03lld CPU s", milliseconds / 1000, milliseconds % 1000);
  return text;
}

void printText(std::FILE* out, const RunReport& report) {
  if (report.task == Task::version)
    printSimilarities(out, report);
  else
    printFigures(out, report);
  std::fprintf(out, "\nProcessing time: %s\n", processingTime(report.cpuTicks).c_str());
}

void printJson(std::FILE* out, const RunReport& r) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const FileSimilarity& f : r.files) files.push_back({{"name", f.name}, {"similarity", f.similarity}});
  nlohmann::ordered_json json = {
      {"task", taskName(r.task)},
      {"repetitiveness", r.repetitiveness},
      {"typeCount", r.typeCount},
      {"wordTokenCount", r.wordTokenCount},
      {"fiducialTextLength", r.fiducialTextLength},
      {"reducedTextLength", r.reducedTextLength},
      {"unmatchedTokens", r.unmatchedTokens},
      {"sumOfPhrases", r.sumOfPhrases()},
      {"wordRepetitiveness", nullptr},
      {"fitIntercept", r.fitIntercept},
      {"fitSlope", r.fitSlope},
      {"listedPhrases", r.listedPhrases},
      {"files", files},
      {"cpuSeconds", static_cast<double>(r.cpuTicks) / CLOCKS_PER_SEC},
  };
  if (r.typeCount != 0) json["wordRepetitiveness"] = static_cast<double>(r.wordTokenCount) / r.typeCount;
  const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace iterlex::cli
