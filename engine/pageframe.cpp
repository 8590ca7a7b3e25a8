/*
 * Writes the fixed opening and closing lines of an XHTML page to a stdio stream and prepares the
 * text and numbers that go between them. The header takes its encoding from the decoder state at
 * the moment of the call, so that state must be set before. Body bytes pass through writeTextByte
 * unconverted and must already be in the declared encoding.
 */
#include "engine/pageframe.h"

#include <charconv>

#include "engine/utf8func.h"

namespace iterlex {

namespace {

const char* encodingName() { return utf8.utf8 ? "UTF-8" : "ISO-8859-1"; }

}  // namespace

void writePageHeader(std::FILE* out) {
  // Looked up once, so that the XML declaration and the meta element name the same encoding.
  const char* encoding = encodingName();
  std::fprintf(out, "<?xml version=\"1.0\" encoding=\"%s\" ?>\n", encoding);
  std::fputs(
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head>\n"
      "<title></title>\n",
      out);
  std::fprintf(out, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%s\"/>\n", encoding);
  std::fputs(
      "<style type=\"text/css\">span { background-color: Silver; } </style></head>\n"
      "<body>\n",
      out);
}

void writePageEnd(std::FILE* out) { std::fputs("</body>\n</html>\n\n", out); }

std::string escapeBackslashes(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    escaped += c;
    if (c == '\\') escaped += c;
  }
  return escaped;
}

// Works on UTF-8 one byte at a time, because the bytes of a multi-byte character are all 0x80 or
// above and cannot match a reserved one.
void writeTextByte(std::FILE* out, unsigned char byte) {
  switch (byte) {
    case '&': std::fputs("&amp;", out); break;
    case '<': std::fputs("&lt;", out); break;
    case '>': std::fputs("&gt;", out); break;
    default: std::putc(byte, out); break;
  }
}

void writeText(std::FILE* out, std::string_view text) {
  for (char c : text) writeTextByte(out, static_cast<unsigned char>(c));
}

std::string formatFixed(double value, int width) {
  // The widest fixed form of a double has 309 integral digits.
  char digits[400];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  std::string text(digits, error == std::errc{} ? end : digits);
  // Pads on the left and never cuts: 3.14159265 with width 10 becomes "3.141593" after two spaces.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace iterlex
