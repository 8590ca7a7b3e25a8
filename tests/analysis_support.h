// Helpers for tests that run the analysis on small corpora.
#pragma once

#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/repetitions.h"
#include "tests/test_support.h"

namespace iterlex::test {

// The words of a phrase: the texts of the word types of the length tokens
// from first, joined by blanks.
std::string words(const token* first, int32_t length);
inline std::string words(const phrase& p) { return words(p.tokens, p.length); }

// The phrase with these words among those that claimed text in the last run, or null.
const phrase* findPhrase(const std::string& text);
// Its count, 0 when it claimed nothing.
uint32_t countOf(const std::string& text);

// Runs the whole analysis over the texts (one file each) without writing pages.
// similarities receives one value per file.
class AnalysisTest : public EngineTest {
 protected:
  RunOutcome analyse(const std::vector<std::string>& texts, bool morphs = false);
  std::vector<double> similarities;
};

// The claim states of all tokens, in corpus order.
std::vector<int> claims();

}  // namespace iterlex::test
