// What iterlex-cli prints after a run: the figures as the desktop program
// shows them, laid out for a terminal, or one JSON object.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/runfigures.h"

namespace iterlex::cli {

// The run just ended: its task, its input files and their figures.
struct RunReport {
  Task task = Task::repetitiveness;
  std::vector<std::string> files;
  RunFigures figures;  // figures.similarities holds one value per file
  std::clock_t cpuTicks = 0;
};

// The processing time of the run as "S,MMM CPU s".
std::string processingTime(std::clock_t cpuTicks);

void printText(std::FILE* out, const RunReport& report);
// The figures as the one JSON object that --json prints.
nlohmann::ordered_json figuresJson(const RunReport& report);
void printJson(std::FILE* out, const RunReport& report);

}  // namespace iterlex::cli
