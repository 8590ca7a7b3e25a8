// A whole analysis run with random settings on a tiny corpus of one to three
// files: the properties every run keeps whatever its input, and the same
// results as the reference analysis finds in the same bytes, to the last bit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/figures.h"
#include "engine/repetitions.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/reference_analysis.h"
#include "tests/reference_check.h"

namespace iterlex::fuzz {
namespace {

// The final claims: free tokens, and claimed occurrences that each lie in one
// file (first token, inner tokens, last token; a one-token occurrence has the
// first and the last mark at once). Sentence delimiters stay free.
void checkClaims() {
  bool inside = false;
  uint32_t file = 0;
  for (const token* t = corpus.tokens.data(); t != corpus.tokensEnd; ++t) {
    while (t >= corpus.files[file + 1].firstToken) {
      check(!inside, "no occurrence spans two files");
      ++file;
    }
    const uint8_t c = corpus.claimOf(*t);
    if (isSentenceDelimiter(*t)) check(c == ClaimFree, "sentence delimiters stay free");
    if (inside) {
      check(c == ClaimInner || c == (ClaimFree | ClaimLastBit), "an open occurrence goes on or ends");
      inside = c == ClaimInner;
    } else {
      check(c == ClaimFree || c == ClaimFirst || c == (ClaimFirst | ClaimLastBit), "claims begin occurrences");
      inside = c == ClaimFirst;
    }
  }
  check(!inside, "the last occurrence ends");
}

// The Morphs word list as the run left it in the working directory.
std::string readWordList() {
  std::ifstream in(morphsFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything the program's state shows after the run is what the reference
// analysis finds in the same bytes with the same settings.
void checkAgainstReference(const RandomRun& run, const reference::Input& input, const test::RecordingChart& chart) {
  const reference::Result want = reference::analyse(input);
  const std::string wordList = run.morphs ? readWordList() : "";
  const std::vector<std::string> differences =
      test::differencesFromReference(want, run.similarities, chart, run.morphs ? &wordList : nullptr);
  for (const std::string& d : differences) std::fprintf(stderr, "%s\n", d.c_str());
  check(differences.empty(), "the run gives the reference's results");
}

}  // namespace
}  // namespace iterlex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace iterlex;
  fuzz::InputScope scope;
  FuzzedDataProvider data(bytes, size);
  test::RecordingChart chart;
  fuzz::RandomRun run = fuzz::prepareRandomRun(data);
  const reference::Input input = test::referenceInput(run.texts, run.morphs);
  setPhraseChartSink(&chart);
  fuzz::runPrepared(run, false);
  setPhraseChartSink(nullptr);

  const double r = run.outcome.repetitiveness;
  fuzz::check(std::isfinite(r) && r >= 1.0, "the repetitiveness is at least 1");
  for (double s : run.similarities) fuzz::check(s >= 0.0 && s <= 1.0, "a similarity is a share");
  fuzz::checkClaims();
  fuzz::checkAgainstReference(run, input, chart);
  return 0;
}
