#include "engine/repetitions.h"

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

// Reads the inputs, or in the Morphs task their word types as sentences.
Status readInput(const std::vector<std::string>& fileNames, bool morphs) {
  {
    const ProgressSpan inputs(0.0, morphs ? 0.6 : 1.0);
    if (Status status = readCorpus(fileNames); !status.ok()) return status;
  }
  if (morphs) {
    if (Status status = writeMorphsFile(morphsFileName); !status.ok()) return status;
    const ProgressSpan words(0.6, 1.0);
    if (Status status = readCorpus({morphsFileName}); !status.ok()) return status;
  } else {
    checkUtf8();
  }
  // Nothing after this reads the tokens' own texts.
  LargeVector<char>().swap(corpus.textBuffer);
  LargeVector<uint32_t>().swap(corpus.textStarts);
  return {};
}

// Finds the phrases, lets them claim in every pass, takes the figures of the
// last pass's claims, and marks the final claims.
void analyse(std::vector<double>& similarities) {
  enterStage(RunStage::FindingPhrases);
  corpus.hasPhraseTable = true;
  // The positions are not needed until the claims: they make room for the index.
  LargeVector<uint32_t>().swap(corpus.positions);
  // A run of words repeats only where none of its words occurs once: when
  // every word occurs once, discovery only counts the sentences.
  RunIndex index;
  if (corpus.typeCount < corpus.tokenCount) {
    const ProgressSpan indexing(0.0, 0.5);
    index = RunIndex(corpus, settings.maxWords > 0 ? static_cast<uint32_t>(settings.maxWords) : 0);
  }
  const FoundPhrases found = [&] {
    const ProgressSpan finding(0.5, 1.0);
    return findPhrases(index);
  }();
  corpus.phraseCount = found.count;
  index.discoveryDone();
  buildPositions(corpus);
  enterStage(RunStage::Counting);
  const SelectedPhrases selected = selectPhrases(index, found.groups);
  enterStage(RunStage::Figures);
  computeRepetitiveness();
  for (uint32_t i = 0; i < similarities.size(); ++i) similarities[i] = fileSimilarity(i);
  markFinal(index, found.groups, selected);
}

// ---- The files a run writes ----------------------------------------------

// Writes the marked-text pages into pages, or abandons the set when one cannot
// be written or the run is cancelled between pages.
Status addRunPages(OutputSet& pages, const RunControl* control) {
  Status status = addMarkedTexts(pages, nullptr, control ? control->cancel : nullptr);
  if (!status.ok()) pages.abandon();
  return status;
}

// Puts the pages in place when the run owns them, and tells the outcome which
// pages were written or where they failed.
void finishPages(RunOutcome& outcome, Status prepared, OutputSet* ownPages) {
  if (prepared.ok() && ownPages) {
    prepared = ownPages->commit();
    outcome.pageNames.assign(ownPages->committed().rbegin(), ownPages->committed().rend());
  }
  if (!prepared.ok()) outcome.pagesFolder = folderOf(prepared.path);
  outcome.pages = std::move(prepared);
}

}  // namespace

std::vector<PlannedOutput> runOutputs(const std::vector<std::string>& fileNames, bool morphs, bool writePages) {
  std::vector<PlannedOutput> outputs;
  if (morphs) outputs.push_back({morphsFileName, morphsWordListWhat});
  for (const std::string& page : morphs ? std::vector<std::string>{morphsFileName} : fileNames) {
    if (writePages) outputs.push_back({markedTextPageName(page), markedTextPageWhat});
  }
  return outputs;
}

RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs, bool writePages,
                       const RunControl* control, OutputSet* pages) {
  if (Status spared = checkInputsSpared(fileNames, runOutputs(fileNames, morphs, writePages)); !spared.ok()) {
    RunOutcome outcome;
    outcome.status = std::move(spared);
    return outcome;
  }
  MonitoredRun monitored(control);
  PreviousRun previous;
  std::vector<double> similarities(fileNames.size(), 0.0);
  // The pages go to temporaries before the run completes, so that a cancel
  // while they are written still leaves the previous run in place.
  OutputSet ownPages;
  Status pagesPrepared;
  try {
    enterStage(RunStage::Reading);
    if (Status status = readInput(fileNames, morphs); !status.ok()) {
      previous.restore();
      RunOutcome failed;
      failed.status = status;
      return failed;
    }
    analyse(similarities);
    if (writePages) {
      enterStage(RunStage::Pages);
      pagesPrepared = addRunPages(pages ? *pages : ownPages, control);
      if (pagesPrepared.code == StatusCode::Cancelled) throw RunCancelled{};
    }
    checkCancel();
  } catch (const RunCancelled&) {
    if (pages) pages->abandon();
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
  if (writePages) finishPages(outcome, std::move(pagesPrepared), pages ? nullptr : &ownPages);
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
