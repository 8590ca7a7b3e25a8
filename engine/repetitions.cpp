#include "engine/repetitions.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/discovery.h"
#include "engine/figures.h"
#include "engine/internal/monitor.h"
#include "engine/internal/runindex.h"
#include "engine/markedtext.h"
#include "engine/morphs.h"
#include "engine/reader.h"
#include "engine/selection.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"
#include "engine/wordtypes.h"

namespace iterlex {

namespace {

// Decodes every type's text until one proves not to be UTF-8.
void checkUtf8() {
  for (const type& t : corpus.types) {
    if (!utf8.utf8) return;
    const char* cursor = typeText(t);
    while (utf8Next(&cursor, &utf8) != 0) {
    }
  }
}

// What a run may change before it knows it will finish: it is put back when
// the run fails or is cancelled.
class PreviousRun {
 public:
  PreviousRun() : kept(std::move(corpus)), keptResults(results), keptDecoder(utf8) { corpus = Corpus{}; }
  void restore() {
    corpus = std::move(kept);
    results = keptResults;
    utf8 = keptDecoder;
  }

 private:
  Corpus kept;
  AnalysisResults keptResults;
  DecoderState keptDecoder;
};

// Where the Morphs word list of a run goes.
std::string wordListName(const RunFiles& files) {
  if (files.folder.empty()) return morphsFileName;
  return (std::filesystem::path(files.folder) / morphsFileName).string();
}

// Reads the inputs, or in the Morphs task their word types as sentences: the
// word list joins the run's outputs, when it is written, and is read from
// memory, so that it takes its place only with the rest of the run's files.
Status readInput(const std::vector<Input>& inputs, bool morphs, const RunFiles& files, OutputSet& outputs) {
  {
    const ProgressSpan reading(0.0, morphs ? 0.6 : 1.0);
    if (Status status = readCorpus(inputs, Reading::ForAnalysis); !status.ok()) return status;
  }
  if (morphs) {
    const auto words = std::make_shared<const std::string>(morphsWordList());
    if (files.wordList) {
      const Status added = outputs.add(wordListName(files), [&](std::FILE* out) {
        std::fwrite(words->data(), 1, words->size(), out);
        return Status{};
      });
      if (!added.ok()) return added;
    }
    const ProgressSpan readingWords(0.6, 1.0);
    if (Status status = readCorpus({Input{morphsFileName, words}}, Reading::ForAnalysis); !status.ok()) return status;
  } else {
    checkUtf8();
  }
  return {};
}

// Finds the phrases, lets them claim in every pass, takes the figures of the
// last pass's claims, and marks the final claims.
void analyse(std::vector<double>& similarities) {
  enterStage(RunStage::FindingPhrases);
  corpus.hasPhraseTable = true;
  // A run of words repeats only where none of its words occurs once: when
  // every word occurs once, discovery only counts the sentences.
  RunIndex index;
  if (corpus.typeCount < corpus.tokenCount) {
    const ProgressSpan indexing(0.0, 0.5);
    index = RunIndex(corpus, longestPossiblePhrase(corpus));
  }
  const FoundPhrases found = [&] {
    const ProgressSpan finding(0.5, 1.0);
    return findPhrases(index);
  }();
  corpus.phraseCount = found.count;
  index.discoveryDone();
  // Only the claims read the positions, and without a phrase nothing claims.
  if (!found.groups.empty()) buildPositions(corpus);
  enterStage(RunStage::Counting);
  const SelectedPhrases selected = selectPhrases(index, found.groups);
  enterStage(RunStage::Figures);
  computeRepetitiveness();
  for (uint32_t i = 0; i < similarities.size(); ++i) similarities[i] = fileSimilarity(i);
  markFinal(index, found.groups, selected);
}

// ---- The files a run writes ----------------------------------------------

std::string fullName(const std::string& name) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(name, error);
  return error ? name : full.lexically_normal().string();
}

// Writes the marked-text pages into pages, or abandons the set when one cannot
// be written or the run is cancelled between pages.
Status addRunPages(OutputSet& pages, const RunControl* control, const std::string& folder) {
  Status status = addMarkedTexts(pages, nullptr, control ? control->cancel : nullptr, folder);
  if (!status.ok()) pages.abandon();
  return status;
}

// Puts the run's files in place when the run owns them, and tells the outcome
// which pages were written or where they failed.
void finishOutputs(RunOutcome& outcome, Status prepared, OutputSet* ownOutputs, const RunFiles& files) {
  if (prepared.ok() && ownOutputs) {
    prepared = ownOutputs->commit();
    const std::string wordList = fullName(wordListName(files));
    for (auto name = ownOutputs->committed().rbegin(); name != ownOutputs->committed().rend(); ++name)
      if (*name != wordList) outcome.pageNames.push_back(*name);
  }
  if (!prepared.ok()) outcome.pagesFolder = folderOf(prepared.path);
  outcome.pages = std::move(prepared);
}

}  // namespace

