#include "engine/reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

// The bytes of one input, a block at a time: a regular file, opened by its
// name, or text given in memory.
class Source {
 public:
  explicit Source(const Input& input) : input(input) {
    if (input.text) return;
    // Anything but a regular file is refused: a directory, a device or a pipe
    // could not give the same bytes twice.
    std::error_code error;
    if (std::filesystem::is_regular_file(input.name, error)) file = std::fopen(input.name.c_str(), "rb");
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (file) std::fclose(file);
  }

  bool opened() const { return input.text || file; }

  // Up to size bytes into buffer; 0 at the end, or when reading failed (see error).
  size_t read(unsigned char* buffer, size_t size) {
    if (input.text) {
      const size_t count = std::min(size, input.text->size() - offset);
      std::memcpy(buffer, input.text->data() + offset, count);
      offset += count;
      return count;
    }
    errno = 0;
    const size_t count = std::fread(buffer, 1, size, file);
    if (count == 0 && std::ferror(file)) failure = errno ? errno : EIO;
    return count;
  }

  // The system's error number when reading failed, else 0.
  int error() const { return failure; }

  // The length of the input before it is read: what the progress counts.
  static uint64_t lengthOf(const Input& input) {
    if (input.text) return input.text->size();
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(input.name, error);
    return error ? 0 : size;
  }

  // What the file is now; nothing for an input in memory.
  FileStamp stamp() const {
    FileStamp stamp;
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0) return stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return stamp;
  }

 private:
  const Input& input;
  std::FILE* file = nullptr;
  size_t offset = 0;  // of an input in memory: the bytes read so far
  int failure = 0;
};

// Counting mode: only counts.
struct Counter {
  uint64_t tokens = 0;
  uint64_t chars = 0;
  TokenOffsets::Measure offsets;
  int32_t start = 0;
  bool full() const { return false; }
  void begin(int32_t pos) { start = pos; }
  void store(unsigned char) { ++chars; }
  void storeRun(const unsigned char*, size_t count) { chars += count; }
  void end(int32_t pos) {
    offsets.add({start, pos});
    ++tokens;
  }
};

// Storing mode: fills arrays allocated at the sizes the counting pass found.
// It refuses to go past them, so a file that changed in between cannot
// overflow anything; the caller then sees the counts differ.
struct Storer {
  LargeVector<token>& tokens;
  LargeVector<char>& text;
  LargeVector<uint32_t>& textStarts;  // empty, or one entry per token
  TokenOffsets& offsets;
  uint64_t tokenCount = 0;
  uint64_t written = 0;
  int32_t start = 0;  // of the token being read
  bool overflow = false;

  bool full() const { return overflow; }
  void begin(int32_t pos) { start = pos; }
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
    if (tokenCount == tokens.size() - 1 || written == text.size() || !offsets.append({start, pos})) {
      overflow = true;
      return;
    }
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

// The bytes a pass has read of all it will read, for the run's progress.
struct PassProgress {
  uint64_t total = 0;
  uint64_t done = 0;
  void advance(uint64_t bytes) {
    done += bytes;
    checkpoint(total ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 1.0);
  }
};

// What scanning one input gave: its length, or that it was longer than the
// limit, or the error that stopped the reading.
struct Scanned {
  uint64_t length = 0;
  bool tooLong = false;
  int error = 0;
};

// Runs the scanner over one input, which ends with one more byte 0. Reads at
// most limit bytes.
template <class Mode>
Scanned scanInput(Source& source, Scanner<Mode>& scanner, const Mode& mode, uint64_t limit, PassProgress& progress) {
  static constexpr size_t chunk = 1 << 16;
  unsigned char buffer[chunk];
  Scanned scanned;
  scanner.beginFile();
  for (;;) {
    const size_t got = source.read(buffer, chunk);
    if (got == 0) break;
    if (got > limit - scanned.length || mode.full()) {
      scanned.tooLong = true;
      return scanned;
    }
    for (const unsigned char* at = buffer; at < buffer + got;) at = scanner.handleSome(at, buffer + got);
    scanned.length += got;
    progress.advance(got);
  }
  scanned.error = source.error();
  scanned.tooLong = mode.full();
  if (scanned.error == 0 && !scanned.tooLong) scanner.handle(0);
  return scanned;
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

// Sizes an array that may take hundreds of megabytes a step at a time, so
// that a cancel is seen while its pages are first touched.
template <class T>
void sizeInSteps(LargeVector<T>& array, uint64_t size) {
  constexpr uint64_t step = uint64_t{1} << 22;
  array.reserve(size);
  while (array.size() < size) {
    checkCancel();
    array.resize(std::min<uint64_t>(size, array.size() + step));
  }
}

uint64_t bytesOf(const std::vector<Input>& inputs) {
  uint64_t total = 0;
  for (const Input& input : inputs) total += Source::lengthOf(input);
  return total;
}

Status countingPass(const std::vector<Input>& inputs, std::vector<FileCounts>& counts, uint64_t* offsetBytes) {
  Counter counter;
  Scanner<Counter> scanner(counter);
  PassProgress progress{bytesOf(inputs)};
  for (const Input& input : inputs) {
    Source source(input);
    if (!source.opened()) return Status::cannotOpen(input.name);
    if (Source::lengthOf(input) > maxFileLength) return tooLarge(input.name);
    const uint64_t tokensBefore = counter.tokens, charsBefore = counter.chars;
    const Scanned scanned = scanInput(source, scanner, counter, maxFileLength, progress);
    if (scanned.error != 0) return Status::cannotRead(input.name, scanned.error);
    if (scanned.tooLong) return tooLarge(input.name);
    if (counter.tokens > maxTokens || counter.chars + counter.tokens > maxTextBytes)
      return corpusTooLarge(input.name);
    counts.push_back({scanned.length, counter.tokens - tokensBefore, counter.chars - charsBefore});
  }
  *offsetBytes = counter.offsets.bytes();
  return {};
}

Status storingPass(const std::vector<Input>& inputs, const std::vector<FileCounts>& counts, Corpus& next) {
  Storer storer{next.tokens, next.textBuffer, next.textStarts, next.offsets};
  Scanner<Storer> scanner(storer);
  uint64_t total = 0;
  for (const FileCounts& c : counts) total += c.bytes;
  PassProgress progress{total};
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    filedata& file = next.files[i];
    file.name = input.name;
    file.text = input.text;
    Source source(input);
    if (!source.opened()) return Status::cannotOpen(input.name);
    file.firstToken = &next.tokens[storer.tokenCount];
    const uint64_t tokensBefore = storer.tokenCount, writtenBefore = storer.written;
    const Scanned scanned = scanInput(source, scanner, storer, counts[i].bytes, progress);
    if (scanned.error != 0) return Status::cannotRead(input.name, scanned.error);
    file.stamp = source.stamp();
    const uint64_t tokens = storer.tokenCount - tokensBefore;
    if (scanned.tooLong || scanned.length != counts[i].bytes || tokens != counts[i].tokens ||
        storer.written - writtenBefore != counts[i].chars + tokens)
      return Status::failure(StatusCode::InputChanged, input.name, input.name + " changed while it was being read");
  }
  return {};
}

}  // namespace

