/*
 * Computes the whole phrase analysis in a plain, index-based way and returns its figures in one
 * Result. The text is cut into ranges at sentence delimiters and file changes, and runs of words
 * that occur again become phrases. Passes then weigh the phrases, sort them and let them claim
 * tokens from the heaviest down, before a final claiming and the accumulated figures. The steps
 * share the claim states and the unmatched counts, which each claiming rebuilds from scratch, so a
 * figure that rests on one claiming has to be taken before the next.
 */
#include "tests/reference_analysis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace iterlex::reference {

namespace {

// The state of one token as bits. A phrase's first token is First, or Tentative while other files
// still have to confirm it; the tokens between are Inner, and the final one has the Last bit.
constexpr uint8_t Free = 1, First = 2, Tentative = 4, Inner = 8, Last = 0x10;

// One run over a corpus that has been read. Tokens are indices into it.
class Run {
 public:
  // Keeps references, and in analyse below the corpus is a member of the very Result it fills. The
  // corpus must therefore stay in place while the Run lives.
  Run(const Corpus& corpus, const Settings& settings, const ByteClasses& classes, Result& result)
      : c(corpus), s(settings), result(result), n(static_cast<uint32_t>(corpus.tokens.size())) {
    for (uint32_t t = 0; t < n; ++t) {
      // A sentence delimiter: the first byte of its type's text has that class.
      const auto firstByte = static_cast<unsigned char>(c.typeAt(t).text.c_str()[0]);
      // For an empty text c_str()[0] is the terminator, so such a token takes the class of byte 0.
      delimiter.push_back(classes[firstByte] == SentenceDelimiter);
    }
    // fileFirst has one entry more than there are files, the end of the last one. A file without
    // tokens adds nothing.
    for (uint32_t f = 0; f < c.fileCount(); ++f)
      for (uint32_t t = c.fileFirst[f]; t < c.fileFirst[f + 1]; ++t) fileOf.push_back(f);
    lists.resize(c.types.size());
    result.claims.assign(n, Free);
    result.fileSentences.assign(c.fileCount(), 0);
    result.fileUnmatched.assign(c.fileCount(), 0);
  }

  void analyse(size_t names);

 private:
  uint32_t typeOf(uint32_t t) const { return c.tokens[t].type; }
  uint32_t frequencyOf(uint32_t t) const { return static_cast<uint32_t>(c.typeAt(t).positions.size()); }
  bool letters(uint32_t t) const { return c.typeAt(t).allLetters; }
  // Compares types, not texts. Both runs must lie inside the corpus, as there is no range check.
  bool sameWords(uint32_t a, uint32_t b, uint32_t length) const {
    for (uint32_t i = 0; i < length; ++i)
      if (typeOf(a + i) != typeOf(b + i)) return false;
    return true;
  }

  bool accepted(uint32_t start, uint32_t length, uint32_t from, uint32_t to) const;

  // Discovery and collection.
  void cutIntoRanges();
  void scanRange(int64_t first, int64_t last);
  void findRepeats(int64_t first, int64_t last, bool openStart, bool openEnd);
  int64_t searchRepeat(int64_t p, int64_t q);
  void findSentenceRepeats(int64_t first, int64_t last);
  int64_t rarestToken(int64_t first, int64_t last) const;
  void addAtOtherOccurrence(int64_t first, int64_t last, int64_t anchor, bool tested);
  void addPhrase(uint32_t start, uint32_t anchor, uint32_t length);
  void countOccurrences();

  // The candidates of a phrase, in the order of its anchor type's positions:
  // inside the corpus, within one file, with the phrase's words.
  std::vector<uint32_t> occurrences(const Phrase& p) const;

  double weightOf(const Phrase& p) const;
  void pass();
  void claimAll();
  uint32_t claimOccurrences(Phrase& p, bool counting);
  void claimPerFile();
  uint32_t claimInFile(Phrase& p, bool firstFile, uint32_t from, uint32_t to);
  void confirmInFile(const Phrase& p, uint32_t from, uint32_t to);
  uint32_t releaseInFile(Phrase& p, uint32_t from, uint32_t to);
  void markFinal();
  void countUnmatched();
  bool allFree(uint32_t start, uint32_t length) const;
  void claim(uint32_t start, uint32_t length, uint8_t firstState);

