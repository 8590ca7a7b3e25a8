// iterlex-cli: reads text files as one corpus and reports on it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/repetitions.h"

int main(int argc, char** argv) {
  CLI::App app{"Measures how repetitive a set of plain-text files is."};
  std::vector<std::string> files;
  app.add_option("FILE", files, "Text files to analyse")->required();
  CLI11_PARSE(app, argc, argv);

  const iterlex::RunOutcome outcome = iterlex::runAnalysis(files, nullptr, false);
  if (!outcome.status.ok()) {
    std::fprintf(stderr, "%s\n", outcome.status.message.c_str());
    return outcome.status.code == iterlex::StatusCode::CannotOpen ? 243 : 1;
  }
  std::printf("tokens: %u\ntypes: %u\n", iterlex::corpus.tokenCount, iterlex::corpus.typeCount);
  return 0;
}
