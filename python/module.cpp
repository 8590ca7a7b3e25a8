// The binding of the engine for Python: converts the arguments that the
// package iterlex has checked into a request, runs it on a thread of its own
// while this thread, without the GIL, waits for it in short steps, delivers
// the progress reports (the run waits for each) and lets Ctrl-C and
// exceptions from the progress callable cancel the run, and converts the
// answer into Python objects.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <Python.h>

#include <iterator>
#include <string>

#include "engine/runcontrol.h"
#include "engine/weights.h"
#include "exchange/names.h"
#include "python/engine_call.h"

namespace py = pybind11;

namespace iterlex::python {

namespace {

// How long the calling thread waits between two looks at its signals: a
// cancel takes effect well within 0.2 s.
constexpr int pollMilliseconds = 20;

// The names of the stages as the progress callable gets them, in the order of RunStage.
constexpr const char* stageNames[] = {"reading", "finding-phrases", "counting", "selecting", "figures", "pages",
                                      "pairs"};

const char* stageName(RunStage stage) { return stageNames[static_cast<int>(stage)]; }

// Set while this thread watches a run: a run started from its own progress
// callable would wait for the engine that waits for the callable.
thread_local bool watching = false;

class Watching {
 public:
  Watching() {
    if (watching) throw std::runtime_error("analyse() cannot be called from the progress callable of a run");
    watching = true;
  }
  ~Watching() { watching = false; }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
};

exchange::Task taskNamed(const std::string& name) {
  for (exchange::Task task : {exchange::Task::repetitiveness, exchange::Task::version, exchange::Task::morphs})
    if (name == exchange::taskName(task)) return task;
  throw py::value_error("task: unknown task '" + name + "'");
}

// A bytes object's content, without an intermediate copy.
std::string bytesOf(const py::handle& object, const char* what) {
  if (!PyBytes_Check(object.ptr())) throw py::type_error(std::string(what) + ": expected bytes");
  return std::string(PyBytes_AS_STRING(object.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(object.ptr())));
}

// The bytes of a text: a bytes object's, or an ASCII str's characters, which
// are their own UTF-8 and are copied straight from the str.
std::string textOf(const py::handle& object) {
  PyObject* text = object.ptr();
  if (PyUnicode_Check(text) && PyUnicode_IS_ASCII(text))
    return std::string(static_cast<const char*>(PyUnicode_DATA(text)), static_cast<size_t>(PyUnicode_GET_LENGTH(text)));
  return bytesOf(object, "input text");
}

std::vector<Input> inputsOf(const py::list& inputs) {
  std::vector<Input> converted;
  converted.reserve(inputs.size());
  for (const py::handle item : inputs) {
    if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
      throw py::type_error("inputs: expected (name, text) tuples");
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
    std::string name = bytesOf(pair[0], "input name");
    if (pair[1].is_none())
      converted.push_back(Input::file(std::move(name)));
    else
      converted.push_back(Input{std::move(name), std::make_shared<const std::string>(textOf(pair[1]))});
  }
  return converted;
}

Request requestOf(const py::list& inputs, const std::string& task, int32_t fuzzy, const std::string& weight,
                  int32_t minWords, int32_t maxWords, int32_t passes, bool caseSensitive,
                  const std::vector<std::pair<int, std::string>>& byteClasses, const py::object& pages,
                  bool pairs) {
  Request request;
  request.inputs = inputsOf(inputs);
  request.task = taskNamed(task);
  request.settings.fuzzyLevel = fuzzy;
  const auto function = exchange::weightNamed(weight);
  if (!function) throw py::value_error("weight: unknown weight function '" + weight + "'");
  request.settings.weightFunction = *function;
  request.settings.minWords = minWords;
  request.settings.maxWords = maxWords;
  request.settings.passes = passes;
  request.settings.caseSensitive = caseSensitive;
  for (const auto& [byte, name] : byteClasses) {
    const auto charClass = exchange::charClassNamed(name);
    if (!charClass || byte < 0 || byte > 255) throw py::value_error("byte_classes: unknown byte or class");
    request.byteClasses.push_back({static_cast<unsigned char>(byte), *charClass});
  }
  request.files.pages = !pages.is_none();
  request.files.wordList = request.files.pages;
  if (request.files.pages) request.files.folder = bytesOf(pages, "pages");
  if (pairs && request.task != exchange::Task::version) throw py::value_error("pairs: only for the task version");
  request.pairs = pairs;
  return request;
}

// Takes a new reference and puts it into a list, failing on a null one.
void setItem(PyObject* list, size_t i, PyObject* value) {
  if (!value) throw py::error_already_set();
  PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), value);
}

