/*
 * Puts the state that a program run leaves in the engine's globals beside a reference result and
 * reports mismatches as lines of text. Before the run, referenceInput translates the settings,
 * filter and decoder flag into the reference's own types. Afterwards differencesFromReference goes
 * from the corpus to the phrases to the figures, gathering its findings in one Differences object.
 * A mismatch in the number of tokens, files or types ends the corpus comparison, because the later
 * loops index both sides by the same number.
 */
#include "tests/reference_check.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/settings.h"
#include "engine/utf8func.h"
#include "engine/weights.h"
#include "engine/wordtypes.h"

namespace iterlex::test {

namespace {

// Maps by name, so the two enums need not number their values alike. A value outside the
// enumerators falls through to probabilistic, which is also the default in reference::Settings.
reference::Weight referenceWeight(WeightFunction f) {
  switch (f) {
    case WeightFunction::phraseFrequency: return reference::Weight::phraseFrequency;
    case WeightFunction::phraseLength: return reference::Weight::phraseLength;
    case WeightFunction::frequencyTimesLength: return reference::Weight::frequencyTimesLength;
    case WeightFunction::inverseWordFrequency: return reference::Weight::inverseWordFrequency;
    case WeightFunction::relativeWordFrequency: return reference::Weight::relativeWordFrequency;
    case WeightFunction::probabilistic: return reference::Weight::probabilistic;
    case WeightFunction::probabilisticB: return reference::Weight::probabilisticB;
  }
  return reference::Weight::probabilistic;
}

std::string shown(const std::string& s) { return std::string(1, '"').append(shownBytes(s)).append(1, '"'); }
std::string shown(double d) {
  char text[64];
  // Seventeen significant digits tell any two different finite doubles apart, and the hexadecimal
  // form shows the value exactly. The longest result is about 50 characters, so it fits the
  // buffer.
  std::snprintf(text, sizeof text, "%.17g (%a)", d, d);
  return text;
}
// Takes what the string and double overloads do not, such as integers and bools, which print as 1
// or 0. A uint8_t would print as a character here, so such values have to be widened first.
template <class T>
std::string shown(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
// Each element goes through the overload for its own type, so words come out quoted and an empty
// list as {}.
template <class T>
std::string shown(const std::vector<T>& values) {
  std::string out = "{";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + shown(values[i]);
  return out + "}";
}

// Collects what differs, the first dozen things only.
class Differences {
 public:
  // Both values deduce the same T, so callers cast when their integer types differ. The result
  // lets a caller stop before it indexes by a size that does not match.
  template <class T>
  bool same(const std::string& what, const T& got, const T& want) {
    if (got == want) return true;
    add(what + ": program " + shown(got) + ", reference " + shown(want));
    return false;
  }
  // Doubles to the bit: a negative zero prints differently.
  bool sameBits(const std::string& what, double got, double want) {
    // Comparing bits also lets two identical NaNs agree, which == would report as different.
    if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(want)) return true;
    add(what + ": program " + shown(got) + ", reference " + shown(want));
    return false;
  }
  void add(const std::string& text) {
    // Beyond the limit the text is dropped, but same and sameBits still return false, so the
    // callers' early exits keep working.
    if (list.size() < 12) list.push_back(text);
  }
  std::vector<std::string> list;
};

std::string typeTextOf(uint32_t t) { return typeText(corpus.types[t]); }

// Reads length consecutive tokens beginning at first, so a phrase is spelled out from one
// occurrence of it in the corpus.
std::vector<std::string> wordsOf(const token* first, int32_t length) {
  std::vector<std::string> words;
  for (int32_t i = 0; i < length; ++i) words.emplace_back(typeText(first[i]));
  return words;
}

// Not a pure read: it fills the program's position lists when the run has left them unbuilt.
void compareCorpus(Differences& d, const reference::Corpus& want) {
  if (!d.same("tokens", corpus.tokenCount, static_cast<uint32_t>(want.tokens.size()))) return;
  if (!d.same("files", corpus.fileCount, want.fileCount())) return;
  d.same("bytes stored as text", corpus.charCount, want.charCount);
  // The bound is inclusive because both sides keep one entry past the last file, holding the total
  // number of tokens.
  for (uint32_t f = 0; f <= corpus.fileCount; ++f)
    d.same("first token of file " + std::to_string(f), corpus.indexOf(corpus.files[f].firstToken), want.fileFirst[f]);
  for (uint32_t i = 0; i < corpus.tokenCount; ++i) {
    const token& t = corpus.tokens[i];
    const TokenOffsets::Span span = corpus.offsets.at(i);
    const reference::Token& w = want.tokens[i];
    const std::string what = "token " + std::to_string(i);
    d.same(what + " start", span.start, w.start);
    d.same(what + " end", span.end, w.end);
    d.same(what + " type", t.wordType, w.type);
  }
  if (!d.same("types", corpus.typeCount, static_cast<uint32_t>(want.types.size()))) return;
  // A run lists the positions only when it has phrases to claim with.
  if (corpus.positions.size() != corpus.tokenCount) buildPositions(corpus);
  for (uint32_t t = 0; t < corpus.typeCount; ++t) {
    const type& got = corpus.types[t];
    const reference::WordType& w = want.types[t];
    const std::string what = "type " + std::to_string(t);
    d.same(what + " text", typeTextOf(t), w.text);
    d.same(what + " all letters", static_cast<bool>(got.allLetters), w.allLetters);
    const uint32_t* positions = corpus.positionsOf(got);
    // The program's list is a pointer plus a frequency, so a wrong frequency shows up here as a
    // list of another length.
    d.same(what + " positions", std::vector<uint32_t>(positions, positions + got.frequency), w.positions);
  }
  d.sameBits("average frequency", corpus.averageFrequency, want.averageFrequency);
}

// The reference table holds every phrase, the program's list those that claimed text. Reference
// entries with a count of 0 are therefore skipped while claiming numbers the rest: counts 3, 0, 1
// are compared with the program's phrases 0 and 1.
void comparePhrases(Differences& d, const reference::Result& want) {
  // This total includes the phrases that claimed nothing, so it is compared with the whole table.
  d.same("phrases found", corpus.phraseCount, static_cast<uint64_t>(want.table.size()));
  size_t claiming = 0;
  for (const reference::Phrase& w : want.table) {
    if (w.count == 0) continue;
    const std::string what = "claiming phrase " + std::to_string(claiming);
    if (claiming >= corpus.phrases.size()) {
      d.add(what + ": the program has none, the reference " + shown(w.words));
      return;
    }
    const phrase& got = corpus.phrases[claiming++];
    // Once the words differ the two lists may be out of step, and every later pair would only
    // report that again.
    if (!d.same(what + " words", wordsOf(got.tokens, got.length), w.words)) return;
    d.same(what + " anchor", got.anchor, w.anchor);
    d.same(what + " frequency", got.frequency, w.frequency);
    d.same(what + " count", got.count, w.count);
    d.sameBits(what + " weight", got.weight, w.weight);
    // The reference fills these two fields for listed phrases only, so a phrase claimed once is
    // not compared on them.
    if (got.count >= 2) {
      d.same(what + " text after", got.textAfter, w.textAfter);
      d.sameBits(what + " repetitiveness so far", got.repetitivenessSoFar, w.repetitivenessSoFar);
    }
  }
  // Here claiming is the number of phrases matched, so it indexes the first one the program has in
  // excess.
  if (claiming < corpus.phrases.size())
    d.add("claiming phrase " + std::to_string(claiming) + ": the reference has none, the program " +
          shown(wordsOf(corpus.phrases[claiming].tokens, corpus.phrases[claiming].length)));
}

}  // namespace

// The backslash is escaped as well, so a text that already contains \x41 shows as \x5Cx41 and
// cannot be mistaken for an escaped byte. Reading the bytes as unsigned keeps values from 0x80 up
// from being sign-extended in the hexadecimal output.
std::string shownBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      out += escaped;
    }
  }
  return out;
}

