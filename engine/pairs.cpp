#include "engine/pairs.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "engine/corpus.h"
#include "engine/figures.h"
#include "engine/internal/paircompare.h"
#include "engine/internal/pairindex.h"
#include "engine/repetitions.h"
#include "engine/settings.h"
#include "engine/utf8func.h"

namespace iterlex {

// ---- The engine's state kept aside -------------------------------------------

struct PairRunScope::Kept {
  Corpus corpus;
  AnalysisResults results;
  DecoderState decoder;
  PhraseChartSink* chart = nullptr;
  bool versionComparison = false;
};

PairRunScope::PairRunScope() : kept(new Kept) {
  kept->corpus = std::move(corpus);
  corpus = Corpus{};
  kept->results = results;
  kept->decoder = utf8;
  kept->chart = phraseChartSink();
  kept->versionComparison = settings.versionComparison;
  setPhraseChartSink(nullptr);
}

PairRunScope::~PairRunScope() {
  corpus = std::move(kept->corpus);
  results = kept->results;
  utf8 = kept->decoder;
  setPhraseChartSink(kept->chart);
  settings.versionComparison = kept->versionComparison;
  delete kept;
}

size_t PairTable::indexOf(uint32_t i, uint32_t j) const {
  if (i > j) std::swap(i, j);
  const uint64_t n = names.size();
  // The pairs before row i: (n - 1) + (n - 2) + ... + (n - i).
  return static_cast<size_t>(uint64_t{i} * (2 * n - i - 1) / 2 + (j - i - 1));
}

// ---- One pair -------------------------------------------------------------------

namespace {

PairSide sideOf(uint32_t file, double similarity) {
  const filedata& f = corpus.files[file];
  const int64_t n = (corpus.files[file + 1].firstToken - f.firstToken) - int64_t{f.sentences};
  PairSide side;
  side.words = n > 0 ? static_cast<uint32_t>(n) : 0;
  side.similarity = similarity;
  // The similarity is (words - free words) / words of the last pass; the
  // claims left now are those of the final marking, which may differ.
  side.shared = static_cast<uint32_t>(std::llround(similarity * side.words));
  return side;
}

}  // namespace

Status runPair(const Input& a, const Input& b, FilePair& result, const std::atomic<bool>* cancel) {
  // A fresh program: the task Version comparison, UTF-8 decoding on.
  settings.versionComparison = true;
  utf8 = DecoderState{};
  double similarity[2] = {0.0, 0.0};
  const RunControl control{{}, cancel};
  const RunOutcome outcome = runAnalysis(std::vector<Input>{a, b}, similarity, false, false, &control);
  if (!outcome.status.ok()) return outcome.status;
  result.first = sideOf(0, similarity[0]);
  result.second = sideOf(1, similarity[1]);
  return {};
}

PairTable pairTableOfLastRun(const std::vector<std::string>& names, const std::vector<double>& similarities) {
  PairTable table;
  table.names = names;
  table.pairs.push_back(FilePair{0, 1, sideOf(0, similarities.at(0)), sideOf(1, similarities.at(1))});
  return table;
}

// ---- Every pair --------------------------------------------------------------------

namespace {

bool cancelled(const PairControl* control) {
  return control && control->cancel && control->cancel->load(std::memory_order_relaxed);
}

void reportProgress(const PairControl* control, uint64_t done, uint64_t total) {
  if (control && control->progress) control->progress(done, total);
}

std::vector<FilePair> emptyPairs(uint32_t files) {
  std::vector<FilePair> pairs;
  pairs.reserve(pairCountOf(files));
  for (uint32_t a = 0; a < files; ++a)
    for (uint32_t b = a + 1; b < files; ++b) pairs.push_back(FilePair{a, b, {}, {}});
  return pairs;
}

// The pairs of one row: file a with every file after it.
size_t firstPairOfRow(uint32_t a, uint32_t files) {
  return static_cast<size_t>(uint64_t{a} * (2 * uint64_t{files} - a - 1) / 2);
}

// Runs the pairs of the rows, row by row, handing each result to done with
// whether it took the pair's own run; stops at the first failure. Pairs come
// from the index where it can give them, else from their own two-file runs.
template <class Done>
Status runRows(const std::vector<Input>& inputs, const PairIndex& index, std::vector<FilePair>& pairs,
               const std::vector<uint32_t>& rows, const std::atomic<bool>* cancel, Done done) {
  const auto files = static_cast<uint32_t>(inputs.size());
  std::optional<PairComparer> comparer;
  if (index.built()) comparer.emplace(index);
  for (const uint32_t a : rows) {
    if (comparer) comparer->beginRow(a);
    size_t k = firstPairOfRow(a, files);
    for (uint32_t b = a + 1; b < files; ++b, ++k) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return Status::cancelled();
      FilePair& pair = pairs[k];
      const bool ownRun = !(comparer && comparer->compare(b, pair.first, pair.second));
      if (ownRun) {
        if (Status status = runPair(inputs[pair.a], inputs[pair.b], pair, cancel); !status.ok()) return status;
      }
      done(k, ownRun);
    }
  }
  return {};
}

// The rows of each of count processes: the longest rows first, each to the
// process with the fewest pairs so far.
std::vector<std::vector<uint32_t>> shareRows(uint32_t files, unsigned count) {
  std::vector<std::vector<uint32_t>> rows(count);
  std::vector<uint64_t> load(count, 0);
  for (uint32_t a = 0; a + 1 < files; ++a) {
    const auto least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    rows[least].push_back(a);
    load[least] += files - 1 - a;
  }
  return rows;
}

Status compareInProcess(const std::vector<Input>& inputs, const PairIndex& index, std::vector<FilePair>& pairs,
                        const PairControl* control, uint64_t& ownRuns) {
  const std::atomic<bool>* cancel = control ? control->cancel : nullptr;
  uint64_t finished = 0;
  const std::vector<uint32_t> rows = shareRows(static_cast<uint32_t>(inputs.size()), 1)[0];
  return runRows(inputs, index, pairs, rows, cancel, [&](size_t, bool ownRun) {
    ownRuns += ownRun;
    reportProgress(control, ++finished, pairs.size());
  });
}

// ---- Worker processes ----------------------------------------------------------------
//
// Each worker runs every workers-th pair and writes one record per pair to
// its pipe; a worker that fails writes one failure record and ends.

struct PairRecord {
  uint64_t index;
  PairSide first, second;
  bool ownRun;
};

struct FailureRecord {
  StatusCode code;
  uint32_t messageLength;
};

constexpr char pairTag = 'p', failureTag = 'f';

bool writeAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

[[noreturn]] void workerMain(int fd, const std::vector<Input>& inputs, const PairIndex& index,
                             std::vector<FilePair>& pairs, const std::vector<uint32_t>& rows,
                             const std::atomic<bool>* cancel) {
  bool ok = true;
  const Status status = runRows(inputs, index, pairs, rows, cancel, [&](size_t k, bool ownRun) {
    const PairRecord record{k, pairs[k].first, pairs[k].second, ownRun};
    ok = ok && writeAll(fd, &pairTag, 1) && writeAll(fd, &record, sizeof record);
  });
  if (!status.ok() && ok) {
    const FailureRecord failure{status.code, static_cast<uint32_t>(status.message.size())};
    ok = writeAll(fd, &failureTag, 1) && writeAll(fd, &failure, sizeof failure) &&
         writeAll(fd, status.message.data(), status.message.size());
  }
  // Nothing of the parent's (buffered output, files of its outputs) may be
  // flushed or removed by the child: it ends without running any destructor.
  ::_exit(ok && status.ok() ? 0 : 1);
}

// What the parent knows of one worker.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // bytes read that do not yet make a whole record
  bool ended = false;   // its pipe has closed
};

