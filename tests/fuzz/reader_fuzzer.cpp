// The corpus reader on random bytes through a random input filter table: one to
// three files, and the word types built from them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/reader.h"
#include "engine/settings.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/report_support.h"

namespace iterlex::fuzz {
namespace {

constexpr size_t maxBytes = 4096;

// Every token has its type, and the types group all tokens exactly once.
void checkTypes() {
  uint64_t grouped = 0;
  for (uint32_t k = 0; k < corpus.typeCount; ++k) {
    const type& t = corpus.types[k];
    for (uint32_t i = 0; i < t.frequency; ++i)
      check(corpus.tokens[corpus.positionsOf(t)[i]].wordType == k, "a type's positions have that type");
    grouped += t.frequency;
  }
  check(grouped == corpus.tokenCount && corpus.positions.size() == corpus.tokenCount &&
            corpus.types.size() == corpus.typeCount,
        "the types group every token once");
}

// When the end of a file ends a token, every token lies inside its file, and
// its text ends with the file's bytes from its start to its end less the
// ignored ones (the text also holds what came before ignored bytes inside the
// token, and the end may lie after ignored bytes that follow it).
void checkSpans(const std::vector<std::string>& names) {
  const CharClass end = charClassOf(0);
  if (end != TokenDelimiter && end != WhiteSpace) return;
  const char* text = corpus.textBuffer.data();
  for (uint32_t f = 0; f < corpus.fileCount; ++f) {
    const std::string bytes = test::readFile(names[f]);
    for (const token* t = corpus.files[f].firstToken; t != corpus.files[f + 1].firstToken; ++t) {
      const std::string tokenText(text);
      text += tokenText.size() + 1;
      const TokenOffsets::Span at = corpus.offsets.at(corpus.indexOf(t));
      check(0 <= at.start && at.start < at.end && static_cast<size_t>(at.end) <= bytes.size(),
            "a token lies inside its file");
      std::string span;
      for (int32_t i = at.start; i < at.end; ++i)
        if (charClassOf(static_cast<unsigned char>(bytes[i])) != Ignored) span += bytes[i];
      check(tokenText.ends_with(span),
            "a token's text ends with its span of the file, less ignored bytes");
    }
  }
  check(text == corpus.textBuffer.data() + corpus.textBuffer.size(), "the text buffer holds every token's text");
}

}  // namespace
}  // namespace iterlex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace iterlex;
  fuzz::InputScope scope;
  FuzzedDataProvider data(bytes, size);
  settings.caseSensitive = data.ConsumeBool();
  fuzz::randomByteClasses(data);
  const std::vector<std::string> names = fuzz::writeInputs(data, 3, fuzz::maxBytes);

  const Status status = readCorpus(names);
  fuzz::check(status.ok(), "readable inputs are read");
  fuzz::check(corpus.fileCount == names.size() && corpus.files.size() == names.size() + 1 &&
                  corpus.files.back().firstToken == corpus.tokensEnd,
              "one record per file and a closing one");
  fuzz::check(corpus.tokens.size() == corpus.tokenCount + 1 && corpus.tokensEnd == &corpus.tokens.back() &&
                  corpus.textBuffer.size() == uint64_t{corpus.charCount} + corpus.tokenCount,
              "the arrays have the counted sizes");
  for (uint32_t f = 0; f < corpus.fileCount; ++f)
    fuzz::check(corpus.files[f].name == names[f] && corpus.files[f].firstToken <= corpus.files[f + 1].firstToken,
                "files in order");
  fuzz::checkTypes();
  fuzz::checkSpans(names);
  return 0;
}
