#include "engine/markedtext.h"

#include <cstdio>
#include <utility>

#include "engine/corpus.h"

namespace iterlex {

namespace {

// Writes the page of one input file: its text with the marks of its tokens.
class PageWriter {
 public:
  explicit PageWriter(std::FILE* page) : page(page) {}
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;
  ~PageWriter() {
    if (input) std::fclose(input);
  }

  // Opens the input again and writes the whole page of the tokens first up to,
  // not including, end. Errors of the page itself are left to its closing.
  Status write(const std::string& inputName, const token* first, const token* end);

 private:
  void writeToken(const token& t);
  void copyUpTo(int32_t offset);

  std::FILE* page;
  std::FILE* input = nullptr;
  int64_t readPosition = 0;
  bool inputEnded = false;       // the input gave its last byte; nothing more is copied
  bool occurrenceEnded = false;  // the previous token closed a claimed occurrence
};

Status PageWriter::write(const std::string& inputName, const token* first, const token* end) {
  input = std::fopen(inputName.c_str(), "rb");
  if (!input) return Status::cannotOpen(inputName);
  writePageHeader(page);
  std::fputs("<h1>", page);
  writeText(page, escapeBackslashes(inputName));
  std::fputs("</h1><p>\n", page);
  for (const token* t = first; t != end; ++t) writeToken(*t);
  std::fputs("</p>", page);
  writePageEnd(page);
  if (std::ferror(input)) return Status::cannotOpen(inputName);
  return {};
}

void PageWriter::writeToken(const token& t) {
  if (t.claim & ClaimFirst) {
    if (occurrenceEnded) {
      std::fputs(" |", page);
      occurrenceEnded = false;
    }
    copyUpTo(t.start);
    std::fputs("<span>", page);
  } else {
    occurrenceEnded = false;
  }
  copyUpTo(t.end);
  if (t.claim & ClaimLastBit) {
    std::fputs("</span>", page);
    occurrenceEnded = true;
  }
}

void PageWriter::copyUpTo(int32_t offset) {
  while (!inputEnded && readPosition < offset) {
    const int byte = std::getc(input);
    if (byte == EOF) {
      inputEnded = true;
      break;
    }
    ++readPosition;
    if (byte == '\n')
      std::fputs("<br />\n", page);
    else
      writeTextByte(page, static_cast<unsigned char>(byte));
  }
}

}  // namespace

std::string markedTextPageName(const std::string& name) { return name + ".html"; }

Status addMarkedTexts(OutputSet& outputs, std::vector<std::string>* pageNames, const std::atomic<bool>* cancel) {
  if (corpus.files.empty() || !corpus.tokensEnd)
    return Status::failure(StatusCode::NoResults, {}, "There are no results to write yet");

  std::vector<std::string> pages;
  // The tokens of file k run up to the first token of file k + 1; a file
  // without tokens shares its first token with the next file and gets no page.
  for (uint32_t k = 0; k < corpus.fileCount; ++k) {
    const filedata& file = corpus.files[k];
    const token* end = corpus.files[k + 1].firstToken;
    if (file.firstToken == end) continue;
    if (cancel && cancel->load(std::memory_order_relaxed)) return Status::cancelled();
    pages.push_back(markedTextPageName(file.name));
    const Status added = outputs.add(
        pages.back(), [&](std::FILE* page) { return PageWriter(page).write(file.name, file.firstToken, end); });
    if (!added.ok()) return added;
  }
  if (pageNames) pageNames->assign(pages.rbegin(), pages.rend());
  return {};
}

Status writeMarkedTexts(std::vector<std::string>* pageNames) {
  OutputSet outputs;
  std::vector<std::string> pages;
  if (Status added = addMarkedTexts(outputs, &pages); !added.ok()) return added;
  if (Status committed = outputs.commit(); !committed.ok()) return committed;
  if (pageNames) *pageNames = std::move(pages);
  return {};
}

}  // namespace iterlex
