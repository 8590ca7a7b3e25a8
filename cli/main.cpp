// iterlex-cli: one analysis over the files given, for batch use and scripting.
#include <cstdio>
#include <ctime>
#include <vector>

#include "cli/options.h"
#include "cli/report.h"
#include "cli/terminal.h"
#include "engine/inputguard.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"

namespace {

// The exit status of a run stopped with Ctrl-C.
constexpr int interruptedStatus = 130;

// Reports a failure and gives the exit status: 243 for an input that cannot be
// opened, 1 for anything else.
int fail(const iterlex::Status& status, bool inputStage) {
  std::fprintf(stderr, "%s\n", status.message.c_str());
  return inputStage && status.code == iterlex::StatusCode::CannotOpen ? 243 : 1;
}

// Every file the command line asks to be written, with what it is.
std::vector<iterlex::PlannedOutput> plannedOutputs(const iterlex::cli::CliOptions& options, bool morphs) {
  std::vector<iterlex::PlannedOutput> outputs = iterlex::runOutputs(options.files, morphs, options.markedText);
  if (options.phrasesPath) outputs.push_back({*options.phrasesPath, iterlex::phraseListPageWhat});
  return outputs;
}

// Prints the figures; false when the standard output lost them.
bool printReport(const iterlex::cli::CliOptions& options, const iterlex::cli::RunReport& report) {
  if (options.json)
    iterlex::cli::printJson(stdout, report);
  else
    iterlex::cli::printText(stdout, report);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fputs("iterlex-cli: cannot write the results to the standard output\n", stderr);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace iterlex;
  cli::CliOptions options;
  if (const auto status = cli::parseCommandLine(argc, argv, options)) return *status;
  cli::applySettings(options);

  const bool morphs = options.task == cli::Task::morphs;
  if (const Status spared = checkInputsSpared(options.files, plannedOutputs(options, morphs)); !spared.ok())
    return fail(spared, false);

  // The pages of the run and the phrase list page take their places together,
  // once all of them are written; a failure or Ctrl-C leaves every file as it was.
  cli::catchInterrupt();
  OutputSet outputs;
  std::vector<double> similarities(options.files.size(), 0.0);
  RunOutcome outcome;
  std::clock_t cpuTicks = 0;
  Status written;
  {
    cli::ProgressLine progressLine;
    const RunControl control{[&](RunStage stage, double fraction) { progressLine.show(stage, fraction); },
                             &cli::interruptFlag()};
    const std::clock_t started = std::clock();
    outcome = runAnalysis(options.files, similarities.data(), morphs, options.markedText, &control, &outputs);
    cpuTicks = std::clock() - started;
    written = outcome.pages;
    if (outcome.status.ok() && written.ok() && options.phrasesPath)
      written = writePhraseListFile(*options.phrasesPath, options.files, similarities.data(), morphs, &outputs);
  }
  if (outcome.status.code == StatusCode::Cancelled || cli::interruptFlag()) return interruptedStatus;
  if (!outcome.status.ok()) return fail(outcome.status, true);
  if (written.ok())
    written = outputs.commit();
  else
    outputs.abandon();

  // The figures are reported even when the pages could not be written.
  const bool printed = printReport(options, cli::RunReport{options.task, options.files, outcome.figures, cpuTicks});
  if (!written.ok()) return fail(written, false);
  return printed ? 0 : 1;
}
