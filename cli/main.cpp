// iterlex-cli: one analysis over the files given, for batch use and scripting.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/report.h"
#include "cli/terminal.h"
#include "engine/inputguard.h"
#include "engine/pairpages.h"
#include "engine/pairs.h"
#include "engine/phraselist.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "exchange/pairtable.h"
#include "exchange/phrasetable.h"

namespace {

// Reports a failure and gives the exit status: 243 for an input that cannot be
// opened, 1 for anything else.
int fail(const iterlex::Status& status, bool inputStage) {
  std::fprintf(stderr, "%s\n", status.message.c_str());
  return inputStage && status.code == iterlex::StatusCode::CannotOpen ? 243 : 1;
}

// The marked-text pages could not be written because their folder cannot be
// written to: the message says how to run without them.
iterlex::Status withReadOnlyHint(iterlex::Status pages, const std::string& folder) {
  if (!folder.empty() && access(folder.c_str(), W_OK) != 0)
    pages.message += " (the folder cannot be written to; --no-marked-text runs without the marked-text pages)";
  return pages;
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

// The pair tables asked for: where each goes and in which format.
std::vector<std::pair<std::string, iterlex::exchange::PhraseTableFormat>> pairTablesAskedFor(
    const iterlex::cli::CliOptions& options) {
  using iterlex::exchange::PhraseTableFormat;
  std::vector<std::pair<std::string, PhraseTableFormat>> tables;
  if (options.pairsCsvPath) tables.push_back({*options.pairsCsvPath, PhraseTableFormat::csv});
  if (options.pairsJsonPath) tables.push_back({*options.pairsJsonPath, PhraseTableFormat::json});
  return tables;
}

std::string pairPagePath(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Every file the command line asks to be written, with what it is. The pair
// pages are planned for every pair, since which pairs reach the threshold is
// known only after the run.
std::vector<iterlex::PlannedOutput> plannedOutputs(const iterlex::cli::CliOptions& options, bool morphs) {
  using iterlex::exchange::standardOutputName;
  std::vector<iterlex::PlannedOutput> outputs = iterlex::runOutputs(options.files, morphs, options.markedText);
  if (options.phrasesPath) outputs.push_back({*options.phrasesPath, iterlex::phraseListPageWhat});
  for (const auto& table : tablesAskedFor(options))
    if (table.first != standardOutputName) outputs.push_back({table.first, iterlex::exchange::phraseTableWhat});
  for (const auto& table : pairTablesAskedFor(options))
    if (table.first != standardOutputName) outputs.push_back({table.first, iterlex::exchange::pairTableWhat});
  if (options.pairPagesFolder) {
    const std::string& folder = *options.pairPagesFolder;
    outputs.push_back({pairPagePath(folder, iterlex::pairIndexName), iterlex::pairIndexWhat});
    const auto files = static_cast<uint32_t>(options.files.size());
    for (uint32_t a = 0; a < files; ++a)
      for (uint32_t b = a + 1; b < files; ++b)
        outputs.push_back({pairPagePath(folder, iterlex::pairPageName(a, b)), iterlex::pairPageWhat});
  }
  return outputs;
}

// The pairs of the files, each file read once more into memory, where the
// pair pages are written from too.
struct Pairs {
  std::vector<iterlex::Input> inputs;
  iterlex::PairTable table;
};

iterlex::Status comparePairsOf(const iterlex::cli::CliOptions& options, const iterlex::RunOutcome& outcome,
                               iterlex::cli::ProgressLine& progressLine, Pairs& pairs) {
  if (iterlex::Status loaded = iterlex::loadInputs(options.files, pairs.inputs); !loaded.ok()) return loaded;
  // The run of two files, which began with the program, is the pair's own run.
  if (options.files.size() == 2) {
    pairs.table = iterlex::pairTableOfLastRun(options.files, outcome.figures.similarities);
    return {};
  }
  const unsigned cores = std::thread::hardware_concurrency();
  iterlex::PairControl control;
  control.progress = [&](uint64_t done, uint64_t total) { progressLine.showPairs(done, total); };
  control.cancel = &iterlex::cli::interruptFlag();
  control.workers = cores == 0 ? 1 : std::min(cores, 8u);
  return iterlex::comparePairs(pairs.inputs, pairs.table, &control);
}

// Adds the pair tables that go to files, the side-by-side pages and their
// index to the run's outputs. Makes the pages' folder when it does not exist
// yet (and says so in madeFolder).
iterlex::Status addPairOutputs(const iterlex::cli::CliOptions& options, const Pairs& pairs,
                               iterlex::OutputSet& outputs, bool& madeFolder) {
  using namespace iterlex;
  for (const auto& [path, format] : pairTablesAskedFor(options)) {
    if (path == exchange::standardOutputName) continue;
    const Status added = outputs.add(path, [&, format = format](std::FILE* out) {
      exchange::writePairTable(out, format, pairs.table, settings);
      return Status{};
    });
    if (!added.ok()) return added;
  }
  if (!options.pairPagesFolder) return {};
  const std::string& folder = *options.pairPagesFolder;
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    if (!std::filesystem::create_directory(folder, error)) return Status::cannotWrite(folder, error.value());
    madeFolder = true;
  } else if (!std::filesystem::is_directory(folder, error)) {
    return Status::cannotWrite(folder, ENOTDIR);
  }
  const std::atomic<bool>* cancel = &cli::interruptFlag();
  for (const size_t k : pairsReaching(pairs.table, options.pairThreshold)) {
    const FilePair& pair = pairs.table.pairs[k];
    const Status added = outputs.add(pairPagePath(folder, pairPageName(pair.a, pair.b)), [&](std::FILE* out) {
      return writePairPage(out, pairs.inputs, pair.a, pair.b, pairIndexName, cancel);
    });
    if (!added.ok()) return added;
  }
  return outputs.add(pairPagePath(folder, pairIndexName), [&](std::FILE* out) {
    writePairIndex(out, pairs.table, options.pairThreshold);
    return Status{};
  });
}

// Adds the phrase tables that go to files to the run's outputs.
iterlex::Status addTables(const iterlex::cli::CliOptions& options, const iterlex::cli::RunReport& report,
                          iterlex::OutputSet& outputs) {
  for (const auto& [path, format] : tablesAskedFor(options)) {
    if (path == iterlex::exchange::standardOutputName) continue;
    const iterlex::Status added = outputs.add(path, [&, format = format](std::FILE* out) {
      iterlex::exchange::writePhraseTable(out, format, report, iterlex::settings);
      return iterlex::Status{};
    });
    if (!added.ok()) return added;
  }
  return {};
}

// Prints the figures, or the table asked for on the standard output in their
// place; false when the standard output lost them.
bool printReport(const iterlex::cli::CliOptions& options, const iterlex::cli::RunReport& report,
                 const std::optional<Pairs>& pairs) {
  using iterlex::exchange::standardOutputName;
  bool table = false;
  for (const auto& [path, format] : tablesAskedFor(options)) {
    if (path != standardOutputName) continue;
    iterlex::exchange::writePhraseTable(stdout, format, report, iterlex::settings);
    table = true;
  }
  for (const auto& [path, format] : pairTablesAskedFor(options)) {
    if (path != standardOutputName || !pairs) continue;
    iterlex::exchange::writePairTable(stdout, format, pairs->table, iterlex::settings);
    table = true;
  }
  if (table) {
  } else if (options.json) {
    iterlex::cli::printJson(stdout, report);
  } else {
    iterlex::cli::printText(stdout, report);
    if (options.pairs && pairs) {
      std::fputc('\n', stdout);
      iterlex::exchange::writePairsText(stdout, pairs->table, options.pairThreshold);
    }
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
  std::optional<Pairs> pairs;
  Status compared;
  {
    cli::ProgressLine progressLine;
    const RunControl control{[&](RunStage stage, double fraction) { progressLine.show(stage, fraction); },
                             &cli::interruptFlag()};
    const std::clock_t started = std::clock();
    outcome = runAnalysis(options.files, similarities.data(), morphs, options.markedText, &control, &outputs);
    cpuTicks = std::clock() - started;
    written = outcome.pages.ok() ? outcome.pages : withReadOnlyHint(outcome.pages, outcome.pagesFolder);
    if (outcome.status.ok() && written.ok() && options.phrasesPath)
      written = writePhraseListFile(*options.phrasesPath, options.files, similarities.data(), morphs, &outputs);
    if (outcome.status.ok() && cli::wantsPairs(options) && !cli::interruptFlag()) {
      pairs.emplace();
      compared = comparePairsOf(options, outcome, progressLine, *pairs);
    }
  }
  if (outcome.status.code == StatusCode::Cancelled || compared.code == StatusCode::Cancelled || cli::interruptFlag())
    return cli::interruptedStatus();
  if (!outcome.status.ok()) return fail(outcome.status, true);
  if (!compared.ok()) return fail(compared, true);

  const cli::RunReport report{options.task, options.files, outcome.figures, cpuTicks};
  bool madeFolder = false;
  if (written.ok()) written = addTables(options, report, outputs);
  if (written.ok() && pairs) written = addPairOutputs(options, *pairs, outputs, madeFolder);
  if (written.ok())
    written = outputs.commit();
  else
    outputs.abandon();
  if (!written.ok() && madeFolder) {
    std::error_code error;
    std::filesystem::remove(*options.pairPagesFolder, error);  // only while it is empty
  }
  if (written.code == StatusCode::Cancelled) return cli::interruptedStatus();

  // The figures are reported even when the files could not be written.
  const bool printed = printReport(options, report, pairs);
  if (!written.ok()) return fail(written, false);
  return printed ? 0 : 1;
}
