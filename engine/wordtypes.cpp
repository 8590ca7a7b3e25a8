#include "engine/wordtypes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/internal/monitor.h"
#include "engine/largevector.h"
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

// The working arrays of the grouping, which are all freed before buildTypes
// returns.
template <class T>
using WorkVector = MappedVector<T>;

// Eight bytes of the text buffer from p on as a number, the first byte lowest,
// with 0 for the bytes at or past end.
uint64_t loadWord(const char* p, const char* end) {
  uint64_t word = 0;
  const size_t available = static_cast<size_t>(end - p);
  if constexpr (std::endian::native == std::endian::little) {
    if (available >= 8)
      std::memcpy(&word, p, 8);
    else
      std::memcpy(&word, p, available);
  } else {
    for (size_t k = 0; k < std::min<size_t>(8, available); ++k)
      word |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  }
  return word;
}

// A token's text as the form table looks it up: its first eight bytes (0 past
// its end), its length up to its NUL and a hash of all of it.
struct TextKey {
  uint64_t head = 0;
  uint64_t hash = 0;
  uint32_t length = 0;
};

// Reads the text at text, which ends with a NUL before end, eight bytes at a time.
TextKey keyOf(const char* text, const char* end) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  constexpr uint64_t mix = 0x9E3779B97F4A7C15ull;
  TextKey key;
  const char* p = text;
  uint64_t word = loadWord(p, end);
  // The high bit of each byte that is 0, and perhaps of bytes after the first
  // such byte, never of one before it.
  uint64_t zeros = (word - ones) & ~word & highs;
  uint64_t hash = 0;
  if (zeros == 0) {
    key.head = word;
    do {
      hash = (hash ^ word) * mix;
      hash ^= hash >> 32;
      p += 8;
      word = loadWord(p, end);
      zeros = (word - ones) & ~word & highs;
    } while (zeros == 0);
  }
  const unsigned inWord = static_cast<unsigned>(std::countr_zero(zeros)) / 8;  // text bytes in word
  const uint64_t last = inWord == 0 ? 0 : word & (~uint64_t{0} >> (64 - 8 * inWord));
  if (p == text) key.head = last;
  key.length = static_cast<uint32_t>(p - text) + inWord;
  hash = (hash ^ last ^ key.length) * mix;
  key.hash = hash ^ (hash >> 29);
  return key;
}

// The distinct written forms of the tokens, numbered in order of their first
// token: where each one's text is in the text buffer.
using FormTexts = WorkVector<uint32_t>;

// Open addressing over form numbers, keyed by the hash of a form's text. The
// first eight bytes of every form are kept beside it: they are the whole
// text of a form shorter than eight bytes, so that most lookups compare no
// text in the buffer.
class FormTable {
 public:
  FormTable(const char* buffer, const char* end)
      : buffer(buffer), end(end), slots(mappedArray(size_t{1} << bits, empty)) {}

  // The number of the form with this text, after numbering it when it is new.
  uint32_t number(uint32_t text, const TextKey& key, FormTexts& forms) {
    const size_t mask = slots.size() - 1;
    size_t i = slotOf(key.hash);
    for (;; i = (i + 1) & mask) {
      const uint32_t f = slots[i];
      if (f == empty) break;
      if (heads[f] == key.head && (key.length < 8 || sameText(forms[f], text, key.length))) return f;
    }
    const uint32_t f = static_cast<uint32_t>(forms.size());
    slots[i] = f;
    forms.push_back(text);
    heads.push_back(key.head);
    if (full()) grow(forms);
    return f;
  }

 private:
  static constexpr uint32_t empty = UINT32_MAX;
  // A table grows when seven tenths of it are taken, or seven eighths once
  // it has a million slots: it misses the caches then however full it is,
  // and a probe that runs on mostly stays in the cache line it began in,
  // while each doubling costs the memory of the whole table twice over.
  bool full() const {
    const size_t taken = heads.size();
    return bits < 20 ? taken * 10 > slots.size() * 7 : taken * 8 > slots.size() * 7;
  }
  size_t slotOf(uint64_t hash) const { return static_cast<size_t>(hash >> (64 - bits)); }
  // Whether the text at form, which begins with the same eight bytes as the
  // one at text, is that text of length bytes. Both lie in the buffer with a
  // NUL after them, form before text.
  bool sameText(uint32_t form, uint32_t text, uint32_t length) const {
    return std::memcmp(buffer + form + 8, buffer + text + 8, length - 8) == 0 && buffer[form + length] == 0;
  }
  void grow(const FormTexts& forms) {
    mappedArray(size_t{1} << (bits + 1), empty).swap(slots);
    ++bits;
    const size_t mask = slots.size() - 1;
    for (uint32_t f = 0; f < forms.size(); ++f) {
      size_t i = slotOf(keyOf(buffer + forms[f], end).hash);
      while (slots[i] != empty) i = (i + 1) & mask;
      slots[i] = f;
    }
  }

  const char* buffer;
  const char* end;
  unsigned bits = 10;
  WorkVector<uint32_t> slots;
  WorkVector<uint64_t> heads;  // by form number
};

