#include "collection.h"

#include <cstddef>
#include <functional>
#include <unordered_set>

#include "discovery.h"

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
};

struct PhraseKeyHash {
  size_t operator()(const PhraseKey& k) const {
    size_t h = std::hash<int64_t>{}((int64_t{k.anchor} << 32) | static_cast<uint32_t>(k.length));
    for (int32_t i = 0; i < k.length; ++i)
      h = (h ^ std::hash<const void*>{}(k.tokens[i].wordType)) * 0x100000001B3ull;
    return h;
  }
};

struct PhraseKeyEqual {
  bool operator()(const PhraseKey& a, const PhraseKey& b) const {
    return a.anchor == b.anchor && a.length == b.length && sameTypes(a.tokens, b.tokens, a.length);
  }
};

// Every stored phrase, so that the duplicate test does not walk a long list.
// Since the anchor follows from the word types, a phrase equal here is on the
// same type's list.
std::unordered_set<PhraseKey, PhraseKeyHash, PhraseKeyEqual> storedPhrases;

void resetStore() {
  storedPhrases.clear();
  corpus.phraseStore.clear();
  corpus.PhraseTable.clear();
  corpus.phraseMatches.clear();
  for (type& t : corpus.types) t.phraseList = t.phraseListTail = nullptr;
}

}  // namespace

void addPhrase(type* anchorType, token* start, int32_t anchor, int32_t length) {
  if (!storedPhrases.insert(PhraseKey{start, anchor, length}).second) return;
  phrase& p = corpus.phraseStore.emplace_back();
  p.tokens = start;
  p.anchor = anchor;
  p.length = length;
  if (anchorType->phraseListTail)
    anchorType->phraseListTail->next = &p;
  else
    anchorType->phraseList = &p;
  anchorType->phraseListTail = &p;
}

uint32_t collectPhrases() {
  resetStore();
  corpus.hasPhraseTable = true;
  scanRanges();
  storedPhrases.clear();
  corpus.PhraseTable.reserve(corpus.phraseStore.size());
  for (type& t : corpus.types)
    for (phrase* p = t.phraseList; p; p = p->next) corpus.PhraseTable.push_back(p);
  return corpus.phraseCount();
}

uint64_t countOccurrences(type* anchorType) {
  uint64_t total = 0;
  token* const firstToken = corpus.tokens.data();
  std::vector<uint32_t>& matches = corpus.phraseMatches;
  for (phrase* p = anchorType->phraseList; p; p = p->next) {
    p->firstMatch = static_cast<uint32_t>(matches.size());
    uint32_t found = 0;
    for (uint32_t i = 0; i < anchorType->frequency; ++i) {
      token* entry = anchorType->positions[i];
      if (entry - firstToken < p->anchor) continue;
      token* c = entry - p->anchor;
      if (c + p->length > corpus.tokensEnd) continue;
      if (!sameTypes(c, p->tokens, p->length) || !withinOneFile(c, p->length)) continue;
      matches.push_back(corpus.indexOf(c));
      if (occurrenceTest(c, p->length, firstToken, corpus.tokensEnd)) ++found;
    }
    p->matchCount = static_cast<uint32_t>(matches.size()) - p->firstMatch;
    p->frequency = p->count = found;
    total += found;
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
