// A full analysis of a whole book, as the Run command does it.
#include "bench/bench_support.h"
#include "engine/corpus.h"
#include "engine/figures.h"
#include "engine/repetitions.h"
#include "engine/settings.h"

namespace iterlex::bench {
namespace {

// The engine keeps its settings and results in globals, so a benchmark starts from a reset and
// sets its own passes and fuzzy level after it.
void analyse(benchmark::State& state, int32_t passes, int32_t fuzzyLevel) {
  resetEngineState();
  setPasses(passes);
  setFuzzyLevel(fuzzyLevel);
  for (auto _ : state) {
    // No similarity array, no morphs task and no marked-text pages, so writing pages is not part
    // of the time.
    const RunOutcome outcome = runAnalysis({corpusPath()}, nullptr, false, false);
    if (!outcome.status.ok()) {
      state.SkipWithError(outcome.status.message.c_str());
      return;
    }
  }
  state.counters["phrases"] = static_cast<double>(corpus.phraseCount);
  state.counters["repetitiveness"] = results.repetitiveness;
  // The peak belongs to the whole process, so a later benchmark cannot show less than an earlier
  // one.
  state.counters["peak_MiB"] = peakMemoryMiB();
}

void FullAnalysisDefault(benchmark::State& state) { analyse(state, 1, 0); }
void FullAnalysisTwoPassesFuzzy75(benchmark::State& state) { analyse(state, 2, 75); }

BENCHMARK(FullAnalysisDefault)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FullAnalysisTwoPassesFuzzy75)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace iterlex::bench
