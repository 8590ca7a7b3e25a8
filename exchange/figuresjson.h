// The figures of a run as one JSON object: what iterlex-cli --json prints and
// the "figures" member of the JSON phrase table.
#pragma once

#include <nlohmann/json.hpp>

#include "exchange/runreport.h"

namespace iterlex::exchange {

// The keys, in this order: task, repetitiveness, typeCount, wordTokenCount,
// fiducialTextLength, reducedTextLength, unmatchedTokens, sumOfPhrases,
// wordRepetitiveness (null without types), fitIntercept, fitSlope,
// listedPhrases, files (one {name, similarity} per file) and cpuSeconds.
nlohmann::ordered_json figuresJson(const RunReport& report);

// How the JSON outputs are written: two blanks of indent, and every byte
// sequence that is not UTF-8 (in a file name) as U+FFFD.
std::string jsonText(const nlohmann::ordered_json& json);

}  // namespace iterlex::exchange
