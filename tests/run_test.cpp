/*
 * Drives whole runs through runAnalysis on small inputs in a temporary folder, then checks the
 * outcome, the files written and the engine's global state: corpus, results, settings and the
 * decoder flag. That state outlasts a run, so several tests make one good run first and then look
 * at what a second run that succeeds, fails or is cancelled does to it. The order of the runs
 * within a test therefore matters. Tests that need files under plain names change the working
 * directory first.
 */
#include "engine/repetitions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "engine/corpus.h"
#include "engine/charclass.h"
#include "engine/figures.h"
#include "engine/settings.h"
#include "engine/weights.h"
#include "engine/utf8func.h"
#include "tests/analysis_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;
using test::tokenTexts;
using test::WorkingDir;

using RunTest = EngineTest;

TEST_F(RunTest, MorphsAnalysesTheWordTypesAsSentences) {
  // Without a folder in RunFiles the word list is written to the working directory, and the checks
  // below look for it in the test's folder.
  WorkingDir cwd(dir.path());
  const RunOutcome outcome =
      runAnalysis({dir.write("a.txt", "ab ba."), dir.write("b.txt", "AB caf\xE9")}, nullptr, true);
  ASSERT_TRUE(outcome.status.ok()) << outcome.status.message;
  // One line per type of the combined corpus; Latin-1 bytes come out UTF-8 encoded.
  EXPECT_EQ(dir.read("words.txt"), "^ . $ .\n^ a b $ .\n^ b a $ .\n^ c a f \xC3\xA9 $ .\n");
  ASSERT_EQ(corpus.fileCount, 1u);
  EXPECT_EQ(corpus.files[0].name, "words.txt");
  // The four lines hold 4 + 5 + 5 + 7 tokens: each character of a word, the frame signs and the
  // full stop count singly.
  EXPECT_EQ(corpus.tokenCount, 21u);
}

TEST_F(RunTest, MorphsReportsAWordsFileThatCannotBeWritten) {
  WorkingDir cwd(dir.path());
  // A directory of that name cannot be opened as a file for writing.
  std::filesystem::create_directory(dir.path() / "words.txt");
  const RunOutcome outcome = runAnalysis({dir.write("a.txt", "ab")}, nullptr, true);
  EXPECT_EQ(outcome.status.code, StatusCode::CannotWrite);
  // The path is reported as the run uses it, relative to the working directory.
  EXPECT_EQ(outcome.status.path, "words.txt");
}

TEST_F(RunTest, InvalidUtf8SwitchesDecodingOffForGood) {
  // C1 81 would decode to 0x41, which fits in one byte, so the decoder takes it as invalid.
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "x \xC1\x81")}, nullptr, false).status.ok());
  EXPECT_EQ(utf8.utf8, 0);
  ASSERT_TRUE(runAnalysis({dir.write("b.txt", "caf\xC3\xA9")}, nullptr, false).status.ok());
  // A valid UTF-8 file does not turn decoding on again; resetEngineState does, as the last test
  // shows.
  EXPECT_EQ(utf8.utf8, 0);
}

// Bytes given in memory are read as a file holding them would be: the same
// figures, claims and page, written from the bytes under the input's name.
TEST_F(RunTest, InputsInMemoryAreReadAsFilesWouldBe) {
  // Mixed case, a Latin-1 byte, a CRLF and an end without a line break, so that both ways of
  // reading meet the same special cases.
  const std::string text = "the cat sat. The cat sat on caf\xE9.\r\nthe cat";
  WorkingDir cwd(dir.path());
  const RunOutcome fromFile = runAnalysis({dir.write("file.txt", text)}, nullptr, false);
  ASSERT_TRUE(fromFile.status.ok()) << fromFile.status.message;
  // Copied now, because the reset and the second run replace the global claims.
  const std::vector<int> claimsFromFile = test::claims();
  const std::string pageFromFile = dir.read("file.txt.html");

  // The first run has switched UTF-8 decoding off. Without the reset the second would start in
  // another state and the comparison would prove less.
  resetEngineState();
  const RunOutcome fromMemory = runAnalysis({Input::inMemory("memory.txt", text)}, nullptr, false);
  ASSERT_TRUE(fromMemory.status.ok()) << fromMemory.status.message;
  // The name serves for the heading and the page; no file is created for the bytes themselves.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "memory.txt"));
  EXPECT_EQ(fromMemory.repetitiveness, fromFile.repetitiveness);
  EXPECT_EQ(test::claims(), claimsFromFile);
  std::string pageFromMemory = dir.read("memory.txt.html");
  const size_t heading = pageFromMemory.find("<h1>memory.txt</h1>");
  ASSERT_NE(heading, std::string::npos);
  // The heading shows the input's name, which was a full path for the file. It is 19 characters
  // long (4 + 10 + 5), and once it is exchanged the pages must agree byte for byte.
  pageFromMemory.replace(heading, 19, "<h1>" + (dir.path() / "file.txt").string() + "</h1>");
  EXPECT_EQ(pageFromMemory, pageFromFile);
}

