#include "engine/outputset.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <filesystem>
#include <memory>
#include <random>

#include "engine/internal/targets.h"

namespace iterlex {

namespace fs = std::filesystem;

namespace {

// ---- Streams that keep the first error ---------------------------------------

// Where a stream of the set goes: a file descriptor, or memory. It keeps the
// reason of the first error, which later errors would hide, and turns a set
// cancel flag into an error, so that a long writer stops writing.
struct Sink {
  int descriptor = -1;
  std::string* memory = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  int error = 0;
};

ssize_t sinkWrite(void* cookie, const char* data, size_t size) {
  Sink& sink = *static_cast<Sink*>(cookie);
  if (sink.error == 0 && sink.cancel && sink.cancel->load(std::memory_order_relaxed)) sink.error = ECANCELED;
  if (sink.error != 0) {
    errno = sink.error;
    return 0;
  }
  if (sink.memory) {
    sink.memory->append(data, size);
    return static_cast<ssize_t>(size);
  }
  for (size_t written = 0; written < size;) {
    const ssize_t count = write(sink.descriptor, data + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      sink.error = count < 0 ? errno : EIO;
      errno = sink.error;
      return 0;
    }
    written += static_cast<size_t>(count);
  }
  return static_cast<ssize_t>(size);
}

int sinkClose(void* cookie) {
  Sink& sink = *static_cast<Sink*>(cookie);
  if (sink.descriptor >= 0 && close(sink.descriptor) != 0 && sink.error == 0) sink.error = errno;
  return 0;
}

// Runs write on a stream into sink through buffer (of OutputSet::streamBlock
// bytes) and closes it; the failure names target.
Status writeThrough(Sink& sink, const std::string& target, const OutputWriter& write, char* buffer) {
  cookie_io_functions_t functions = {};
  functions.write = sinkWrite;
  functions.close = sinkClose;
  std::FILE* out = fopencookie(&sink, "wb", functions);
  if (!out) {
    const int error = errno;
    if (sink.descriptor >= 0) close(sink.descriptor);
    return Status::cannotWrite(target, error);
  }
  // A small file goes out in one write, a large one in large blocks.
  std::setvbuf(out, buffer, _IOFBF, OutputSet::streamBlock);
  Status written;
  try {
    written = write(out);
  } catch (...) {
    sink.error = ECANCELED;  // the stream, which holds the buffer, writes nothing more
    std::fclose(out);
    throw;
  }
  if (std::fflush(out) != 0 && sink.error == 0) sink.error = errno ? errno : EIO;
  if (std::ferror(out) && sink.error == 0) sink.error = EIO;
  std::fclose(out);
  if (sink.error == ECANCELED) return Status::cancelled();
  if (written.ok() && sink.error != 0) written = Status::cannotWrite(target, sink.error);
  return written;
}

// ---- Names in a folder -----------------------------------------------------

// The random part of the names of temporaries. Each thread draws from a
// generator of its own (splitmix64), seeded from the system's random source
// once, and once more in the child after a fork, so that the two processes do
// not try the same names.
std::atomic<unsigned> forks{0};

uint64_t randomBits() {
  static const bool watched = [] {
    pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)watched;
  thread_local bool seeded = false;
  thread_local unsigned seededAfter = 0;  // the forks counted when it was seeded
  thread_local uint64_t state = 0;
  const unsigned counted = forks.load(std::memory_order_relaxed);
  if (!seeded || seededAfter != counted) {
    std::random_device random;
    state = uint64_t{random()} << 32 ^ random();
    seeded = true;
    seededAfter = counted;
  }
  uint64_t z = state += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A name in folder ("" is the working directory) that no file has yet, made by
// make(name), which creates the file and says whether that worked; errno tells
// why when it did not.
template <typename Make>
bool makeUnique(const fs::path& folder, std::string& name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, ".iterlex-%016" PRIx64 ".tmp", randomBits());
    name = (folder / unique).string();
    if (make(name)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes all of bytes to descriptor; 0, or the reason it could not.
int writeAll(int descriptor, const std::string& bytes) {
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    written += static_cast<size_t>(count);
  }
  return 0;
}

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

}  // namespace

Status checkOutputTarget(const std::string& target) {
  TargetLookups lookups;
  return checkInspectedTarget(target, inspectTarget(target, lookups), lookups);
}

bool writtenInPlace(const std::string& target) {
  TargetLookups lookups;
  return inspectTarget(target, lookups).inPlace();
}

OutputSet::OutputSet(const std::atomic<bool>* cancel) : cancel(cancel) {}

OutputSet::~OutputSet() { abandon(); }

Status OutputSet::add(const std::string& target, const OutputWriter& write) {
  if (cancelled(cancel)) return Status::cancelled();
  if (!lookups) lookups = std::make_unique<TargetLookups>();
  if (!stream) stream = std::make_unique_for_overwrite<char[]>(streamBlock);
  const OutputTarget found = inspectTarget(target, *lookups);
  if (Status usable = checkInspectedTarget(target, found, *lookups); !usable.ok()) return usable;
  Entry entry;
  entry.target = target;
  entry.descriptor = found.descriptor;
  entry.finalPath = found.path.string();
  if (found.inPlace()) {
    entry.inPlace = true;
    Sink sink{-1, &entry.bytes, cancel};
    if (Status written = writeThrough(sink, target, write, stream.get()); !written.ok()) return written;
    pending.push_back(std::move(entry));
    return {};
  }

  entry.existed = found.exists;
  int descriptor = -1;
  const bool created = makeUnique(found.path.parent_path(), entry.temporary, [&](const std::string& name) {
    descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return descriptor >= 0;
  });
  if (!created) return Status::cannotWrite(target, errno);
  Sink sink{descriptor, nullptr, cancel};
  if (Status written = writeThrough(sink, target, write, stream.get()); !written.ok()) {
    std::remove(entry.temporary.c_str());
    return written;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (entry.existed) {
    std::error_code error;
    fs::permissions(entry.temporary, static_cast<fs::perms>(found.mode) & fs::perms::mask, error);
  }
  pending.push_back(std::move(entry));
  return {};
}

Status OutputSet::putInPlace(Entry& entry) {
  if (entry.descriptor >= 0) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (const int error = writeAll(entry.descriptor, entry.bytes); error != 0)
      return Status::cannotWrite(entry.target, error);
    return {};
  }
  if (entry.inPlace) {  // a character device
    const int device = open(entry.finalPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (device < 0) return Status::cannotWrite(entry.target, errno);
    int error = writeAll(device, entry.bytes);
    if (close(device) != 0 && error == 0) error = errno;
    if (error != 0) return Status::cannotWrite(entry.target, error);
    return {};
  }
  // A file that existed keeps another name until the commit is over, so that
  // it can be put back: the temporary's, the two names swapped in one step;
  // or, where the file system cannot swap or the target has gone since it was
  // checked, a second name linked to it before the rename.
  if (entry.existed &&
      renameat2(AT_FDCWD, entry.temporary.c_str(), AT_FDCWD, entry.finalPath.c_str(), RENAME_EXCHANGE) == 0) {
    entry.backup = std::move(entry.temporary);
    entry.temporary.clear();
    return {};
  }
  if (entry.existed) {
    const fs::path folder = fs::path(entry.finalPath).parent_path();
    const bool linked = makeUnique(folder, entry.backup, [&](const std::string& name) {
      return link(entry.finalPath.c_str(), name.c_str()) == 0;
    });
    if (!linked && !makeUnique(folder, entry.backup, [&](const std::string& name) {
          return renameat2(AT_FDCWD, entry.finalPath.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
        })) {
      entry.backup.clear();
      return Status::cannotWrite(entry.target, errno);
    }
  }
  if (std::rename(entry.temporary.c_str(), entry.finalPath.c_str()) != 0) {
    const int error = errno;
    if (!entry.backup.empty()) std::rename(entry.backup.c_str(), entry.finalPath.c_str());
    entry.backup.clear();
    return Status::cannotWrite(entry.target, error);
  }
  entry.temporary.clear();
  return {};
}

void OutputSet::takeBack(std::vector<Entry*>& replaced) {
  for (auto entry = replaced.rbegin(); entry != replaced.rend(); ++entry) {
    if (!(*entry)->backup.empty())
      std::rename((*entry)->backup.c_str(), (*entry)->finalPath.c_str());
    else
      std::remove((*entry)->finalPath.c_str());
    (*entry)->backup.clear();
  }
  replaced.clear();
}

Status OutputSet::commit() {
  lookups.reset();
  Status failure;
  if (cancelled(cancel)) failure = Status::cancelled();
  // Every target is looked at again, each once; what the targets share is
  // looked up once for all of them.
  TargetLookups again;
  for (const Entry& entry : pending) {
    if (!failure.ok()) break;
    failure = checkInspectedTarget(entry.target, inspectTarget(entry.target, again), again);
  }
  if (!failure.ok()) {
    abandon();
    return failure;
  }
  // The renames first, then what is written in place; a failure on the way
  // puts every replaced file back.
  std::vector<Entry*> replaced;
  for (bool inPlace : {false, true}) {
    for (Entry& entry : pending) {
      if (entry.inPlace != inPlace) continue;
      failure = putInPlace(entry);
      if (!failure.ok()) {
        takeBack(replaced);
        abandon();
        return failure;
      }
      if (!inPlace) replaced.push_back(&entry);
    }
  }
  for (Entry* entry : replaced)
    if (!entry->backup.empty()) std::remove(entry->backup.c_str());
  for (const Entry& entry : pending) {
    fs::path full;
    done.push_back(again.absolute(entry.target, full) ? full.lexically_normal().string() : entry.target);
  }
  pending.clear();
  return {};
}

void OutputSet::abandon() {
  lookups.reset();
  for (const Entry& entry : pending) {
    if (!entry.temporary.empty()) std::remove(entry.temporary.c_str());
  }
  pending.clear();
}

Status writeOutputFile(const std::string& target, const OutputWriter& write) {
  OutputSet outputs;
  if (Status added = outputs.add(target, write); !added.ok()) return added;
  return outputs.commit();
}

std::string folderOf(const std::string& path) {
  std::error_code error;
  const fs::path full = fs::absolute(path, error);
  return (error ? fs::path(path) : full.lexically_normal()).parent_path().string();
}

}  // namespace iterlex
