#include "engine/wordtypes.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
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

// The working arrays of the grouping, which are all freed before buildTypes
// returns. A large one is mapped from the system and given back whole when
// it is freed: taken from the ordinary allocator, it would move that
// allocator's threshold for mapping up to its size, and later blocks below
// that size would come from its heap, which keeps what is freed.
template <class T>
struct WorkAllocator {
  using value_type = T;
  WorkAllocator() = default;
  template <class U>
  WorkAllocator(const WorkAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
#if defined(__linux__)
    if (n * sizeof(T) >= mapped) {
      void* block = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) throw std::bad_alloc();
      return static_cast<T*>(block);
    }
#endif
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) {
#if defined(__linux__)
    if (n * sizeof(T) >= mapped) {
      munmap(block, n * sizeof(T));
      return;
    }
#endif
    ::operator delete(block);
  }
  template <class U>
  bool operator==(const WorkAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::size_t mapped = std::size_t{64} << 10;
};

template <class T>
using WorkVector = std::vector<T, WorkAllocator<T>>;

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

// What the tokens of one written form are: how many, how many of them begin
// with a capital, and the last of each kind in corpus order.
struct FormCounts {
  static constexpr uint32_t none = UINT32_MAX;
  uint32_t frequency = 0;
  uint32_t capitalized = 0;
  uint32_t lastCapital = none;
  uint32_t lastOther = none;
};

// The distinct written forms of the tokens, numbered in order of their first
// token: where each one's text is in the text buffer, and its counts.
struct Forms {
  WorkVector<uint32_t> texts;
  WorkVector<FormCounts> counts;
  size_t size() const { return texts.size(); }
};

// Open addressing over form numbers, keyed by the hash of a form's text. A
// slot keeps the form's first bytes and length, so that most lookups compare
// no text in the buffer.
class FormTable {
 public:
  explicit FormTable(const char* buffer) : buffer(buffer), slots(size_t{1} << bits) {}

  // The number of the form with this text, after numbering it when it is new.
  uint32_t number(uint32_t text, const TextKey& key, Forms& forms) {
    const size_t mask = slots.size() - 1;
    size_t i = slotOf(key.hash);
    for (;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.form == empty) break;
      if (slot.head == key.head && slot.length == key.length &&
          (key.length <= 8 ||
           std::memcmp(buffer + forms.texts[slot.form] + 8, buffer + text + 8, key.length - 8) == 0))
        return slot.form;
    }
    const uint32_t f = static_cast<uint32_t>(forms.size());
    slots[i] = {key.head, key.length, f};
    forms.texts.push_back(text);
    forms.counts.emplace_back();
    hashes.push_back(key.hash);
    if (hashes.size() * 2 > slots.size()) grow();
    return f;
  }

 private:
  static constexpr uint32_t empty = UINT32_MAX;
  struct Slot {
    uint64_t head = 0;
    uint32_t length = 0;
    uint32_t form = empty;
  };
  size_t slotOf(uint64_t hash) const { return static_cast<size_t>(hash >> (64 - bits)); }
  void grow() {
    WorkVector<Slot> old(size_t{1} << (bits + 1));
    old.swap(slots);
    ++bits;
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.form == empty) continue;
      size_t i = slotOf(hashes[slot.form]);
      while (slots[i].form != empty) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  const char* buffer;
  unsigned bits = 10;
  WorkVector<Slot> slots;
  WorkVector<uint64_t> hashes;  // by form number
};

// Walks the texts in token order, numbers the distinct ones and leaves every
// token's form number in its wordType. On the way it marks in c.capitals the
// tokens whose caseRank is 0, ranked in corpus order as caseRankOf would rank
// them one by one, and counts every form's tokens. A form gives the same rank
// as long as the program-wide decoder state stays as it was, and that state
// changes at most once, so each form is ranked at most once in either state.
Forms findForms(Corpus& c) {
  constexpr uint8_t unknown = 2;
  Forms forms;
  WorkVector<uint8_t> rankWhileUtf8, rankAfter;
  FormTable table(c.textBuffer.data());
  c.capitals.assign((size_t{c.tokenCount} + 63) / 64, 0);
  const char* buffer = c.textBuffer.data();
  const char* end = buffer + c.textBuffer.size();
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
    if (known == unknown) known = caseRankOf(buffer + forms.texts[f]);
    FormCounts& counts = forms.counts[f];
    ++counts.frequency;
    if (known == 0) {
      c.capitals[i / 64] |= uint64_t{1} << (i % 64);
      ++counts.capitalized;
      counts.lastCapital = i;
    } else {
      counts.lastOther = i;
    }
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
// The forms are sorted by their folded keys, folded once each, and only
// where the analysis is case sensitive by their bytes among equal keys.
WorkVector<uint32_t> groupForms(const Corpus& c, const Forms& forms, uint32_t* groupCount) {
  const char* buffer = c.textBuffer.data();
  const WorkVector<uint32_t>& texts = forms.texts;
  WorkVector<char> keys;
  WorkVector<uint32_t> keyStarts(forms.size() + 1);
  for (uint32_t f = 0; f < forms.size(); ++f) {
    if ((f & 0xFFFF) == 0) checkCancel();
    keyStarts[f] = static_cast<uint32_t>(keys.size());
    appendFolded(keys, buffer + texts[f]);
  }
  keyStarts[forms.size()] = static_cast<uint32_t>(keys.size());
  const auto keyOf = [&](uint32_t f) {
    return std::string_view(keys.data() + keyStarts[f], keyStarts[f + 1] - keyStarts[f]);
  };
  const bool sensitive = settings.caseSensitive;
  const auto compare = [&](uint32_t a, uint32_t b) {
    const int folded = keyOf(a).compare(keyOf(b));
    if (folded != 0 || !sensitive) return folded;
    return compareBytes(buffer + texts[a], buffer + texts[b]);
  };
  // Each form with the first eight bytes of its key as a number, which
  // orders most pairs without looking at the keys: no key holds a byte 0.
  struct Entry {
    uint64_t head;
    uint32_t form;
  };
  WorkVector<Entry> order(forms.size());
  for (uint32_t f = 0; f < forms.size(); ++f) {
    const std::string_view key = keyOf(f);
    uint64_t head = 0;
    for (size_t k = 0; k < 8; ++k) head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
    order[f] = {head, f};
  }
  const auto before = [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return compare(a.form, b.form) < 0;
  };
  std::sort(order.begin(), order.end(), before);
  WorkVector<uint32_t> groupOf(forms.size());
  uint32_t groups = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && (order[i - 1].head != order[i].head || compare(order[i - 1].form, order[i].form) != 0)) ++groups;
    groupOf[order[i].form] = groups;
  }
  *groupCount = order.empty() ? 0 : groups + 1;
  return groupOf;
}

