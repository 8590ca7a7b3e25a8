// A run as both programs hand it on: its task, its input files and the
// figures the engine computed for it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/runfigures.h"
#include "exchange/names.h"

namespace iterlex::exchange {

struct RunReport {
  Task task = Task::repetitiveness;
  std::vector<std::string> files;
  RunFigures figures;  // figures.similarities holds one value per file
  int64_t cpuTicks = 0;  // processor time of the run
  int64_t ticksPerSecond = CLOCKS_PER_SEC;
};

}  // namespace iterlex::exchange
