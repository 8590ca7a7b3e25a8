// Helpers shared by the engine and command-line tests: a scratch directory
// with input files, and a fixture that starts and ends every test with the
// engine in its start-up state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/repetitions.h"

namespace iterlex::test {

// A fresh directory that is removed again with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir; }
  // Writes bytes to the file name in this directory and returns its full path.
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path dir;
};

// Makes dir the working directory for the lifetime of the object.
class WorkingDir {
 public:
  explicit WorkingDir(const std::filesystem::path& dir);
  ~WorkingDir();

 private:
  std::filesystem::path previous;
};

// The names of everything under dir, relative to it: a temporary file left
// behind shows here.
std::set<std::string> filesIn(const std::filesystem::path& dir);

// The texts of the corpus's tokens, in token order (after a run, which drops
// the tokens' own texts, those of their types).
std::vector<std::string> tokenTexts();

// Reads one text as the whole corpus (file "input.txt" in dir) and expects success.
void readText(const ScratchDir& dir, const std::string& bytes);

// Longer runs of the random tests, by hand: ITERLEX_DIFFERENTIAL_ROUNDS
// multiplies their rounds (committed, the rounds CI runs) and
// ITERLEX_DIFFERENTIAL_SEED is added to their seeds.
int differentialRounds(int committed);
uint32_t differentialSeed(uint32_t committed);

// Engine state is global: every test starts from the start-up state and
// leaves nothing behind for the next one.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { resetEngineState(); }
  void TearDown() override { resetEngineState(); }
  ScratchDir dir;
};

}  // namespace iterlex::test
