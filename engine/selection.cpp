#include "engine/selection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/collection.h"
#include "engine/discovery.h"
#include "engine/settings.h"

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

// Calls visit(c) for every match of the phrase that begins at or after `from`
// and ends before `to`, in the order of the anchor type's positions.
template <class Visit>
void forEachMatch(const phrase* p, const token* from, const token* to, Visit visit) {
  auto each = [&](const uint32_t* match, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      token* c = &corpus.tokens[match[i]];
      if (c >= from && to - c >= p->length) visit(c);
    }
  };
  if (p->firstMatch != phrase::matchesNotKept) {
    each(corpus.phraseMatches.data() + p->firstMatch, p->matchCount);
  } else {
    static thread_local std::vector<uint32_t> found;
    found.clear();
    findMatches(p, found);
    each(found.data(), found.size());
  }
}

bool allFree(const token* c, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    if (c[i].claim != ClaimFree) return false;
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
  const OccurrenceTest occurrenceTest(settings.fuzzyLevel);
  if (counting) p->count = 0;
  token* lastClaimed = nullptr;
  forEachMatch(p, from, corpus.tokensEnd, [&](token* c) {
    if (!allFree(c, p->length) || !occurrenceTest(c, p->length, from, corpus.tokensEnd)) return;
    mark(c, p->length, ClaimFirst);
    if (counting) ++p->count;
    lastClaimed = c;
  });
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
  const OccurrenceTest occurrenceTest(settings.fuzzyLevel);
  if (first) p->count = 0;
  uint32_t claimed = 0;
  forEachMatch(p, from, to, [&](token* c) {
    if (!allFree(c, p->length) || !occurrenceTest(c, p->length, from, to)) return;
    mark(c, p->length, ClaimTentative);
    ++p->count;
    ++claimed;
  });
  return claimed;
}

// Only this phrase's tentative claims have a first token with the tentative
// bit: every earlier phrase confirmed or released its own.
void confirmInFile(phrase* p, token* from, token* to) {
  forEachMatch(p, from, to, [](token* c) {
    if (c->claim & ClaimTentative) c->claim = (c->claim & ~ClaimTentative) | ClaimFirst;
  });
}

uint32_t releaseInFile(phrase* p, token* from, token* to) {
  const int32_t n = p->length;
  uint32_t released = 0;
  forEachMatch(p, from, to, [&](token* c) {
    if (!(c[0].claim & ClaimTentative) || !(c[n - 1].claim & ClaimLastBit)) return;
    for (int32_t j = 1; j < n - 1; ++j)
      if (!(c[j].claim & ClaimInner)) return;
    release(c, n);
    --p->count;
    ++released;
  });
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