Status loadInputs(const std::vector<std::string>& fileNames, std::vector<Input>& inputs) {
  std::vector<Input> loaded;
  loaded.reserve(fileNames.size());
  for (const std::string& name : fileNames) {
    const Input input = Input::file(name);
    Source source(input);
    if (!source.opened()) return Status::cannotOpen(name);
    std::string bytes;
    unsigned char buffer[1 << 16];
    while (const size_t got = source.read(buffer, sizeof buffer)) {
      if (got > maxFileLength - bytes.size()) return tooLarge(name);
      bytes.append(reinterpret_cast<const char*>(buffer), got);
    }
    if (source.error() != 0) return Status::cannotRead(name, source.error());
    loaded.push_back(Input::inMemory(name, std::move(bytes)));
  }
  inputs = std::move(loaded);
  return {};
}

Status readCorpus(const std::vector<std::string>& fileNames) {
  std::vector<Input> inputs;
  inputs.reserve(inputs.size());
  for (const std::string& name : fileNames) inputs.push_back(Input::file(name));
  return readCorpus(inputs);
}

Status readCorpus(const std::vector<Input>& inputs) {
  std::vector<FileCounts> counts;
  counts.reserve(inputs.size());
  uint64_t offsetBytes = 0;
  {
    const ProgressSpan counting(0.0, 0.4);
    if (Status status = countingPass(inputs, counts, &offsetBytes); !status.ok()) return status;
  }

  uint64_t tokenCount = 0, charCount = 0;
  for (const FileCounts& c : counts) {
    tokenCount += c.tokens;
    charCount += c.chars;
  }

  Corpus next;
  next.fileCount = static_cast<uint32_t>(inputs.size());
  next.files.resize(inputs.size() + 1);
  sizeInSteps(next.textBuffer, charCount + tokenCount);
  sizeInSteps(next.tokens, tokenCount + 1);
  next.offsets.reserve(tokenCount, offsetBytes);
  if (storesByteZero()) next.textStarts.assign(tokenCount, 0);
  {
    const ProgressSpan storing(0.4, 0.85);
    if (Status status = storingPass(inputs, counts, next); !status.ok()) return status;
  }

  next.tokenCount = static_cast<uint32_t>(tokenCount);
  next.charCount = static_cast<uint32_t>(charCount);
  next.tokensEnd = &next.tokens[tokenCount];
  next.lastToken = tokenCount ? next.tokensEnd - 1 : nullptr;
  next.files[inputs.size()].firstToken = next.tokensEnd;

  corpus = std::move(next);
  const ProgressSpan types(0.85, 1.0);
  buildTypes(corpus);
  return {};
}

}  // namespace iterlex