// With a folder, every file of the run goes there, under the last component
// of its input's name, and never over an input.
TEST_F(RunTest, AFolderTakesEveryFileOfTheRun) {
  const std::filesystem::path out = dir.path() / "out";
  std::filesystem::create_directory(out);
  WorkingDir cwd(dir.path());
  RunFiles files;
  files.folder = out.string();
  // The second name climbs out of the folder on purpose: its last component b alone is used, which
  // gives out/b.html.
  const RunOutcome pages = runAnalysis(
      {Input::file(dir.write("a.txt", "a b. a b.")), Input::inMemory("../../b", "c d. c d.")}, nullptr, false, files);
  ASSERT_TRUE(pages.status.ok()) << pages.status.message;
  ASSERT_TRUE(pages.pages.ok()) << pages.pages.message;
  EXPECT_TRUE(std::filesystem::exists(out / "a.txt.html"));
  EXPECT_TRUE(std::filesystem::exists(out / "b.html"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.txt.html"));

  const RunOutcome morphs = runAnalysis({Input::inMemory("w", "ab abc")}, nullptr, true, files);
  ASSERT_TRUE(morphs.status.ok()) << morphs.status.message;
  EXPECT_TRUE(std::filesystem::exists(out / "words.txt"));
  EXPECT_TRUE(std::filesystem::exists(out / "words.txt.html"));
  EXPECT_EQ(morphs.pageNames, std::vector<std::string>{(out / "words.txt.html").string()});

  // The list from the run above must go, or its presence would be taken for the work of the next
  // run.
  std::filesystem::remove(out / "words.txt");
  // The analysis has to succeed without the list on disk, and must not put it in the working
  // directory instead.
  files.wordList = false;
  files.pages = false;
  ASSERT_TRUE(runAnalysis({Input::inMemory("w", "ab abc")}, nullptr, true, files).status.ok());
  EXPECT_FALSE(std::filesystem::exists(out / "words.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "words.txt"));

  files.pages = true;
  // The page of c.txt would be out/c.txt.html, and that file is itself the second input. The clash
  // arises through the folder, so it has to be found from the final page names, not from the
  // inputs' own places.
  const std::string input = dir.write("out/c.txt.html", "c d");
  const RunOutcome refused = runAnalysis({Input::file(dir.write("c.txt", "c d")), Input::file(input)}, nullptr,
                                         false, files);
  EXPECT_EQ(refused.status.code, StatusCode::WouldOverwriteInput);
  // The refusal comes before anything is written, so the input keeps its text.
  EXPECT_EQ(dir.read("out/c.txt.html"), "c d");
}

TEST_F(RunTest, MissingFileLeavesThePreviousRun) {
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "first run")}, nullptr, false).status.ok());
  const std::string missing = (dir.path() / "gone.txt").string();
  // The missing file comes second, after one that can be read, so the test would notice a corpus
  // replaced halfway.
  const RunOutcome outcome = runAnalysis({dir.write("b.txt", "second"), missing}, nullptr, false);
  EXPECT_EQ(outcome.status.code, StatusCode::CannotOpen);
  EXPECT_EQ(outcome.status.path, missing);
  EXPECT_EQ(tokenTexts(), (std::vector<std::string>{"first", "run"}));
}

