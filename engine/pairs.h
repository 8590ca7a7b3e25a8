// What matched what: the similarity of every pair of the run's files.
//
// The pair figure is defined by the Version comparison itself: for files A
// and B, A before B in the run's list, sim(A, B) and sim(B, A) are the
// similarities of A and of B in a Version comparison of A and B alone, A
// first, with the settings and the input filter in force, started as a fresh
// program starts it (UTF-8 decoding on, whatever earlier runs met). They are
// exactly what `iterlex-cli --task=version A B` reports for that pair.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/pairside.h"
#include "engine/reader.h"
#include "engine/status.h"

namespace iterlex {

// One unordered pair, a before b in the run's list.
struct FilePair {
  uint32_t a = 0, b = 0;
  PairSide first;   // a's figures
  PairSide second;  // b's figures
};

// The pairs of n files: every pair a < b, in the order (0,1), (0,2), ...,
// (0,n-1), (1,2), ..., (n-2,n-1).
struct PairTable {
  std::vector<std::string> names;  // the files, in the run's order
  std::vector<FilePair> pairs;
  // How many pairs comparePairs took from their own two-file runs rather
  // than from what all the files share (see comparePairs).
  uint64_t ownRuns = 0;

  uint32_t fileCount() const { return static_cast<uint32_t>(names.size()); }
  // The index in pairs of the pair of files i and j (i != j, either order).
  size_t indexOf(uint32_t i, uint32_t j) const;
  const FilePair& pair(uint32_t i, uint32_t j) const { return pairs[indexOf(i, j)]; }
  // File i's side of its pair with file j: the share of i that recurs in j.
  const PairSide& side(uint32_t i, uint32_t j) const {
    const FilePair& p = pair(i, j);
    return i < j ? p.first : p.second;
  }
};

// The number of pairs of n files, n (n - 1) / 2.
inline uint64_t pairCountOf(uint64_t files) { return files < 2 ? 0 : files * (files - 1) / 2; }

// What the caller of comparePairs may watch and stop.
struct PairControl {
  // Called now and then with the pairs done and the pairs in all. May be empty.
  std::function<void(uint64_t done, uint64_t total)> progress;
  // When it becomes true the comparison stops soon after with Cancelled. May be null.
  const std::atomic<bool>* cancel = nullptr;
  // How many processes may compare pairs at the same time: with more than
  // one, worker processes are forked (see comparePairs).
  unsigned workers = 1;
};

// Compares every pair of the inputs (best given in memory, see loadInputs in
// engine/reader.h) with the settings and the input filter in force, and fills
// table. Runs the
// Version comparison of each pair whatever the task setting says.
//
// The figures are those of each pair's two-file run; most pairs are not run
// on their own, though. All inputs are read and typed once, and the runs of
// words that recur in two or more of them are indexed once: a pair then
// weighs and claims only the phrases both of its files hold, which are the
// only ones that can keep claims in a Version comparison of two files (see
// doc/pairs.md). A pair is run on its own instead when the settings do not
// let the files be read independently (byte 0, the end of a file, is not a
// blank, a token delimiter, an atomic token or a sentence delimiter), at the
// fuzzy level "Sentence", when its second file has no tokens, when a word
// type of its files is read differently depending on which forms a run meets
// (a form of letters and a form that is not, or a sentence delimiter in one
// form only), or when the two share so much that the run is the quicker way.
//
// The engine's state is the caller's again afterwards, as it was: the corpus,
// the figures, the decoder state and the chart of the last run are kept
// aside while the pairs run, and the chart is not fed by them. Writes no file.
//
// With control->workers above 1 the pairs are shared among that many child
// processes forked from this one, each with a copy of the engine's state and
// of the index; only for a caller that has no other thread, since the
// children run engine code that allocates memory. Fails with Cancelled when
// the cancel flag was set (the workers are then stopped), with the reader's
// failure when an input cannot be read, and with CannotRead when a worker
// process fails.
Status comparePairs(const std::vector<Input>& inputs, PairTable& table, const PairControl* control = nullptr);

// The pair table of the run that just ended, when that run was itself the
// Version comparison of exactly two files and began with UTF-8 decoding on:
// then it is the pair's own run, and its figures are the pair's. similarities
// are the run's. Reads the corpus the run left.
PairTable pairTableOfLastRun(const std::vector<std::string>& names, const std::vector<double>& similarities);

// The two-file Version comparison of inputs a and b with the settings in
// force, as comparePairs makes it, leaving its corpus and claims as the
// engine's state for the caller to read (the side-by-side page of the pair is
// written from them). The caller keeps its own state aside (PairRunScope).
// Returns the reader's failure, or Cancelled.
Status runPair(const Input& a, const Input& b, FilePair& result, const std::atomic<bool>* cancel = nullptr);

// Keeps the engine's state (corpus, figures, decoder state, chart) aside for
// its lifetime and puts it back at its end; meanwhile the engine feeds no chart.
class PairRunScope {
 public:
  PairRunScope();
  ~PairRunScope();
  PairRunScope(const PairRunScope&) = delete;
  PairRunScope& operator=(const PairRunScope&) = delete;

 private:
  struct Kept;
  Kept* kept;
};

}  // namespace iterlex