// Takes the whole records out of w.pending; false when a failure record came.
bool takeRecords(Worker& w, std::vector<FilePair>& pairs, uint64_t& finished, uint64_t& ownRuns, Status& failure) {
  size_t at = 0;
  while (at < w.pending.size()) {
    const char tag = w.pending[at];
    if (tag == pairTag) {
      if (w.pending.size() - at < 1 + sizeof(PairRecord)) break;
      PairRecord record;
      std::memcpy(&record, w.pending.data() + at + 1, sizeof record);
      if (record.index < pairs.size()) {
        pairs[record.index].first = record.first;
        pairs[record.index].second = record.second;
        ++finished;
        ownRuns += record.ownRun;
      }
      at += 1 + sizeof record;
    } else {
      if (w.pending.size() - at < 1 + sizeof(FailureRecord)) break;
      FailureRecord record;
      std::memcpy(&record, w.pending.data() + at + 1, sizeof record);
      if (w.pending.size() - at < 1 + sizeof record + record.messageLength) break;
      failure = Status::failure(record.code, {}, w.pending.substr(at + 1 + sizeof record, record.messageLength));
      return false;
    }
  }
  w.pending.erase(0, at);
  return true;
}

void stopWorkers(std::vector<Worker>& workers) {
  for (Worker& w : workers) {
    if (w.pid > 0) ::kill(w.pid, SIGKILL);
  }
}