TEST_F(RunTest, ASecondRunKeepsNothingOfTheFirst) {
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "a b. a b.")}, nullptr, false, false).status.ok());
  // Makes sure that the first run left a phrase and claims that could leak into the second.
  ASSERT_EQ(corpus.phraseCount, 1u);
  ASSERT_TRUE(runAnalysis({dir.write("b.txt", "c d.")}, nullptr, false, false).status.ok());
  EXPECT_EQ(corpus.phraseCount, 0u);
  for (uint32_t i = 0; i < corpus.tokenCount; ++i) EXPECT_EQ(corpus.claims[i], ClaimFree);
  // Two words, none repeated: 2 / 2. The full stop does not count as a word.
  EXPECT_EQ(results.repetitiveness, 1.0);
  EXPECT_EQ(getReducedTextLength(), 2u);
}

TEST_F(RunTest, FilesWithoutTokensLeaveAnEmptyPhraseTable) {
  // A value the run does not produce, so the 0.0 at the end shows that it was written.
  double similarity = -1;
  const RunOutcome outcome = runAnalysis({dir.write("a.txt", " \n")}, &similarity, false, false);
  ASSERT_TRUE(outcome.status.ok());
  // Without words the quotient would be 0 / 0; the run reports 1.0.
  EXPECT_EQ(outcome.repetitiveness, 1.0);
  // An empty table still counts as a table, unlike the state after a reset, where hasPhraseTable
  // is false.
  EXPECT_TRUE(corpus.hasPhraseTable);
  EXPECT_EQ(corpus.phraseCount, 0u);
  EXPECT_EQ(getWordTokenCount(), 0);
  EXPECT_EQ(similarity, 0.0);
}

TEST_F(RunTest, ProgressGoesThroughTheStagesInOrder) {
  std::vector<RunStage> stages;
  RunControl control;
  control.progress = [&](RunStage stage, double) {
    // Progress may be reported repeatedly within a stage, so a stage is noted when it differs from
    // the last one. A return to an earlier stage would appear as an extra entry and fail the
    // comparison.
    if (stages.empty() || stages.back() != stage) stages.push_back(stage);
  };
  WorkingDir cwd(dir.path());
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "a b. a b.")}, nullptr, false, true, &control).status.ok());
  EXPECT_EQ(stages, (std::vector<RunStage>{RunStage::Reading, RunStage::FindingPhrases, RunStage::Counting,
                                           RunStage::Selecting, RunStage::Figures, RunStage::Pages}));
}

// Whatever stage a cancel meets, the corpus, the figures and the decoder
// state of the previous run stay, and no page is written: the previous file of
// the page's name stays, and no temporary file is left.
TEST_F(RunTest, CancelledRunLeavesThePreviousRun) {
  WorkingDir cwd(dir.path());
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "one two. one two.")}, nullptr, false).status.ok());
  const double repetitiveness = results.repetitiveness;
  // Invalid as UTF-8, so a completed run would clear the decoder flag; the check that it is still
  // 1 depends on this.
  const std::string latin1 = dir.write("b.txt", "caf\xE9 caf\xE9 au lait. caf\xE9 caf\xE9 au lait.");
  dir.write("b.txt.html", "previous");
  // Includes the old page, and is compared after each round to reveal temporary files.
  const std::set<std::string> files = test::filesIn(dir.path());
  // One good run serves all six rounds, because each cancelled run has to leave the state as it
  // found it.
  for (RunStage stop : {RunStage::Reading, RunStage::FindingPhrases, RunStage::Counting, RunStage::Selecting,
                        RunStage::Figures, RunStage::Pages}) {
    std::atomic<bool> cancel = false;
    RunControl control;
    control.cancel = &cancel;
    // The flag is raised from inside the run, on the first report of the chosen stage, so the run
    // must still look at it after that report. For Pages this means that finished figures are
    // given up too.
    control.progress = [&](RunStage stage, double) {
      if (stage == stop) cancel = true;
    };
    const RunOutcome outcome = runAnalysis({latin1}, nullptr, false, true, &control);
    const int shown = static_cast<int>(stop);
    EXPECT_EQ(outcome.status.code, StatusCode::Cancelled) << shown;
    EXPECT_EQ(tokenTexts(), (std::vector<std::string>{"one", "two", ".", "one", "two", "."})) << shown;
    EXPECT_EQ(results.repetitiveness, repetitiveness) << shown;
    EXPECT_EQ(corpus.phraseCount, 1u) << shown;
    EXPECT_EQ(utf8.utf8, 1) << shown;
    EXPECT_EQ(dir.read("b.txt.html"), "previous") << shown;
    EXPECT_EQ(test::filesIn(dir.path()), files) << shown;
  }
}