// Walks the texts in token order, numbers the distinct ones and leaves every
// token's form number in its wordType. On the way it marks in c.capitals the
// tokens whose caseRank is 0, ranked in corpus order as caseRankOf would rank
// them one by one. A form gives the same rank as long as the program-wide
// decoder state stays as it was, and that state changes at most once, so
// each form is ranked at most once in either state.
FormTexts findForms(Corpus& c) {
  constexpr uint8_t unknown = 2;
  FormTexts forms;
  WorkVector<uint8_t> rankWhileUtf8, rankAfter;
  const char* buffer = c.textBuffer.data();
  const char* end = buffer + c.textBuffer.size();
  FormTable table(buffer, end);
  c.capitals.assign((size_t{c.tokenCount} + 63) / 64, 0);
  const bool starts = !c.textStarts.empty();
  uint32_t text = 0;
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFF) == 0) checkpoint(0.6 * i / c.tokenCount);
    if (starts) text = c.textStarts[i];
    const TextKey key = keyOf(buffer + text, end);
    const uint32_t f = table.number(text, key, forms);
    c.tokens[i].wordType = f;
    text += key.length + 1;
    if (f == rankWhileUtf8.size()) {
      rankWhileUtf8.push_back(unknown);
      rankAfter.push_back(unknown);
    }
    uint8_t& known = utf8.utf8 ? rankWhileUtf8[f] : rankAfter[f];
    if (known == unknown) known = caseRankOf(buffer + forms[f]);
    if (known == 0) c.capitals[i / 64] |= uint64_t{1} << (i % 64);
  }
  return forms;
}

// Appends the code point c to key so that keys compare byte by byte as
// their code points do: the pattern of UTF-8, carried on to six bytes for
// values up to 0x7FFFFFFF, keeps the order of the values, and no value's bytes
// begin those of another.
void appendOrdered(WorkVector<char>& key, int32_t c) {
  const uint32_t value = static_cast<uint32_t>(c);
  if (value < 0x80) {
    key.push_back(static_cast<char>(value));
    return;
  }
  const int more = value < 0x800 ? 1 : value < 0x10000 ? 2 : value < 0x200000 ? 3 : value < 0x4000000 ? 4 : 5;
  static constexpr uint8_t leads[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  key.push_back(static_cast<char>(leads[more] | value >> (6 * more)));
  for (int k = more - 1; k >= 0; --k) key.push_back(static_cast<char>(0x80 | (value >> (6 * k) & 0x3F)));
}

// Appends the text under full case folding, as compareFolded reads it, in
// the bytes of appendOrdered: two such keys compare as compareFolded
// compares their texts. An ASCII byte only lowers A to Z, as there.
void appendFolded(WorkVector<char>& key, const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (; *p != 0 && *p < 0x80; ++p) key.push_back(static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p));
  if (*p == 0) return;
  mcharfolded rest(reinterpret_cast<const char*>(p));
  for (int32_t c; (c = rest.foldedNext()) != 0;) appendOrdered(key, c);
}

// Numbers the groups of equal texts in sorted order: the group of every form.
WorkVector<uint32_t> groupForms(const Corpus& c, const FormTexts& forms, uint32_t* groupCount) {
  const char* buffer = c.textBuffer.data();
  // Every form is folded once, into a key of the bytes of appendFolded; the
  // keys of all forms could only in extreme texts pass the 32-bit offsets,
  // and then the texts are compared as they are.
  WorkVector<char> keys;
  WorkVector<uint32_t> keyStarts;
  {
    uint64_t textBytes = 0;
    for (const uint32_t text : forms) textBytes += std::strlen(buffer + text);
    if (textBytes < UINT32_MAX / 4) {
      keys.reserve(textBytes);
      prefault(keys.data(), textBytes);
      keyStarts = mappedArray<uint32_t>(forms.size() + 1);
      for (uint32_t f = 0; f < forms.size(); ++f) {
        if ((f & 0xFFFF) == 0) checkCancel();
        keyStarts[f] = static_cast<uint32_t>(keys.size());
        appendFolded(keys, buffer + forms[f]);
      }
      keyStarts[forms.size()] = static_cast<uint32_t>(keys.size());
    }
  }
  const bool folded = !keyStarts.empty(), sensitive = settings.caseSensitive;
  const auto keyOf = [&](uint32_t f) {
    return std::string_view(keys.data() + keyStarts[f], keyStarts[f + 1] - keyStarts[f]);
  };
  const auto compare = [&](uint32_t a, uint32_t b) {
    if (!folded) return compareTexts(buffer + forms[a], buffer + forms[b]);
    const int order = keyOf(a).compare(keyOf(b));
    if (order != 0 || !sensitive) return order;
    return compareBytes(buffer + forms[a], buffer + forms[b]);
  };
  // Each form with the first four bytes of its key as a number, which
  // orders most pairs without looking at the keys: no key holds a byte 0.
  struct Entry {
    uint32_t head;
    uint32_t form;
  };
  WorkVector<Entry> order = mappedArray<Entry>(forms.size());
  for (uint32_t f = 0; f < forms.size(); ++f) {
    uint32_t head = 0;
    if (folded) {
      const std::string_view key = keyOf(f);
      for (size_t k = 0; k < 4; ++k) head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
    }
    order[f] = {head, f};
  }
  sortChecked(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return compare(a.form, b.form) < 0;
  });
  // Whether each form begins a new group is kept in place of its head (from
  // the last on, so that every comparison still finds the head before it),
  // and the keys go before the groups are numbered.
  for (size_t i = order.size(); i-- > 1;)
    order[i].head = order[i - 1].head != order[i].head || compare(order[i - 1].form, order[i].form) != 0;
  if (!order.empty()) order[0].head = 0;
  WorkVector<char>().swap(keys);
  WorkVector<uint32_t>().swap(keyStarts);
  WorkVector<uint32_t> groupOf = mappedArray<uint32_t>(forms.size());
  uint32_t groups = 0;
  for (const Entry& e : order) {
    groups += e.head;
    groupOf[e.form] = groups;
  }
  *groupCount = order.empty() ? 0 : groups + 1;
  return groupOf;
}

