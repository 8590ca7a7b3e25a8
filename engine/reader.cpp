#include "engine/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "engine/charclass.h"
#include "engine/corpus.h"
#include "engine/internal/monitor.h"
#include "engine/largevector.h"
#include "engine/wordtypes.h"

namespace iterlex {

namespace {

// Offsets are signed 32-bit and the end of a file is read as one more byte at
// the offset equal to its length, which must stay representable.
constexpr uint64_t maxFileLength = std::numeric_limits<int32_t>::max() - 1;
constexpr uint64_t maxTokens = std::numeric_limits<int32_t>::max() - 1;
constexpr uint64_t maxTextBytes = std::numeric_limits<uint32_t>::max();

// Files up to this size are read from disk once: the counting pass keeps
// their bytes for the storing pass, in one mapped array that the storing pass
// frees, as long as all it keeps stays within the budget. On many small files
// that spares half the system calls.
constexpr uint64_t keptFileLimit = uint64_t{1} << 18;
constexpr uint64_t keptBudget = uint64_t{1} << 24;

// What one file gave in the counting pass.
struct FileCounts {
  uint64_t bytes = 0;
  uint64_t tokens = 0;
  uint64_t chars = 0;
  bool kept = false;     // its bytes are kept, from keptAt on
  uint64_t keptAt = 0;
  FileStamp stamp;       // of a kept file, when it was read
};

// The bytes of one input, a block at a time: a regular file, opened by its
// name, or bytes in memory.
class Source {
 public:
  explicit Source(const Input& input) {
    if (input.text) {
      memory = *input.text;
      inMemory = true;
      return;
    }
    // Anything but a regular file is refused before it is opened: a
    // directory, a device or a pipe could not give the same bytes twice.
    struct stat info;
    if (::stat(input.name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    size = static_cast<uint64_t>(info.st_size);
    fd = ::open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  explicit Source(std::string_view bytes) : memory(bytes), inMemory(true) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (fd >= 0) ::close(fd);
  }

  bool opened() const { return inMemory || fd >= 0; }

  // Its length when it was opened.
  uint64_t length() const { return inMemory ? memory.size() : size; }

  // Appends every byte read from now on to copy while it has the room; past
  // that, copying stops and copyFits is false.
  void copyInto(MappedVector<char>& copy) { copied = &copy; }
  bool copyFits() const { return copied && copyRoom; }

  // Up to count bytes into buffer; 0 at the end, or when reading failed (see error).
  size_t read(unsigned char* buffer, size_t count) {
    if (inMemory) {
      const size_t taken = std::min(count, memory.size() - offset);
      if (taken == 0) return 0;  // an empty file kept has no bytes to point at
      std::memcpy(buffer, memory.data() + offset, taken);
      offset += taken;
      return taken;
    }
    for (;;) {
      const ssize_t got = ::read(fd, buffer, count);
      if (got >= 0) {
        if (copied && copyRoom) {
          const auto n = static_cast<size_t>(got);
          copyRoom = n <= copied->capacity() - copied->size();
          if (copyRoom) copied->insert(copied->end(), buffer, buffer + n);
        }
        return static_cast<size_t>(got);
      }
      if (errno != EINTR) {
        failure = errno ? errno : EIO;
        return 0;
      }
    }
  }

  // The system's error number when reading failed, else 0.
  int error() const { return failure; }

  // The length of the input before it is read: what the progress counts.
  static uint64_t lengthOf(const Input& input) {
    if (input.text) return input.text->size();
    struct stat info;
    return ::stat(input.name.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  }

  // What the file is now; nothing for an input in memory.
  FileStamp stamp() const {
    FileStamp stamp;
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return stamp;
  }

 private:
  std::string_view memory;
  bool inMemory = false;
  int fd = -1;
  uint64_t size = 0;
  size_t offset = 0;  // of bytes in memory: those read so far
  int failure = 0;
  MappedVector<char>* copied = nullptr;
  bool copyRoom = true;
};

// The input filter as the scanner reads it, taken when a pass begins: for
// every byte value, whether it is a token byte, a blank (white space or a
// token delimiter) or a byte that forms a token of its own (atomic or a
// sentence delimiter). An ignored byte is none of these.
struct ByteKinds {
  static constexpr uint8_t part = 1, blank = 2, atomic = 4;
  uint8_t of[256];
  ByteKinds() {
    for (int b = 0; b < 256; ++b) {
      switch (charClassOf(static_cast<unsigned char>(b))) {
        case PartOfToken: of[b] = part; break;
        case WhiteSpace:
        case TokenDelimiter: of[b] = blank; break;
        case AtomicToken:
        case SentenceDelimiter: of[b] = atomic; break;
        case Ignored: of[b] = 0; break;
      }
    }
  }
};

// The kinds of up to 64 bytes, a bit a byte, the first byte lowest; bits
// past the bytes are 0.
struct KindMasks {
  uint64_t part = 0, blank = 0, atomic = 0;
};

KindMasks kindMasks(const unsigned char* bytes, size_t count, const ByteKinds& kinds) {
  KindMasks masks;
  if (count == 64) {
    constexpr uint64_t lows = 0x0101010101010101ull;
    // Gathers the lowest bit of each of eight bytes into one byte, the first lowest.
    constexpr uint64_t gather = 0x0102040810204080ull;
    for (int w = 0; w < 8; ++w) {
      const unsigned char* p = bytes + 8 * w;
      uint64_t packed = 0;
      for (int k = 0; k < 8; ++k) packed |= uint64_t{kinds.of[p[k]]} << (8 * k);
      masks.part |= (((packed & lows) * gather) >> 56) << (8 * w);
      masks.blank |= ((((packed >> 1) & lows) * gather) >> 56) << (8 * w);
      masks.atomic |= ((((packed >> 2) & lows) * gather) >> 56) << (8 * w);
    }
    return masks;
  }
  for (size_t k = 0; k < count; ++k) {
    const uint64_t kind = kinds.of[bytes[k]];
    masks.part |= (kind & 1) << k;
    masks.blank |= (kind >> 1 & 1) << k;
    masks.atomic |= (kind >> 2) << k;
  }
  return masks;
}

// Counting mode: only counts.
struct Counter {
  uint64_t tokens = 0;
  uint64_t chars = 0;
  TokenOffsets::Measure offsets;
  int32_t start = 0;
  bool full() const { return false; }
  void begin(int32_t pos) { start = pos; }
  void store(unsigned char) { ++chars; }
  void storeRun(const unsigned char*, size_t count, size_t) { chars += count; }
  void end(int32_t pos) {
    offsets.add({start, pos});
    ++tokens;
  }
};

// Storing mode: fills arrays allocated at the sizes the counting pass found.
// It refuses to go past them, so a file that changed in between cannot
// overflow anything; the caller then sees the counts differ.
struct Storer {
  Storer(LargeVector<token>& tokens, LargeVector<char>& text, LargeVector<uint32_t>& textStarts, TokenOffsets& offsets)
      : tokenLimit(tokens.size() - 1),
        text(text.data()),
        textSize(text.size()),
        textStarts(textStarts.data()),
        startsSize(textStarts.size()),
        offsets(&offsets) {}

  uint64_t tokenLimit;  // room for this many tokens
  char* text;
  uint64_t textSize;
  uint32_t* textStarts;  // null, or one entry per token
  uint64_t startsSize;
  TokenOffsets* offsets;
  uint64_t tokenCount = 0;
  uint64_t written = 0;
  int32_t start = 0;  // of the token being read
  bool overflow = false;

  bool full() const { return overflow; }
  void begin(int32_t pos) { start = pos; }
  void store(unsigned char b) {
    if (written == textSize) {
      overflow = true;
      return;
    }
    text[written++] = static_cast<char>(b);
  }
  // Stores count bytes; readable bytes from bytes on may be read. A short
  // run is copied sixteen bytes at once where both sides have the room: the
  // bytes past the run are written over by what follows.
  void storeRun(const unsigned char* bytes, size_t count, size_t readable) {
    if (count <= 16 && readable >= 16 && textSize - written >= 16) {
      std::memcpy(text + written, bytes, 16);
      written += count;
      return;
    }
    if (count > textSize - written) {
      overflow = true;
      return;
    }
    std::memcpy(text + written, bytes, count);
    written += count;
  }
  void end(int32_t pos) {
    if (tokenCount == tokenLimit || written == textSize || !offsets->append({start, pos})) {
      overflow = true;
      return;
    }
    text[written++] = '\0';
    ++tokenCount;
    // The next token's text begins at the next free byte, whatever was stored
    // before this one's terminator.
    if (tokenCount < startsSize) textStarts[tokenCount] = static_cast<uint32_t>(written);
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

  // Handles the bytes from begin up to end as if one by one; the bytes up to
  // limit (at least end) may be read.
  //
  // A block of 64 bytes at a time is classified into bit masks. What the
  // modes are told happens only where a run of token bytes begins, where a
  // run of blanks begins (a blank that follows a blank finds no token open)
  // and at bytes that form tokens of their own; each run of token bytes is
  // stored where it begins, or at the block's start when it goes on from the
  // block before.
  void scan(const unsigned char* begin, const unsigned char* end, const unsigned char* limit) {
    // The mode and the state are kept in locals while the bytes are
    // handled, since the stores of text might otherwise be taken to change them.
    Mode mode = this->mode;
    bool open = tokenOpen;
    uint64_t lastPart = afterPart, lastBlank = afterBlank;
    for (const unsigned char* block = begin; block < end; block += 64) {
      const size_t count = std::min<size_t>(64, static_cast<size_t>(end - block));
      const KindMasks masks = kindMasks(block, count, kinds);
      const int64_t base = pos + (block - begin);
      const auto offset = [&](int k) { return static_cast<int32_t>(base + k); };
      const auto storeFrom = [&](int k) {
        const int stop = k + std::countr_zero(~(masks.part >> k));
        mode.storeRun(block + k, static_cast<size_t>(stop - k), static_cast<size_t>(limit - (block + k)));
      };
      if (lastPart & masks.part) storeFrom(0);
      const uint64_t begins = masks.part & ~(masks.part << 1 | lastPart);
      const uint64_t blanks = masks.blank & ~(masks.blank << 1 | lastBlank);
      for (uint64_t events = begins | blanks | masks.atomic; events != 0; events &= events - 1) {
        const int k = std::countr_zero(events);
        const uint64_t bit = uint64_t{1} << k;
        if (begins & bit) {
          // A token begins at a token byte after anything else, even where
          // ignored bytes come between it and an open token.
          mode.begin(offset(k));
          open = true;
          storeFrom(k);
          continue;
        }
        if (open) {
          mode.end(offset(k));
          open = false;
        }
        if (masks.atomic & bit) {
          mode.begin(offset(k));
          mode.store(block[k]);
          mode.end(offset(k) + 1);
        }
      }
      lastPart = masks.part >> (count - 1) & 1;
      lastBlank = masks.blank >> (count - 1) & 1;
    }
    this->mode = mode;
    tokenOpen = open;
    afterPart = lastPart;
    afterBlank = lastBlank;
    pos += end - begin;
  }

  void handle(unsigned char b) { scan(&b, &b + 1, &b + 1); }

 private:
  Mode& mode;
  const ByteKinds kinds;
  // 1 when the last byte was a token byte, or a blank; kept from one file to
  // the next, as the byte that ends a file may be either.
  uint64_t afterPart = 0, afterBlank = 0;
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
  // Room past the bytes read, for copies that read sixteen bytes at once.
  static constexpr size_t slack = 16;
  unsigned char buffer[chunk + slack];
  Scanned scanned;
  scanner.beginFile();
  for (;;) {
    const size_t got = source.read(buffer, chunk);
    if (got == 0) break;
    if (got > limit - scanned.length || mode.full()) {
      scanned.tooLong = true;
      return scanned;
    }
    scanner.scan(buffer, buffer + got, buffer + chunk + slack);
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

Status countingPass(const std::vector<Input>& inputs, std::vector<FileCounts>& counts, uint64_t* offsetBytes,
                    MappedVector<char>& kept) {
  Counter counter;
  Scanner<Counter> scanner(counter);
  // The lengths the files have now tell the progress its total and the kept
  // bytes their room.
  uint64_t total = 0, small = 0;
  for (const Input& input : inputs) {
    const uint64_t length = Source::lengthOf(input);
    total += length;
    if (!input.text && length <= keptFileLimit) small += length;
  }
  kept.reserve(std::min(small, keptBudget));
  PassProgress progress{total};
  for (const Input& input : inputs) {
    Source source(input);
    if (!source.opened()) return Status::cannotOpen(input.name);
    if (source.length() > maxFileLength) return tooLarge(input.name);
    // A small file is kept unless it grew past the room left while it was
    // read; then the storing pass reads it again.
    const uint64_t keptAt = kept.size();
    if (!input.text && source.length() <= keptFileLimit) source.copyInto(kept);
    const uint64_t tokensBefore = counter.tokens, charsBefore = counter.chars;
    const Scanned scanned = scanInput(source, scanner, counter, maxFileLength, progress);
    if (scanned.error != 0) return Status::cannotRead(input.name, scanned.error);
    if (scanned.tooLong) return tooLarge(input.name);
    if (counter.tokens > maxTokens || counter.chars + counter.tokens > maxTextBytes)
      return corpusTooLarge(input.name);
    FileCounts& file = counts.emplace_back();
    file.bytes = scanned.length;
    file.tokens = counter.tokens - tokensBefore;
    file.chars = counter.chars - charsBefore;
    if (source.copyFits()) {
      file.kept = true;
      file.keptAt = keptAt;
      file.stamp = source.stamp();
    } else {
      kept.resize(keptAt);
    }
  }
  *offsetBytes = counter.offsets.bytes();
  return {};
}

Status storingPass(const std::vector<Input>& inputs, const std::vector<FileCounts>& counts,
                   const MappedVector<char>& kept, Corpus& next) {
  Storer storer(next.tokens, next.textBuffer, next.textStarts, next.offsets);
  Scanner<Storer> scanner(storer);
  uint64_t total = 0;
  for (const FileCounts& c : counts) total += c.bytes;
  PassProgress progress{total};
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    filedata& file = next.files[i];
    file.name = input.name;
    file.text = input.text;
    Source source = counts[i].kept ? Source(std::string_view(kept.data() + counts[i].keptAt, counts[i].bytes))
                                   : Source(input);
    if (!source.opened()) return Status::cannotOpen(input.name);
    file.firstToken = &next.tokens[storer.tokenCount];
    const uint64_t tokensBefore = storer.tokenCount, writtenBefore = storer.written;
    const Scanned scanned = scanInput(source, scanner, storer, counts[i].bytes, progress);
    if (scanned.error != 0) return Status::cannotRead(input.name, scanned.error);
    file.stamp = counts[i].kept ? counts[i].stamp : source.stamp();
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

Status readCorpus(const std::vector<Input>& inputs, Reading reading) {
  std::vector<FileCounts> counts;
  counts.reserve(inputs.size());
  MappedVector<char> kept;
  uint64_t offsetBytes = 0;
  {
    const ProgressSpan counting(0.0, 0.4);
    if (Status status = countingPass(inputs, counts, &offsetBytes, kept); !status.ok()) return status;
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
  // Every entry but the first is written as the token before it ends.
  if (storesByteZero()) {
    next.textStarts.resize(tokenCount);
    if (tokenCount) next.textStarts[0] = 0;
  }
  {
    const ProgressSpan storing(0.4, 0.85);
    if (Status status = storingPass(inputs, counts, kept, next); !status.ok()) return status;
  }
  kept = MappedVector<char>();  // the kept bytes go before the types take their room

  next.tokenCount = static_cast<uint32_t>(tokenCount);
  next.charCount = static_cast<uint32_t>(charCount);
  next.tokensEnd = &next.tokens[tokenCount];
  next.lastToken = tokenCount ? next.tokensEnd - 1 : nullptr;
  next.files[inputs.size()].firstToken = next.tokensEnd;

  corpus = std::move(next);
  const ProgressSpan types(0.85, 1.0);
  buildTypes(corpus, reading == Reading::ForAnalysis);
  if (reading == Reading::Full) buildPositions(corpus);
  return {};
}

}  // namespace iterlex