// The desktop program's run refuses, as the command line does, to write a page
// over one of its inputs, before it reads or writes anything.
TEST_F(RunTest, RunNeverWritesOverAnInput) {
  WorkingDir cwd(dir.path());
  ASSERT_TRUE(runAnalysis({dir.write("first.txt", "one two. one two.")}, nullptr, false).status.ok());
  // The second input bears the very name that the page of the first would get.
  const std::string a = dir.write("a", "x y x y"), page = dir.write("a.html", "x y");
  const std::set<std::string> files = test::filesIn(dir.path());
  for (bool morphs : {false, true}) {
    const std::vector<std::string> inputs = morphs ? std::vector<std::string>{page, "words.txt"}
                                                   : std::vector<std::string>{a, page};
    // Under Morphs the clash is with words.txt, here a link to a: writing the list through it
    // would change a, although a is not named as an input. The link is made after the list of
    // files was taken and is removed again before the comparison.
    if (morphs) std::filesystem::create_symlink(a, "words.txt");
    const RunOutcome outcome = runAnalysis(inputs, nullptr, morphs);
    EXPECT_EQ(outcome.status.code, StatusCode::WouldOverwriteInput) << morphs;
    EXPECT_EQ(outcome.status.message, morphs ? "words.txt is one of the input files; the Morphs word list would "
                                               "overwrite it"
                                             : page + " is one of the input files; its marked-text page would "
                                                      "overwrite it");
    // The tokens are still those of first.txt, so the refusal came before the corpus was replaced.
    EXPECT_EQ(tokenTexts(), (std::vector<std::string>{"one", "two", ".", "one", "two", "."})) << morphs;
  }
  std::filesystem::remove("words.txt");
  EXPECT_EQ(test::filesIn(dir.path()), files);
  EXPECT_EQ(dir.read("a"), "x y x y");
  EXPECT_EQ(dir.read("a.html"), "x y");
}

TEST_F(RunTest, ResetGivesTheStartUpState) {
  setFuzzyLevel(100);
  setMinWords(3);
  setMaxWords(5);
  setPasses(2);
  setWeightFunction(WeightFunction::phraseLength);
  // Together with the setters above, this moves each setting checked below away from its default;
  // otherwise the reset could do nothing and still pass.
  settings.caseSensitive = settings.versionComparison = true;
  // Gives x another class, so that the reset of the byte classes can be seen.
  nextCharClass('x');
  ASSERT_TRUE(runAnalysis({dir.write("a.txt", "x \xC1\x81. x y. x y.")}, nullptr, false, false).status.ok());
  // Confirms that the invalid bytes did switch the decoder off before the reset is tested.
  ASSERT_EQ(utf8.utf8, 0);

  resetEngineState();
  // Compared with a fresh object, not with literals, so a changed default needs no change here.
  const AnalysisSettings defaults;
  EXPECT_EQ(settings.fuzzyLevel, defaults.fuzzyLevel);
  EXPECT_EQ(settings.minWords, defaults.minWords);
  EXPECT_EQ(settings.maxWords, defaults.maxWords);
  EXPECT_EQ(settings.passes, defaults.passes);
  EXPECT_EQ(settings.weightFunction, defaults.weightFunction);
  EXPECT_FALSE(settings.caseSensitive || settings.versionComparison);
  EXPECT_EQ(charClassOf('x'), PartOfToken);
  EXPECT_EQ(utf8.utf8, 1);
  EXPECT_EQ(corpus.tokenCount, 0u);
  // No table at all, as before the first run, not the empty one that a run without tokens leaves.
  EXPECT_FALSE(corpus.hasPhraseTable);
  EXPECT_EQ(results.repetitiveness, 1.0);
  EXPECT_EQ(getReducedTextLength(), 0u);
}

}  // namespace
}  // namespace iterlex