bool capital(const Corpus& c, uint32_t i) { return c.capitals[i / 64] >> (i % 64) & 1; }

// Gives every token its type and every type its counts and its text: that of
// its last token in positions order, which is its last token without a
// capital, or without one its last token. The texts are copied first, while
// the forms still tell where they are, so that the token texts can go before
// the types take their room (when dropTexts).
void makeTypes(Corpus& c, FormTexts forms, WorkVector<uint32_t> groupOf, uint32_t groupCount, bool dropTexts) {
  // By group, the form of its text plus one (0 for none yet), with textFound
  // set once it is that of a token without a capital. Forms are fewer than
  // tokens, which are fewer than 2^31.
  constexpr uint32_t textFound = 0x80000000u;
  WorkVector<uint32_t> textOf = mappedArray<uint32_t>(groupCount, 0);
  for (uint32_t i = c.tokenCount; i-- > 0;) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    const uint32_t form = c.tokens[i].wordType;
    uint32_t& chosen = textOf[groupOf[form]];
    if (chosen & textFound) continue;
    if (!capital(c, i))
      chosen = textFound | (form + 1);
    else if (chosen == 0)
      chosen = form + 1;
  }
  // The texts in the order of the groups; textOf now tells where each begins.
  const auto textOfForm = [&](uint32_t chosen) { return c.textBuffer.data() + forms[(chosen & ~textFound) - 1]; };
  size_t textBytes = 0;
  for (const uint32_t chosen : textOf) textBytes += std::strlen(textOfForm(chosen)) + 1;
  c.typeTexts.clear();
  c.typeTexts.reserve(textBytes);
  for (uint32_t& chosen : textOf) {
    const char* text = textOfForm(chosen);
    chosen = static_cast<uint32_t>(c.typeTexts.size());
    c.typeTexts.insert(c.typeTexts.end(), text, text + std::strlen(text) + 1);
  }
  FormTexts().swap(forms);
  if (dropTexts) {
    LargeVector<char>().swap(c.textBuffer);
    LargeVector<uint32_t>().swap(c.textStarts);
    releaseLargeBlocks();  // no later array of the reading would reuse them
  }
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    c.tokens[i].wordType = groupOf[c.tokens[i].wordType];
  }
  WorkVector<uint32_t>().swap(groupOf);
  c.types.clear();
  c.types.resize(groupCount);
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    type& t = c.types[c.tokens[i].wordType];
    ++t.frequency;
    if (capital(c, i)) ++t.capitalized;
  }
  uint32_t first = 0;
  for (uint32_t g = 0; g < groupCount; ++g) {
    type& t = c.types[g];
    t.text = textOf[g];
    t.allLetters = allLettersOf(c.typeTexts.data() + t.text);
    t.positions = first;
    first += t.frequency;
  }
  if (!dropTexts) c.claims.assign(c.tokenCount, ClaimFree);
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
void buildTypes(Corpus& c, bool dropTexts) {
  uint32_t groupCount = 0;
  {
    FormTexts forms = findForms(c);
    WorkVector<uint32_t> groupOf = groupForms(c, forms, &groupCount);
    makeTypes(c, std::move(forms), std::move(groupOf), groupCount, dropTexts);
  }
  c.typeCount = groupCount;
  c.averageFrequency = groupCount ? static_cast<double>(c.tokenCount) / groupCount : 0.0;
}

void buildPositions(Corpus& c) {
  c.positions.resize(c.tokenCount);
  // The place of every type's next token is kept meanwhile in its own
  // fields: that of its next token with a capital in positions, that of its
  // next other token in frequency. Both fields get their values back after.
  for (type& t : c.types) t.frequency = t.positions + t.capitalized;
  uint32_t* positions = c.positions.data();
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    type& t = c.types[c.tokens[i].wordType];
    uint32_t& next = capital(c, i) ? t.positions : t.frequency;
    positions[next++] = i;
  }
  for (type& t : c.types) {
    t.positions -= t.capitalized;
    t.frequency -= t.positions;
  }
}

}  // namespace iterlex