// Waits for every worker to end; false when one did not end well.
bool reapWorkers(std::vector<Worker>& workers) {
  bool ok = true;
  for (Worker& w : workers) {
    if (w.fd >= 0) ::close(w.fd);
    if (w.pid <= 0) continue;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    w.pid = -1;
  }
  return ok;
}

Status compareInWorkers(const std::vector<Input>& inputs, const PairIndex& index, std::vector<FilePair>& pairs,
                        const PairControl* control, unsigned count, uint64_t& ownRuns) {
  const std::vector<std::vector<uint32_t>> rows = shareRows(static_cast<uint32_t>(inputs.size()), count);
  std::vector<Worker> workers(count);
  for (unsigned w = 0; w < count; ++w) {
    int ends[2];
    if (::pipe(ends) != 0) {
      stopWorkers(workers);
      reapWorkers(workers);
      return compareInProcess(inputs, index, pairs, control, ownRuns);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      for (unsigned other = 0; other < w; ++other) ::close(workers[other].fd);
      workerMain(ends[1], inputs, index, pairs, rows[w], control ? control->cancel : nullptr);
    }
    ::close(ends[1]);
    workers[w].fd = ends[0];
    workers[w].pid = pid;
    if (pid < 0) {
      ::close(ends[0]);
      workers[w].fd = -1;
      stopWorkers(workers);
      reapWorkers(workers);
      return compareInProcess(inputs, index, pairs, control, ownRuns);
    }
  }

  uint64_t finished = 0;
  Status failure;
  unsigned open = count;
  std::vector<pollfd> polled;
  while (open > 0 && failure.ok()) {
    if (cancelled(control)) {
      failure = Status::cancelled();
      break;
    }
    polled.clear();
    for (const Worker& w : workers)
      if (!w.ended) polled.push_back(pollfd{w.fd, POLLIN, 0});
    // A cancel is seen within this time at the latest.
    const int ready = ::poll(polled.data(), polled.size(), 50);
    if (ready < 0 && errno != EINTR) {
      failure = Status::failure(StatusCode::CannotRead, {}, "Cannot compare the pairs: the workers cannot be read");
      break;
    }
    for (const pollfd& p : polled) {
      if (p.revents == 0) continue;
      Worker& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.fd == p.fd; });
      char buffer[1 << 14];
      const ssize_t got = ::read(w.fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        w.ended = true;
        --open;
        continue;
      }
      w.pending.append(buffer, static_cast<size_t>(got));
      if (!takeRecords(w, pairs, finished, ownRuns, failure)) break;
    }
    reportProgress(control, finished, pairs.size());
  }
  if (!failure.ok()) stopWorkers(workers);
  const bool workersOk = reapWorkers(workers);
  if (!failure.ok()) return failure;
  if (!workersOk || finished != pairs.size())
    return Status::failure(StatusCode::CannotRead, {}, "Cannot compare the pairs: a worker process failed");
  return {};
}

}  // namespace

Status comparePairs(const std::vector<Input>& inputs, PairTable& table, const PairControl* control) {
  const uint32_t files = static_cast<uint32_t>(inputs.size());
  std::vector<FilePair> pairs = emptyPairs(files);
  reportProgress(control, 0, pairs.size());
  // Forking pays off only when every worker gets a few pairs.
  const unsigned workers = control ? control->workers : 1;
  const bool fork = workers > 1 && pairs.size() >= 2 * uint64_t{workers};
  Status status;
  uint64_t ownRuns = 0;
  {
    const PairRunScope scope;
    // What the pairs share is read and indexed once, before any worker starts.
    PairIndex index;
    if (pairs.size() > 0 && PairIndex::suitsSettings()) {
      status = index.build(inputs, control ? control->cancel : nullptr);
      // A corpus too large for one index is compared pair by pair.
      if (status.code == StatusCode::TooLarge) status = {};
    }
    if (status.ok())
      status = fork ? compareInWorkers(inputs, index, pairs, control, workers, ownRuns)
                    : compareInProcess(inputs, index, pairs, control, ownRuns);
  }
  if (!status.ok()) return status;
  table.names.clear();
  for (const Input& input : inputs) table.names.push_back(input.name);
  table.pairs = std::move(pairs);
  table.ownRuns = ownRuns;
  return {};
}

}  // namespace iterlex
