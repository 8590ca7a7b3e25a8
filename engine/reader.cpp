#include "engine/reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/internal/monitor.h"
#include "engine/wordtypes.h"

namespace iterlex {

namespace {

// Offsets are signed 32-bit and the end of a file is read as one more byte at
// the offset equal to its length, which must stay representable.
constexpr uint64_t maxFileLength = std::numeric_limits<int32_t>::max() - 1;
constexpr uint64_t maxTokens = std::numeric_limits<int32_t>::max() - 1;
constexpr uint64_t maxTextBytes = std::numeric_limits<uint32_t>::max();

enum ReaderState { Start, InToken, AfterDelimiter, AfterIgnored, AfterAtomic, AfterSentenceDelimiter };

// What one file gave in the counting pass.
struct FileCounts {
  uint64_t bytes = 0;
  uint64_t tokens = 0;
  uint64_t chars = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens an input for reading. Anything but a regular file is refused: a
// directory, a device or a pipe could not give the same bytes twice.
FilePtr openInput(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return nullptr;
  return FilePtr(std::fopen(name.c_str(), "rb"));
}

// Counting mode: only counts.
struct Counter {
  uint64_t tokens = 0;
  uint64_t chars = 0;
  bool full() const { return false; }
  void begin(int32_t) {}
  void store(unsigned char) { ++chars; }
  void storeRun(const unsigned char*, size_t count) { chars += count; }
  void end(int32_t) { ++tokens; }
};

// Storing mode: fills arrays allocated at the sizes the counting pass found.
// It refuses to go past them, so a file that changed in between cannot
// overflow anything; the caller then sees the counts differ.
struct Storer {
  LargeVector<token>& tokens;
  LargeVector<char>& text;
  LargeVector<uint32_t>& textStarts;  // empty, or one entry per token
  uint64_t tokenCount = 0;
  uint64_t written = 0;
  bool overflow = false;

  bool full() const { return overflow; }
  void begin(int32_t pos) {
    if (tokenCount < tokens.size() - 1) tokens[tokenCount].start = pos;
  }
  void store(unsigned char b) {
    if (written == text.size()) {
      overflow = true;
      return;
    }
    text[written++] = static_cast<char>(b);
  }
  void storeRun(const unsigned char* bytes, size_t count) {
    if (count > text.size() - written) {
      overflow = true;
      return;
    }
    std::memcpy(text.data() + written, bytes, count);
    written += count;
  }
  void end(int32_t pos) {
    if (tokenCount == tokens.size() - 1 || written == text.size()) {
      overflow = true;
      return;
    }
    tokens[tokenCount].end = pos;
    text[written++] = '\0';
    ++tokenCount;
    // The next token's text begins at the next free byte, whatever was stored
    // before this one's terminator.
    if (tokenCount < textStarts.size()) textStarts[tokenCount] = static_cast<uint32_t>(written);
  }
};

// The byte-driven state machine, shared by both passes.
template <class Mode>
class Scanner {
 public:
  explicit Scanner(Mode& mode) : mode(mode) {}

  void beginFile() {
    tokenOpen = false;
    pos = 0;
  }

  // Handles the bytes from `at` up to `end` and returns where it stopped: after
  // one byte, or after a run of bytes of a token or a run of blanks, which
  // are taken together as handle() would take them one by one.
  const unsigned char* handleSome(const unsigned char* at, const unsigned char* end) {
    const CharClass first = charClassOf(*at);
    if (first == PartOfToken) {
      if (state != InToken) {
        state = InToken;
        mode.begin(offset());
        tokenOpen = true;
      }
      const unsigned char* stop = at + 1;
      while (stop < end && charClassOf(*stop) == PartOfToken) ++stop;
      mode.storeRun(at, static_cast<size_t>(stop - at));
      pos += stop - at;
      return stop;
    }
    if (first == WhiteSpace || first == TokenDelimiter) {
      endOpenToken();
      state = AfterDelimiter;
      const unsigned char* stop = at + 1;
      while (stop < end && (charClassOf(*stop) == WhiteSpace || charClassOf(*stop) == TokenDelimiter)) ++stop;
      pos += stop - at;
      return stop;
    }
    handle(*at);
    return at + 1;
  }

  void handle(unsigned char b) {
    switch (charClassOf(b)) {
      case PartOfToken:
        if (state != InToken) {
          state = InToken;
          mode.begin(offset());
          tokenOpen = true;
        }
        mode.store(b);
        break;
      case Ignored:
        state = AfterIgnored;
        break;
      case AtomicToken:
        atomic(b);
        state = AfterAtomic;
        break;
      case SentenceDelimiter:
        atomic(b);
        state = AfterSentenceDelimiter;
        break;
      case WhiteSpace:
      case TokenDelimiter:
        endOpenToken();
        state = AfterDelimiter;
        break;
    }
    ++pos;
  }

 private:
  void endOpenToken() {
    if (tokenOpen) {
      mode.end(offset());
      tokenOpen = false;
    }
  }
  void atomic(unsigned char b) {
    endOpenToken();
    mode.begin(offset());
    mode.store(b);
    mode.end(offset() + 1);
  }

  int32_t offset() const { return static_cast<int32_t>(pos); }

