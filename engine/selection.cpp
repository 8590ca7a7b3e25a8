#include "selection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "discovery.h"
#include "settings.h"

namespace iterlex {

namespace {

// An internal invariant that no input can break; stop rather than report
// figures from a corrupted claim state.
void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "internal error in repetitions: %s\n", what);
    std::abort();
  }
}

void freeAllTokens() {
  for (token& t : corpus.tokens) t.claim = ClaimFree;
}

type* anchorType(const phrase* p) { return p->tokens[p->anchor].wordType; }

// The occurrence that the anchor type's position `entry` stands for, or null
// when it would begin before `from` or end at or after `to`.
token* candidateAt(const phrase* p, token* entry, const token* from, const token* to) {
  if (entry - from < p->anchor) return nullptr;
  token* c = entry - p->anchor;
  if (to - c < p->length) return nullptr;
  return c;
}

// All tokens of the candidate are free and have the phrase's word types.
bool freeMatch(const phrase* p, const token* c) {
  for (int32_t i = 0; i < p->length; ++i)
    if (c[i].claim != ClaimFree || c[i].wordType != p->tokens[i].wordType) return false;
  return true;
}

void mark(token* c, int32_t length, uint8_t firstState) {
  c[0].claim = firstState;
  for (int32_t i = 1; i < length - 1; ++i) c[i].claim = ClaimInner;
  c[length - 1].claim |= ClaimLastBit;
}

void release(token* c, int32_t length) {
  for (int32_t i = 0; i < length; ++i) c[i].claim = ClaimFree;
}

}  // namespace

int byWeightDescending(const phrase* a, const phrase* b) {
  if (b->weight > a->weight) return 1;
  if (b->weight < a->weight) return -1;
  return 0;
}

void selectPass() {
  if (!corpus.hasPhraseTable) return;
  std::stable_sort(corpus.PhraseTable.begin(), corpus.PhraseTable.end(),
                   [](const phrase* a, const phrase* b) { return byWeightDescending(a, b) < 0; });
  if (settings.versionComparison)
    claimPerFile();
  else
    claimAll();
}

uint32_t claimOccurrences(phrase* p, token* from, bool counting) {
  if (counting) p->count = 0;
  type* t = anchorType(p);
  token* lastClaimed = nullptr;
  for (uint32_t i = 0; i < t->frequency; ++i) {
    token* c = candidateAt(p, t->positions[i], from, corpus.tokensEnd);
    if (!c || !freeMatch(p, c) || !withinOneFile(c, p->length)) continue;
    if (!occurrenceTest(c, p->length, from, corpus.tokensEnd)) continue;
    mark(c, p->length, ClaimFirst);
    if (counting) ++p->count;
    lastClaimed = c;
  }
  if (p->count == 1 && lastClaimed) {
    release(lastClaimed, p->length);
    p->count = 0;
  }
  return p->count;
}

uint64_t claimAll() {
  freeAllTokens();
  uint64_t total = 0;
  for (phrase* p : corpus.PhraseTable) total += claimOccurrences(p, corpus.tokens.data(), true);
  countUnmatched();
  return total;
}

uint32_t claimInFile(phrase* p, bool first, token* from, token* to) {
  if (first) p->count = 0;
  type* t = anchorType(p);
  uint32_t claimed = 0;
  for (uint32_t i = 0; i < t->frequency; ++i) {
    token* c = candidateAt(p, t->positions[i], from, to);
    if (!c || !freeMatch(p, c) || !occurrenceTest(c, p->length, from, to)) continue;
    mark(c, p->length, ClaimTentative);
    ++p->count;
    ++claimed;
  }
  return claimed;
}

void confirmInFile(phrase* p, token* from, token* to) {
  type* t = anchorType(p);
  for (uint32_t i = 0; i < t->frequency; ++i) {
    token* c = candidateAt(p, t->positions[i], from, to);
    if (c && (c->claim & ClaimTentative)) c->claim = (c->claim & ~ClaimTentative) | ClaimFirst;
  }
}

uint32_t releaseInFile(phrase* p, token* from, token* to) {
  type* t = anchorType(p);
  const int32_t n = p->length;
  uint32_t released = 0;
  for (uint32_t i = 0; i < t->frequency; ++i) {
    token* c = candidateAt(p, t->positions[i], from, to);
    if (!c || !(c[0].claim & ClaimTentative) || !(c[n - 1].claim & ClaimLastBit)) continue;
    bool tentative = true;
    for (int32_t j = 0; j < n && tentative; ++j)
      tentative = c[j].wordType == p->tokens[j].wordType && (j == 0 || j == n - 1 || (c[j].claim & ClaimInner));
    if (!tentative) continue;
    release(c, n);
    --p->count;
    ++released;
  }
  return released;
}

uint64_t claimPerFile() {
  freeAllTokens();
  uint64_t total = 0;
  std::vector<filedata>& files = corpus.files;
  for (phrase* p : corpus.PhraseTable) {
    size_t f = 0;
    uint32_t claimed = 0;
    for (; files[f].firstToken != corpus.tokensEnd; ++f) {
      const uint32_t n = claimInFile(p, f == 0, files[f].firstToken, files[f + 1].firstToken);
      if (n == 0) break;
      claimed += n;
    }
    if (files[f].firstToken == corpus.tokensEnd) {
      for (size_t j = f; j-- > 0;) confirmInFile(p, files[j].firstToken, files[j + 1].firstToken);
    } else {
      uint32_t released = 0;
      for (size_t j = f; j-- > 0;) released += releaseInFile(p, files[j].firstToken, files[j + 1].firstToken);
      check(released == claimed, "result == saveresult");
    }
    total += p->count;
  }
  countUnmatched();
  return total;
}

void markFinal() {
  freeAllTokens();
  for (phrase* p : corpus.PhraseTable)
    if (p->count > 1) claimOccurrences(p, corpus.tokens.data(), false);
  countUnmatched();
}

void countUnmatched() {
  corpus.unmatchedTokens = 0;
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    filedata& file = corpus.files[f];
    file.unmatched = 0;
    for (const token* t = file.firstToken; t < corpus.files[f + 1].firstToken; ++t)
      if (t->claim == ClaimFree) ++file.unmatched;
    corpus.unmatchedTokens += file.unmatched;
    file.unmatched -= file.sentences;
  }
  corpus.unmatchedTokens -= corpus.sentenceCount;
}

}  // namespace iterlex
