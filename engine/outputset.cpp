#include "engine/outputset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <filesystem>
#include <random>
#include <string_view>

namespace iterlex {

namespace fs = std::filesystem;

namespace {

// ---- What a target is ------------------------------------------------------

// The descriptor that a name of the form /dev/stdout, /dev/fd/N or
// /proc/self/fd/N stands for, judged by the name alone; -1 for any other name.
int descriptorNamed(const fs::path& path) {
  const std::string name = path.lexically_normal().string();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  const std::string ownProcess = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(ownProcess)}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view number = std::string_view(name).substr(prefix.size());
    int descriptor = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), descriptor);
    if (error == std::errc{} && end == number.data() + number.size() && descriptor >= 0) return descriptor;
  }
  return -1;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor of this process that target names: through a name of the
// forms above, reached directly or through symbolic links, or by being the
// same file as the standard output or error. -1 when it names none.
int descriptorOf(const std::string& target) {
  fs::path path = target;
  std::error_code error;
  for (int hop = 0; hop < 40; ++hop) {
    const fs::path absolute = fs::absolute(path, error);
    if (error) break;
    if (const int descriptor = descriptorNamed(absolute); descriptor >= 0) return descriptor;
    if (!fs::is_symlink(absolute, error)) break;
    const fs::path next = fs::read_symlink(absolute, error);
    if (error) break;
    path = next.is_absolute() ? next : absolute.parent_path() / next;
  }
  struct stat file, stream;
  if (stat(target.c_str(), &file) != 0) return -1;
  for (const int descriptor : {1, 2})
    if (fstat(descriptor, &stream) == 0 && sameFile(file, stream)) return descriptor;
  return -1;
}

// Where the bytes of target go: the file its symbolic link leads to, or the
// name itself (also when the link leads nowhere yet).
fs::path resolveTarget(const std::string& target) {
  std::error_code error;
  if (fs::is_symlink(target, error)) {
    fs::path real = fs::canonical(target, error);
    if (!error) return real;
  }
  return target;
}

bool isCharacterDevice(const fs::path& path) {
  std::error_code error;
  return fs::is_character_file(path, error);
}

bool isMountPoint(const fs::path& path) {
  struct statx info;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0) return false;
  return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// The checks of checkOutputTarget for a target that is replaced.
Status checkReplaceable(const fs::path& path, const std::string& target) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return Status::cannotWrite(target, EISDIR);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(status))
    return Status::failure(StatusCode::CannotWrite, target, target + " is not a regular file");
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0) return Status::cannotWrite(target, errno);
  if (!S_ISDIR(folderInfo.st_mode)) return Status::cannotWrite(target, ENOTDIR);
  const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longestName > 0 && path.filename().string().size() > static_cast<size_t>(longestName))
    return Status::cannotWrite(target, ENAMETOOLONG);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return Status::cannotWrite(target, errno);
  if (!exists) return {};
  // An existing file that this process may not write is not replaced either.
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return Status::cannotWrite(target, errno);
  close(descriptor);
  if (isMountPoint(path)) return Status::cannotWrite(target, EBUSY);
  return {};
}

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

// Runs write on a stream into sink and closes it; the failure names target.
Status writeThrough(Sink& sink, const std::string& target, const OutputWriter& write) {
  cookie_io_functions_t functions = {};
  functions.write = sinkWrite;
  functions.close = sinkClose;
  std::FILE* out = fopencookie(&sink, "wb", functions);
  if (!out) {
    const int error = errno;
    if (sink.descriptor >= 0) close(sink.descriptor);
    return Status::cannotWrite(target, error);
  }
  Status written = write(out);
  if (std::fflush(out) != 0 && sink.error == 0) sink.error = errno ? errno : EIO;
  if (std::ferror(out) && sink.error == 0) sink.error = EIO;
  std::fclose(out);
  if (sink.error == ECANCELED) return Status::cancelled();
  if (written.ok() && sink.error != 0) written = Status::cannotWrite(target, sink.error);
  return written;
}

// ---- Names in a folder -----------------------------------------------------

// A name in folder ("" is the working directory) that no file has yet, made by
// make(name), which creates the file and says whether that worked; errno tells
// why when it did not.
template <typename Make>
bool makeUnique(const fs::path& folder, std::string& name, Make make) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, ".iterlex-%08" PRIx32 "%08" PRIx32 ".tmp", static_cast<uint32_t>(random()),
                  static_cast<uint32_t>(random()));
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
  if (const int descriptor = descriptorOf(target); descriptor >= 0) {
    if (fcntl(descriptor, F_GETFD) == -1) return Status::cannotWrite(target, EBADF);
    return {};
  }
  const fs::path path = resolveTarget(target);
  if (isCharacterDevice(path)) return {};
  return checkReplaceable(path, target);
}

bool writtenInPlace(const std::string& target) {
  return descriptorOf(target) >= 0 || isCharacterDevice(resolveTarget(target));
}

OutputSet::~OutputSet() { abandon(); }

Status OutputSet::add(const std::string& target, const OutputWriter& write) {
  if (cancelled(cancel)) return Status::cancelled();
  if (Status usable = checkOutputTarget(target); !usable.ok()) return usable;
  Entry entry;
  entry.target = target;
  entry.descriptor = descriptorOf(target);
  const fs::path path = resolveTarget(target);
  entry.finalPath = path.string();
  if (entry.descriptor >= 0 || isCharacterDevice(path)) {
    entry.inPlace = true;
    Sink sink{-1, &entry.bytes, cancel};
    if (Status written = writeThrough(sink, target, write); !written.ok()) return written;
    pending.push_back(std::move(entry));
    return {};
  }

  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  entry.existed = fs::exists(status);
  int descriptor = -1;
  const bool created = makeUnique(path.parent_path(), entry.temporary, [&](const std::string& name) {
    descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return descriptor >= 0;
  });
  if (!created) return Status::cannotWrite(target, errno);
  Sink sink{descriptor, nullptr, cancel};
  if (Status written = writeThrough(sink, target, write); !written.ok()) {
    std::remove(entry.temporary.c_str());
    return written;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (entry.existed) fs::permissions(entry.temporary, status.permissions(), error);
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
  // A file that existed keeps a second name until the commit is over, so that
  // it can be put back.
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
  Status failure;
  if (cancelled(cancel)) failure = Status::cancelled();
  for (const Entry& entry : pending) {
    if (!failure.ok()) break;
    failure = checkOutputTarget(entry.target);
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
    std::error_code error;
    const fs::path full = fs::absolute(entry.target, error);
    done.push_back(error ? entry.target : full.lexically_normal().string());
  }
  pending.clear();
  return {};
}

void OutputSet::abandon() {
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
