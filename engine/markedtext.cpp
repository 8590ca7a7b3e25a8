#include "engine/markedtext.h"

#include <cerrno>
#include <cstdio>

#include "engine/corpus.h"
#include "engine/outputfile.h"

namespace iterlex {

namespace {

// The page being written and the input file it reproduces.
class PageWriter {
 public:
  PageWriter() = default;
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;
  ~PageWriter() { closeFiles(); }

  // Opens the input again and creates its page with frame and heading.
  Status begin(const std::string& inputName, const std::string& pageName);
  // Writes the marks and the text of one token.
  void writeToken(const token& t);
  // Closes the page with its end; fails when anything written was lost.
  Status finish();
  bool open() const { return page != nullptr; }

 private:
  void copyUpTo(int32_t offset);
  void closeFiles();

  std::FILE* page = nullptr;
  std::FILE* input = nullptr;
  std::string inputName;
  std::string pageName;
  int64_t readPosition = 0;
  bool inputEnded = false;       // the input gave its last byte; nothing more is copied
  bool occurrenceEnded = false;  // the previous token closed a claimed occurrence
};

Status PageWriter::begin(const std::string& name, const std::string& pageFile) {
  inputName = name;
  pageName = pageFile;
  input = std::fopen(inputName.c_str(), "rb");
  if (!input) return Status::cannotOpen(inputName);
  page = std::fopen(pageName.c_str(), "wb");
  if (!page) return Status::cannotWrite(pageName, errno);
  readPosition = 0;
  inputEnded = false;
  occurrenceEnded = false;
  writePageHeader(page);
  std::fputs("<h1>", page);
  writeText(page, escapeBackslashes(inputName));
  std::fputs("</h1><p>\n", page);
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

Status PageWriter::finish() {
  std::fputs("</p>", page);
  writePageEnd(page);
  const bool readFailed = std::ferror(input) != 0;
  const int error = closeOutput(page);
  page = nullptr;
  std::fclose(input);
  input = nullptr;
  if (error != 0) return Status::cannotWrite(pageName, error);
  if (readFailed) return Status::cannotOpen(inputName);
  return {};
}

void PageWriter::closeFiles() {
  if (page) std::fclose(page);
  if (input) std::fclose(input);
  page = input = nullptr;
}

}  // namespace

Status writeMarkedTexts(std::vector<std::string>* pageNames) {
  if (corpus.files.empty() || !corpus.tokensEnd)
    return Status::failure(StatusCode::NoResults, {}, "There are no results to write yet");

  std::vector<std::string> pages;
  PageWriter writer;
  uint32_t nextFile = 0;
  for (const token* t = corpus.tokens.data(); t != corpus.tokensEnd; ++t) {
    // Files without tokens share their first token with the file that holds it.
    const filedata* owner = nullptr;
    while (nextFile < corpus.fileCount && corpus.files[nextFile].firstToken == t) owner = &corpus.files[nextFile++];
    if (owner) {
      if (writer.open()) {
        if (Status status = writer.finish(); !status.ok()) return status;
      }
      pages.push_back(owner->name + ".html");
      if (Status status = writer.begin(owner->name, pages.back()); !status.ok()) return status;
    }
    if (writer.open()) writer.writeToken(*t);
  }
  if (writer.open()) {
    if (Status status = writer.finish(); !status.ok()) return status;
  }
  if (pageNames) pageNames->assign(pages.rbegin(), pages.rend());
  return {};
}

}  // namespace iterlex
