#include "engine/markedtext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/corpus.h"
#include "engine/internal/monitor.h"

namespace iterlex {

namespace {

Status changedSinceRead(const std::string& name) {
  return Status::failure(StatusCode::InputChanged, name,
                         name + " has changed since it was read; its marked-text page was not written");
}

// The blocks a page's text goes through, taken once for all the pages of a
// run: taken and given back for every page, they would make the heap grow and
// shrink again, and their memory would be faulted in afresh page after page.
struct PageBuffers {
  unsigned char input[1 << 16];
  char output[1 << 16];
};

// Writes the page of one input file: its text with the marks of its tokens.
class PageWriter {
 public:
  PageWriter(std::FILE* page, const std::atomic<bool>* cancel, PageBuffers& buffers)
      : page(page), cancel(cancel), buffer(buffers.input), output(buffers.output) {}
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;
  ~PageWriter() {
    if (input >= 0) close(input);
  }

  // Opens the input again and writes the whole page of the tokens first up to,
  // not including, end. Errors of the page itself are left to its closing.
  // Fails with InputChanged when the input is no longer what was read.
  Status write(const filedata& file, const token* first, const token* end);

 private:
  // The next block of the input into buffer; 0 at its end.
  size_t readInput();
  bool unchanged(const filedata& file) const;
  void writeToken(const token& t, TokenOffsets::Span span);
  void copyUpTo(int32_t offset);
  // The page's text goes through a buffer of its own, written in large blocks.
  void emit(const char* text, size_t count) {
    if (count > sizeof output - outputUsed) flushOutput();
    if (count > sizeof output) {
      std::fwrite(text, 1, count, page);
      return;
    }
    std::memcpy(output + outputUsed, text, count);
    outputUsed += count;
  }
  template <size_t size>
  void emit(const char (&text)[size]) {
    emit(text, size - 1);
  }
  void flushOutput() {
    std::fwrite(output, 1, outputUsed, page);
    outputUsed = 0;
  }
  // Writes bytes of input text, each as writeTextByte would, a line end as "<br />".
  void writeInputText(const unsigned char* bytes, size_t count);

