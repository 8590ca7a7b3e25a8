#include "engine/repetitions.h"

#include <utility>

#include "engine/charclass.h"
#include "engine/collection.h"
#include "engine/corpus.h"
#include "engine/figures.h"
#include "engine/markedtext.h"
#include "engine/morphs.h"
#include "engine/reader.h"
#include "engine/selection.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"

namespace iterlex {

namespace {

// Decodes every type's text until one proves not to be UTF-8.
void checkUtf8() {
  for (const type& t : corpus.types) {
    if (!utf8.utf8) return;
    const char* cursor = typeText(&t);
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

// The caller's progress display and cancel flag, both optional.
class Progress {
 public:
  explicit Progress(const RunControl* control) : control(control) {}
  // Enters a stage; false when the run is to stop.
  bool enter(RunStage stage) {
    if (control && control->progress) control->progress(stage, 0.0);
    return !cancelled();
  }
  bool cancelled() const { return control && control->cancel && control->cancel->load(std::memory_order_relaxed); }

 private:
  const RunControl* control;
};

RunOutcome failed(PreviousRun& previous, Status status) {
  previous.restore();
  RunOutcome outcome;
  outcome.status = std::move(status);
  return outcome;
}

Status cancelledStatus() { return Status::failure(StatusCode::Cancelled, {}, "The analysis was cancelled"); }

}  // namespace

const char* runStageText(RunStage stage) {
  switch (stage) {
    case RunStage::Reading: return "Reading the files";
    case RunStage::FindingPhrases: return "Finding repeated phrases";
    case RunStage::Counting: return "Counting occurrences";
    case RunStage::Selecting: return "Selecting phrases";
    case RunStage::Figures: return "Computing the figures";
    case RunStage::Pages: return "Writing the marked-text pages";
  }
  return "";
}

RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs, bool writePages,
                       const RunControl* control) {
  Progress progress(control);
  PreviousRun previous;
  if (!progress.enter(RunStage::Reading)) return failed(previous, cancelledStatus());
  if (Status status = readCorpus(fileNames); !status.ok()) return failed(previous, status);
  if (morphs) {
    if (Status status = writeMorphsFile(morphsFileName); !status.ok()) return failed(previous, status);
    if (Status status = readCorpus({morphsFileName}); !status.ok()) return failed(previous, status);
  } else {
    checkUtf8();
  }

  if (!progress.enter(RunStage::FindingPhrases)) return failed(previous, cancelledStatus());
  collectPhrases();
  if (!progress.enter(RunStage::Counting)) return failed(previous, cancelledStatus());
  countPhrases();
  if (!progress.enter(RunStage::Selecting)) return failed(previous, cancelledStatus());
  for (int32_t pass = 0; pass < settings.passes; ++pass) {
    computeWeights();
    selectPass();
  }
  if (!progress.enter(RunStage::Figures)) return failed(previous, cancelledStatus());
  computeRepetitiveness();
  std::vector<double> similarities(fileNames.size(), 0.0);
  for (uint32_t i = 0; i < fileNames.size(); ++i) similarities[i] = fileSimilarity(i);
  markFinal();
  corpus.runIndex.reset();
  if (progress.cancelled()) return failed(previous, cancelledStatus());
  // From here on the run completes: the chart receives its points.
  fitAndAccumulate();

  RunOutcome outcome;
  outcome.repetitiveness = results.repetitiveness;
  if (perFile) std::copy(similarities.begin(), similarities.end(), perFile);
  outcome.figures = currentRunFigures(std::move(similarities));
  if (writePages) {
    if (control && control->progress) control->progress(RunStage::Pages, 0.0);
    outcome.pages = writeMarkedTexts();
  }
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
