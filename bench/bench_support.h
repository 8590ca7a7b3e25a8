// What the benchmarks share: the corpus they read and the peak memory figure.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace iterlex::bench {

// The text file the benchmarks analyse (--corpus=PATH, else a whole book).
const std::string& corpusPath();

// Peak resident memory of this process so far, in MiB.
double peakMemoryMiB();

}  // namespace iterlex::bench
