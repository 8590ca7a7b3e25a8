#include "collection.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <functional>
#include <unordered_set>

#include "discovery.h"
#include "runindex.h"

namespace iterlex {

namespace {

bool sameTypes(const token* a, const token* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (a[i].wordType != b[i].wordType) return false;
  return true;
}

// A phrase as the duplicate test sees it: its anchor, length and word types.
struct PhraseKey {
  const token* tokens;
  int32_t anchor;
  int32_t length;
  uint64_t hash;  // of the word types
};

struct PhraseKeyHash {
  size_t operator()(const PhraseKey& k) const { return k.hash ^ (uint64_t(k.anchor) << 40) ^ uint64_t(k.length); }
};

struct PhraseKeyEqual {
  bool operator()(const PhraseKey& a, const PhraseKey& b) const {
    return a.hash == b.hash && a.anchor == b.anchor && a.length == b.length && sameTypes(a.tokens, b.tokens, a.length);
  }
};

// Every stored phrase, so that the duplicate test does not walk a long list.
// Since the anchor follows from the word types, a phrase equal here is on the
// same type's list.
std::unordered_set<PhraseKey, PhraseKeyHash, PhraseKeyEqual> storedPhrases;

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
  if (!storedPhrases.insert(PhraseKey{start, anchor, length, hashOf(start, length)}).second) return false;
  phrase& p = corpus.phraseStore.emplace_back();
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

uint32_t collectPhrases() {
  resetStore();
  corpus.hasPhraseTable = true;
  corpus.runIndex = corpus.tokenCount ? std::make_shared<RunIndex>(corpus) : nullptr;
  scanRanges();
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
