/*
 * Turns a finished PairTable into CSV, JSON or an aligned text listing. All three writers walk the
 * table through one loop, so they see the pairs in the same order; only the listing then filters
 * and sorts them. The path overload picks the destination and checks for write errors, while the
 * functions that take a FILE* just write and leave error checking to their caller.
 */
#include "exchange/pairtable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/outputset.h"
#include "engine/pageframe.h"
#include "engine/pairpages.h"
#include "engine/utf8func.h"
#include "exchange/figuresjson.h"

namespace iterlex::exchange {

namespace {

// Calls visit(a, b, side) for every ordered pair in the order of the records.
template <class Visit>
void forEachOrderedPair(const PairTable& table, Visit visit) {
  // Both directions of a pair are visited because each has its own share. Three files give (0,1),
  // (0,2), (1,0), (1,2), (2,0), (2,1); fewer than two give nothing.
  for (uint32_t a = 0; a < table.fileCount(); ++a)
    for (uint32_t b = 0; b < table.fileCount(); ++b)
      if (a != b) visit(a, b, table.side(a, b));
}

}  // namespace

void writePairsCsv(std::FILE* out, const PairTable& table) {
  // Converted once up front, since with n files each name appears in 2(n - 1) records.
  std::vector<std::string> names;
  for (const std::string& name : table.names) names.push_back(asUtf8(name, false));
  std::fputs("a,b,similarity,sharedTokens,wordTokens\r\n", out);
  forEachOrderedPair(table, [&](uint32_t a, uint32_t b, const PairSide& side) {
    writeCsvField(out, names[a]);
    std::putc(',', out);
    writeCsvField(out, names[b]);
    std::fprintf(out, ",%s,%u,%u\r\n", formatFixed(side.similarity).c_str(), side.shared, side.words);
  });
}

void writePairsJson(std::FILE* out, const PairTable& table, const AnalysisSettings& runSettings) {
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  forEachOrderedPair(table, [&](uint32_t a, uint32_t b, const PairSide& side) {
    // Names go in as raw bytes; jsonText replaces invalid UTF-8 when it dumps.
    pairs.push_back({{"a", table.names[a]},
                     {"b", table.names[b]},
                     {"similarity", side.similarity},
                     {"sharedTokens", side.shared},
                     {"wordTokens", side.words}});
  });
  const nlohmann::ordered_json json = {
      {"settings", settingsJson(runSettings)},
      {"files", table.names},
      {"pairs", std::move(pairs)},
  };
  std::fprintf(out, "%s\n", jsonText(json).c_str());
}

void writePairTable(std::FILE* out, PhraseTableFormat format, const PairTable& table,
                    const AnalysisSettings& runSettings) {
  if (format == PhraseTableFormat::json)
    writePairsJson(out, table, runSettings);
  else
    writePairsCsv(out, table);
}

Status writePairTable(const std::string& path, PhraseTableFormat format, const PairTable& table,
                      const AnalysisSettings& runSettings) {
  if (path != standardOutputName) {
    return writeOutputFile(path, [&](std::FILE* out) {
      writePairTable(out, format, table, runSettings);
      return Status{};
    });
  }
  writePairTable(stdout, format, table, runSettings);
  // Cleared so that an old error is not reported as the reason. If an earlier write had already
  // set the stream's error flag, fflush may succeed and leave errno at 0, and then EIO supplies
  // the text.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return {};
  return Status::failure(StatusCode::CannotWrite, path,
                         std::string("Cannot write the standard output: ") + std::strerror(errno ? errno : EIO));
}

void writePairsText(std::FILE* out, const PairTable& table, double percent) {
  struct Row {
    uint32_t a, b;
    PairSide side;
  };
  std::vector<Row> rows;
  forEachOrderedPair(table, [&](uint32_t a, uint32_t b, const PairSide& side) {
    if (shareReaches(side, percent)) rows.push_back({a, b, side});
  });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& x, const Row& y) { return x.side.similarity > y.side.similarity; });
  // Widths are counted in bytes, which is also how printf pads %-*s.
  size_t widthA = 1, widthB = 1;
  for (const Row& row : rows) {
    widthA = std::max(widthA, table.names[row.a].size());
    widthB = std::max(widthB, table.names[row.b].size());
  }
  // percentText takes a share, not a percentage, so a threshold of 50 is passed as 0.5.
  std::fprintf(out, "Pairs in which A's share of words recurring in B reaches %s %%, most similar first:\n",
               percentText(percent / 100.0).c_str());
  if (rows.empty()) std::fputs("  (none)\n", out);
  for (const Row& row : rows)
    std::fprintf(out, "  %-*s  %-*s  %6s %%\n", static_cast<int>(widthA), table.names[row.a].c_str(),
                 static_cast<int>(widthB), table.names[row.b].c_str(), percentText(row.side.similarity).c_str());
}

}  // namespace iterlex::exchange