std::vector<PlannedOutput> runOutputs(const std::vector<std::string>& fileNames, bool morphs, bool writePages) {
  RunFiles files;
  files.pages = writePages;
  return runOutputs(fileNames, morphs, files);
}

std::vector<PlannedOutput> runOutputs(const std::vector<std::string>& names, bool morphs, const RunFiles& files) {
  std::vector<PlannedOutput> outputs;
  if (morphs && files.wordList) outputs.push_back({wordListName(files), morphsWordListWhat});
  for (const std::string& page : morphs ? std::vector<std::string>{morphsFileName} : names) {
    if (files.pages) outputs.push_back({markedTextPageName(page, files.folder), markedTextPageWhat});
  }
  return outputs;
}

RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs, bool writePages,
                       const RunControl* control, OutputSet* pages) {
  std::vector<Input> inputs;
  inputs.reserve(fileNames.size());
  for (const std::string& name : fileNames) inputs.push_back(Input::file(name));
  return runAnalysis(inputs, perFile, morphs, writePages, control, pages);
}

RunOutcome runAnalysis(const std::vector<Input>& inputs, double* perFile, bool morphs, bool writePages,
                       const RunControl* control, OutputSet* pages) {
  RunFiles files;
  files.pages = writePages;
  return runAnalysis(inputs, perFile, morphs, files, control, pages);
}

RunOutcome runAnalysis(const std::vector<Input>& inputs, double* perFile, bool morphs, const RunFiles& files,
                       const RunControl* control, OutputSet* pages) {
  std::vector<std::string> fileNames;  // the inputs that are files; the others cannot be written over
  std::vector<std::string> names;
  for (const Input& input : inputs) {
    if (!input.text) fileNames.push_back(input.name);
    names.push_back(input.name);
  }
  if (Status spared = checkInputsSpared(fileNames, runOutputs(names, morphs, files)); !spared.ok()) {
    RunOutcome outcome;
    outcome.status = std::move(spared);
    return outcome;
  }
  MonitoredRun monitored(control);
  PreviousRun previous;
  std::vector<double> similarities(inputs.size(), 0.0);
  // The files go to temporaries before the run completes, so that a failure or
  // a cancel, even while the pages are written, leaves the previous ones in place.
  OutputSet ownOutputs;
  OutputSet& outputs = pages ? *pages : ownOutputs;
  Status pagesPrepared;
  try {
    enterStage(RunStage::Reading);
    if (Status status = readInput(inputs, morphs, files, outputs); !status.ok()) {
      outputs.abandon();
      previous.restore();
      RunOutcome failed;
      failed.status = status;
      return failed;
    }
    analyse(similarities);
    if (files.pages) {
      enterStage(RunStage::Pages);
      pagesPrepared = addRunPages(outputs, control, files.folder);
      if (pagesPrepared.code == StatusCode::Cancelled) throw RunCancelled{};
    }
    checkCancel();
  } catch (const RunCancelled&) {
    outputs.abandon();
    previous.restore();
    RunOutcome cancelled;
    cancelled.status = Status::cancelled();
    return cancelled;
  }
  // From here on the run completes: the figures and the chart's points.
  fitAndAccumulate();

  RunOutcome outcome;
  outcome.repetitiveness = results.repetitiveness;
  if (perFile) std::copy(similarities.begin(), similarities.end(), perFile);
  outcome.figures = currentRunFigures(std::move(similarities));
  finishOutputs(outcome, std::move(pagesPrepared), pages ? nullptr : &ownOutputs, files);
  return outcome;
}

void resetEngineState() {
  resetInputFilter();
  settings = AnalysisSettings{};
  setPasses(1);
  setMaxWordsOrUnlimited(true, 0);
  setMinWords(2);
  setFuzzyLevel(0);
  setWeightFunction(WeightFunction::probabilistic);
  utf8 = DecoderState{};
  corpus = Corpus{};
  results = AnalysisResults{};
  setPhraseChartSink(nullptr);
}

}  // namespace iterlex
