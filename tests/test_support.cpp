/*
 * Gives the tests a temporary directory for input files, a temporary change of the working
 * directory, and readable views of the global corpus. Each of the two directory objects undoes its
 * effect in its destructor, so a test that stops half way still cleans up. readText goes through a
 * real file because readCorpus takes paths, and tokenTexts then lists what it left in the corpus.
 * The last two functions scale and reseed the random tests from the environment.
 */
#include "tests/test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/corpus.h"
#include "engine/reader.h"

namespace iterlex::test {

ScratchDir::ScratchDir() {
  std::random_device random;
  dir = std::filesystem::temp_directory_path() / ("iterlex-test-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Removal fails in a directory without write access, so the owner's rights come back first; the
  // error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(dir, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path file = dir / name;
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return file.string();
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

WorkingDir::WorkingDir(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

WorkingDir::~WorkingDir() { std::filesystem::current_path(previous); }

std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

std::vector<std::string> tokenTexts() {
  std::vector<std::string> texts;
  if (corpus.textBuffer.empty()) {  // a run has dropped them: the texts of their types
    for (uint32_t i = 0; i < corpus.tokenCount; ++i) texts.emplace_back(typeText(corpus.tokens[i]));
    return texts;
  }
  // Each text begins after the previous one's terminator; a text that holds a
  // stored 0 byte reads as the part before it.
  size_t at = 0;
  for (uint32_t i = 0; i < corpus.tokenCount; ++i) {
    // Where starts are stored, they put the position right after a text cut short at a 0 byte.
    // Otherwise it advances by length plus terminator: "ab" at 0 puts the next text at 3.
    if (!corpus.textStarts.empty()) at = corpus.textStarts[i];
    texts.emplace_back(corpus.textBuffer.data() + at);
    at += texts.back().size() + 1;
  }
  return texts;
}

void readText(const ScratchDir& dir, const std::string& bytes) {
  const Status status = readCorpus({dir.write("input.txt", bytes)});
  // A failed ASSERT_TRUE returns from this function only; the calling test goes on.
  ASSERT_TRUE(status.ok()) << status.message;
}

namespace {

unsigned long environmentNumber(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : otherwise;
}

}  // namespace

int differentialRounds(int committed) {
  return committed * static_cast<int>(environmentNumber("ITERLEX_DIFFERENTIAL_ROUNDS", 1));
}

uint32_t differentialSeed(uint32_t committed) {
  return committed + static_cast<uint32_t>(environmentNumber("ITERLEX_DIFFERENTIAL_SEED", 0));
}

}  // namespace iterlex::test
