// The side-by-side pages of the pairs: the two texts of a pair in two
// columns with the passages they share highlighted, each passage a link to
// where it occurs in the other text; and an index of the pairs.
//
// Unlike the marked-text pages, these pages are always UTF-8: a file whose
// bytes are all valid UTF-8 is copied as it is, and a file with any byte
// sequence that is not valid UTF-8 is taken as Latin-1, every byte the
// character of its value, as the analysis itself falls back to single bytes.
// Characters that XML does not allow (control characters other than tab,
// line feed and carriage return, U+FFFE, U+FFFF) are written as U+FFFD.
// Text from the inputs and file names is escaped; the pages are XHTML 1.0
// Strict.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/pairs.h"
#include "engine/reader.h"
#include "engine/status.h"

namespace iterlex {

// What the user is told a pair page or the index is, when it would overwrite an input.
inline constexpr const char* pairPageWhat = "a side-by-side page of a pair";
inline constexpr const char* pairIndexWhat = "the index of the side-by-side pages";
// The name of the index in the pages' folder.
inline constexpr const char* pairIndexName = "index.html";

// The name of the page of files i and j (indices in the run's list, either
// order): "pair-I-J.html" with the numbers of the two files counted from 1,
// the smaller first.
std::string pairPageName(uint32_t i, uint32_t j);

// Whether the pair reaches percent (0 to 100): one of its files has at least
// that share of its words in common with the other. A file without words has
// the share 0.
bool pairReaches(const FilePair& pair, double percent);

// The pairs that reach percent, the most similar first (by the larger share,
// then the smaller, then in the order of the table).
std::vector<size_t> pairsReaching(const PairTable& table, double percent);

// Runs the two-file Version comparison of files i and j of the table (i
// before j) from their inputs again, keeping the engine's state aside, and
// writes their side-by-side page to out. With indexLink not empty, the page
// links to that page as the index of all pairs. Fails as runPair does.
Status writePairPage(std::FILE* out, const std::vector<Input>& inputs, uint32_t i, uint32_t j,
                     const std::string& indexLink, const std::atomic<bool>* cancel = nullptr);

// Writes the index: a table of the pairs that reach percent, the most
// similar first, each linked to its page (pairPageName), with both shares.
void writePairIndex(std::FILE* out, const PairTable& table, double percent);

// A share as a percentage with two decimals and a full stop, whatever the
// process locale: 0.456789 gives "45.68".
std::string percentText(double share);

}  // namespace iterlex
