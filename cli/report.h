// What iterlex-cli prints after a run: the figures as the desktop program
// shows them, laid out for a terminal, or one JSON object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/runreport.h"

namespace iterlex::cli {

using exchange::RunReport;

// The processing time as "S,MMM CPU s" (whole seconds, comma, milliseconds).
std::string processingTime(int64_t cpuTicks, int64_t ticksPerSecond);

void printText(std::FILE* out, const RunReport& report);
void printJson(std::FILE* out, const RunReport& report);

}  // namespace iterlex::cli
