// The command line of iterlex-cli: what the user asked for, parsed and checked
// before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/charclass.h"
#include "engine/settings.h"
#include "exchange/names.h"

namespace iterlex::cli {

using exchange::Task;

struct CliOptions {
  Task task = Task::repetitiveness;
  int32_t fuzzyLevel = 0;
  WeightFunction weightFunction = WeightFunction::probabilistic;
  int32_t minWords = 2;
  int32_t maxWords = -1;  // -1: unlimited
  int32_t passes = 1;
  bool caseSensitive = false;
  std::vector<std::pair<unsigned char, CharClass>> byteClasses;  // in the order given; later ones win
  std::optional<std::string> phrasesPath;
  std::optional<std::string> phrasesCsvPath;   // "-": the standard output
  std::optional<std::string> phrasesJsonPath;  // "-": the standard output
  bool markedText = true;
  bool json = false;
  std::vector<std::string> files;
};

// Parses and checks the whole command line into options. Returns the exit
// status when the program must end at once: 0 after --help or --version (their
// text printed on stdout), 2 on bad usage (one line on stderr). Writes no file.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CliOptions& options);

// Reports a usage error found after parsing, as parseCommandLine reports its
// own, and returns its exit status, 2.
int reportUsageError(const std::string& message);

// Puts the options into the engine's settings and input filter table.
void applySettings(const CliOptions& options);

}  // namespace iterlex::cli
