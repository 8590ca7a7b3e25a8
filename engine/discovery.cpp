#include "engine/discovery.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/collection.h"
#include "engine/settings.h"
#include "engine/internal/runindex.h"

namespace iterlex {

RangeScan rangeScanFor(int32_t level) { return level == 100 ? findSentenceRepeats : findRepeats; }

OccurrenceTest::OccurrenceTest(int32_t level) {
  if (level == 100) {
    kind = WholeSentence;
  } else if (level != 0) {
    kind = Fuzzy;
    fuzzyFactor = static_cast<double>(100 - level) / level;
  }
}

bool withinOneFile(const token* first, int32_t length) {
  if (corpus.fileCount <= 1) return true;
  // The first file that begins after `first`: its start ends the file holding `first`.
  const auto next = std::upper_bound(corpus.files.begin(), corpus.files.end(), first,
                                     [](const token* t, const filedata& f) { return t < f.firstToken; });
  return next == corpus.files.end() || first + length <= next->firstToken;
}

namespace {

// The first token of p .. q (inclusive) whose type is rarest; the leftmost among equals.
token* anchorOf(token* p, token* q) {
  token* anchor = p;
  for (token* t = p + 1; t <= q; ++t)
    if (t->wordType->frequency < anchor->wordType->frequency) anchor = t;
  return anchor;
}

// Looks for another occurrence of the n tokens from p through the positions of
// the anchor's type; the first full match becomes the representative of the
// phrase. With testOccurrence set, every candidate must also pass occurrenceTest.
void findOtherOccurrence(token* p, token* anchor, int32_t n, bool testOccurrence) {
  const int32_t k = static_cast<int32_t>(anchor - p);
  type* anchorType = anchor->wordType;
  token* const firstToken = corpus.tokens.data();
  const OccurrenceTest occurrenceTest(settings.fuzzyLevel);
  for (uint32_t i = 0; i < anchorType->frequency; ++i) {
    token* entry = anchorType->positions[i];
    if (entry == anchor) continue;
    if (entry - firstToken < k) continue;
    token* c = entry - k;
    if (c + n > corpus.tokensEnd) continue;
    if (testOccurrence && !occurrenceTest(c, n, firstToken, corpus.tokensEnd)) continue;
    if (!sameTypes(c, p, n) || !withinOneFile(c, n)) continue;
    addPhrase(anchorType, c, k, n);
    return;
  }
}

}  // namespace

token* searchRepeat(token* p, token* q) {
  token* anchor = anchorOf(p, q);
  if (anchor->wordType->frequency == 1) return anchor;
  findOtherOccurrence(p, anchor, static_cast<int32_t>(q - p + 1), false);
  return nullptr;
}

namespace {

// Makes sure the corpus has its run index for the lifetime of the scope,
// building one for it when no outer scope has.
class RunIndexScope {
 public:
  RunIndexScope() : owner(!corpus.runIndex) {
    if (owner) corpus.runIndex = std::make_shared<RunIndex>(corpus);
  }
  ~RunIndexScope() {
    if (owner) corpus.runIndex.reset();
  }
  RunIndexScope(const RunIndexScope&) = delete;
  RunIndexScope& operator=(const RunIndexScope&) = delete;