bool capital(const Corpus& c, uint32_t i) { return c.capitals[i / 64] >> (i % 64) & 1; }

// Gives every type its counts and its text, from the counts of its forms: the
// text of its last token in positions order, which is its last token without
// a capital, or without one its last token.
void makeTypes(Corpus& c, const Forms& forms, const WorkVector<uint32_t>& groupOf, uint32_t groupCount) {
  c.types.clear();
  c.types.resize(groupCount);
  c.claims.assign(c.tokenCount, ClaimFree);
  constexpr uint32_t none = FormCounts::none;
  // The forms of the group's last token with and without a capital, kept for
  // now in the fields that get their values below.
  for (type& t : c.types) t.text = t.positions = none;
  for (uint32_t f = 0; f < forms.size(); ++f) {
    const FormCounts& counts = forms.counts[f];
    type& t = c.types[groupOf[f]];
    t.frequency += counts.frequency;
    t.capitalized += counts.capitalized;
    if (counts.lastCapital != none && (t.positions == none || forms.counts[t.positions].lastCapital < counts.lastCapital))
      t.positions = f;
    if (counts.lastOther != none && (t.text == none || forms.counts[t.text].lastOther < counts.lastOther)) t.text = f;
  }
  size_t textBytes = 0;
  for (type& t : c.types) {
    if (t.text == none) t.text = t.positions;
    textBytes += std::strlen(c.textBuffer.data() + forms.texts[t.text]) + 1;
  }
  c.typeTexts.clear();
  c.typeTexts.reserve(textBytes);
  uint32_t first = 0;
  for (type& t : c.types) {
    const char* text = c.textBuffer.data() + forms.texts[t.text];
    t.text = static_cast<uint32_t>(c.typeTexts.size());
    c.typeTexts.insert(c.typeTexts.end(), text, text + std::strlen(text) + 1);
    t.allLetters = allLettersOf(text);
    t.positions = first;
    first += t.frequency;
  }
}

// Lists every type's tokens in c.positions, the tokens that begin with a
// capital in corpus order and then the others, in one walk over the tokens.
// With groupOf, every token's wordType is a form number that becomes the
// number of its group on the way.
void placeTokens(Corpus& c, const WorkVector<uint32_t>* groupOf) {
  c.positions.resize(c.tokenCount);
  // The place of every type's next token is kept meanwhile in its own
  // fields: that of its next token with a capital in positions, that of its
  // next other token in frequency. Both fields get their values back after.
  for (type& t : c.types) t.frequency = t.positions + t.capitalized;
  uint32_t* positions = c.positions.data();
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    if ((i & 0xFFFFF) == 0) checkCancel();
    uint32_t tokenType = c.tokens[i].wordType;
    if (groupOf) c.tokens[i].wordType = tokenType = (*groupOf)[tokenType];
    type& t = c.types[tokenType];
    uint32_t& next = capital(c, i) ? t.positions : t.frequency;
    positions[next++] = i;
  }
  for (type& t : c.types) {
    t.positions -= t.capitalized;
    t.frequency -= t.positions;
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
  WorkVector<uint32_t> groupOf;
  {
    const Forms forms = findForms(c);
    groupOf = groupForms(c, forms, &groupCount);
    makeTypes(c, forms, groupOf, groupCount);
  }
  c.typeCount = groupCount;
  placeTokens(c, &groupOf);
  c.averageFrequency = groupCount ? static_cast<double>(c.tokenCount) / groupCount : 0.0;
}

void buildPositions(Corpus& c) { placeTokens(c, nullptr); }

}  // namespace iterlex
