// The marked-text pages: one XHTML page per input file that reproduces the
// file's text with every claimed occurrence of a repeated phrase highlighted.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/inputguard.h"
#include "engine/outputset.h"
#include "engine/pageframe.h"
#include "engine/status.h"

namespace iterlex {

// What the user is told a marked-text page is, when it would overwrite an input.
inline constexpr const char* markedTextPageWhat = "its marked-text page";

// The name of the marked-text page of the input file name: name + ".html";
// with a folder given, the last component of name + ".html" in that folder.
std::string markedTextPageName(const std::string& name, const std::string& folder = {});

// The pages writeMarkedTexts would write now, one per input file of the last
// run that holds tokens, each with markedTextPageWhat; none before the first run.
std::vector<PlannedOutput> markedTextOutputs();

// Writes one page per input file of the corpus that holds tokens, named after
// the file with ".html" appended, each whole or not at all (see OutputSet): the
// pages replace their previous files together, only when every page is done.
// When pages is given and all went well, puts the page names there, most
// recent first (none when no file holds a token).
//
// Fails with NoResults before the first run, with CannotWrite (naming the page
// and the system's reason) when a page cannot be created or written, and with
// CannotOpen when an input cannot be read again. After a failure no page has
// changed.
//
// A token that is the first token of several files (the others hold none)
// belongs to the last of them. Every page holds only bytes of the file it is
// named after: copying stops where the file ends, even when the file has
// become shorter since it was read.
Status writeMarkedTexts(std::vector<std::string>* pages = nullptr);

// As writeMarkedTexts, but the pages join outputs, to be put in place when the
// caller commits it, and with a folder given they go into that folder (see
// markedTextPageName). Between pages, a set cancel flag stops the writer with
// Cancelled. After any failure outputs may hold some of the pages: the caller
// abandons it.
Status addMarkedTexts(OutputSet& outputs, std::vector<std::string>* pages = nullptr,
                      const std::atomic<bool>* cancel = nullptr, const std::string& folder = {});

}  // namespace iterlex
