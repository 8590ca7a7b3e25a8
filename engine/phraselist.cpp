#include "phraselist.h"

namespace iterlex {

void writePhraseList(const std::vector<std::string>&, const double*, bool, std::FILE*, unsigned, PhraseColumns) {}

bool writePhraseRow(const phrase&, bool, std::FILE*, long, PhraseColumns, const char*, const char*) { return false; }

}  // namespace iterlex
