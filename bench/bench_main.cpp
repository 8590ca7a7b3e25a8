/*
 * Runs the registered benchmarks on one corpus file and turns the outcome into an exit status.
 * main takes --corpus= out of the arguments, checks that the file can be read and only then starts
 * the benchmarks, which fetch the path through corpusPath(). The reporter counts the runs that
 * ended in an error, and main returns 1 when there were any.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace iterlex::bench {

namespace {
std::string corpusFile = ITERLEX_DEFAULT_CORPUS;
}

const std::string& corpusPath() { return corpusFile; }

double peakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel gives this figure in kB, so 2048 becomes 2.0 MiB.
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// The console's report, in colour on a terminal, counting the benchmarks that
// stopped with an error.
class FailureCounter : public benchmark::ConsoleReporter {
 public:
  FailureCounter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) failures += run.error_occurred ? 1 : 0;
    ConsoleReporter::ReportRuns(runs);
  }
  int failures = 0;
};

}  // namespace iterlex::bench

int main(int argc, char** argv) {
  const char* prefix = "--corpus=";
  int kept = 1;
  // Other arguments move down over the removed one, since the benchmark library would refuse
  // --corpus= as unrecognized: with it at 1 and another option at 2, that option lands at 1 and
  // kept ends as 2.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
      iterlex::bench::corpusFile = argv[i] + std::strlen(prefix);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Without its corpus every benchmark would be skipped and nothing measured.
  const std::string& corpus = iterlex::bench::corpusPath();
  std::error_code error;
  if (!std::filesystem::is_regular_file(corpus, error) || !std::ifstream(corpus)) {
    std::fprintf(stderr, "iterlex-bench: cannot read the corpus %s; name a text file with --corpus=PATH\n",
                 corpus.c_str());
    return 1;
  }
  std::printf("corpus: %s\n", corpus.c_str());
  iterlex::bench::FailureCounter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failures == 0 ? 0 : 1;
}
