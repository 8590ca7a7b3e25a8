// The frame that every XHTML page shares, and the rule for text taken from the
// input: bytes go out unchanged except the three characters that XML reserves.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace iterlex {

// Writes the eight lines that open every page; the encoding declared is
// "UTF-8" while the program-wide decoder state is on, else "ISO-8859-1".
void writePageHeader(std::FILE* out);

// Writes the lines that close every page.
void writePageEnd(std::FILE* out);

// The text with every backslash doubled.
std::string escapeBackslashes(const std::string& text);

// Writes one byte of input text: '&', '<' and '>' as their entity references,
// anything else unchanged.
void writeTextByte(std::FILE* out, unsigned char byte);

// Writes text (a file name, a word) byte by byte as writeTextByte does.
void writeText(std::FILE* out, std::string_view text);

// Formats value as printf's "%*.6f" would with a full stop as the decimal
// mark, whatever the process locale: six decimals, at least width places.
std::string formatFixed(double value, int width = 0);

}  // namespace iterlex
