/*
 * Decodes the fuzzer's bytes into engine settings, byte classes and small input files, and runs
 * the analysis on them in a scratch folder. An InputScope must be alive first: it resets the
 * engine's global state and sets the working directory that the relative file names depend on.
 * Settings are drawn before the files, because the files' text takes all the bytes that are left.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/charclass.h"
#include "engine/discovery.h"
#include "engine/settings.h"
#include "engine/weights.h"

namespace fs = std::filesystem;

namespace iterlex::fuzz {

namespace {

// The scratch folder of this process, made at its first input.
fs::path scratchFolder;

// The error_code overload keeps a failed removal from throwing while the process exits. An abort
// runs no exit handlers, so after a failed check the folder stays.
void removeScratchFolder() {
  std::error_code ignored;
  fs::remove_all(scratchFolder, ignored);
}

const fs::path& scratch() {
  if (scratchFolder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "iterlex-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs a writable buffer, and pattern holds the
    // real name afterwards.
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made in TMPDIR");
    scratchFolder = pattern;
    std::atexit(removeScratchFolder);
  }
  return scratchFolder;
}

}  // namespace

void check(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", property);
  std::abort();
}

InputScope::InputScope() : startFolder(fs::current_path()) {
  resetEngineState();
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch())) fs::remove_all(entry.path());
  fs::current_path(scratchFolder);
}

// Going back lets the next InputScope record the same start folder instead of the scratch folder.
InputScope::~InputScope() { fs::current_path(startFolder); }

void randomByteClasses(FuzzedDataProvider& data) {
  auto randomClass = [&] {
    return static_cast<CharClass>(data.ConsumeIntegralInRange<int>(PartOfToken, SentenceDelimiter));
  };
  if (data.ConsumeBool()) {
    for (CharClass& entry : inputFilter) entry = randomClass();
  } else {
    // The same byte can come up twice; its later class then stays.
    for (int changes = data.ConsumeIntegralInRange(0, 16); changes > 0; --changes) {
      const auto byte = data.ConsumeIntegral<unsigned char>();
      inputFilter[byte] = randomClass();
    }
  }
  // Byte 0 also decides what the end of every file does.
  if (data.ConsumeBool()) inputFilter[0] = randomClass();
}

bool randomSettings(FuzzedDataProvider& data) {
  const int task = data.ConsumeIntegralInRange(0, 2);  // Repetitiveness, Version comparison, Morphs
  settings.versionComparison = task == 1;
  settings.caseSensitive = data.ConsumeBool();
  setFuzzyLevel(data.ConsumeIntegralInRange(0, 100));
  // The two limits are drawn independently, so a minimum of 5 can meet a maximum of 2.
  setMinWords(data.ConsumeIntegralInRange(1, 6));
  setMaxWords(data.ConsumeIntegralInRange(-1, 8));
  setPasses(data.ConsumeIntegralInRange(1, 2));
  setWeightFunction(static_cast<WeightFunction>(
      data.ConsumeIntegralInRange<int>(0, static_cast<int>(WeightFunction::probabilisticB))));
  randomByteClasses(data);
  return task == 2;
}

std::vector<std::string> writeInputs(FuzzedDataProvider& data, size_t maxFiles, size_t maxBytes,
                                     std::vector<std::string>* texts) {
  const size_t fileCount = data.ConsumeIntegralInRange<size_t>(1, maxFiles);
  std::vector<size_t> lengths;
  for (size_t i = 1; i < fileCount; ++i) lengths.push_back(data.ConsumeIntegralInRange<size_t>(0, maxBytes));
  std::string text = data.ConsumeRemainingBytesAsString();
  if (text.size() > maxBytes) text.resize(maxBytes);
  lengths.push_back(text.size());

  std::vector<std::string> names;
  size_t from = 0;
  for (size_t length : lengths) {
    // The last length is the whole text, so this cut gives the last file what is left: 10 bytes
    // with drawn lengths 4 and 9 become files of 4, 6 and 0 bytes. As from never passes
    // text.size(), the subtraction cannot wrap.
    length = std::min(length, text.size() - from);
    names.push_back(std::string(1, static_cast<char>('a' + names.size())) + ".txt");
    const std::string bytes = text.substr(from, length);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(names.back(), std::ios::binary) << bytes;
    if (texts) texts->push_back(bytes);
    from += length;
  }
  return names;
}

RandomRun prepareRandomRun(FuzzedDataProvider& data) {
  RandomRun run;
  run.morphs = randomSettings(data);
  run.names = writeInputs(data, 3, maxRunBytes, &run.texts);
  return run;
}

void runPrepared(RandomRun& run, bool writePages) {
  // runAnalysis gets a bare pointer, so the vector needs its slot per file beforehand.
  run.similarities.assign(run.names.size(), -1.0);
  run.outcome = runAnalysis(run.names, run.similarities.data(), run.morphs, writePages);
  check(run.outcome.status.ok(), "readable inputs are read");
}

RandomRun runRandomAnalysis(FuzzedDataProvider& data, bool writePages) {
  RandomRun run = prepareRandomRun(data);
  runPrepared(run, writePages);
  return run;
}

}  // namespace iterlex::fuzz

// Each input runs in the scratch folder, but the files libFuzzer writes when an
// input fails (crash-..., timeout-...) belong in the folder it was started in:
// unless the command line names a place for them, name that folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
        std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0)
      return 0;
  }
  // Static, because argv still points into both objects after the function returns.
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  static std::vector<char*> args(*argv, *argv + *argc);
  args.insert(args.begin() + 1, prefix.data());
  *argc = static_cast<int>(args.size());
  // Added after the count, since argc leaves out the closing null, and before data() is taken,
  // since it can move the array.
  args.push_back(nullptr);
  *argv = args.data();
  return 0;
}
