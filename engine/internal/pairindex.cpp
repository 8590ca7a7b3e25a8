#include "engine/internal/pairindex.h"

#include <algorithm>
#include <cstring>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/internal/monitor.h"
#include "engine/internal/suffixarray.h"
#include "engine/settings.h"
#include "engine/utf8func.h"

namespace iterlex {

namespace {

constexpr uint32_t none = UINT32_MAX;

// What a word form is, read as a run reads it.
struct FormTraits {
  bool letters = true;        // every character is a letter (as allLetters decodes it)
  bool delimiter = false;     // its first byte is a sentence delimiter
  bool capital = false;       // its first character, decoded, is upper case
  bool capitalBytewise = false;  // its first byte, as a character, is upper case
  bool invalidFirst = false;  // its first character is not valid UTF-8
};

FormTraits traitsOf(const char* text) {
  FormTraits t;
  const auto first = static_cast<unsigned char>(text[0]);
  t.delimiter = charClassOf(first) == SentenceDelimiter;
  t.capitalBytewise = isUpperCase(first);
  DecoderState state;
  const char* cursor = text;
  const int32_t c = first == 0 ? 0 : utf8Next(&cursor, &state);
  t.invalidFirst = !state.utf8;
  t.capital = isUpperCase(first == 0 ? 0 : c);
  // The letter test decodes the whole text, always trying UTF-8.
  cursor = text;
  DecoderState letters;
  for (int32_t ch; (ch = utf8Next(&cursor, &letters)) != 0;) {
    if (!isLetter(ch)) {
      t.letters = false;
      break;
    }
  }
  return t;
}

}  // namespace

bool PairIndex::suitsSettings() {
  const CharClass end = charClassOf(0);
  const bool fileEndsToken = end == TokenDelimiter || end == WhiteSpace || end == AtomicToken || end == SentenceDelimiter;
  return fileEndsToken && settings.fuzzyLevel != 100 && settings.passes >= 1;
}

Status PairIndex::build(const std::vector<Input>& inputs, const std::atomic<bool>* cancel) {
  const RunControl control{{}, cancel};
  const MonitoredRun monitored(&control);
  try {
    if (Status status = readCorpus(inputs); !status.ok()) return status;
    readTokens();
    readFiles();
    corpus = Corpus{};
    indexRuns();
  } catch (const RunCancelled&) {
    corpus = Corpus{};
    *this = PairIndex{};
    return Status::cancelled();
  }
  built_ = true;
  return {};
}

// Every token's type and what its form says; a type whose forms disagree on
// being a word of letters or a sentence delimiter is unsure.
void PairIndex::readTokens() {
  const Corpus& c = corpus;
  const uint32_t n = c.tokenCount;
  typeCount_ = c.typeCount;
  types_.resize(n);
  flags_.assign(n, 0);
  std::vector<uint8_t> typeFlags(typeCount_, 0), typeSeen(typeCount_, 0);
  unsureTypes_.assign(typeCount_, 0);
  std::vector<uint8_t> formCapitals(n, 0), invalidFirst(n, 0);
  const bool starts = !c.textStarts.empty();
  uint32_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((i & 0xFFFF) == 0) checkCancel();
    if (starts) at = c.textStarts[i];
    const char* text = c.textBuffer.data() + at;
    at += static_cast<uint32_t>(std::strlen(text)) + 1;
    const uint32_t t = c.tokens[i].wordType;
    types_[i] = t;
    const FormTraits traits = traitsOf(text);
    const uint8_t kind = static_cast<uint8_t>((traits.letters ? Letters : 0) | (traits.delimiter ? Delimiter : 0));
    if (!typeSeen[t]) {
      typeSeen[t] = 1;
      typeFlags[t] = kind;
    } else if (typeFlags[t] != kind) {
      unsureTypes_[t] = 1;
    }
    formCapitals[i] = static_cast<uint8_t>((traits.capital ? Capital : 0) | (traits.capitalBytewise ? CapitalBytewise : 0));
    invalidFirst[i] = traits.invalidFirst;
  }
  for (uint32_t i = 0; i < n; ++i) flags_[i] = typeFlags[types_[i]] | formCapitals[i];
  // A run ranks its tokens' capitals in corpus order, decoding first
  // characters until one is not valid UTF-8 and reading first bytes after.
  files_.resize(c.fileCount);
  for (uint32_t f = 0; f < c.fileCount; ++f) {
    File& file = files_[f];
    file.first = c.indexOf(c.files[f].firstToken);
    file.tokens = c.indexOf(c.files[f + 1].firstToken) - file.first;
    bool decoding = true;
    for (uint32_t i = file.first; i < file.first + file.tokens; ++i) {
      const bool capital = decoding ? flags_[i] & Capital : flags_[i] & CapitalBytewise;
      flags_[i] = static_cast<uint8_t>((flags_[i] & ~Capital) | (capital ? Capital : 0));
      if (invalidFirst[i]) decoding = false;
    }
    file.decoderOff = !decoding;
  }
}

