// The page writers after a run with random settings on a tiny corpus: the
// marked-text pages and the phrase list page.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/corpus.h"
#include "engine/markedtext.h"
#include "engine/phraselist.h"
#include "engine/utf8func.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/report_support.h"

namespace iterlex::fuzz {
namespace {

std::string encoding() { return utf8.utf8 ? "UTF-8" : "ISO-8859-1"; }

// Splits the text between a page's markup into the pieces that each
// "</span>" ends, with line breaks and entity references turned back into the
// bytes they stand for. Spans must open and close in turn.
std::vector<std::string> unmarkedPieces(const std::string& body) {
  static const std::vector<std::pair<std::string, char>> entities = {
      {"<br />\n", '\n'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::vector<std::string> pieces(1);
  bool open = false;
  for (size_t i = 0; i < body.size();) {
    if (body.compare(i, 6, "<span>") == 0) {
      check(!open, "spans do not nest");
      open = true;
      i += 6;
      continue;
    }
    if (body.compare(i, 7, "</span>") == 0) {
      check(open, "a span closes after it opens");
      open = false;
      pieces.emplace_back();
      i += 7;
      continue;
    }
    const auto entity = std::find_if(entities.begin(), entities.end(),
                                     [&](const auto& e) { return body.compare(i, e.first.size(), e.first) == 0; });
    if (entity != entities.end()) {
      pieces.back() += entity->second;
      i += entity->first.size();
      continue;
    }
    check(body[i] != '<' && body[i] != '>' && body[i] != '&', "the input's markup characters are escaped");
    pieces.back() += body[i++];
  }
  check(!open, "the last span closes");
  return pieces;
}

// Whether the pieces, each after the first with or without the " |" that may
// separate two touching occurrences, make up exactly the text.
bool piecesMakeUp(const std::vector<std::string>& pieces, const std::string& text) {
  std::set<size_t> reached = {0};
  for (size_t k = 0; k < pieces.size(); ++k) {
    std::vector<std::string> variants = {pieces[k]};
    if (k > 0 && pieces[k].starts_with(" |")) variants.push_back(pieces[k].substr(2));
    std::set<size_t> next;
    for (size_t at : reached)
      for (const std::string& v : variants)
        if (text.compare(at, v.size(), v) == 0) next.insert(at + v.size());
    reached = std::move(next);
  }
  return reached.count(text.size()) != 0;
}

// The page of file f shows the file's bytes up to the furthest token offset
// the writer copied to, within the frame and the heading.
void checkMarkedPage(uint32_t f) {
  const filedata& file = corpus.files[f];
  const std::string bytes = test::readFile(file.name);
  int64_t copied = 0;
  for (const token* t = file.firstToken; t != corpus.files[f + 1].firstToken; ++t) {
    const TokenOffsets::Span span = corpus.offsets.at(corpus.indexOf(t));
    copied = std::max<int64_t>(copied, span.end);
    if (corpus.claimOf(*t) & ClaimFirst) copied = std::max<int64_t>(copied, span.start);
  }
  const std::string shown = bytes.substr(0, static_cast<size_t>(std::min<int64_t>(copied, bytes.size())));

  const std::string page = test::readFile(file.name + ".html");
  const std::string head = test::pageHead(encoding()) + "<h1>" + file.name + "</h1><p>\n";
  const std::string end = std::string("</p>") + test::pageEnd;
  check(page.size() >= head.size() + end.size() && page.starts_with(head) && page.ends_with(end),
        "a marked-text page has its frame and heading");
  const std::string body = page.substr(head.size(), page.size() - head.size() - end.size());
  check(piecesMakeUp(unmarkedPieces(body), shown), "a marked-text page shows its file's text");
}

// The files with tokens have pages, most recent first.
std::vector<std::string> expectedPages() {
  std::vector<std::string> pages;
  for (uint32_t f = 0; f < corpus.fileCount; ++f)
    if (corpus.files[f].firstToken != corpus.files[f + 1].firstToken)
      pages.insert(pages.begin(), corpus.files[f].name + ".html");
  return pages;
}

void checkPhraseList(const std::string& path, uint32_t listedPhrases) {
  const std::string page = test::readFile(path);
  const std::string end = std::string("</tbody></table>\n") + test::pageEnd;
  check(page.starts_with(test::pageHead(encoding())) && page.ends_with(end), "the phrase list has its frame");
  size_t rows = 0;
  for (size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows;
  check(rows == listedPhrases + 1, "the phrase list has a row per listed phrase and the head");
}

}  // namespace
}  // namespace iterlex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace iterlex;
  namespace fs = std::filesystem;
  fuzz::InputScope scope;
  FuzzedDataProvider data(bytes, size);
  const fuzz::RandomRun run = fuzz::runRandomAnalysis(data, true);
  fuzz::check(run.outcome.pages.ok(), "the pages are written");

  const std::vector<std::string> pages = fuzz::expectedPages();
  for (uint32_t f = 0; f < corpus.fileCount; ++f)
    if (corpus.files[f].firstToken != corpus.files[f + 1].firstToken) fuzz::checkMarkedPage(f);
  std::vector<std::string> written;
  fuzz::check(writeMarkedTexts(&written).ok() && written == pages,
              "writing the pages again names every page, most recent first");

  const Status listed = writePhraseListFile("phrases.html", run.names, run.similarities.data(), run.morphs);
  fuzz::check(listed.ok(), "the phrase list is written");
  fuzz::checkPhraseList("phrases.html", run.outcome.figures.listedPhrases);

  // The run wrote its pages, the phrase list and in the Morphs task
  // "words.txt", and left the inputs as they were.
  std::set<std::string> expected(run.names.begin(), run.names.end());
  expected.insert(pages.begin(), pages.end());
  expected.insert("phrases.html");
  if (run.morphs) expected.insert("words.txt");
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) found.insert(entry.path().filename().string());
  fuzz::check(found == expected, "nothing but the pages is written");
  for (size_t i = 0; i < run.names.size(); ++i)
    fuzz::check(test::readFile(run.names[i]) == run.texts[i], "the inputs are left as they were");
  return 0;
}
