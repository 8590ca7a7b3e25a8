#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_support.h"

namespace iterlex::bench {

namespace {
std::string corpusFile = ITERLEX_DEFAULT_CORPUS;
}

const std::string& corpusPath() { return corpusFile; }

double peakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

}  // namespace iterlex::bench

int main(int argc, char** argv) {
  const char* prefix = "--corpus=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
      iterlex::bench::corpusFile = argv[i] + std::strlen(prefix);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("corpus: %s\n", iterlex::bench::corpusPath().c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
