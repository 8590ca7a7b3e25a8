/*
 * Gathers the engine's figures for a finished run into one RunReport and turns that into JSON.
 * gatherReport copies from the engine's global results, so it must be called before they are reset
 * or overwritten; figuresJson then works from the report alone, and jsonText gives the text.
 */
#include "exchange/runreport.h"

#include "engine/figures.h"
#include "engine/phraselist.h"
#include "exchange/figuresjson.h"

namespace iterlex::exchange {

RunReport gatherReport(Task task, double repetitiveness, const std::vector<std::string>& files,
                       const std::vector<double>& similarities, int64_t cpuTicks, int64_t ticksPerSecond) {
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
  // Paired by index, so similarities must hold at least as many values as files.
  for (size_t i = 0; i < files.size(); ++i) r.files.push_back({files[i], similarities[i]});
  r.cpuTicks = cpuTicks;
  r.ticksPerSecond = ticksPerSecond;
  return r;
}

nlohmann::ordered_json figuresJson(const RunReport& r) {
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
      {"cpuSeconds", static_cast<double>(r.cpuTicks) / static_cast<double>(r.ticksPerSecond)},
  };
  // Stays null for a run without types, where the quotient is undefined; 300 tokens of 120 types
  // give 2.5. The cast avoids integer division.
  if (r.typeCount != 0) json["wordRepetitiveness"] = static_cast<double>(r.wordTokenCount) / r.typeCount;
  return json;
}

std::string jsonText(const nlohmann::ordered_json& json) {
  // Indents by two spaces and leaves non-ASCII characters unescaped. With the replace handler
  // invalid UTF-8 becomes U+FFFD, where the default handler would throw.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace iterlex::exchange