// The listed phrases as columns, one list per field.
py::dict phraseColumns(const std::vector<ListedPhrase>& rows) {
  const size_t n = rows.size();
  py::list rank(n), words(n), wordCount(n), count(n), frequency(n), weight(n), cumulative(n);
  for (size_t i = 0; i < n; ++i) {
    const ListedPhrase& row = rows[i];
    setItem(rank.ptr(), i, PyLong_FromLong(row.rank));
    setItem(words.ptr(), i,
            PyUnicode_DecodeUTF8(row.words.data(), static_cast<Py_ssize_t>(row.words.size()), "replace"));
    setItem(wordCount.ptr(), i, PyLong_FromLong(row.wordCount));
    setItem(count.ptr(), i, PyLong_FromUnsignedLong(row.count));
    setItem(frequency.ptr(), i, PyLong_FromUnsignedLong(row.frequency));
    setItem(weight.ptr(), i, PyFloat_FromDouble(row.weight));
    setItem(cumulative.ptr(), i, PyFloat_FromDouble(row.repetitivenessSoFar));
  }
  py::dict columns;
  columns["rank"] = rank;
  columns["words"] = words;
  columns["wordCount"] = wordCount;
  columns["count"] = count;
  columns["frequency"] = frequency;
  columns["weight"] = weight;
  columns["cumulativeRepetitiveness"] = cumulative;
  return columns;
}

const char* statusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::Ok: return "ok";
    case StatusCode::CannotOpen: return "cannot-open";
    case StatusCode::TooLarge: return "too-large";
    case StatusCode::CannotRead: return "cannot-read";
    case StatusCode::InputChanged: return "input-changed";
    case StatusCode::CannotWrite: return "cannot-write";
    case StatusCode::WouldOverwriteInput: return "would-overwrite-input";
    case StatusCode::NoResults: return "no-results";
    case StatusCode::Cancelled: return "cancelled";
  }
  return "unknown";
}

// The pair table as columns, one list per field, one row per ordered pair
// (a, b), a != b, in the order of the command line's pair tables; a and b are
// indices of the inputs.
py::dict pairColumns(const PairTable& table) {
  const uint32_t n = table.fileCount();
  const size_t rows = static_cast<size_t>(n) * (n > 0 ? n - 1 : 0);
  py::list a(rows), b(rows), similarity(rows), shared(rows), words(rows);
  size_t row = 0;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const PairSide& side = table.side(i, j);
      setItem(a.ptr(), row, PyLong_FromUnsignedLong(i));
      setItem(b.ptr(), row, PyLong_FromUnsignedLong(j));
      setItem(similarity.ptr(), row, PyFloat_FromDouble(side.similarity));
      setItem(shared.ptr(), row, PyLong_FromUnsignedLong(side.shared));
      setItem(words.ptr(), row, PyLong_FromUnsignedLong(side.words));
      ++row;
    }
  }
  py::dict columns;
  columns["a"] = a;
  columns["b"] = b;
  columns["similarity"] = similarity;
  columns["sharedTokens"] = shared;
  columns["wordTokens"] = words;
  return columns;
}

