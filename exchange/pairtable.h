// The pair table of a Version comparison for other programs and for the
// terminal: every ordered pair of files with the share of the first file's
// words that recur in the second (see engine/pairs.h). CSV (RFC 4180, as the
// phrase tables), one JSON object with the run's settings, or a text listing
// of the pairs that reach a threshold. Both programs write these alike.
#pragma once

#include <cstdio>
#include <string>

#include "engine/pairs.h"
#include "engine/settings.h"
#include "engine/status.h"
#include "exchange/phrasetable.h"

namespace iterlex::exchange {

// What a pair table file is, in the words the user is told.
inline constexpr const char* pairTableWhat = "the pair table";

// The header "a,b,similarity,sharedTokens,wordTokens" and one record per
// ordered pair (a, b), a != b: a from the first file to the last, and for
// each a, b in the same order. similarity is a's share in its pair with b
// with six decimals and a full stop, sharedTokens and wordTokens the counts
// it is the quotient of. Names in UTF-8 (a byte sequence that is not valid
// UTF-8 becomes U+FFFD).
void writePairsCsv(std::FILE* out, const PairTable& table);

// {"settings": {the phrase tables' settings}, "files": [names],
// "pairs": [{a, b, similarity, sharedTokens, wordTokens}, ...]} in the order
// of the CSV records, and a line feed.
void writePairsJson(std::FILE* out, const PairTable& table, const AnalysisSettings& runSettings);

void writePairTable(std::FILE* out, PhraseTableFormat format, const PairTable& table,
                    const AnalysisSettings& runSettings);

// Writes the table to path, whole or not at all, or to the standard output
// when path is "-". Fails with CannotWrite as writePhraseTable does.
Status writePairTable(const std::string& path, PhraseTableFormat format, const PairTable& table,
                      const AnalysisSettings& runSettings);

// The ordered pairs whose share reaches percent, the highest share first
// (equal shares in the order of the CSV records), as lines for a terminal:
// a heading, then per pair the two names and the share as a percentage with
// two decimals.
void writePairsText(std::FILE* out, const PairTable& table, double percent);

}  // namespace iterlex::exchange
