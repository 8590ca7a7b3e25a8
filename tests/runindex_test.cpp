// The run index against plain definitions: every run's rank, the common
// prefixes of neighbours, and the longest run from each token that occurs
// elsewhere and earlier, on random corpora of several files.
#include "engine/internal/runindex.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/reader.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using RunIndexTest = test::EngineTest;

// Tokens the runs from a and b share, both kept inside their files.
uint32_t shared(uint32_t a, uint32_t b, const std::vector<uint32_t>& fileEnd) {
  uint32_t h = 0;
  while (a + h < fileEnd[a] && b + h < fileEnd[b] &&
         corpus.tokens[a + h].wordType == corpus.tokens[b + h].wordType)
    ++h;
  return h;
}

TEST_F(RunIndexTest, AgreesWithPlainComparisons) {
  std::mt19937 random(17);
  const char* words[] = {"a", "a", "a", "b", "b", "c", "d"};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> names;
    for (int f = 0; f < 1 + round % 3; ++f) {
      std::string text;
      // Now and then a run long enough for the one-byte lengths to be capped.
      if (round % 20 == 19 && f == 0) for (int i = 0; i < 280; ++i) text.append("a ");
      for (int i = random() % 50; i > 0; --i) text.append(words[random() % 7]).append(" ");
      names.push_back(dir.write(std::string("f").append(std::to_string(f)).append(".txt"), text));
    }
    ASSERT_TRUE(readCorpus(names).ok());
    const uint32_t n = corpus.tokenCount;
    std::vector<uint32_t> fileEnd(n);
    for (uint32_t f = 0; f < corpus.fileCount; ++f)
      for (const token* t = corpus.files[f].firstToken; t < corpus.files[f + 1].firstToken; ++t)
        fileEnd[corpus.indexOf(t)] = corpus.indexOf(corpus.files[f + 1].firstToken);
    for (uint32_t cap : {0u, 3u, 300u}) {
      const RunIndex index(corpus, cap);
      // Lengths are told apart up to 254 below a cap of 255, up to 65,534 below 65,535.
      const uint32_t most = cap == 0 ? UINT32_MAX : cap < 255 ? 255 : 65535;
      ASSERT_EQ(index.size(), n);
      for (uint32_t r = 0; r < n; ++r) {
        ASSERT_EQ(index.rankOf(index.tokenAt(r)), r);
        if (r == 0) continue;
        const uint32_t a = index.tokenAt(r - 1), b = index.tokenAt(r), h = shared(a, b, fileEnd);
        // Sorted by the first symbol that differs; a file's end is a symbol of
        // its own, above every type.
        auto symbol = [&](uint32_t t) {
          return t + h == fileEnd[t] ? corpus.typeCount + fileEnd[t] : corpus.tokens[t + h].wordType;
        };
        ASSERT_LT(symbol(a), symbol(b)) << "rank " << r;
        ASSERT_EQ(index.commonPrefix(r), std::min(h, most)) << "rank " << r;
      }
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t earlier = 0, anywhere = 0;
        for (uint32_t j = 0; j < n; ++j) {
          if (j == i) continue;
          const uint32_t h = shared(i, j, fileEnd);
          anywhere = std::max(anywhere, h);
          if (j < i) earlier = std::max(earlier, h);
        }
        ASSERT_EQ(index.longestEarlier(i), std::min(earlier, most)) << "token " << i;
        ASSERT_EQ(index.longestRepeat(i), std::min(anywhere, most)) << "token " << i;
      }
    }
  }
}

}  // namespace
}  // namespace iterlex
