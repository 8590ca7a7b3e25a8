// A whole analysis run with random settings on a tiny corpus of one to three
// files: the properties every run keeps whatever its input, and the same
// results as the plain reference analysis, to the last bit.
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/corpus.h"
#include "engine/figures.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/reference_analysis.h"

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

class RecordingChart : public PhraseChartSink {
 public:
  void clearPhraseChart() override { points.clear(); }
  void addPhraseChartPoint(double x, double y, int series) override { points.emplace_back(x, y, series); }
  std::vector<std::tuple<double, double, int>> points;
};

bool sameWords(const token* a, const token* b, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    if (a[i].wordType != b[i].wordType) return false;
  return true;
}

// The phrases that claimed text, in order, with their figures; the claims;
// the figures of the run, the similarities and the chart's points.
void checkAgainstReference(const RandomRun& run, const RecordingChart& chart) {
  const test::ReferenceResult want = test::referenceAnalysis(run.names.size());
  check(corpus.phraseCount == want.table.size(), "the reference finds as many phrases");
  size_t claiming = 0;
  for (const test::ReferencePhrase& p : want.table) {
    if (p.count == 0) continue;
    check(claiming < corpus.phrases.size(), "the reference has as many phrases that claim");
    const phrase& got = corpus.phrases[claiming++];
    check(got.length == p.length && sameWords(got.tokens, &corpus.tokens[p.start], p.length) &&
              got.anchor == p.anchor,
          "the phrases claim in the reference's order");
    check(got.frequency == p.frequency && got.count == p.count && got.weight == p.weight,
          "a phrase has the reference's frequency, count and weight");
    if (isListed(got))
      check(got.textAfter == p.textAfter && got.repetitivenessSoFar == p.repetitivenessSoFar,
            "a listed phrase has the reference's cumulative figures");
  }
  check(claiming == corpus.phrases.size(), "the reference has as many phrases that claim");
  for (uint32_t i = 0; i < corpus.tokenCount; ++i)
    check(corpus.claims[i] == want.claims[i], "the claims are the reference's");
  check(corpus.sentenceCount == want.sentenceCount && corpus.unmatchedTokens == want.unmatchedTokens &&
            results.fiducialTextLength == want.fiducialTextLength &&
            results.reducedTextLength == want.reducedTextLength && results.repetitiveness == want.repetitiveness,
        "the figures are the reference's");
  check(run.similarities == want.similarities, "the similarities are the reference's");
  if (want.fitted)
    check(results.fitIntercept == want.fitIntercept && results.fitSlope == want.fitSlope, "the fit is the reference's");
  check(chart.points == want.chart, "the chart's points are the reference's");
}

}  // namespace
}  // namespace iterlex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace iterlex;
  fuzz::InputScope scope;
  FuzzedDataProvider data(bytes, size);
  fuzz::RecordingChart chart;
  setPhraseChartSink(&chart);
  const fuzz::RandomRun run = fuzz::runRandomAnalysis(data, false);
  setPhraseChartSink(nullptr);

  const double r = run.outcome.repetitiveness;
  fuzz::check(std::isfinite(r) && r >= 1.0, "the repetitiveness is at least 1");
  for (double s : run.similarities) fuzz::check(s >= 0.0 && s <= 1.0, "a similarity is a share");
  fuzz::checkClaims();
  fuzz::checkAgainstReference(run, chart);
  return 0;
}
