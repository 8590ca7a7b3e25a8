// The phrase list page: the settings of the run, the per-file similarities,
// the figures and a table of the listed phrases in rank order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/outputset.h"
#include "engine/status.h"

namespace iterlex {

// Selects the settings lines of the page, one bit a line, in page order.
enum PhraseListSections : unsigned {
  SectionTask = 0x01,
  SectionCaseSensitivity = 0x02,
  SectionFuzzyLevel = 0x04,
  SectionWordsPerPhrase = 0x08,
  SectionPasses = 0x10,
  SectionWeightFunction = 0x20,
  SectionRepetitiveness = 0x40,
  SectionFit = 0x80,
  AllSections = 0xFF,
};

// The numeric columns of the table; the phrase column is always there.
struct PhraseColumns {
  bool number = true;
  bool count = true;
  bool weight = true;
  bool accumulated = true;  // "Acc. repetitiveness"
};

// One row of the table of listed phrases, as the page numbers and shows it.
struct ListedPhrase {
  long rank = 0;             // the phrase number of the page, from 1
  std::string words;         // the page's words (see writePhraseRow) in UTF-8
  int32_t wordCount = 0;     // the phrase's length in tokens
  uint32_t count = 0;        // occurrences claimed in the last pass
  uint32_t frequency = 0;    // occurrences found
  double weight = 0.0;
  double repetitivenessSoFar = 0.0;  // "Acc. repetitiveness"
};

// The listed phrases of the last run in rank order, for tables that other
// programs read; none before the first run. The words are converted to UTF-8
// from the texts as read: from Latin-1 when the program-wide decoder state
// says the texts are not UTF-8, else with every invalid sequence as U+FFFD.
std::vector<ListedPhrase> listedPhrases(bool morphs);

// Writes the whole page to out from the state the last run left. fileNames and
// similarities are the run's list and values (entry i belongs to name i); the
// similarities are listed when there are two names or more and similarities is
// not null. The settings lines show the settings in force now. Writes nothing
// before the first run or when out is null.
void writePhraseList(const std::vector<std::string>& fileNames, const double* similarities, bool morphs,
                     std::FILE* out, unsigned sections, PhraseColumns columns);

// Writes the row of one phrase when it is listed (count at least 2) and says
// whether it did. With rowStart null nothing goes before the cells; with rowEnd
// null the row ends with a bare line feed. With morphs set the words of the
// phrase (characters of a morph) are written without separator.
bool writePhraseRow(const phrase& p, bool morphs, std::FILE* out, long number, PhraseColumns columns,
                    const char* rowStart, const char* rowEnd);

// What the user is told the page is, when it would overwrite an input.
inline constexpr const char* phraseListPageWhat = "the phrase list page";

// Writes the page into the file path with every section and every column,
// whole or not at all (see OutputSet). With outputs given, the page joins that
// set and takes its place when the caller commits the set; otherwise at once.
// Fails with CannotWrite when the file cannot be created or written. Before
// the first run the file is created empty.
Status writePhraseListFile(const std::string& path, const std::vector<std::string>& fileNames,
                           const double* similarities, bool morphs, OutputSet* outputs = nullptr);

}  // namespace iterlex
