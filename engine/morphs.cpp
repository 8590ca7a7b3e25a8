#include "engine/morphs.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/corpus.h"
#include "engine/outputfile.h"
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
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return Status::cannotWrite(path, errno);
  for (const type& t : corpus.types) {
    if (!writeWord(out, typeText(t))) break;
  }
  const int error = closeOutput(out);
  return error == 0 ? Status{} : Status::cannotWrite(path, error);
}

}  // namespace iterlex
