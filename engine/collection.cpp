#include "engine/collection.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/discovery.h"
#include "engine/settings.h"
#include "engine/internal/runindex.h"

namespace iterlex {

namespace {

// Every stored phrase, so that the duplicate test does not walk a long list:
// open addressing on the hash of the word types, anchor and length. Since the
// anchor follows from the word types, a phrase equal here is on the same
// type's list.
class StoredPhrases {
 public:
  void clear() {
    slots = std::vector<Slot>(minimumSlots);
    used = 0;
  }

  // The stored phrase equal to the run, or the slot where a new one goes.
  struct Slot {
    uint64_t key = 0;
    phrase* p = nullptr;
  };
  Slot& find(const token* start, int32_t anchor, int32_t length, uint64_t key) {
    if (slots.empty()) clear();
    const size_t mask = slots.size() - 1;
    for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.p) return slot;
      if (slot.key == key && slot.p->anchor == anchor && slot.p->length == length &&
          sameTypes(slot.p->tokens, start, length))
        return slot;
    }
  }

  void stored(Slot& slot, phrase* p, uint64_t key) {
    slot.key = key;
    slot.p = p;
    if (++used * 2 > slots.size()) grow();
  }

 private:
  static constexpr size_t minimumSlots = 1024;

  void grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.p) continue;
      size_t i = (slot.key * 0x9E3779B97F4A7C15ull) >> 20 & mask;
      while (slots[i].p) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  std::vector<Slot> slots;
  size_t used = 0;
};

StoredPhrases storedPhrases;

uint64_t hashOf(const token* start, int32_t length) {
  const uint32_t n = static_cast<uint32_t>(length);
  return corpus.runIndex ? corpus.runIndex->runHash(corpus.indexOf(start), n) : runHash(corpus, start, n);
}

void resetStore() {
  storedPhrases.clear();
  corpus.phraseStore.clear();
  corpus.PhraseTable.clear();
  corpus.phraseMatches.clear();
  for (type& t : corpus.types) t.phraseList = t.phraseListTail = nullptr;
}

}  // namespace

bool addPhrase(type* anchorType, token* start, int32_t anchor, int32_t length) {
  const uint64_t key = hashOf(start, length) ^ (uint64_t(uint32_t(anchor)) << 32 | uint32_t(length)) * 0xC2B2AE3D27D4EB4Full;
  StoredPhrases::Slot& slot = storedPhrases.find(start, anchor, length, key);
  if (slot.p) return false;
  phrase& p = corpus.phraseStore.emplace_back();
  storedPhrases.stored(slot, &p, key);
  p.tokens = start;
  p.anchor = anchor;
  p.length = length;
  if (anchorType->phraseListTail)
    anchorType->phraseListTail->next = &p;
  else
    anchorType->phraseList = &p;
  anchorType->phraseListTail = &p;
  return true;
}

uint32_t collectPhrases(RangeScan scan) {
  resetStore();
  corpus.hasPhraseTable = true;
  corpus.runIndex = corpus.tokenCount ? std::make_shared<RunIndex>(corpus) : nullptr;
  scanRanges(scan ? scan : rangeScanFor(settings.fuzzyLevel));
  storedPhrases.clear();
  corpus.PhraseTable.reserve(corpus.phraseStore.size());
  for (type& t : corpus.types)
    for (phrase* p = t.phraseList; p; p = p->next) corpus.PhraseTable.push_back(p);
  return corpus.phraseCount();
}

void findMatches(const phrase* p, std::vector<uint32_t>& out) {
  if (corpus.runIndex) {
    corpus.runIndex->occurrences(corpus.indexOf(p->tokens), static_cast<uint32_t>(p->length),
                                 static_cast<uint32_t>(p->anchor), out);
    return;
  }
  type* anchorType = p->tokens[p->anchor].wordType;
  token* const firstToken = corpus.tokens.data();
  for (uint32_t i = 0; i < anchorType->frequency; ++i) {
    token* entry = anchorType->positions[i];
    if (entry - firstToken < p->anchor) continue;
    token* c = entry - p->anchor;
    if (c + p->length > corpus.tokensEnd) continue;
    if (sameTypes(c, p->tokens, p->length) && withinOneFile(c, p->length)) out.push_back(corpus.indexOf(c));
  }
}

uint64_t countOccurrences(type* anchorType) {
  // Matches are kept for the claims up to this many in all; the matches of
  // phrases beyond it are found again whenever they claim, so that a text
  // with a huge number of overlapping occurrences cannot exhaust memory.
  constexpr size_t keptMatchesLimit = size_t{1} << 24;
  static thread_local std::vector<uint32_t> scratch;
  uint64_t total = 0;
  std::vector<uint32_t>& kept = corpus.phraseMatches;
  const OccurrenceTest occurrenceTest(settings.fuzzyLevel);
  for (phrase* p = anchorType->phraseList; p; p = p->next) {
    scratch.clear();
    findMatches(p, scratch);
    uint32_t found = 0;
    for (uint32_t start : scratch)
      if (occurrenceTest(&corpus.tokens[start], p->length, corpus.tokens.data(), corpus.tokensEnd)) ++found;
    p->frequency = p->count = found;
    total += found;
    if (kept.size() + scratch.size() <= keptMatchesLimit) {
      p->firstMatch = static_cast<uint32_t>(kept.size());
      p->matchCount = static_cast<uint32_t>(scratch.size());
      kept.insert(kept.end(), scratch.begin(), scratch.end());
    } else {
      p->firstMatch = phrase::matchesNotKept;
      p->matchCount = 0;
    }
  }
  return total;
}

uint64_t countPhrases() {
  corpus.phraseMatches.clear();
  uint64_t total = 0;
  for (type& t : corpus.types) total += countOccurrences(&t);
  return total;
}

}  // namespace iterlex
