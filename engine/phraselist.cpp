/*
 * Presents the phrases that the last run left in corpus.phrases, either as an HTML page or as rows
 * in memory. writePhraseList lays the page out from top to bottom: page header, settings lines,
 * table head, one row for each listed phrase, page end. writePhraseListFile wraps that in a
 * callback for the output code, while listedPhrases builds its rows without any stream. No figure
 * is computed here: everything comes from the shared corpus, results, settings and utf8 state, so
 * a run has to come first. Both forms skip unlisted phrases and number the rest without gaps, so
 * their numbers agree.
 */
#include "engine/phraselist.h"

#include "engine/figures.h"
#include "engine/pageframe.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"

namespace iterlex {

namespace {

void writeFuzzyLevel(std::FILE* out) {
  std::fputs("<p>fuzzy match level: ", out);
  // Only the four levels grouped here get a percent sign: 85 prints as "85%", but a level outside
  // the list, say 60, as a bare "60".
  switch (const int32_t level = settings.fuzzyLevel) {
    case 0: std::fputs("no limit", out); break;
    case 50:
    case 75:
    case 85:
    case 95: std::fprintf(out, "%d%%", level); break;
    case 100: std::fputs("sentence", out); break;
    default: std::fprintf(out, "%d", level); break;
  }
  std::fputs("</p>\n", out);
}

void writeWordsPerPhrase(std::FILE* out) {
  // A maximum below the minimum stands for no upper limit: 3 and 0 print "3 - unlimited", while 3
  // and 3 print "3 - 3".
  if (settings.maxWords < settings.minWords)
    std::fprintf(out, "<p>words/phrase: %d - unlimited</p>\n", settings.minWords);
  else
    std::fprintf(out, "<p>words/phrase: %d - %d</p>\n", settings.minWords, settings.maxWords);
}

// The array carries no length, so it must hold at least one value for each name.
void writeSimilarities(std::FILE* out, const std::vector<std::string>& fileNames, const double* similarities) {
  std::fputs("<p>alikeness:</p>\n", out);
  for (size_t i = 0; i < fileNames.size(); ++i) {
    std::fputs("<p>", out);
    writeText(out, fileNames[i]);
    std::fprintf(out, ": %s</p>\n", formatFixed(similarities[i]).c_str());
  }
}

void writeSettings(std::FILE* out, const std::vector<std::string>& fileNames, const double* similarities,
                   unsigned sections) {
  if (sections & SectionTask)
    std::fprintf(out, "<p>task: %s</p>\n", settings.versionComparison ? "version comparison" : "repetitiveness checking");
  // No section bit governs these lines, so they appear even when sections is 0.
  if (fileNames.size() >= 2 && similarities) writeSimilarities(out, fileNames, similarities);
  if (sections & SectionCaseSensitivity)
    std::fprintf(out, "<p>case sensitive: %s</p>\n", settings.caseSensitive ? "yes" : "no");
  if (sections & SectionFuzzyLevel) writeFuzzyLevel(out);
  if (sections & SectionWordsPerPhrase) writeWordsPerPhrase(out);
  if (sections & SectionPasses) std::fprintf(out, "<p>passes: %d</p>\n", settings.passes);
  if (sections & SectionWeightFunction) {
    std::fputs("<p>", out);
    writeText(out, weightSentence(settings.weightFunction));
    std::fputs("</p>\n", out);
  }
  // From here on the values come from results, not settings: changing a setting after the run
  // alters the lines above but not these.
  if (sections & SectionRepetitiveness)
    std::fprintf(out, "<p>repetitiveness = %s</p>\n", formatFixed(results.repetitiveness).c_str());
  if (sections & SectionFit)
    std::fprintf(out, "<p>phrase length = %s + %s * log(phrase #)</p>\n", formatFixed(results.fitIntercept).c_str(),
                 formatFixed(results.fitSlope).c_str());
}

void writeTableHead(std::FILE* out, PhraseColumns columns) {
  std::fputs("<table><colgroup>", out);
  // Each flag counts as 0 or 1. The heading cells below and the cells in writePhraseRow must keep
  // the same order, or figures land under the wrong heading.
  const int numeric = columns.number + columns.count + columns.weight + columns.accumulated;
  for (int i = 0; i < numeric; ++i) std::fputs("<col align=\"right\" />", out);
  std::fputs("<col align=\"left\" /></colgroup>\n<thead><tr>", out);
  if (columns.number) std::fputs("<td>#</td>", out);
  if (columns.count) std::fputs("<td>count</td>", out);
  if (columns.weight) std::fputs("<td>weight</td>", out);
  if (columns.accumulated) std::fputs("<td>Acc. repetitiveness</td>", out);
  std::fputs("</tr></thead><tbody>\n", out);
}

}  // namespace

std::vector<ListedPhrase> listedPhrases(bool morphs) {
  std::vector<ListedPhrase> rows;
  rows.reserve(listedPhraseCount());
  std::string words;  // one buffer for the bytes of every row's words
  for (const phrase& p : corpus.phrases) {
    if (!isListed(p)) continue;
    words.clear();
    for (int32_t i = 0; i < p.length; ++i) {
      if (i > 0 && !morphs) words += ' ';
      words += typeText(p.tokens[i]);
    }
    // The rank is taken before the row is added, so the first row gets 0 + 1. The words are
    // converted only once joined, so with morphs set a UTF-8 sequence spread over neighbouring
    // tokens is still seen whole.
    rows.push_back({static_cast<long>(rows.size()) + 1, asUtf8(words, !utf8.utf8), p.length, p.count, p.frequency,
                    p.weight, p.repetitivenessSoFar});
  }
  return rows;
}

bool writePhraseRow(const phrase& p, bool morphs, std::FILE* out, long number, PhraseColumns columns,
                    const char* rowStart, const char* rowEnd) {
  // This comes before any output, so a false return means that out is untouched.
  if (!isListed(p)) return false;
  if (rowStart) std::fputs(rowStart, out);
  if (columns.number) std::fprintf(out, "<td>%4ld</td>", number);
  if (columns.count) std::fprintf(out, "<td>%4ld</td>", static_cast<long>(p.count));
  if (columns.weight) std::fprintf(out, "<td>%s</td>", formatFixed(p.weight, 9).c_str());
  if (columns.accumulated) std::fprintf(out, "<td>%s</td>", formatFixed(p.repetitivenessSoFar, 9).c_str());
  std::fputs("<td>", out);
  for (int32_t i = 0; i < p.length; ++i) {
    if (i > 0 && !morphs) std::putc(' ', out);
    writeText(out, typeText(p.tokens[i]));
  }
  std::fputs("</td>", out);
  std::fputs(rowEnd ? rowEnd : "\n", out);
  return true;
}

void writePhraseList(const std::vector<std::string>& fileNames, const double* similarities, bool morphs,
                     std::FILE* out, unsigned sections, PhraseColumns columns) {
  if (!out || !corpus.hasPhraseTable) return;
  writePageHeader(out);
  writeSettings(out, fileNames, similarities, sections);
  writeTableHead(out, columns);
  long number = 1;
  for (const phrase& p : corpus.phrases) {
    // Only a written row uses up a number: phrases with counts 5, 1 and 3 give rows 1 and 2.
    if (writePhraseRow(p, morphs, out, number, columns, "<tr>", "</tr>\n")) ++number;
  }
  std::fputs("</tbody></table>\n", out);
  writePageEnd(out);
}

Status writePhraseListFile(const std::string& path, const std::vector<std::string>& fileNames,
                           const double* similarities, bool morphs, OutputSet* outputs) {
  // writePhraseList returns nothing, so the callback reports success in every case, and a failed
  // write shows only in the state of the stream.
  const OutputWriter write = [&](std::FILE* out) {
    writePhraseList(fileNames, similarities, morphs, out, AllSections, PhraseColumns{});
    return Status{};
  };
  return outputs ? outputs->add(path, write) : writeOutputFile(path, write);
}

}  // namespace iterlex
