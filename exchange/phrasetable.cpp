/*
 * Serialises the phrases that the engine holds from its last run, as CSV rows or as a JSON object.
 * The rows are fetched once by writePhraseTable and handed to the writer for the chosen format,
 * and both destinations, file and standard output, go through that same function. writeCsvField
 * and settingsJson also serve the pair tables.
 */
#include "exchange/phrasetable.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/outputset.h"
#include "engine/pageframe.h"
#include "exchange/figuresjson.h"

namespace iterlex::exchange {

void writeCsvField(std::FILE* out, const std::string& text) {
  // Text without special characters, empty text included, goes out as it is. Otherwise say "hi"
  // becomes "say ""hi""", because a reader takes two quotes inside a quoted field as one.
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    std::fputs(text.c_str(), out);
    return;
  }
  std::putc('"', out);
  for (char c : text) {
    if (c == '"') std::putc('"', out);
    std::putc(c, out);
  }
  std::putc('"', out);
}

nlohmann::ordered_json settingsJson(const AnalysisSettings& s) {
  // maxWords starts as null to fix its place between minWords and passes: ordered_json keeps
  // insertion order, and the later assignment replaces the value without moving the key.
  nlohmann::ordered_json json = {
      {"caseSensitive", s.caseSensitive},
      {"fuzzyLevel", s.fuzzyLevel},
      {"minWords", s.minWords},
      {"maxWords", nullptr},
      {"passes", s.passes},
      {"weightFunction", weightName(s.weightFunction)},
  };
  if (s.maxWords > 0) json["maxWords"] = s.maxWords;
  return json;
}

namespace {

nlohmann::ordered_json phrasesJson(const std::vector<ListedPhrase>& rows) {
  nlohmann::ordered_json phrases = nlohmann::ordered_json::array();
  for (const ListedPhrase& row : rows) {
    phrases.push_back({
        {"rank", row.rank},
        {"words", row.words},
        {"wordCount", row.wordCount},
        {"count", row.count},
        {"frequency", row.frequency},
        {"weight", row.weight},
        {"cumulativeRepetitiveness", row.repetitivenessSoFar},
    });
  }
  return phrases;
}

}  // namespace

PhraseTableFormat formatForFileName(std::string_view name) {
  constexpr std::string_view json = ".json";
  // Without this check the size subtraction below would wrap around for names shorter than five
  // characters.
  if (name.size() < json.size()) return PhraseTableFormat::csv;
  const std::string_view ending = name.substr(name.size() - json.size());
  // The cast matters: tolower is undefined for negative char values other than EOF.
  for (size_t i = 0; i < json.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(ending[i])) != json[i]) return PhraseTableFormat::csv;
  return PhraseTableFormat::json;
}

void writePhrasesCsv(std::FILE* out, const std::vector<ListedPhrase>& rows) {
  std::fputs("rank,words,wordCount,count,frequency,weight,cumulativeRepetitiveness\r\n", out);
  for (const ListedPhrase& row : rows) {
    std::fprintf(out, "%ld,", row.rank);
    writeCsvField(out, row.words);
    std::fprintf(out, ",%d,%u,%u,%s,%s\r\n", row.wordCount, row.count, row.frequency, formatFixed(row.weight).c_str(),
                 formatFixed(row.repetitivenessSoFar).c_str());
  }
}

void writePhrasesJson(std::FILE* out, const RunReport& report, const AnalysisSettings& runSettings,
                      const std::vector<ListedPhrase>& rows) {
  const nlohmann::ordered_json json = {
      {"settings", settingsJson(runSettings)},
      {"figures", figuresJson(report)},
      {"phrases", phrasesJson(rows)},
  };
  std::fprintf(out, "%s\n", jsonText(json).c_str());
}

void writePhraseTable(std::FILE* out, PhraseTableFormat format, const RunReport& report,
                      const AnalysisSettings& runSettings) {
  // The rows come from engine state, not from report, so this must run before another analysis or
  // a reset replaces them.
  const std::vector<ListedPhrase> rows = listedPhrases(report.task == Task::morphs);
  if (format == PhraseTableFormat::json)
    writePhrasesJson(out, report, runSettings, rows);
  else
    writePhrasesCsv(out, rows);
}

Status writePhraseTable(const std::string& path, PhraseTableFormat format, const RunReport& report,
                        const AnalysisSettings& runSettings) {
  if (path != standardOutputName) {
    return writeOutputFile(path, [&](std::FILE* out) {
      writePhraseTable(out, format, report, runSettings);
      return Status{};
    });
  }
  writePhraseTable(stdout, format, report, runSettings);
  // A stale errno must not pass for the reason; EIO stands in when only the stream's error flag,
  // set by an earlier write, tells of the failure.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return {};
  return Status::failure(StatusCode::CannotWrite, path,
                         std::string("Cannot write the standard output: ") + std::strerror(errno ? errno : EIO));
}

}  // namespace iterlex::exchange