py::dict answerOf(Answer& answer, bool pairs) {
  if (answer.fault == Answer::Fault::outOfMemory) throw std::bad_alloc();
  if (answer.fault == Answer::Fault::other) throw std::runtime_error(answer.status.message);
  py::dict result;
  if (!answer.status.ok()) {
    const char* code = answer.outputsClash ? "outputs-clash" : statusCodeName(answer.status.code);
    result["error"] = py::make_tuple(code, answer.status.message, py::bytes(answer.status.path));
    return result;
  }
  result["figures"] = answer.figuresJson;
  result["settings"] = answer.settingsJson;
  result["phrases"] = phraseColumns(answer.phrases);
  py::list pages;
  for (const std::string& page : answer.pageNames) pages.append(py::bytes(page));
  result["pages"] = pages;
  if (pairs) result["pairs"] = pairColumns(answer.pairs);
  return result;
}

// Delivers the progress reports and looks at the signals until the run ends;
// any exception (KeyboardInterrupt, or one the callable raised) cancels it.
void watch(BackgroundRun& run, const py::object& progress) {
  for (;;) {
    std::vector<ProgressEvent> events;
    bool finished = false;
    {
      py::gil_scoped_release released;
      events = run.wait(pollMilliseconds);
      finished = run.finished();
    }
    for (const ProgressEvent& event : events) progress(stageName(event.stage), event.fraction);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (finished) return;
    run.acknowledge();
  }
}

py::dict run(const py::list& inputs, const std::string& task, int32_t fuzzy, const std::string& weight,
             int32_t minWords, int32_t maxWords, int32_t passes, bool caseSensitive,
             const std::vector<std::pair<int, std::string>>& byteClasses, const py::object& pages,
             const py::object& progress, bool pairs) {
  const Watching guard;
  BackgroundRun background(
      requestOf(inputs, task, fuzzy, weight, minWords, maxWords, passes, caseSensitive, byteClasses, pages, pairs),
      !progress.is_none());
  try {
    watch(background, progress);
  } catch (...) {
    background.cancel();
    py::gil_scoped_release released;
    background.finish();
    throw;
  }
  Answer answer;
  {
    py::gil_scoped_release released;
    answer = background.finish();
  }
  return answerOf(answer, pairs);
}

}  // namespace

}  // namespace iterlex::python

PYBIND11_MODULE(_iterlex, m) {
  using namespace iterlex;
  m.doc() = "The Iterlex engine; use the package iterlex, which checks the arguments.";
  m.attr("__version__") = ITERLEX_VERSION;
  py::list weights;
  for (WeightFunction f : allWeightFunctions) weights.append(exchange::weightName(f));
  m.attr("WEIGHT_NAMES") = py::tuple(weights);
  py::list classes;
  for (const char* name : exchange::charClassNames) classes.append(name);
  m.attr("BYTE_CLASS_NAMES") = py::tuple(classes);
  py::dict stages;
  for (RunStage stage : {RunStage::Reading, RunStage::FindingPhrases, RunStage::Counting, RunStage::Selecting,
                         RunStage::Figures, RunStage::Pages, RunStage::Pairs})
    stages[python::stageName(stage)] = runStageText(stage);
  m.attr("STAGE_TEXTS") = stages;
  m.def("run", &python::run, py::arg("inputs"), py::arg("task"), py::arg("fuzzy"), py::arg("weight"),
        py::arg("min_words"), py::arg("max_words"), py::arg("passes"), py::arg("case_sensitive"),
        py::arg("byte_classes"), py::arg("pages"), py::arg("progress"), py::arg("pairs"),
        "Runs one analysis. inputs: a list of (name, text) with bytes for the name and bytes, an ASCII str or "
        "None (a file) for the text; "
        "max_words -1 for no limit; byte_classes: (byte, class name) pairs; pages: a folder as bytes, or None "
        "for no file at all; progress: None or a callable (stage, share); pairs: also the pair table (task "
        "version). Returns a dict: figures and settings as JSON text, phrases (and pairs) as columns, pages as "
        "bytes; or error: (kind, message, path).");
}
