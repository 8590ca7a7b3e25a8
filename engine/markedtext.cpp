#include "markedtext.h"

namespace iterlex {

void writePageHeader(std::FILE*) {}

void writePageEnd(std::FILE*) {}

std::string escapeBackslashes(const std::string& text) { return text; }

std::optional<std::vector<std::string>> writeMarkedTexts(Status*) { return std::nullopt; }

}  // namespace iterlex
