// A cancel is honoured within a budget of work wherever a run spends it:
// inside one long sentence while phrases are found, inside one weight, while
// phrases claim. The run counts its work; the test cancels it once it has
// spent a given amount and counts what it spent after that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/internal/monitor.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using CancelTest = test::EngineTest;

std::string repeated(const std::string& word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(word).append(" ");
  return text;
}

// The Fibonacci word over the words x and y, without a sentence end.
std::string fibonacciWords(size_t count) {
  std::string a = "a", b = "ab";
  while (b.size() < count) {
    std::string next = b + a;
    a = std::move(b);
    b = std::move(next);
  }
  std::string text;
  for (size_t i = 0; i < count; ++i) text += b[i] == 'a' ? "x " : "y ";
  return text;
}

// A text without a sentence end whose words repeat only far apart.
std::string withoutSentenceEnds(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append("w").append(std::to_string(i % 997)).append(i % 7 ? " " : ", ");
  return text;
}

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  WeightFunction weight;
  bool version;
  int32_t passes = 1;
};

TEST_F(CancelTest, HonouredWithinABudgetOfWork) {
  const std::string plain = withoutSentenceEnds(80000);
  const std::vector<Case> cases = {
      {"two copies without sentence ends", {{"a.txt", plain}, {"b.txt", plain}}, WeightFunction::probabilistic, true},
      {"one word over and over, probabilistic-b", {{"w.txt", repeated("word", 3000)}}, WeightFunction::probabilisticB,
       false},
      {"Fibonacci word", {{"f.txt", fibonacciWords(20000)}}, WeightFunction::probabilistic, false},
      {"Fibonacci word, two passes", {{"f.txt", fibonacciWords(7000)}}, WeightFunction::probabilistic, false, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const auto& [name, text] : c.files) names.push_back(dir.write(name, text));
    settings.weightFunction = c.weight;
    settings.versionComparison = c.version;
    settings.passes = c.passes;
    cancelAfterWork(0);
    ASSERT_TRUE(runAnalysis(names, nullptr, false, false).status.ok()) << c.name;
    const uint64_t total = workSpent();
    ASSERT_GT(total, 4 * workBudget) << c.name << ": too little work to cancel within";
    for (uint64_t at : {total / 8, total / 3, total / 2, total * 3 / 4, total - workBudget}) {
      cancelAfterWork(at);
      const RunOutcome outcome = runAnalysis(names, nullptr, false, false);
      cancelAfterWork(0);
      EXPECT_EQ(outcome.status.code, StatusCode::Cancelled) << c.name << " at " << at;
      // A step of work is handed over before it is done, one at most as
      // large as a budget.
      EXPECT_LE(workSpent() - at, 2 * workBudget) << c.name << " at " << at << " of " << total;
    }
  }
}

}  // namespace
}  // namespace iterlex