  Mode& mode;
  ReaderState state = Start;
  bool tokenOpen = false;
  int64_t pos = 0;  // offset of the current byte in the current file
};

// Runs the scanner over one file, which ends with one more byte 0. Reads at
// most limit bytes and returns how many it read, or limit + 1 when there were more.
// The bytes a pass has read of all it will read, for the run's progress.
struct PassProgress {
  uint64_t total = 0;
  uint64_t done = 0;
  void advance(uint64_t bytes) {
    done += bytes;
    checkpoint(total ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 1.0);
  }
};

template <class Mode>
uint64_t scanFile(std::FILE* file, Scanner<Mode>& scanner, const Mode& mode, uint64_t limit, PassProgress& progress) {
  static constexpr size_t chunk = 1 << 16;
  unsigned char buffer[chunk];
  uint64_t length = 0;
  scanner.beginFile();
  for (;;) {
    const size_t got = std::fread(buffer, 1, chunk, file);
    if (got == 0) break;
    if (got > limit - length || mode.full()) return limit + 1;
    for (const unsigned char* at = buffer; at < buffer + got;) at = scanner.handleSome(at, buffer + got);
    length += got;
    progress.advance(got);
  }
  if (mode.full()) return limit + 1;
  scanner.handle(0);
  return length;
}

// Whether a 0 byte can be stored as token text, so that a text may hold one
// before its terminator.
bool storesByteZero() {
  const CharClass zero = charClassOf(0);
  return zero == PartOfToken || zero == AtomicToken || zero == SentenceDelimiter;
}

Status tooLarge(const std::string& name) {
  return Status::failure(StatusCode::TooLarge, name,
                         name + " is too large to be analysed (the limit is 2 GiB a file)");
}

Status corpusTooLarge(const std::string& name) {
  return Status::failure(StatusCode::TooLarge, name,
                         "The selected files hold more text than one analysis can take");
}

uint64_t bytesOf(const std::vector<std::string>& names) {
  uint64_t total = 0;
  for (const std::string& name : names) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(name, error);
    if (!error) total += size;
  }
  return total;
}

Status countingPass(const std::vector<std::string>& names, std::vector<FileCounts>& counts) {
  Counter counter;
  Scanner<Counter> scanner(counter);
  PassProgress progress{bytesOf(names)};
  for (const std::string& name : names) {
    FilePtr file = openInput(name);
    if (!file) return Status::cannotOpen(name);
    std::error_code error;
    if (std::filesystem::file_size(name, error) > maxFileLength && !error) return tooLarge(name);
    const uint64_t tokensBefore = counter.tokens, charsBefore = counter.chars;
    const uint64_t length = scanFile(file.get(), scanner, counter, maxFileLength, progress);
    if (length > maxFileLength) return tooLarge(name);
    if (counter.tokens > maxTokens || counter.chars + counter.tokens > maxTextBytes)
      return corpusTooLarge(name);
    counts.push_back({length, counter.tokens - tokensBefore, counter.chars - charsBefore});
  }
  return {};
}

Status storingPass(const std::vector<std::string>& names, const std::vector<FileCounts>& counts, Corpus& next) {
  Storer storer{next.tokens, next.textBuffer, next.textStarts};
  Scanner<Storer> scanner(storer);
  uint64_t total = 0;
  for (const FileCounts& c : counts) total += c.bytes;
  PassProgress progress{total};
  for (size_t i = 0; i < names.size(); ++i) {
    next.files[i].name = names[i];
    FilePtr file = openInput(names[i]);
    if (!file) return Status::cannotOpen(names[i]);
    next.files[i].firstToken = &next.tokens[storer.tokenCount];
    const uint64_t tokensBefore = storer.tokenCount, writtenBefore = storer.written;
    const uint64_t length = scanFile(file.get(), scanner, storer, counts[i].bytes, progress);
    const uint64_t tokens = storer.tokenCount - tokensBefore;
    if (length != counts[i].bytes || storer.overflow || tokens != counts[i].tokens ||
        storer.written - writtenBefore != counts[i].chars + tokens)
      return Status::failure(StatusCode::InputChanged, names[i],
                             names[i] + " changed while it was being read");
  }
  return {};
}

}  // namespace

Status readCorpus(const std::vector<std::string>& fileNames) {
  std::vector<FileCounts> counts;
  counts.reserve(fileNames.size());
  {
    const ProgressSpan counting(0.0, 0.4);
    if (Status status = countingPass(fileNames, counts); !status.ok()) return status;
  }

  uint64_t tokenCount = 0, charCount = 0;
  for (const FileCounts& c : counts) {
    tokenCount += c.tokens;
    charCount += c.chars;
  }

  Corpus next;
  next.fileCount = static_cast<uint32_t>(fileNames.size());
  next.files.resize(fileNames.size() + 1);
  next.textBuffer.resize(charCount + tokenCount);
  next.tokens.resize(tokenCount + 1);
  next.tokens[0].start = -1;
  if (storesByteZero()) next.textStarts.assign(tokenCount, 0);
  {
    const ProgressSpan storing(0.4, 0.85);
    if (Status status = storingPass(fileNames, counts, next); !status.ok()) return status;
  }

  next.tokenCount = static_cast<uint32_t>(tokenCount);
  next.charCount = static_cast<uint32_t>(charCount);
  next.tokensEnd = &next.tokens[tokenCount];
  next.lastToken = tokenCount ? next.tokensEnd - 1 : nullptr;
  next.files[fileNames.size()].firstToken = next.tokensEnd;

  corpus = std::move(next);
  const ProgressSpan types(0.85, 1.0);
  buildTypes(corpus);
  return {};
}

}  // namespace iterlex
