#include "engine/wordtypes.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "engine/settings.h"
#include "engine/utf8func.h"

namespace iterlex {

uint8_t caseRankOf(const char* text) { return isUpperCase(utf8First(text, &utf8)) ? 0 : 1; }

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

// The distinct written forms of the tokens, each with its first text.
struct Forms {
  std::vector<const char*> texts;
  std::vector<uint32_t> ofToken;  // form of every token
};

Forms findForms(const Corpus& c, const std::vector<uint32_t>& textStarts) {
  Forms forms;
  forms.ofToken.resize(c.tokenCount);
  std::unordered_map<std::string_view, uint32_t> index;
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    const char* text = c.textBuffer.data() + textStarts[i];
    auto [it, added] = index.try_emplace(std::string_view(text), static_cast<uint32_t>(forms.texts.size()));
    if (added) forms.texts.push_back(text);
    forms.ofToken[i] = it->second;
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

}  // namespace

int compareTokens(const TokenSortKey& a, const TokenSortKey& b) {
  if (const int r = compareTexts(a.text, b.text); r != 0) return r;
  if (a.caseRank != b.caseRank) return a.caseRank < b.caseRank ? -1 : 1;
  if (a.index != b.index) return a.index < b.index ? -1 : 1;
  return 0;
}

void initType(type& t, const char* text) {
  if (!text) {
    t.text.reset();
    return;
  }
  const size_t size = std::strlen(text) + 1;
  t.text = std::make_unique<char[]>(size);
  std::memcpy(t.text.get(), text, size);
  t.allLetters = 1;
  const char* cursor = t.text.get();
  for (int32_t ch; (ch = utf8Next(&cursor, &utf8)) != 0;) {
    if (!isLetter(ch)) {
      t.allLetters = 0;
      break;
    }
  }
}

// Sorting the tokens by compareTokens directly would fold texts some twenty
// million times on a whole book. The same order comes from sorting the few
// distinct written forms and then bucketing the tokens, in corpus order, by
// (group of their form, caseRank): a stable counting sort.
void buildTypes(Corpus& c, const std::vector<uint32_t>& textStarts) {
  std::vector<uint8_t> caseRank(c.tokenCount);
  for (uint32_t i = 0; i < c.tokenCount; ++i) caseRank[i] = caseRankOf(c.textBuffer.data() + textStarts[i]);

  const Forms forms = findForms(c, textStarts);
  uint32_t groupCount = 0;
  const std::vector<uint32_t> groupOf = groupForms(forms, &groupCount);

  std::vector<uint32_t> bucketStart(2 * size_t{groupCount} + 1, 0);
  auto bucketOf = [&](uint32_t i) { return 2 * size_t{groupOf[forms.ofToken[i]]} + caseRank[i]; };
  for (uint32_t i = 0; i < c.tokenCount; ++i) ++bucketStart[bucketOf(i) + 1];
  std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());

  c.types.clear();
  c.types.resize(groupCount);
  c.positions.assign(c.tokenCount, nullptr);
  std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
  for (uint32_t i = 0; i < c.tokenCount; ++i) {
    const size_t bucket = bucketOf(i);
    token& tok = c.tokens[i];
    tok.claim = ClaimFree;
    tok.wordType = &c.types[bucket / 2];
    c.positions[fill[bucket]++] = &tok;
  }

  for (uint32_t g = 0; g < groupCount; ++g) {
    type& t = c.types[g];
    const uint32_t first = bucketStart[2 * size_t{g}], end = bucketStart[2 * size_t{g} + 2];
    t.positions = c.positions.data() + first;
    t.frequency = end - first;
    const uint32_t lastIndex = c.indexOf(c.positions[end - 1]);
    initType(t, c.textBuffer.data() + textStarts[lastIndex]);
  }

  c.typeCount = groupCount;
  c.averageFrequency = groupCount ? static_cast<double>(c.tokenCount) / groupCount : 0.0;
}

}  // namespace iterlex