reference::Input referenceInput(const std::vector<std::string>& files, bool morphs) {
  reference::Input input;
  input.files = files;
  // The cast relies on the filter table and reference::ByteClass using the same numbers; unlike
  // the weights, the classes are not mapped by name.
  for (int b = 0; b < 256; ++b) input.classes[b] = static_cast<reference::ByteClass>(inputFilter[b]);
  input.settings.versionComparison = settings.versionComparison;
  input.settings.caseSensitive = settings.caseSensitive;
  input.settings.fuzzyLevel = settings.fuzzyLevel;
  input.settings.minWords = settings.minWords;
  input.settings.maxWords = settings.maxWords;
  input.settings.passes = settings.passes;
  // If several functions are reported as active the last one wins, and if none is, the default
  // weight stays.
  for (WeightFunction f : allWeightFunctions)
    if (isWeightFunction(f)) input.settings.weight = referenceWeight(f);
  input.morphs = morphs;
  input.utf8 = utf8.utf8 != 0;
  return input;
}

// A null wordList skips the word list comparison. The corpus comes first because the later steps
// index by its token and file counts.
std::vector<std::string> differencesFromReference(const reference::Result& want,
                                                  const std::vector<double>& similarities,
                                                  const RecordingChart& chart, const std::string* wordList) {
  Differences d;
  if (wordList) d.same("words.txt", *wordList, want.wordList);
  d.same("decoder state UTF-8", utf8.utf8 != 0, want.utf8);
  compareCorpus(d, want.corpus);
  if (!d.list.empty()) return d.list;  // what follows would only repeat the difference

  d.same("sentence delimiters", corpus.sentenceCount, want.sentenceCount);
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    d.same("sentences of file " + std::to_string(f), corpus.files[f].sentences, want.fileSentences[f]);
    d.same("unmatched of file " + std::to_string(f), corpus.files[f].unmatched, want.fileUnmatched[f]);
  }
  comparePhrases(d, want);
  std::vector<uint8_t> claims(corpus.claims.data(), corpus.claims.data() + corpus.tokenCount);
  // Widened to int so that a difference prints the claim states as numbers rather than as
  // characters.
  std::vector<int> gotClaims(claims.begin(), claims.end()), wantClaims(want.claims.begin(), want.claims.end());
  d.same("claims", gotClaims, wantClaims);
  d.same("unmatched tokens", corpus.unmatchedTokens, want.unmatchedTokens);
  d.same("word tokens", getWordTokenCount(), want.wordTokenCount);
  d.same("fiducial text length", results.fiducialTextLength, want.fiducialTextLength);
  d.same("reduced text length", results.reducedTextLength, want.reducedTextLength);
  d.sameBits("repetitiveness", results.repetitiveness, want.repetitiveness);
  // The elements are visited only when the sizes agree, since the index runs over both lists; the
  // chart points below follow the same rule.
  if (d.same("similarities", similarities.size(), want.similarities.size()))
    for (size_t i = 0; i < similarities.size(); ++i)
      d.sameBits("similarity " + std::to_string(i), similarities[i], want.similarities[i]);
  d.sameBits("fit intercept", results.fitIntercept, want.fitIntercept);
  d.sameBits("fit slope", results.fitSlope, want.fitSlope);
  if (d.same("chart points", chart.points.size(), want.chart.size()))
    for (size_t i = 0; i < chart.points.size(); ++i) {
      const auto& [x, y, series] = chart.points[i];
      const auto& [wx, wy, wseries] = want.chart[i];
      const std::string what = "chart point " + std::to_string(i);
      d.sameBits(what + " x", x, wx);
      d.sameBits(what + " y", y, wy);
      d.same(what + " series", series, wseries);
    }
  return d.list;
}

}  // namespace iterlex::test