// Each file's sentences (its runs of tokens between sentence delimiters),
// its types and their counts.
void PairIndex::readFiles() {
  const bool fuzzy = settings.fuzzyLevel != 0;
  const uint32_t n = static_cast<uint32_t>(types_.size());
  room_.assign(n, 0);
  fileOfToken_.resize(n);
  if (fuzzy) sentenceLengths_.assign(n, 0);
  std::vector<uint32_t> kinds;
  for (uint32_t f = 0; f < files_.size(); ++f) {
    File& file = files_[f];
    const uint32_t begin = file.first, end = file.first + file.tokens;
    kinds.assign(types_.begin() + begin, types_.begin() + end);
    for (uint32_t i = begin; i < end; ++i) {
      fileOfToken_[i] = f;
      if (unsureTypes_[types_[i]]) file.unsure = true;
      if (flags_[i] & Delimiter) ++file.sentences;
    }
    for (uint32_t i = begin; i < end;) {
      if (flags_[i] & Delimiter) {
        ++i;
        continue;
      }
      uint32_t last = i;
      while (last + 1 < end && !(flags_[last + 1] & Delimiter)) ++last;
      const uint32_t length = last - i + 1;
      const bool closed = last + 1 < end;
      flags_[i] |= RangeStart;
      flags_[last] |= RangeEnd;
      for (uint32_t j = i; j <= last; ++j) {
        if (length >= 2 || closed) flags_[j] |= Searched;
        room_[j] = last - j + 1;
        if (fuzzy) sentenceLengths_[j] = length;
      }
      if (i == begin) file.headSentence = length;
      if (!closed) {
        file.tailSentence = length;
        file.loneTail = length == 1;
      }
      i = last + 1;
    }
    file.startsWithDelimiter = file.tokens > 0 && (flags_[begin] & Delimiter);
    std::sort(kinds.begin(), kinds.end());
    for (size_t k = 0; k < kinds.size();) {
      size_t next = k;
      while (next < kinds.size() && kinds[next] == kinds[k]) ++next;
      file.typeCounts.push_back({kinds[k], static_cast<uint32_t>(next - k)});
      k = next;
    }
  }
}

// A suffix array over the types of all files, each closed by a symbol of its
// own; the common prefixes of neighbouring runs, cut at sentence ends and at
// the most words a phrase may have, give the groups.
void PairIndex::indexRuns() {
  const uint32_t n = static_cast<uint32_t>(types_.size());
  const uint32_t fileCount = static_cast<uint32_t>(files_.size());
  if (n == 0) return;
  LargeVector<uint32_t> s;
  s.reserve(size_t{n} + fileCount);
  for (uint32_t f = 0; f < fileCount; ++f) {
    for (uint32_t i = files_[f].first; i < files_[f].first + files_[f].tokens; ++i) s.push_back(types_[i]);
    s.push_back(typeCount_ + f);
  }
  LargeVector<uint32_t> sa = suffixArray(s, typeCount_ + fileCount);
  LargeVector<uint32_t> rank(s.size());
  for (uint32_t r = 0; r < s.size(); ++r) rank[sa[r]] = r;
  LargeVector<uint32_t> common = commonPrefixes<uint32_t>(s, sa, rank, UINT32_MAX);
  LargeVector<uint32_t>().swap(rank);
  LargeVector<uint32_t>().swap(s);
  checkCancel();
  // The closing symbols rank last; a token's place in the sequence is its
  // index plus the closing symbols before it.
  sa.resize(n);
  std::vector<uint32_t> starts;  // of the files in the sequence
  for (uint32_t f = 0; f < fileCount; ++f) starts.push_back(files_[f].first + f);
  for (uint32_t& position : sa) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), position);
    position -= static_cast<uint32_t>(next - starts.begin()) - 1;
  }
  const uint32_t most = settings.maxWords > 0 ? static_cast<uint32_t>(settings.maxWords) : UINT32_MAX;
  std::vector<uint32_t> shared(n, 0);  // with the run ranked before, within one sentence
  for (uint32_t r = 1; r < n; ++r)
    shared[r] = std::min({common[r], room_[sa[r - 1]], room_[sa[r]], most});
  std::vector<uint32_t>().swap(room_);
  collectGroups(sa, shared);
}

