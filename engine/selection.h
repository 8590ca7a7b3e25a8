// Phrase selection: the phrases, heaviest first, claim the occurrences whose
// tokens are all still free.
#pragma once

#include <vector>

#include "engine/corpus.h"
#include "engine/discovery.h"

namespace iterlex {

class RunIndex;

// Makes settings.passes passes over the phrases of the groups. Every pass
// weighs all phrases with the active weight function (from the second pass on
// with the counts the pass before claimed), orders them heaviest first and
// lets each claim, in that order, its occurrences that pass the occurrence
// test and whose tokens are all still free:
// - in the Repetitiveness and Morphs tasks, anywhere in the corpus; a phrase
//   keeps its claims only when it gets at least two;
// - in the Version comparison task, file by file up to the last file with
//   tokens; a phrase keeps its claims only when it gets at least one in every
//   such file.
// Leaves in corpus.phrases the phrases that claimed text in the last pass, in
// its order, and corpus.unmatchedTokens and every file's unmatched as its
// claims leave them. Does nothing before the first run has found phrases.
struct SelectedPhrases {
  std::vector<uint32_t> groupOfPhrase;  // the group of each phrase of corpus.phrases
  // When the final marking takes exactly what the last pass claimed, the
  // starts of the occurrences each phrase claimed in it: phrase i's are
  // claimed[claimedFrom[i] .. claimedFrom[i + 1]). Else empty.
  MappedVector<uint32_t> claimed;
  std::vector<uint32_t> claimedFrom;
};
SelectedPhrases selectPhrases(const RunIndex& index, const LargeVector<PhraseGroup>& groups);

// After the last pass: every phrase of corpus.phrases whose count is above 1
// claims again, in order, on a freed corpus, its free occurrences anywhere in
// the corpus (whatever the task, with no minimum); the tokens' claim states
// are set from these claims, then counted as countUnmatched does. groups and
// selected are those of the passes. Where this takes again exactly the
// occurrences the last pass claimed (see selectPhrases), they are taken from
// selected.
void markFinal(const RunIndex& index, const LargeVector<PhraseGroup>& groups, const SelectedPhrases& selected);

// Recounts corpus.unmatchedTokens and every file's unmatched from the tokens'
// claim states: free word tokens.
void countUnmatched();

}  // namespace iterlex
