/*
 * Maps each run stage to the fixed English text a user sees for it.
 */
#include "engine/runcontrol.h"

namespace iterlex {

const char* runStageText(RunStage stage) {
  switch (stage) {
    case RunStage::Reading: return "Reading the files";
    case RunStage::FindingPhrases: return "Finding repeated phrases";
    case RunStage::Counting: return "Counting occurrences";
    case RunStage::Selecting: return "Selecting phrases";
    case RunStage::Figures: return "Computing the figures";
    case RunStage::Pages: return "Writing the marked-text pages";
    case RunStage::Pairs: return "Comparing the files in pairs";
  }
  // Only a value outside the enumerators gets here; it yields empty text, never null.
  return "";
}

}  // namespace iterlex
