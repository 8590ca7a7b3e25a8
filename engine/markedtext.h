// The marked-text pages: one XHTML page per input file that reproduces the
// file's text with every claimed occurrence of a repeated phrase highlighted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pageframe.h"
#include "status.h"

namespace iterlex {

// Writes one page per input file of the corpus that holds tokens, named after
// the file with ".html" appended, and returns the page names, most recent
// first (empty when no file holds a token). Returns no list before the first
// run, or when a page cannot be created or written or an input cannot be read
// again; error (when given) then says which file. Pages written before a
// failure stay on disk.
//
// A token that is the first token of several files (the others hold none)
// belongs to the last of them. Every page holds only bytes of the file it is
// named after: copying stops where the file ends, even when the file has
// become shorter since it was read.
std::optional<std::vector<std::string>> writeMarkedTexts(Status* error = nullptr);

}  // namespace iterlex
