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
#include "engine/settings.h"
#include "exchange/phrasetable.h"

namespace {

// Reports a failure and gives the exit status: 243 for an input that cannot be
// opened, 1 for anything else.
int fail(const iterlex::Status& status, bool inputStage) {
  std::fprintf(stderr, "%s\n", status.message.c_str());
  return inputStage && status.code == iterlex::StatusCode::CannotOpen ? 243 : 1;
}

// The phrase tables asked for: where each goes and in which format.
std::vector<std::pair<std::string, iterlex::exchange::PhraseTableFormat>> tablesAskedFor(
    const iterlex::cli::CliOptions& options) {
  using iterlex::exchange::PhraseTableFormat;
  std::vector<std::pair<std::string, PhraseTableFormat>> tables;
  if (options.phrasesCsvPath) tables.push_back({*options.phrasesCsvPath, PhraseTableFormat::csv});
  if (options.phrasesJsonPath) tables.push_back({*options.phrasesJsonPath, PhraseTableFormat::json});
  return tables;
}

// Every file the command line asks to be written, with what it is.
std::vector<iterlex::PlannedOutput> plannedOutputs(const iterlex::cli::CliOptions& options, bool morphs) {
  std::vector<iterlex::PlannedOutput> outputs = iterlex::runOutputs(options.files, morphs, options.markedText);
  if (options.phrasesPath) outputs.push_back({*options.phrasesPath, iterlex::phraseListPageWhat});
  for (const auto& table : tablesAskedFor(options))
    if (table.first != iterlex::exchange::standardOutputName) outputs.push_back({table.first, iterlex::exchange::phraseTableWhat});
  return outputs;
}

// Adds the phrase tables that go to files to the run's outputs; tells whether
// one goes to the standard output instead.
iterlex::Status addTables(const iterlex::cli::CliOptions& options, const iterlex::cli::RunReport& report,
                          iterlex::OutputSet& outputs, bool& onStandardOutput) {
  for (const auto& [path, format] : tablesAskedFor(options)) {
    if (path == iterlex::exchange::standardOutputName) {
      onStandardOutput = true;
      continue;
    }
    const iterlex::Status added = outputs.add(path, [&, format = format](std::FILE* out) {
      iterlex::exchange::writePhraseTable(out, format, report, iterlex::settings);
      return iterlex::Status{};
    });
    if (!added.ok()) return added;
  }
  return {};
}

// Prints the figures, or the phrase table asked for on the standard output in
// their place; false when the standard output lost them.
bool printReport(const iterlex::cli::CliOptions& options, const iterlex::cli::RunReport& report, bool table) {
  if (table) {
    for (const auto& [path, format] : tablesAskedFor(options))
      if (path == iterlex::exchange::standardOutputName)
        iterlex::exchange::writePhraseTable(stdout, format, report, iterlex::settings);
  } else if (options.json) {
    iterlex::cli::printJson(stdout, report);
  } else {
    iterlex::cli::printText(stdout, report);
  }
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
  const std::vector<PlannedOutput> planned = plannedOutputs(options, morphs);
  if (const Status distinct = checkOutputsDistinct(planned); !distinct.ok())
    return cli::reportUsageError(distinct.message);
  if (const Status spared = checkInputsSpared(options.files, planned); !spared.ok()) return fail(spared, false);

  // The pages of the run, the phrase list page and the phrase tables take
  // their places together, once all of them are written; a failure, Ctrl-C,
  // SIGTERM or SIGHUP before the first of them is put in place leaves every
  // file as it was.
  cli::catchInterrupt();
  OutputSet outputs(&cli::interruptFlag());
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
  if (outcome.status.code == StatusCode::Cancelled || cli::interruptFlag()) return cli::interruptedStatus();
  if (!outcome.status.ok()) return fail(outcome.status, true);

  const cli::RunReport report{options.task, options.files, outcome.figures, cpuTicks};
  bool tableOnStandardOutput = false;
  if (written.ok()) written = addTables(options, report, outputs, tableOnStandardOutput);
  if (written.ok())
    written = outputs.commit();
  else
    outputs.abandon();
  if (written.code == StatusCode::Cancelled) return cli::interruptedStatus();

  // The figures are reported even when the files could not be written.
  const bool printed = printReport(options, report, tableOnStandardOutput);
  if (!written.ok()) return fail(written, false);
  return printed ? 0 : 1;
}
