// iterlex-cli: one analysis over the files given, for batch use and scripting.
#include <cstdio>
#include <ctime>
#include <vector>

#include "cli/options.h"
#include "cli/report.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"

namespace {

// Reports a failure and gives the exit status: 243 for an input that cannot be
// opened, 1 for anything else.
int fail(const iterlex::Status& status, bool inputStage) {
  std::fprintf(stderr, "%s\n", status.message.c_str());
  return inputStage && status.code == iterlex::StatusCode::CannotOpen ? 243 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace iterlex;
  cli::CliOptions options;
  if (const auto status = cli::parseCommandLine(argc, argv, options)) return *status;
  cli::applySettings(options);

  const bool morphs = options.task == cli::Task::morphs;
  std::vector<double> similarities(options.files.size(), 0.0);
  const std::clock_t started = std::clock();
  const RunOutcome outcome = runAnalysis(options.files, similarities.data(), morphs, options.markedText);
  const std::clock_t cpuTicks = std::clock() - started;
  if (!outcome.status.ok()) return fail(outcome.status, true);
  if (!outcome.pages.ok()) return fail(outcome.pages, false);
  if (options.phrasesPath) {
    const Status written = writePhraseListFile(*options.phrasesPath, options.files, similarities.data(), morphs);
    if (!written.ok()) return fail(written, false);
  }

  const cli::RunReport report{options.task, options.files, outcome.figures, cpuTicks};
  if (options.json)
    cli::printJson(stdout, report);
  else
    cli::printText(stdout, report);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("iterlex-cli: cannot write the results to the standard output\n", stderr);
    return 1;
  }
  return 0;
}
