// Reading a whole book and building its word types.
#include "bench/bench_support.h"
#include "engine/corpus.h"
#include "engine/repetitions.h"
#include "engine/reader.h"

namespace iterlex::bench {
namespace {

void ReadAndBuildTypes(benchmark::State& state) {
  // The reset comes once, before the timed loop, so later iterations read the book over the state
  // left by the one before.
  resetEngineState();
  for (auto _ : state) {
    const Status status = readCorpus({corpusPath()});
    if (!status.ok()) {
      state.SkipWithError(status.message.c_str());
      return;
    }
  }
  // The counts are set once from the global corpus, not added up per iteration.
  state.counters["tokens"] = corpus.tokenCount;
  state.counters["types"] = corpus.typeCount;
  state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK(ReadAndBuildTypes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace iterlex::bench
