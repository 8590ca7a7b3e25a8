#include "repetitions.h"

#include "corpus.h"
#include "morphs.h"
#include "reader.h"
#include "utf8func.h"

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

RunOutcome runAnalysis(const std::vector<std::string>& fileNames, double* perFile, bool morphs) {
  (void)perFile;
  if (Status status = readCorpus(fileNames); !status.ok()) return {status};
  if (morphs) {
    if (Status status = writeMorphsFile(morphsFileName); !status.ok()) return {status};
    if (Status status = readCorpus({morphsFileName}); !status.ok()) return {status};
  } else {
    checkUtf8();
  }
  return {};
}

}  // namespace iterlex
