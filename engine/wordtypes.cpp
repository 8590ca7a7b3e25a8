#include "engine/wordtypes.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/internal/monitor.h"
#include "engine/settings.h"
#include "engine/utf8func.h"

namespace iterlex {

uint8_t caseRankOf(const char* text) { return isUpperCase(utf8First(text, &utf8)) ? 0 : 1; }

uint8_t allLettersOf(const char* text) {
  const char* cursor = text;
  for (int32_t ch; (ch = utf8Next(&cursor, &utf8)) != 0;)
    if (!isLetter(ch)) return 0;
  return 1;
}

namespace {

int compareBytes(const char* a, const char* b) {
  return std::strcmp(a, b);  // strcmp compares as unsigned char
}

// The part of the token order that depends on the text alone.
int compareTexts(const char* a, const char* b) {
  const int folded = compareFolded(a, b);
  if (folded != 0 || !settings.caseSensitive) return folded;
  return compareBytes(a, b);
}

// The distinct written forms of the tokens and the form of every token.
struct Forms {
  std::vector<const char*> texts;
  LargeVector<uint32_t> ofToken;
};

uint64_t hashText(const char* text, size_t* length) {
  uint64_t h = 0xCBF29CE484222325ull;
  const char* p = text;
  for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
  *length = static_cast<size_t>(p - text);
  return h;
}

// Open addressing over form numbers, keyed by the hash of a form's text.
class FormTable {
 public:
  FormTable() : slots(1024, empty) {}

  // The number of the form with this text, after numbering it when it is new.
  uint32_t number(const char* text, uint64_t hash, Forms& forms) {
    size_t i = slotOf(hash, slots.size());
    for (; slots[i] != empty; i = (i + 1) & (slots.size() - 1)) {
      const uint32_t f = slots[i];
      if (hashes[f] == hash && std::strcmp(forms.texts[f], text) == 0) return f;
    }
    const uint32_t f = static_cast<uint32_t>(forms.texts.size());
    slots[i] = f;
    forms.texts.push_back(text);
    hashes.push_back(hash);
    if (hashes.size() * 2 > slots.size()) grow();
    return f;
  }

 private:
  static constexpr uint32_t empty = UINT32_MAX;
  static size_t slotOf(uint64_t hash, size_t size) {
    return static_cast<size_t>(hash * 0x9E3779B97F4A7C15ull >> 17) & (size - 1);
  }
  void grow() {
    std::vector<uint32_t> grown(slots.size() * 2, empty);
    for (uint32_t f = 0; f < hashes.size(); ++f) {
      size_t i = slotOf(hashes[f], grown.size());
      while (grown[i] != empty) i = (i + 1) & (grown.size() - 1);
      grown[i] = f;
    }
    slots.swap(grown);
  }

  std::vector<uint32_t> slots;
  std::vector<uint64_t> hashes;  // by form number
};

// Walks the texts in token order and numbers the distinct ones.
Forms findForms(const Corpus& c) {
  Forms forms;
  forms.ofToken.resize(c.tokenCount);
  FormTable table;
  const char* text = c.textBuffer.data();
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFF) == 0) checkpoint(0.5 * i / c.tokenCount);
    size_t length = 0;
    const uint64_t hash = hashText(text, &length);
    forms.ofToken[i] = table.number(text, hash, forms);
    text += length + 1;
  }
  return forms;
}

// Numbers the groups of equal texts in sorted order: the group of every form.
std::vector<uint32_t> groupForms(const Forms& forms, uint32_t* groupCount) {
  std::vector<uint32_t> order(forms.texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return compareTexts(forms.texts[a], forms.texts[b]) < 0;
  });
  std::vector<uint32_t> groupOf(forms.texts.size());
  uint32_t groups = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && compareTexts(forms.texts[order[i - 1]], forms.texts[order[i]]) != 0) ++groups;
    groupOf[order[i]] = groups;
  }
  *groupCount = order.empty() ? 0 : groups + 1;
  return groupOf;
}