  std::FILE* page;
  const std::atomic<bool>* cancel;
  int input = -1;           // the input file, read again
  bool inputDrained = false;  // its reading ended, at its end or with an error
  bool readFailed = false;
  const std::string* text = nullptr;  // the input's bytes, when it was given in memory
  unsigned char (&buffer)[1 << 16];
  size_t buffered = 0, used = 0;  // bytes in buffer, and of them already copied
  char (&output)[1 << 16];
  size_t outputUsed = 0;
  int64_t readPosition = 0;
  int32_t copyGoal = 0;          // the end of the tokens written so far: copied up to there before the next mark
  bool inputEnded = false;       // the input gave its last byte; nothing more is copied
  bool occurrenceEnded = false;  // the previous token closed a claimed occurrence
};

Status PageWriter::write(const filedata& file, const token* first, const token* end) {
  if (file.text) {
    text = file.text.get();
  } else {
    input = open(file.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return Status::cannotOpen(file.name);
    if (!unchanged(file)) return changedSinceRead(file.name);
  }
  writePageHeader(page);
  std::fputs("<h1>", page);
  writeText(page, escapeBackslashes(file.name));
  std::fputs("</h1><p>\n", page);
  TokenOffsets::Cursor spans = corpus.offsets.from(corpus.indexOf(first));
  for (const token* t = first; t != end; ++t) {
    if (((t - first) & 0xFFFF) == 0) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return Status::cancelled();
      reportProgress(static_cast<double>(corpus.indexOf(t)) / corpus.tokenCount);
    }
    writeToken(*t, spans.next());
  }
  copyUpTo(copyGoal);
  flushOutput();
  std::fputs("</p>", page);
  writePageEnd(page);
  if (readFailed) return Status::cannotRead(file.name, EIO);
  // A file that changed while it was copied is not the text the marks belong
  // to. (Copying may stop short of the last token's end without any change:
  // a token made of the end of the file ends one byte past it.)
  if (input >= 0 && !unchanged(file)) return changedSinceRead(file.name);
  return {};
}

size_t PageWriter::readInput() {
  if (input >= 0) {
    // As much as the buffer takes, or what is left of the file.
    size_t count = 0;
    while (!inputDrained && count < sizeof buffer) {
      const ssize_t got = read(input, buffer + count, sizeof buffer - count);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        readFailed = got < 0;
        inputDrained = true;
        break;
      }
      count += static_cast<size_t>(got);
    }
    return count;
  }
  const size_t count = std::min(sizeof buffer, text->size() - static_cast<size_t>(readPosition));
  std::memcpy(buffer, text->data() + readPosition, count);
  return count;
}

bool PageWriter::unchanged(const filedata& file) const {
  struct stat info;
  if (fstat(input, &info) != 0) return false;
  const FileStamp now{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<uint64_t>(info.st_size),
                      int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
  return now == file.stamp;
}

// The text up to a token's end is copied only when a mark follows it (or the
// page ends): copying up to one offset and then up to another copies what
// copying up to the larger of them does.
void PageWriter::writeToken(const token& t, TokenOffsets::Span span) {
  const uint8_t claim = corpus.claimOf(t);
  if (claim & ClaimFirst) {
    if (occurrenceEnded) {
      copyUpTo(copyGoal);
      emit(" |");
      occurrenceEnded = false;
    }
    copyUpTo(std::max(copyGoal, span.start));
    emit("<span>");
  } else {
    occurrenceEnded = false;
  }
  copyGoal = std::max(copyGoal, span.end);
  if (claim & ClaimLastBit) {
    copyUpTo(copyGoal);
    emit("</span>");
    occurrenceEnded = true;
  }
}

void PageWriter::copyUpTo(int32_t offset) {
  // Most often the text up to offset is in the buffer already.
  if (readPosition < offset && offset - readPosition <= static_cast<int64_t>(buffered - used)) {
    const auto count = static_cast<size_t>(offset - readPosition);
    writeInputText(buffer + used, count);
    used += count;
    readPosition = offset;
    return;
  }
  while (!inputEnded && readPosition < offset) {
    if (used == buffered) {
      buffered = readInput();
      used = 0;
      if (buffered == 0) {
        inputEnded = true;
        break;
      }
    }
    const size_t count = static_cast<size_t>(std::min<int64_t>(offset - readPosition, buffered - used));
    writeInputText(buffer + used, count);
    used += count;
    readPosition += static_cast<int64_t>(count);
  }
}

// What writeInputText writes for each byte that does not go out as it is:
// its index in replacements, 0 for the others.
constexpr auto replacementOf = [] {
  std::array<uint8_t, 256> index{};
  index['\n'] = 1;
  index['&'] = 2;
  index['<'] = 3;
  index['>'] = 4;
  return index;
}();
// Each padded to the length of the longest, which is copied whole.
constexpr size_t longestReplacement = 7;
constexpr char replacements[][longestReplacement + 1] = {"", "<br />\n", "&amp;", "&lt;", "&gt;"};
constexpr uint8_t replacementLength[] = {0, 7, 5, 4, 4};

void PageWriter::writeInputText(const unsigned char* bytes, size_t count) {
  // In pieces that fit the output buffer however many bytes are replaced.
  constexpr size_t piece = sizeof output / longestReplacement;
  while (count > 0) {
    const size_t now = std::min(count, piece);
    if (now * longestReplacement > sizeof output - outputUsed) flushOutput();
    char* out = output + outputUsed;
    for (size_t i = 0; i < now; ++i) {
      const unsigned char b = bytes[i];
      if (const uint8_t k = replacementOf[b]; k == 0) {
        *out++ = static_cast<char>(b);
      } else {
        std::memcpy(out, replacements[k], longestReplacement);  // the buffer has room for the longest
        out += replacementLength[k];
      }
    }
    outputUsed = static_cast<size_t>(out - output);
    bytes += now;
    count -= now;
  }
}

bool hasResults() { return !corpus.files.empty() && corpus.tokensEnd; }

// Calls visit(file, end) for every input file of the corpus that gets a page,
// in file order, end being the token after its last; stops at the first
// failure. The tokens of file k run up to the first token of file k + 1; a
// file without tokens shares its first token with the next file and gets no page.
template <typename Visit>
Status forEachPagedFile(Visit visit) {
  for (uint32_t k = 0; k < corpus.fileCount; ++k) {
    const filedata& file = corpus.files[k];
    const token* end = corpus.files[k + 1].firstToken;
    if (file.firstToken == end) continue;
    if (Status status = visit(file, end); !status.ok()) return status;
  }
  return {};
}

}  // namespace

std::string markedTextPageName(const std::string& name, const std::string& folder) {
  if (folder.empty()) return name + ".html";
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  return (std::filesystem::path(folder) / (last + ".html")).string();
}

std::vector<PlannedOutput> markedTextOutputs() {
  std::vector<PlannedOutput> outputs;
  if (!hasResults()) return outputs;
  forEachPagedFile([&](const filedata& file, const token*) {
    outputs.push_back({markedTextPageName(file.name), markedTextPageWhat});
    return Status{};
  });
  return outputs;
}

Status addMarkedTexts(OutputSet& outputs, std::vector<std::string>* pageNames, const std::atomic<bool>* cancel,
                      const std::string& folder) {
  if (!hasResults()) return Status::failure(StatusCode::NoResults, {}, "There are no results to write yet");

  std::vector<std::string> pages;
  const auto buffers = std::make_unique_for_overwrite<PageBuffers>();  // large for the stack
  const Status added = forEachPagedFile([&](const filedata& file, const token* end) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return Status::cancelled();
    pages.push_back(markedTextPageName(file.name, folder));
    return outputs.add(pages.back(), [&](std::FILE* page) {
      PageWriter writer(page, cancel, *buffers);
      return writer.write(file, file.firstToken, end);
    });
  });
  if (!added.ok()) return added;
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