 private:
  bool owner;
};

struct Range {
  int64_t first, last;  // token indices, inclusive
  bool openStart, openEnd;
  bool mayBegin(int64_t p) const { return (p == first && openStart) || corpus.tokens[p].wordType->allLetters; }
  bool mayEnd(int64_t q) const { return (q == last && openEnd) || corpus.tokens[q].wordType->allLetters; }
};

// The runs from p that searchRepeat would record, given that none of p .. q1
// occurs only once: every allowed end up to q1 whose run occurs again, longest
// first. Once a run is already stored, so are all shorter runs from p that
// may end a phrase: they were stored with it, from the start it was found at.
void recordRepeatsFrom(const Range& r, int64_t p, int64_t q1, int32_t minWords) {
  const int64_t top = std::min<int64_t>(q1, p + int64_t{corpus.runIndex->longestRepeat(static_cast<uint32_t>(p))} - 1);
  if (top - p < minWords - 1) return;
  static thread_local std::vector<int64_t> anchors;  // anchor of p .. q, by q - p
  anchors.resize(static_cast<size_t>(top - p + 1));
  int64_t anchor = p;
  for (int64_t q = p; q <= top; ++q) {
    if (corpus.tokens[q].wordType->frequency < corpus.tokens[anchor].wordType->frequency) anchor = q;
    anchors[q - p] = anchor;
  }
  for (int64_t q = top; q - p >= minWords - 1; --q) {
    if (!r.mayEnd(q)) continue;
    const int64_t a = anchors[q - p];
    if (!addPhrase(corpus.tokens[a].wordType, &corpus.tokens[p], static_cast<int32_t>(a - p),
                   static_cast<int32_t>(q - p + 1)))
      return;
  }
}

// One sweep over the starts of the range; returns the split point, or -1.
int64_t sweepStarts(const Range& r, int32_t minWords, int32_t maxWords) {
  for (int64_t p = r.first; r.last - p >= minWords - 1; ++p) {
    if (!r.mayBegin(p)) continue;
    const int64_t qmax = (maxWords > 0 && r.last - p > maxWords - 1) ? p + (maxWords - 1) : r.last;
    int64_t q1 = qmax;
    while (q1 - p >= minWords - 1 && !r.mayEnd(q1)) --q1;
    if (q1 - p < minWords - 1) continue;
    // searchRepeat(p, q1) splits exactly when the run holds a type that occurs once.
    const int64_t once = corpus.runIndex->nextOnce(static_cast<uint32_t>(p));
    if (once <= q1) return once;
    recordRepeatsFrom(r, p, q1, minWords);
  }
  return -1;
}

}  // namespace

// Tries every run of the range that may be a phrase, as calling searchRepeat
// for every allowed start and, from each, every allowed end from the longest
// down would; the index spares the walks for runs that cannot repeat.
//
// A type that occurs once splits the range: the part before it is searched
// again (it holds no such type, so it never splits), and the search goes on
// after it, in a loop, so that no input can make the nesting deep.
void findRepeats(token* first, token* last, bool openStart, bool openEnd) {
  RunIndexScope scope;
  const int32_t minWords = std::max(settings.minWords, 1);
  const int32_t maxWords = settings.maxWords;
  Range r{corpus.indexOf(first), corpus.indexOf(last), openStart, openEnd};
  for (;;) {
    const int64_t split = sweepStarts(r, minWords, maxWords);
    if (split < 0) return;
    if (split > r.first) sweepStarts(Range{r.first, split - 1, r.openStart, false}, minWords, maxWords);
    if (split >= r.last) return;
    r.first = split + 1;
    r.openStart = false;
  }
}

void findSentenceRepeats(token* first, token* last, bool, bool) {
  if (last - first < 1) return;
  token* anchor = anchorOf(first, last);
  if (anchor->wordType->frequency == 1) return;
  findOtherOccurrence(first, anchor, static_cast<int32_t>(last - first + 1), true);
}

namespace {

bool acceptWholeSentence(const token* s, int32_t n, const token* from, const token* to) {
  const bool begins = s == from || isSentenceDelimiter(s - 1);
  const bool ends = s + n == to || isSentenceDelimiter(s + n);
  return begins && ends;
}

}  // namespace

int64_t OccurrenceTest::allowance(int32_t length) const {
  // The exact product x * f is p + err; truncating it differs from truncating
  // p only where p is a whole number and err points back toward zero.
  const double x = length + 0.5;
  const double p = x * fuzzyFactor;
  const double err = std::fma(x, fuzzyFactor, -p);
  double whole = std::trunc(p);
  if (whole == p) {
    if (p > 0 && err < 0) whole -= 1;
    if (p < 0 && err > 0) whole += 1;
  }
  return static_cast<int64_t>(whole);
}

bool OccurrenceTest::operator()(const token* s, int32_t n, const token* from, const token* to) const {
  if (kind == Any) return true;
  if (kind == WholeSentence) return acceptWholeSentence(s, n, from, to);
  const int64_t allowance = this->allowance(n);
  int64_t before = 0;
  for (const token* t = s; t > from && before <= allowance;) {
    --t;
    if (isSentenceDelimiter(t)) break;
    ++before;
  }
  if (before > allowance) return false;
  int64_t after = 0;
  for (const token* t = s + n; t < to && before + after <= allowance; ++t) {
    if (isSentenceDelimiter(t)) break;
    ++after;
  }
  return before + after <= allowance;
}

void scanRanges(RangeScan scan) {
  auto scanRange = [scan](token* first, token* last) { scan(first, last, true, true); };
  corpus.sentenceCount = 0;
  for (filedata& f : corpus.files) f.sentences = 0;
  if (corpus.tokenCount == 0) return;
  token* rangeStart = corpus.tokens.data();
  uint32_t file = 0;
  for (token* t = corpus.tokens.data(); t < corpus.tokensEnd; ++t) {
    const bool delimiter = isSentenceDelimiter(t);
    bool enteredFile = false;
    while (t >= corpus.files[file + 1].firstToken) {
      ++file;
      enteredFile = true;
    }
    if (enteredFile && !delimiter) {
      if (t - rangeStart >= 2) scanRange(rangeStart, t - 1);
      rangeStart = t;
    }
    if (delimiter) {
      if (t > rangeStart) scanRange(rangeStart, t - 1);
      rangeStart = t + 1;
      ++corpus.sentenceCount;
      ++corpus.files[file].sentences;
    }
  }
  if (corpus.tokensEnd - rangeStart >= 2) scanRange(rangeStart, corpus.lastToken);
}

}  // namespace iterlex
