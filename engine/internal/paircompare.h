// The Version comparison of one pair of files, from what the pair shares in
// a PairIndex: only phrases that occur in both files can keep claims, so the
// pair's work follows what the two files share. See doc/pairs.md.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/discovery.h"
#include "engine/internal/pairindex.h"
#include "engine/internal/pairweights.h"
#include "engine/pairside.h"

namespace iterlex {

class PairComparer {
 public:
  // For the settings in force, which must suit the index (PairIndex::suitsSettings).
  explicit PairComparer(const PairIndex& index);

  // Gets ready for the pairs of file a with every file after it.
  void beginRow(uint32_t a);
  // The figures of the pair of the row's file and file b (after it), as the
  // two-file Version comparison gives them. False when the pair is left to
  // that run itself: a file without tokens second, a file with an unsure
  // type, or more shared phrases or occurrences than this way is quick for.
  bool compare(uint32_t b, PairSide& first, PairSide& second);

 private:
  // One phrase both files hold, and where it stands in a pass.
  struct Phrase {
    double weight;
    uint32_t anchorType;
    uint32_t start;      // its first start from which discovery finds it, in the pair's token order
    uint32_t length;
    uint32_t entry;      // its group's entry in the pair's list
    uint32_t anchor;     // index within the phrase of its rarest word (the leftmost of them)
    uint32_t frequency;  // occurrences that pass the occurrence test in the two files read as one
    uint32_t count;      // occurrences claimed in the latest pass
  };
  // A group both files share: their shares of it.
  struct Entry {
    uint32_t shareA, shareB;
  };
  // One side of the pair.
  struct Side {
    const PairIndex::File* file;
    uint32_t offset;       // of its first token in the pair's token order
    uint8_t capitalFlag;   // the flag that tells a capital in this pair
  };

  bool collectPhrases(uint32_t b);
  void addPhrasesOf(uint32_t e);
  uint32_t firstStart(uint32_t e, uint32_t length, bool letters);
  bool allowed(const Side& side, uint32_t p, uint32_t length) const;
  uint32_t acceptedInPair(uint32_t e, uint32_t length) const;
  uint32_t sentenceInPair(const Side& side, uint32_t p) const;
  double weigh(const Phrase& p, uint32_t count);
  bool runPass();
  // Claims the phrase's free occurrences in one side, in the order a run's
  // positions give them; returns how many.
  uint32_t take(const Phrase& p, const Side& side, const uint32_t* sorted, uint32_t count);
  const uint32_t* sortedOccurrences(uint32_t e, bool sideB);
  bool anyClaimed(uint32_t from, uint32_t length) const;
  void mark(uint32_t from, uint32_t length, bool on);

  const PairIndex& index;
  const WeightFunction function;
  const OccurrenceTest test;
  const bool fuzzy;
  const uint32_t passes;
  uint32_t a = 0;
  std::vector<std::vector<Entry>> buckets;  // by file after a: the groups shared with a
  std::vector<uint8_t> overflowing;         // by file after a: too many groups shared
  std::vector<uint32_t> frequencies;        // by type: tokens in a, then also in the pair's b

  // The pair being compared.
  Side sides[2];
  uint32_t tokens = 0;
  const std::vector<Entry>* entries = nullptr;
  std::vector<Phrase> phrases;
  PairWeights weights;
  std::vector<uint32_t> wordFrequencies;  // of the phrase being weighed
  std::vector<uint32_t> sortedFrom;       // by entry and side: where its sorted occurrences are, or none
  std::vector<uint32_t> sortedPool;
  std::vector<uint64_t> claimed;          // a bit a token of the pair
  std::vector<uint32_t> takenScratch;
  uint32_t claimedIn[2] = {0, 0};
  uint64_t work = 0, workLimit = 0;
};

}  // namespace iterlex
