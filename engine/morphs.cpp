#include "morphs.h"

#include <cstdio>
#include <memory>

#include "corpus.h"
#include "utf8func.h"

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
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return Status::cannotWrite(path);
  bool ok = true;
  for (const type& t : corpus.types) {
    if (!(ok = writeWord(out, typeText(&t)))) break;
  }
  if (std::fclose(out) != 0) ok = false;
  return ok ? Status{} : Status::cannotWrite(path);
}

}  // namespace iterlex