void PairIndex::collectGroups(const LargeVector<uint32_t>& sa, const std::vector<uint32_t>& shared) {
  const uint32_t n = static_cast<uint32_t>(sa.size());
  const uint32_t fewest = static_cast<uint32_t>(std::max(settings.minWords, 1));
  // Where each ranked run stands among its file's runs.
  std::vector<uint32_t> inFile(n);
  for (uint32_t r = 0; r < n; ++r) {
    File& file = files_[fileOfToken_[sa[r]]];
    inFile[r] = static_cast<uint32_t>(file.byRank.size());
    file.byRank.push_back(sa[r] - file.first);
  }
  std::vector<uint32_t> stamp(files_.size(), none), slot(files_.size(), 0);
  auto merge = [&](uint32_t group, uint32_t file, uint32_t from, uint32_t to) {
    if (stamp[file] != group) {
      stamp[file] = group;
      slot[file] = static_cast<uint32_t>(shares_.size());
      shares_.push_back({file, from, to, group});
      return;
    }
    Share& share = shares_[slot[file]];
    share.from = std::min(share.from, from);
    share.to = std::max(share.to, to);
  };
  // The intervals of ranks whose runs share a prefix, bottom up: each closed
  // interval is a group when its prefix is long enough, with the shares of
  // its child intervals and of the runs directly in it.
  struct Open {
    uint32_t length, first, childBegin;
  };
  struct Child {
    uint32_t first, last, group;
  };
  std::vector<Open> stack{{0, 0, 0}};
  std::vector<Child> children;
  auto close = [&](const Open& open, uint32_t last, uint32_t parentLength) {
    const auto g = static_cast<uint32_t>(groups_.size());
    groups_.push_back({std::max(parentLength + 1, fewest), open.length, static_cast<uint32_t>(shares_.size()), 0});
    size_t k = open.childBegin;
    for (uint32_t r = open.first; r <= last;) {
      if (k < children.size() && children[k].first == r) {
        const Group& child = groups_[children[k].group];
        for (uint32_t s = child.firstShare; s < child.firstShare + child.shareCount; ++s) {
          const Share share = shares_[s];
          merge(g, share.file, share.from, share.to);
        }
        r = children[k].last + 1;
        ++k;
      } else {
        merge(g, fileOfToken_[sa[r]], inFile[r], inFile[r] + 1);
        ++r;
      }
    }
    groups_[g].shareCount = static_cast<uint32_t>(shares_.size()) - groups_[g].firstShare;
    return g;
  };
  for (uint32_t i = 1; i <= n; ++i) {
    if ((i & 0xFFFF) == 0) checkCancel();
    const uint32_t length = i < n ? shared[i] : 0;
    uint32_t first = i - 1;
    bool childPushed = false;
    while (length < stack.back().length) {
      const Open open = stack.back();
      stack.pop_back();
      const uint32_t parentLength = std::max(length, stack.back().length);
      childPushed = false;
      if (open.length >= fewest) {
        const uint32_t g = close(open, i - 1, parentLength);
        children.resize(open.childBegin);
        children.push_back({open.first, i - 1, g});
        childPushed = true;
      } else {
        children.resize(open.childBegin);
      }
      first = open.first;
    }
    if (length > stack.back().length)
      stack.push_back({length, first, static_cast<uint32_t>(children.size()) - (childPushed ? 1 : 0)});
  }
  for (uint32_t s = 0; s < shares_.size(); ++s)
    if (groups_[shares_[s].group].shareCount >= 2) files_[shares_[s].file].shares.push_back(s);
}

}  // namespace iterlex
