#include "engine/morphs.h"

#include <cstdio>

#include "engine/corpus.h"
#include "engine/outputset.h"
#include "engine/utf8func.h"

namespace iterlex {

namespace {

bool writeWord(std::FILE* out, const char* text) {
  bool ok = std::fputs("^ ", out) >= 0;
  const char* cursor = text;
  for (int32_t ch; ok && (ch = utf8Next(&cursor, &utf8)) != 0;) {
    char encoded[6 + 1];
    const int length = utf8Encode(ch, encoded, 6);
    encoded[length] = '\0';
    ok = std::fprintf(out, "%s ", encoded) >= 0;
  }
  return ok && std::fputs("$ .\n", out) >= 0;
}

}  // namespace

Status writeMorphsFile(const std::string& path) {
  return writeOutputFile(path, [](std::FILE* out) {
    for (const type& t : corpus.types) {
      if (!writeWord(out, typeText(t))) break;
    }
    return Status{};
  });
}

}  // namespace iterlex