// caseRank of every token, ranked in corpus order as caseRankOf would rank
// them one by one. A form gives the same rank as long as the program-wide
// decoder state stays as it was, and that state changes at most once, so each
// form is ranked at most once in either state.
LargeVector<uint8_t> rankTokens(const Forms& forms) {
  constexpr uint8_t unknown = 2;
  std::vector<uint8_t> rankWhileUtf8(forms.texts.size(), unknown), rankAfter(forms.texts.size(), unknown);
  LargeVector<uint8_t> ranks(forms.ofToken.size());
  for (size_t i = 0; i < forms.ofToken.size(); ++i) {
    const uint32_t f = forms.ofToken[i];
    uint8_t& known = utf8.utf8 ? rankWhileUtf8[f] : rankAfter[f];
    if (known == unknown) known = caseRankOf(forms.texts[f]);
    ranks[i] = known;
  }
  return ranks;
}

}  // namespace

int compareTokens(const TokenSortKey& a, const TokenSortKey& b) {
  if (const int r = compareTexts(a.text, b.text); r != 0) return r;
  if (a.caseRank != b.caseRank) return a.caseRank < b.caseRank ? -1 : 1;
  if (a.index != b.index) return a.index < b.index ? -1 : 1;
  return 0;
}

// Sorting the tokens by compareTokens directly would fold texts some twenty
// million times on a whole book. The same order comes from sorting the few
// distinct written forms and then bucketing the tokens, in corpus order, by
// (group of their form, caseRank): a stable counting sort.
void buildTypes(Corpus& c) {
  const Forms forms = findForms(c);
  const LargeVector<uint8_t> caseRank = rankTokens(forms);
  uint32_t groupCount = 0;
  const std::vector<uint32_t> groupOf = groupForms(forms, &groupCount);

  std::vector<uint32_t> bucketStart(2 * size_t{groupCount} + 1, 0);
  auto bucketOf = [&](uint32_t i) { return 2 * size_t{groupOf[forms.ofToken[i]]} + caseRank[i]; };
  for (uint32_t i = 0; i < c.tokenCount; ++i) ++bucketStart[bucketOf(i) + 1];
  std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());

  c.types.clear();
  c.types.resize(groupCount);
  c.positions.resize(c.tokenCount);
  std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
  std::vector<uint32_t> lastForm(groupCount);
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    const size_t bucket = bucketOf(i);
    token& tok = c.tokens[i];
    tok.claim = ClaimFree;
    tok.wordType = static_cast<uint32_t>(bucket / 2);
    c.positions[fill[bucket]++] = i;
  }

  size_t textBytes = 0;
  for (uint32_t g = 0; g < groupCount; ++g) {
    const uint32_t last = c.positions[bucketStart[2 * size_t{g} + 2] - 1];
    lastForm[g] = forms.ofToken[last];
    textBytes += std::strlen(forms.texts[lastForm[g]]) + 1;
  }
  c.typeTexts.clear();
  c.typeTexts.reserve(textBytes);
  for (uint32_t g = 0; g < groupCount; ++g) {
    type& t = c.types[g];
    const uint32_t first = bucketStart[2 * size_t{g}], end = bucketStart[2 * size_t{g} + 2];
    t.positions = first;
    t.frequency = end - first;
    t.capitalized = bucketStart[2 * size_t{g} + 1] - first;
    const char* text = forms.texts[lastForm[g]];
    t.text = static_cast<uint32_t>(c.typeTexts.size());
    c.typeTexts.insert(c.typeTexts.end(), text, text + std::strlen(text) + 1);
    t.allLetters = allLettersOf(text);
  }

  c.typeCount = groupCount;
  c.averageFrequency = groupCount ? static_cast<double>(c.tokenCount) / groupCount : 0.0;
}

}  // namespace iterlex
