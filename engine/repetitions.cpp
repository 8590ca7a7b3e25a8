#include "repetitions.h"

#include "collection.h"
#include "corpus.h"
#include "figures.h"
#include "markedtext.h"
#include "morphs.h"
#include "reader.h"
#include "selection.h"
#include "settings.h"
#include "utf8func.h"
#include "weights.h"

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

}  // namespace

RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs, bool writePages) {
  if (Status status = readCorpus(fileNames); !status.ok()) return {status, {}};
  if (morphs) {
    if (Status status = writeMorphsFile(morphsFileName); !status.ok()) return {status, {}};
    if (Status status = readCorpus({morphsFileName}); !status.ok()) return {status, {}};
  } else {
    checkUtf8();
  }

  collectPhrases();
  countPhrases();
  for (int32_t pass = 0; pass < settings.passes; ++pass) {
    computeWeights();
    selectPass();
  }
  results.repetitiveness = computeRepetitiveness();
  if (perFile) {
    for (uint32_t i = 0; i < fileNames.size(); ++i) perFile[i] = fileSimilarity(i);
  }
  markFinal();
  corpus.runIndex.reset();
  fitAndAccumulate();

  RunOutcome outcome;
  outcome.repetitiveness = results.repetitiveness;
  if (writePages) writeMarkedTexts(&outcome.pages);
  return outcome;
}

}  // namespace iterlex
