#include "engine/wordtypes.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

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

uint32_t hashText(const char* text, size_t* length) {
  uint32_t h = 0x811C9DC5u;
  const char* p = text;
  for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x01000193u;
  *length = static_cast<size_t>(p - text);
  return h;
}

// The distinct written forms of the tokens, numbered in order of their first
// token: where each one's text is in the text buffer.
using FormTexts = std::vector<uint32_t>;

// Open addressing over form numbers, keyed by the hash of a form's text.
class FormTable {
 public:
  explicit FormTable(const char* buffer) : buffer(buffer), slots(1024, empty) {}

  // The number of the form with this text, after numbering it when it is new.
  uint32_t number(uint32_t text, uint32_t hash, FormTexts& forms) {
    size_t i = slotOf(hash, slots.size());
    for (; slots[i] != empty; i = (i + 1) & (slots.size() - 1)) {
      const uint32_t f = slots[i];
      if (hashes[f] == hash && std::strcmp(buffer + forms[f], buffer + text) == 0) return f;
    }
    const uint32_t f = static_cast<uint32_t>(forms.size());
    slots[i] = f;
    forms.push_back(text);
    hashes.push_back(hash);
    if (hashes.size() * 10 > slots.size() * 7) grow();
    return f;
  }

 private:
  static constexpr uint32_t empty = UINT32_MAX;
  static size_t slotOf(uint32_t hash, size_t size) {
    return static_cast<size_t>(uint64_t{hash} * 0x9E3779B97F4A7C15ull >> 17) & (size - 1);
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

  const char* buffer;
  std::vector<uint32_t> slots;
  std::vector<uint32_t> hashes;  // by form number
};

// Walks the texts in token order, numbers the distinct ones and leaves every
// token's form number in its wordType.
FormTexts findForms(Corpus& c) {
  FormTexts forms;
  FormTable table(c.textBuffer.data());
  const bool starts = !c.textStarts.empty();
  uint32_t text = 0;
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFF) == 0) checkpoint(0.6 * i / c.tokenCount);
    if (starts) text = c.textStarts[i];
    size_t length = 0;
    const uint32_t hash = hashText(c.textBuffer.data() + text, &length);
    c.tokens[i].wordType = table.number(text, hash, forms);
    text += static_cast<uint32_t>(length + 1);
  }
  return forms;
}

// Marks in c.capitals the tokens whose caseRank is 0, ranked in corpus order
// as caseRankOf would rank them one by one. A form gives the same rank as long
// as the program-wide decoder state stays as it was, and that state changes
// at most once, so each form is ranked at most once in either state.
void rankTokens(Corpus& c, const FormTexts& forms) {
  constexpr uint8_t unknown = 2;
  std::vector<uint8_t> rankWhileUtf8(forms.size(), unknown), rankAfter(forms.size(), unknown);
  c.capitals.assign((size_t{c.tokenCount} + 63) / 64, 0);
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    const uint32_t f = c.tokens[i].wordType;
    uint8_t& known = utf8.utf8 ? rankWhileUtf8[f] : rankAfter[f];
    if (known == unknown) known = caseRankOf(c.textBuffer.data() + forms[f]);
    if (known == 0) c.capitals[i / 64] |= uint64_t{1} << (i % 64);
  }
}

// Numbers the groups of equal texts in sorted order: the group of every form.
std::vector<uint32_t> groupForms(const Corpus& c, const FormTexts& forms, uint32_t* groupCount) {
  const char* buffer = c.textBuffer.data();
  std::vector<uint32_t> groupOf(forms.size());
  {
    std::vector<uint32_t> order(forms.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return compareTexts(buffer + forms[a], buffer + forms[b]) < 0;
    });
    uint32_t groups = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && compareTexts(buffer + forms[order[i - 1]], buffer + forms[order[i]]) != 0) ++groups;
      groupOf[order[i]] = groups;
    }
    *groupCount = order.empty() ? 0 : groups + 1;
  }
  return groupOf;
}

bool capital(const Corpus& c, uint32_t i) { return c.capitals[i / 64] >> (i % 64) & 1; }

// Gives every token its type and every type its counts and its text: that of
// its last token in positions order, which is its last token without a
// capital, or without one its last token.
void makeTypes(Corpus& c, const FormTexts& forms, std::vector<uint32_t> groupOf, uint32_t groupCount) {
  c.types.clear();
  c.types.resize(groupCount);
  c.claims.assign(c.tokenCount, ClaimFree);
  constexpr uint32_t none = UINT32_MAX;
  // The forms of the group's last token with and without a capital, kept for
  // now in the fields that get their values below.
  for (type& t : c.types) t.text = t.positions = none;
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    token& tok = c.tokens[i];
    const uint32_t form = tok.wordType;
    type& t = c.types[groupOf[form]];
    tok.wordType = groupOf[form];
    ++t.frequency;
    if (capital(c, i)) {
      ++t.capitalized;
      t.positions = form;
    } else {
      t.text = form;
    }
  }
  std::vector<uint32_t>().swap(groupOf);  // room for the texts
  size_t textBytes = 0;
  for (type& t : c.types) {
    if (t.text == none) t.text = t.positions;
    textBytes += std::strlen(c.textBuffer.data() + forms[t.text]) + 1;
  }
  c.typeTexts.clear();
  c.typeTexts.reserve(textBytes);
  uint32_t first = 0;
  for (type& t : c.types) {
    const char* text = c.textBuffer.data() + forms[t.text];
    t.text = static_cast<uint32_t>(c.typeTexts.size());
    c.typeTexts.insert(c.typeTexts.end(), text, text + std::strlen(text) + 1);
    t.allLetters = allLettersOf(text);
    t.positions = first;
    first += t.frequency;
  }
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
// distinct written forms and then listing the tokens, in corpus order, by
// (group of their form, caseRank): a stable counting sort.
void buildTypes(Corpus& c) {
  uint32_t groupCount = 0;
  {
    const FormTexts forms = findForms(c);
    rankTokens(c, forms);
    std::vector<uint32_t> groupOf = groupForms(c, forms, &groupCount);
    makeTypes(c, forms, std::move(groupOf), groupCount);
  }
  c.typeCount = groupCount;
  c.averageFrequency = groupCount ? static_cast<double>(c.tokenCount) / groupCount : 0.0;
  buildPositions(c);
}

void buildPositions(Corpus& c) {
  c.positions.resize(c.tokenCount);
  // First the tokens that begin with a capital, then the others. Each type's
  // own field is the place of its next token meanwhile: after the first
  // round it has passed the type's capitals, after the second all its tokens.
  for (bool capitals : {true, false}) {
    for (uint32_t i = 0; i < c.tokenCount; ++i) {
      if ((i & 0xFFFFF) == 0) checkCancel();
      if (capital(c, i) == capitals) c.positions[c.types[c.tokens[i].wordType].positions++] = i;
    }
  }
  for (type& t : c.types) t.positions -= t.frequency;
}

}  // namespace iterlex
