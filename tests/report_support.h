// Helpers shared by the tests of the pages: the expected page frame, reading a
// page back, and the check that a page is well-formed XML (with xmllint).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace iterlex::test {

// The eight lines that open every page.
inline std::string pageHead(const std::string& encoding = "UTF-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding +
         "\" ?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
         "<head>\n"
         "<title></title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
         encoding +
         "\"/>\n"
         "<style type=\"text/css\">span { background-color: Silver; } </style></head>\n"
         "<body>\n";
}

inline constexpr const char* pageEnd = "</body>\n</html>\n\n";

// The whole marked-text page whose heading shows heading and whose text is body.
inline std::string markedPage(const std::string& heading, const std::string& body,
                              const std::string& encoding = "UTF-8") {
  return pageHead(encoding) + "<h1>" + heading + "</h1><p>\n" + body + "</p>" + pageEnd;
}

// The bytes of a file, or "(missing)" when it cannot be opened.
inline std::string readFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return "(missing)";
  std::string bytes;
  for (int c; (c = std::getc(in)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(in);
  return bytes;
}

inline bool isWellFormedXml(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = std::string(ITERLEX_XMLLINT) + " --noout --nonet " + quoted;
  return std::system(command.c_str()) == 0;
}

}  // namespace iterlex::test
