// Helpers for tests that run the analysis on small corpora.
#pragma once

#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/repetitions.h"
#include "tests/test_support.h"

namespace iterlex::test {

// A phrase as words: the texts of its word types joined by blanks.
std::string words(const phrase* p);

// The phrase with these words, or null.
phrase* findPhrase(const std::string& text);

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
