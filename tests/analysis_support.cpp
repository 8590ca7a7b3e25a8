/*
 * Turns texts held in memory into files, runs the analysis on them, and reads the outcome back as
 * strings and numbers a test can compare. analyse comes first; the lookups then scan the corpus
 * that run left behind, and findPhrase returns a pointer into it.
 */
#include "tests/analysis_support.h"

namespace iterlex::test {

std::string words(const token* first, int32_t length) {
  std::string out;
  for (int32_t i = 0; i < length; ++i) {
    if (i > 0) out += ' ';
    out += typeText(first[i]);
  }
  return out;
}

const phrase* findPhrase(const std::string& text) {
  for (const phrase& p : corpus.phrases)
    if (words(p) == text) return &p;
  return nullptr;
}

uint32_t countOf(const std::string& text) {
  const phrase* p = findPhrase(text);
  return p ? p->count : 0;
}

RunOutcome AnalysisTest::analyse(const std::vector<std::string>& texts, bool morphs) {
  std::vector<std::string> names;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string name = "text";
    name.append(std::to_string(i)).append(".txt");
    names.push_back(dir.write(name, texts[i]));
  }
  // A slot the run leaves alone stays at -1, which can't be mistaken for a similarity of 0.
  similarities.assign(names.size(), -1.0);
  WorkingDir cwd(dir.path());
  const RunOutcome outcome = runAnalysis(names, similarities.data(), morphs, false);
  EXPECT_TRUE(outcome.status.ok()) << outcome.status.message;
  return outcome;
}

std::vector<int> claims() {
  std::vector<int> out;
  for (uint32_t i = 0; i < corpus.tokenCount; ++i) out.push_back(corpus.tokens[i].claim);
  return out;
}

}  // namespace iterlex::test
