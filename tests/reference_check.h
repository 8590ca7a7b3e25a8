// Comparing a run of the program with the reference analysis: the reference's
// input taken from the settings and input filter in force, a chart that
// records the points it is sent, and the list of everything the program's
// state after the run shows differently from the reference's result.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/figures.h"
#include "tests/reference_analysis.h"

namespace iterlex::test {

// The reference's input for a run on files (their bytes, in order) with the
// settings, the input filter table and the decoder state in force now: take
// it before the run.
reference::Input referenceInput(const std::vector<std::string>& files, bool morphs);

class RecordingChart : public PhraseChartSink {
 public:
  void clearPhraseChart() override { points.clear(); }
  void addPhraseChartPoint(double x, double y, int series) override { points.emplace_back(x, y, series); }
  std::vector<std::tuple<double, double, int>> points;
};

// What the program's state after a run shows differently from want: the
// tokens and their spans, the word types with their texts, letters flags and
// positions, the sentence counts, the phrases that claimed text (by their
// words, in order, with anchor, frequency, count and weight to the bit), the
// claims, the figures, the similarities, the fit and the chart's points, the
// decoder state, and in the Morphs task the word list (wordList, the bytes of
// "words.txt" as written). Empty when they agree; at most a dozen entries.
std::vector<std::string> differencesFromReference(const reference::Result& want,
                                                  const std::vector<double>& similarities,
                                                  const RecordingChart& chart, const std::string* wordList);

// A readable form of bytes: printable ASCII as it is, the rest as \xNN.
std::string shownBytes(const std::string& bytes);

}  // namespace iterlex::test
