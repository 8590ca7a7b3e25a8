// What iterlex-cli prints after a run: the figures as the desktop program
// shows them, laid out for a terminal, or one JSON object.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "exchange/runreport.h"

namespace iterlex::cli {

using exchange::RunReport;

// The processing time of the run as "S,MMM CPU s".
std::string processingTime(std::clock_t cpuTicks);

void printText(std::FILE* out, const RunReport& report);
// The figures as the one JSON object of exchange::figuresJson.
void printJson(std::FILE* out, const RunReport& report);

}  // namespace iterlex::cli
