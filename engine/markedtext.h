// XHTML 1.0 Strict pages: the frame every page shares, and the marked-text
// pages that reproduce each input file with its claimed passages highlighted.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "status.h"

namespace iterlex {

// Writes the eight lines that open every page; the encoding declared is
// "UTF-8" while the program-wide decoder state is on, else "ISO-8859-1".
void writePageHeader(std::FILE* out);

// Writes the lines that close every page.
void writePageEnd(std::FILE* out);

// The text with every backslash doubled.
std::string escapeBackslashes(const std::string& text);

// Writes one page per input file of the corpus that holds tokens, named after
// the file with ".html" appended, and returns the page names, most recent
// first. Returns no list before the first run, or when a page cannot be
// created or written or an input cannot be read again; error (when given)
// then says which file. Pages written before a failure stay on disk.
std::optional<std::vector<std::string>> writeMarkedTexts(Status* error = nullptr);

}  // namespace iterlex
