/*
 * Builds an insertion-ordered JSON object from a run's report and turns such objects into text.
 */
#include "exchange/figuresjson.h"

namespace iterlex::exchange {

nlohmann::ordered_json figuresJson(const RunReport& r) {
  const RunFigures& f = r.figures;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  // Names and similarities pair up by index, so f.similarities needs at least as many entries as
  // r.files.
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
      {"cpuSeconds", static_cast<double>(r.cpuTicks) / static_cast<double>(r.ticksPerSecond)},
  };
  // The key already stands as null, so assigning here changes its value but keeps its place in the
  // order.
  if (f.wordRepetitiveness) json["wordRepetitiveness"] = *f.wordRepetitiveness;
  return json;
}

std::string jsonText(const nlohmann::ordered_json& json) {
  // The default strict handler would throw on invalid UTF-8; false leaves valid non-ASCII
  // characters unescaped.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace iterlex::exchange
