// The listed phrases of the last run as a table for other programs: CSV
// (RFC 4180: a header row, CRLF line ends, a field quoted when it holds a
// comma, a quote or a line break) or one JSON object that also carries the
// run's settings and figures. Both programs write these, byte for byte alike.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/phraselist.h"
#include "engine/settings.h"
#include "engine/status.h"
#include "exchange/runreport.h"

namespace iterlex::exchange {

enum class PhraseTableFormat { csv, json };

// The name that stands for the standard output.
inline constexpr const char* standardOutputName = "-";
// What a phrase table file is, in the words the user is told.
inline constexpr const char* phraseTableWhat = "the phrase table";

// The settings of a run as the JSON tables carry them: caseSensitive,
// fuzzyLevel, minWords, maxWords (null when unlimited), passes, weightFunction.
nlohmann::ordered_json settingsJson(const AnalysisSettings& runSettings);

// A field of a CSV record: quoted when it holds a comma, a quote or a line
// break, its quotes doubled.
void writeCsvField(std::FILE* out, const std::string& text);

// JSON for a name ending in ".json" (in any case), else CSV.
PhraseTableFormat formatForFileName(std::string_view name);

// The header "rank,words,wordCount,count,frequency,weight,cumulativeRepetitiveness"
// and one record per row; weight and cumulative repetitiveness with six
// decimals and a full stop, as on the phrase list page.
void writePhrasesCsv(std::FILE* out, const std::vector<ListedPhrase>& rows);

// {"settings": {caseSensitive, fuzzyLevel, minWords, maxWords (null when
// unlimited), passes, weightFunction}, "figures": the object of
// iterlex-cli --json, "phrases": [{rank, words, wordCount, count, frequency,
// weight, cumulativeRepetitiveness}, ...]}, and a line feed.
void writePhrasesJson(std::FILE* out, const RunReport& report, const AnalysisSettings& runSettings,
                      const std::vector<ListedPhrase>& rows);

// Writes the table of the last run's listed phrases to out. report and
// runSettings are those of that run.
void writePhraseTable(std::FILE* out, PhraseTableFormat format, const RunReport& report,
                      const AnalysisSettings& runSettings);

// Writes the table to path, whole or not at all, or to the standard output
// when path is "-". Fails with CannotWrite ("Cannot write PATH: reason", or
// "Cannot write the standard output: reason") when it cannot be written.
Status writePhraseTable(const std::string& path, PhraseTableFormat format, const RunReport& report,
                        const AnalysisSettings& runSettings);

}  // namespace iterlex::exchange
