// A whole analysis run with random settings on a tiny corpus of one to three
// files, and the properties every run keeps whatever its input.
#include <cmath>
#include <cstdint>

#include "engine/corpus.h"
#include "tests/fuzz/fuzz_support.h"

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
    const uint8_t c = t->claim;
    if (isSentenceDelimiter(t)) check(c == ClaimFree, "sentence delimiters stay free");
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

}  // namespace
}  // namespace iterlex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace iterlex;
  fuzz::InputScope scope;
  FuzzedDataProvider data(bytes, size);
  const fuzz::RandomRun run = fuzz::runRandomAnalysis(data, false);

  const double r = run.outcome.repetitiveness;
  fuzz::check(std::isfinite(r) && r >= 1.0, "the repetitiveness is at least 1");
  for (double s : run.similarities) fuzz::check(s >= 0.0 && s <= 1.0, "a similarity is a share");
  fuzz::checkClaims();
  return 0;
}
