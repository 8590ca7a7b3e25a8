// The marked-text pages: one XHTML page per input file that reproduces the
// file's text with every claimed occurrence of a repeated phrase highlighted.
#pragma once

#include <string>
#include <vector>

#include "engine/pageframe.h"
#include "engine/status.h"

namespace iterlex {

// Writes one page per input file of the corpus that holds tokens, named after
// the file with ".html" appended, and when pages is given puts the page names
// there, most recent first (none when no file holds a token).
//
// Fails with NoResults before the first run, with CannotWrite (naming the page
// and the system's reason) when a page cannot be created or written, and with
// CannotOpen when an input cannot be read again. Pages written before a
// failure stay on disk.
//
// A token that is the first token of several files (the others hold none)
// belongs to the last of them. Every page holds only bytes of the file it is
// named after: copying stops where the file ends, even when the file has
// become shorter since it was read.
Status writeMarkedTexts(std::vector<std::string>* pages = nullptr);

}  // namespace iterlex