  void computeRepetitiveness();
  double fileSimilarity(uint32_t f) const;
  void fitAndAccumulate();

  const Corpus& c;
  const Settings& s;
  Result& result;
  const uint32_t n;
  std::vector<bool> delimiter;
  std::vector<uint32_t> fileOf;
  // Grows in addPhrase and is never reordered: lists and table hold indices into it, and sorting
  // moves just those.
  std::vector<Phrase> phrases;
  std::vector<std::vector<size_t>> lists;  // by anchor type, in order of discovery
  std::vector<size_t> table;               // PhraseTable: indices into phrases
  // The words left free by the latest claiming, sentence delimiters not counted.
  uint32_t unmatched = 0;
};

// The occurrence test of the fuzzy match level, for the occurrence of length
// tokens from start inside the stretch from .. to.
bool Run::accepted(uint32_t start, uint32_t length, uint32_t from, uint32_t to) const {
  if (s.fuzzyLevel == 0) return true;
  if (s.fuzzyLevel == 100) {
    // Testing the edge first also keeps start - 1 from wrapping at token 0.
    const bool beginsSentence = start == from || delimiter[start - 1];
    const bool endsSentence = start + length == to || delimiter[start + length];
    return beginsSentence && endsSentence;
  }
  // 100 / level - 1 rounded once to a double; the product in extended precision.
  const double factor = static_cast<double>(100 - s.fuzzyLevel) / s.fuzzyLevel;
  // The number of further words the sentence may hold around the phrase. At level 75 the factor is
  // 1/3, so a phrase of 4 words gives 4.5 / 3 = 1.5, cut to 1.
  const long double product = (static_cast<long double>(length) + 0.5L) * static_cast<long double>(factor);
  const auto allowance = static_cast<int64_t>(product);
  int64_t before = 0;
  // The index is lowered inside the loop because it is unsigned and could not go below a from of
  // 0.
  for (uint32_t t = start; t > from;) {
    --t;
    if (delimiter[t]) break;
    if (++before > allowance) return false;
  }
  int64_t after = 0;
  // Both sides share one allowance: with 3 allowed and 2 words found before the phrase, a second
  // word after it rejects the occurrence.
  for (uint32_t t = start + length; t < to && !delimiter[t]; ++t)
    if (++after > allowance - before) return false;
  return true;
}

// Level 100 compares sentences as wholes. Below it, any run inside the range may be a phrase, and
// both ends of the range are open, so a run may start or end there on a token that is not all
// letters.
void Run::scanRange(int64_t first, int64_t last) {
  if (s.fuzzyLevel == 100)
    findSentenceRepeats(first, last);
  else
    findRepeats(first, last, true, true);
}

void Run::cutIntoRanges() {
  int64_t rangeStart = 0;
  uint32_t file = 0;
  for (uint32_t t = 0; t < n; ++t) {
    bool changedFile = false;
    // A loop rather than a single step, since files without tokens share their first token with
    // the next file. It stops in time because the last entry is n.
    while (t >= c.fileFirst[file + 1]) {
      ++file;
      changedFile = true;
    }
    // When the new file begins with a delimiter, the branch below closes the range instead, and it
    // still ends at the previous file's last token.
    if (!delimiter[t] && changedFile) {
      if (t - rangeStart >= 2) scanRange(rangeStart, int64_t{t} - 1);
      rangeStart = t;
    }
    if (delimiter[t]) {
      // An empty range, as after two delimiters in a row, is passed on too; the length test at
      // level 100 or the bound from minWords otherwise ends the search at once.
      scanRange(rangeStart, int64_t{t} - 1);
      rangeStart = int64_t{t} + 1;
      ++result.sentenceCount;
      ++result.fileSentences[file];
    }
  }
  if (n - rangeStart >= 2) scanRange(rangeStart, int64_t{n} - 1);
}

// Tries each start p with the longest end first and goes on to shorter ones even after a find, so
// the shorter runs inside a repeat are recorded as well. When a run turns out to hold a token that
// occurs once, the search is cut there and goes on separately on both sides. Runs met again that
// way are dropped by addPhrase as duplicates.
void Run::findRepeats(int64_t first, int64_t last, bool openStart, bool openEnd) {
  int64_t split = -1;
  int64_t p = first;
  while (p + s.minWords - 1 <= last && split < 0) {
    if ((p == first && openStart) || letters(static_cast<uint32_t>(p))) {
      int64_t qmax = last;
      // A maxWords of 0 means no limit. With 5 and p = 10 the last end tried is 14.
      if (s.maxWords > 0 && last - p > s.maxWords - 1) qmax = p + s.maxWords - 1;
      for (int64_t q = qmax; q >= p + s.minWords - 1 && split < 0; --q)
        if ((q == last && openEnd) || letters(static_cast<uint32_t>(q))) split = searchRepeat(p, q);
      if (split < 0) ++p;
    } else {
      ++p;
    }
  }
  if (split < 0) return;
  // The ends next to the split are closed: a run may stop or start there just on a token of
  // letters.
  if (split > first) findRepeats(first, split - 1, openStart, false);
  if (split < last) findRepeats(split + 1, last, false, openEnd);
}

int64_t Run::rarestToken(int64_t first, int64_t last) const {
  int64_t rarest = first;
  // The strict comparison keeps the leftmost of equally rare tokens, so equal runs get the same
  // anchor offset wherever they stand. The duplicate check in addPhrase relies on that.
  for (int64_t t = first + 1; t <= last; ++t)
    if (frequencyOf(static_cast<uint32_t>(t)) < frequencyOf(static_cast<uint32_t>(rarest))) rarest = t;
  return rarest;
}

// Stores the run first .. last as a phrase, with its first other occurrence
// along its anchor type's positions (inside the corpus and one file, and
// accepted by the occurrence test when tested is set) as the representative
// one; stores nothing when there is none.
void Run::addAtOtherOccurrence(int64_t first, int64_t last, int64_t anchor, bool tested) {
  const int64_t k = anchor - first, length = last - first + 1;
  for (uint32_t entry : c.typeAt(static_cast<uint32_t>(anchor)).positions) {
    // Excludes the scanned run itself but not one that overlaps it: in "a a a" the run 0 .. 1
    // finds the one starting at 1. Overlaps are settled later by claiming.
    if (entry == anchor) continue;
    // Signed 64-bit arithmetic, so a candidate that would begin before the corpus shows up as
    // negative.
    const int64_t candidate = entry - k;
    if (candidate < 0 || candidate + length - 1 > int64_t{n} - 1) continue;
    const auto start = static_cast<uint32_t>(candidate);
    const auto size = static_cast<uint32_t>(length);
    if (tested && !accepted(start, size, 0, n)) continue;
    if (fileOf[start] != fileOf[start + size - 1]) continue;
    if (!sameWords(start, static_cast<uint32_t>(first), size)) continue;
    addPhrase(start, static_cast<uint32_t>(k), size);
    return;
  }
}

// Records the run p .. q as a phrase when it occurs again; returns a split
// point (its rarest token, when that occurs once) or -1.
int64_t Run::searchRepeat(int64_t p, int64_t q) {
  const int64_t anchor = rarestToken(p, q);
  // A run across a token that occurs once cannot occur again, so the caller can drop all of them
  // by cutting there.
  if (frequencyOf(static_cast<uint32_t>(anchor)) == 1) return anchor;
  addAtOtherOccurrence(p, q, anchor, false);
  return -1;
}

// At level 100: the whole range, when it occurs again as a whole sentence.
void Run::findSentenceRepeats(int64_t first, int64_t last) {
  // A sentence of one word is no phrase.
  if (last - first + 1 < 2) return;
  const int64_t anchor = rarestToken(first, last);
  if (frequencyOf(static_cast<uint32_t>(anchor)) == 1) return;
  addAtOtherOccurrence(first, last, anchor, true);
}

void Run::addPhrase(uint32_t start, uint32_t anchor, uint32_t length) {
  // Equal runs share the anchor type, so a duplicate can be in this one list alone.
  std::vector<size_t>& list = lists[typeOf(start + anchor)];
  for (size_t i : list) {
    const Phrase& p = phrases[i];
    if (p.anchor == static_cast<int32_t>(anchor) && p.length == static_cast<int32_t>(length) &&
        sameWords(p.start, start, length))
      return;
  }
  Phrase p;
  p.start = start;
  p.anchor = static_cast<int32_t>(anchor);
  p.length = static_cast<int32_t>(length);
  for (uint32_t i = 0; i < length; ++i) p.words.push_back(c.typeAt(start + i).text);
  // The size before the append is the index the new phrase is about to get.
  list.push_back(phrases.size());
  phrases.push_back(p);
}

std::vector<uint32_t> Run::occurrences(const Phrase& p) const {
  std::vector<uint32_t> out;
  const auto length = static_cast<uint32_t>(p.length);
  for (uint32_t entry : c.typeAt(p.start + p.anchor).positions) {
    // Guards the unsigned subtraction below, which would wrap for an anchor too near the start of
    // the corpus.
    if (entry < static_cast<uint32_t>(p.anchor)) continue;
    const uint32_t candidate = entry - p.anchor;
    if (candidate + length > n) continue;
    // Files are contiguous, so comparing the first and last token is enough to keep the run within
    // one.
    if (fileOf[candidate] != fileOf[candidate + length - 1]) continue;
    if (sameWords(candidate, p.start, length)) out.push_back(candidate);
  }
  return out;
}

void Run::countOccurrences() {
  for (size_t i : table) {
    Phrase& p = phrases[i];
    uint32_t found = 0;
    for (uint32_t candidate : occurrences(p))
      if (accepted(candidate, static_cast<uint32_t>(p.length), 0, n)) ++found;
    // Overlapping occurrences are counted too. The frequency keeps this number, while claiming
    // later overwrites the count with what the phrase really gets.
    p.frequency = p.count = found;
  }
}

// ln(k!): the table's entries below 1000, continued term by term.
double logFactorial(uint32_t k) {
  double sum = 0.0;
  for (uint32_t i = 1; i <= k; ++i) sum += std::log(static_cast<double>(i));
  return sum;
}

// ln of a count that may have run out: its terms vanish when not positive.
double logOfCount(double x) { return x > 0.0 ? std::log(x) : 0.0; }

double Run::weightOf(const Phrase& p) const {
  // f stays fixed across passes but k comes from the latest claiming, so the probabilistic weights
  // can change from one pass to the next.
  const double N = n, L = p.length, f = p.frequency, k = p.count;
  const double A = c.averageFrequency;
  std::vector<double> F;
  std::vector<bool> isWord;
  for (int32_t j = 0; j < p.length; ++j) {
    F.push_back(frequencyOf(p.start + j));
    isWord.push_back(letters(p.start + j));
  }
  switch (s.weight) {
    case Weight::phraseFrequency:
      return f;
    case Weight::phraseLength:
      return L;
    case Weight::frequencyTimesLength:
      // The product is formed in 32 bits and wraps there before it becomes a double.
      return static_cast<double>(static_cast<uint32_t>(p.frequency * static_cast<uint32_t>(p.length)));
    case Weight::inverseWordFrequency: {
      double sum = 0.0;
      for (double Fj : F) sum += 1.0 / Fj;
      return f * sum;
    }
    case Weight::relativeWordFrequency: {
      double P = 1.0;
      // Tokens that are not all letters leave the product alone. With an average frequency of 2, a
      // word occurring 4 times contributes 0.5.
      for (int32_t j = 0; j < p.length; ++j)
        if (isWord[j]) P = (A / F[j]) * P;
      return (f * P) * L;
    }
    case Weight::probabilistic: {
      const double G = logFactorial(p.count);
      double C = 0.0;
      // With N = 10 and L = 3 the terms are the logs of 8, 5 and 2; a fourth would be -1 and adds
      // 0.
      for (uint32_t i = 1; i <= p.count; ++i) C += logOfCount(N - i * L + 1);
      double sumLogs = 0.0;
      for (double Fj : F) sumLogs += std::log(Fj);
      const double E = k * (sumLogs - L * std::log(N));
      double Q = 1.0;
      for (double Fj : F) Q *= Fj / N;
      // Q reaches 1 when the phrase's words make up the whole corpus, as with a single type; the
      // logarithm of 0 is avoided by leaving the term out.
      const double R = Q < 1.0 ? (N - k * L) * std::log(1.0 - Q) : 0.0;
      return 0.0 - (-G + C + E + R);  // a weight of zero is +0, never -0
    }
    case Weight::probabilisticB: {
      double acc = 0.0;
      for (uint32_t i = 1; i <= p.count; ++i) {
        acc += logOfCount(N - i * L + 1);
        // Step i uses up one occurrence of each word. A word that occurs twice adds log 2 and then
        // log 1, and from i = 2 on it is no factor of Q either. Once no word has any left, Q stays
        // 1 and its term below is skipped.
        for (double Fj : F)
          if (Fj >= i) acc += std::log(Fj - i + 1);
        double Q = 1.0;
        for (double Fj : F)
          if (Fj > i) Q = ((Fj - i) / N) * Q;
        if (1.0 - Q > 0.0) acc += (N - i * L) * std::log(1.0 - Q);
      }
      acc -= std::log(N) * (L * k);
      acc -= logFactorial(p.count);
      return 0.0 - acc;
    }
  }
  throw std::logic_error("reference: unknown weight function");
}

bool Run::allFree(uint32_t start, uint32_t length) const {
  for (uint32_t i = 0; i < length; ++i)
    if (result.claims[start + i] != Free) return false;
  return true;
}

void Run::claim(uint32_t start, uint32_t length, uint8_t firstState) {
  result.claims[start] = firstState;
  for (uint32_t i = 1; i + 1 < length; ++i) result.claims[start + i] = Inner;
  // The bit is added to the Free state the token still has, giving 0x11. Code that asks whether a
  // token is free must therefore compare the whole value with Free and not test the bit.
  result.claims[start + length - 1] |= Last;
}

// Takes free occurrences in the order of the positions, so an earlier one blocks those overlapping
// it: of "a a" in "a a a a" it claims those at 0 and 2. Without counting, the count of the last
// pass stays as it is, and markFinal calls it that way just for counts above 1.
uint32_t Run::claimOccurrences(Phrase& p, bool counting) {
  if (counting) p.count = 0;
  const auto length = static_cast<uint32_t>(p.length);
  int64_t lastClaimed = -1;
  for (uint32_t candidate : occurrences(p)) {
    if (!accepted(candidate, length, 0, n) || !allFree(candidate, length)) continue;
    claim(candidate, length, First);
    if (counting) ++p.count;
    lastClaimed = candidate;
  }
  if (p.count == 1) {  // a phrase keeps claims only with two occurrences or more
    // With a count of 1, lastClaimed is the sole claim made, so freeing it undoes everything.
    for (uint32_t i = 0; i < length; ++i) result.claims[lastClaimed + i] = Free;
    p.count = 0;
  }
  return p.count;
}

void Run::claimAll() {
  std::fill(result.claims.begin(), result.claims.end(), Free);
  // The table is sorted by weight at this point, so heavier phrases take their tokens first and
  // lighter ones get what is left.
  for (size_t i : table) claimOccurrences(phrases[i], true);
  countUnmatched();
}

uint32_t Run::claimInFile(Phrase& p, bool firstFile, uint32_t from, uint32_t to) {
  // Reset in the first file alone, so the count adds up over the files.
  if (firstFile) p.count = 0;
  const auto length = static_cast<uint32_t>(p.length);
  uint32_t claimed = 0;
  for (uint32_t candidate : occurrences(p)) {
    if (candidate < from || candidate + length > to) continue;
    // The stretch is the file, so its edges count as sentence edges; claimOccurrences passes the
    // whole corpus, where a file edge without a delimiter does not.
    if (!accepted(candidate, length, from, to) || !allFree(candidate, length)) continue;
    claim(candidate, length, Tentative);
    ++p.count;
    ++claimed;
  }
  return claimed;
}

void Run::confirmInFile(const Phrase& p, uint32_t from, uint32_t to) {
  for (uint32_t candidate : occurrences(p)) {
    if (candidate < from || candidate + p.length > to) continue;
    // Swaps the one bit and leaves the rest of the state. Any Tentative start belongs to this
    // phrase, since each phrase is confirmed or released before the next one claims.
    if (result.claims[candidate] & Tentative)
      result.claims[candidate] = static_cast<uint8_t>((result.claims[candidate] & ~Tentative) | First);
  }
}

uint32_t Run::releaseInFile(Phrase& p, uint32_t from, uint32_t to) {
  const auto length = static_cast<uint32_t>(p.length);
  uint32_t released = 0;
  for (uint32_t candidate : occurrences(p)) {
    if (candidate < from || candidate + length > to) continue;
    bool tentative = (result.claims[candidate] & Tentative) && (result.claims[candidate + length - 1] & Last);
    for (uint32_t i = 1; i + 1 < length; ++i) tentative = tentative && (result.claims[candidate + i] & Inner);
    if (!tentative) continue;
    for (uint32_t i = 0; i < length; ++i) result.claims[candidate + i] = Free;
    // Takes back what claimInFile added, so the count of a phrase that failed in some file ends at
    // 0.
    --p.count;
    ++released;
  }
  return released;
}

// A phrase keeps its claims just when it finds a free occurrence in each file asked.
void Run::claimPerFile() {
  std::fill(result.claims.begin(), result.claims.end(), Free);
  for (size_t i : table) {
    Phrase& p = phrases[i];
    uint32_t f = 0, claimed = 0;
    bool failed = false;
    // Files without tokens at the end start at n and are not asked. One that comes before other
    // tokens yields no claim, and then no phrase can hold.
    for (; c.fileFirst[f] != n; ++f) {
      const uint32_t got = claimInFile(p, f == 0, c.fileFirst[f], c.fileFirst[f + 1]);
      if (got == 0) {
        failed = true;
        break;
      }
      claimed += got;
    }
    if (!failed) {
      for (uint32_t g = f; g-- > 0;) confirmInFile(p, c.fileFirst[g], c.fileFirst[g + 1]);
    } else {
      uint32_t released = 0;
      // File f itself claimed nothing, so the release covers the files before it, and it must find
      // exactly as many claims as were made.
      for (uint32_t g = f; g-- > 0;) released += releaseInFile(p, c.fileFirst[g], c.fileFirst[g + 1]);
      if (released != claimed) throw std::logic_error("reference: result == saveresult");
    }
  }
  countUnmatched();
}

void Run::markFinal() {
  std::fill(result.claims.begin(), result.claims.end(), Free);
  for (size_t i : table)
    if (phrases[i].count > 1) claimOccurrences(phrases[i], false);
  countUnmatched();
}

void Run::countUnmatched() {
  unmatched = 0;
  std::fill(result.fileUnmatched.begin(), result.fileUnmatched.end(), 0);
  for (uint32_t t = 0; t < n; ++t) {
    if (result.claims[t] != Free) continue;
    ++unmatched;
    ++result.fileUnmatched[fileOf[t]];
  }
  // Phrases come from ranges without delimiters, and being a delimiter depends on the type, so no
  // delimiter is ever claimed. All of them were counted as free above and are taken off: 10 free
  // tokens with 2 delimiters leave 8 words.
  unmatched -= result.sentenceCount;
  for (uint32_t f = 0; f < c.fileCount(); ++f) result.fileUnmatched[f] -= result.fileSentences[f];
}

void Run::pass() {
  // All weights are computed before the sort and the claiming, which changes the counts they rest
  // on. The sort is stable, so equal weights keep their order from the previous pass.
  for (size_t i : table) phrases[i].weight = weightOf(phrases[i]);
  std::stable_sort(table.begin(), table.end(),
                   [&](size_t a, size_t b) { return phrases[a].weight > phrases[b].weight; });
  if (s.versionComparison)
    claimPerFile();
  else
    claimAll();
}

// Step A: the text lengths and their quotient, from the claims of the last pass.
void Run::computeRepetitiveness() {
  // Both lengths start from the unmatched words; a phrase adds all its claimed copies to the first
  // and a single copy to the second. With 4 unmatched words and one phrase of 3 words claimed 3
  // times this gives 13 / 7 = 1.857143.
  result.fiducialTextLength = result.reducedTextLength = unmatched;
  for (size_t i : table) {
    const Phrase& p = phrases[i];
    if (p.count == 0) continue;
    result.fiducialTextLength += p.count * static_cast<uint32_t>(p.length);
    result.reducedTextLength += static_cast<uint32_t>(p.length);
  }
  result.repetitiveness = 1.0;
  if (result.reducedTextLength > 0)
    result.repetitiveness = static_cast<double>(result.fiducialTextLength) / result.reducedTextLength;
}

// Step B: the share of file f's word tokens that lie in claimed occurrences.
double Run::fileSimilarity(uint32_t f) const {
  const int64_t words = int64_t{c.fileFirst[f + 1]} - c.fileFirst[f] - result.fileSentences[f];
  // An empty file, or one of delimiters alone, counts as 0 instead of dividing by zero.
  if (words <= 0) return 0.0;
  return static_cast<double>(words - result.fileUnmatched[f]) / static_cast<double>(words);
}

// Step C: the fit of phrase length against the log of the phrase's number,
// and the cumulative figures of the listed phrases.
void Run::fitAndAccumulate() {
  double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
  uint32_t pointCount = 0, number = 1;
  for (size_t i : table) {
    const Phrase& p = phrases[i];
    // Phrases of two words are no points and do not advance the number, so x runs over ln 1, ln 2
    // and so on without gaps and is not the rank in the list.
    if (p.count < 2 || p.length < 3) continue;
    const double x = std::log(static_cast<double>(number)), y = p.length;
    ++pointCount;
    sumX += x;
    sumY += y;
    sumXX += x * x;
    sumXY += x * y;
    result.chart.emplace_back(x, y, 0);
    ++number;
  }
  if (table.size() > 1) {
    const double D = pointCount * sumXX - sumX * sumX;
    // D is 0 with a single point, whose x is ln 1 = 0. The slope then gets the fixed value 1e31,
    // and the intercept is that phrase's length; without points both are 1e31.
    const double slope = D == 0.0 ? 1e31 : (pointCount * sumXY - sumX * sumY) / D;
    result.fitIntercept = pointCount == 0 ? 1e31 : (sumY - slope * sumX) / pointCount;
    result.chart.emplace_back(0.0, result.fitIntercept, 1);
    result.fitSlope = slope;
    if (result.fitSlope != 0.0)
      result.chart.emplace_back((2.0 - result.fitIntercept) / result.fitSlope, 2.0, 1);
    else
      result.chart.emplace_back(1.0, 2.0, 1);
  }

  uint32_t textAfter = 0;
  // Walks from the bottom up, so each phrase gets the number of tokens claimed by the listed
  // phrases below it.
  for (size_t r = table.size(); r-- > 0;) {
    Phrase& p = phrases[table[r]];
    if (p.count < 2) continue;
    p.textAfter = static_cast<int32_t>(textAfter);
    textAfter += p.count * static_cast<uint32_t>(p.length);
  }
  // Replaces the length from the last pass with that of the final claims; the reduced length and
  // the repetitiveness stay as computeRepetitiveness left them.
  result.fiducialTextLength = textAfter + unmatched;
  uint32_t reducedSoFar = unmatched;
  for (size_t i : table) {
    Phrase& p = phrases[i];
    if (p.count < 2) continue;
    reducedSoFar += static_cast<uint32_t>(p.length);
    // The quotient as if the phrases down to this one stood once and the later ones in full. For
    // 20 words, 5 of them unmatched, and phrases of 3 words claimed 2 and 3 times, the figures are
    // 20 / 17 and then 20 / 11.
    p.repetitivenessSoFar = static_cast<double>(static_cast<uint32_t>(result.wordTokenCount)) /
                            static_cast<double>(reducedSoFar + static_cast<uint32_t>(p.textAfter));
  }
}

void Run::analyse(size_t names) {
  cutIntoRanges();
  for (const std::vector<size_t>& list : lists) table.insert(table.end(), list.begin(), list.end());
  countOccurrences();
  for (int32_t i = 0; i < s.passes; ++i) pass();
  result.wordTokenCount = static_cast<int32_t>(n - result.sentenceCount);
  computeRepetitiveness();
  // Has to come before markFinal, which counts the unmatched words anew. With morphs the corpus is
  // one word list, so names after the first have no file in it and get 0.
  for (uint32_t f = 0; f < names; ++f) result.similarities.push_back(f < c.fileCount() ? fileSimilarity(f) : 0.0);
  markFinal();
  result.unmatchedTokens = unmatched;
  fitAndAccumulate();
  for (size_t i : table) result.table.push_back(phrases[i]);
}

}  // namespace

Result analyse(const Input& input) {
  Result result;
  bool utf8 = input.utf8;
  result.corpus = readCorpus(input.files, input.classes, input.settings.caseSensitive, utf8);
  if (input.morphs) {
    result.wordList = morphsWordList(result.corpus, utf8);
    // The word list takes the corpus's place before a Run is built, since the Run sizes its tables
    // from it.
    result.corpus = readCorpus({result.wordList}, input.classes, input.settings.caseSensitive, utf8);
  } else {
    checkTypeTexts(result.corpus, utf8);
  }
  Run(result.corpus, input.settings, input.classes, result).analyse(input.files.size());
  result.utf8 = utf8;
  return result;
}

}  // namespace iterlex::reference
