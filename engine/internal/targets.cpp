#include "engine/internal/targets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace iterlex {

namespace fs = std::filesystem;

bool TargetLookups::absolute(const fs::path& p, fs::path& full) {
  if (p.empty()) return false;
  if (p.is_absolute()) {
    full = p;
    return true;
  }
  if (!haveWorkingDirectory) {
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (!error) workingDirectory = std::move(current);
    haveWorkingDirectory = true;
  }
  if (!workingDirectory) return false;
  full = *workingDirectory / p;
  return true;
}

const std::string& TargetLookups::ownDescriptors() {
  if (ownProcess.empty()) ownProcess = "/proc/" + std::to_string(getpid()) + "/fd/";
  return ownProcess;
}

int TargetLookups::standardStreamOf(dev_t device, ino_t inode) {
  if (!haveStreams) {
    for (int k = 0; k < 2; ++k) streamOpen[k] = fstat(k + 1, &streams[k]) == 0;
    haveStreams = true;
  }
  for (int k = 0; k < 2; ++k)
    if (streamOpen[k] && streams[k].st_dev == device && streams[k].st_ino == inode) return k + 1;
  return -1;
}

int TargetLookups::folderProblem(const fs::path& folder, size_t nameLength) {
  auto known = usableFolders.find(folder.native());
  if (known == usableFolders.end()) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longestName > 0 && nameLength > static_cast<size_t>(longestName)) return ENAMETOOLONG;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    known = usableFolders.emplace(folder.native(), longestName).first;
  }
  if (known->second > 0 && nameLength > static_cast<size_t>(known->second)) return ENAMETOOLONG;
  return 0;
}

const std::optional<fs::path>& TargetLookups::canonicalFolder(const fs::path& folder) {
  auto known = canonicalFolders.find(folder.native());
  if (known == canonicalFolders.end()) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    known = canonicalFolders.emplace(folder.native(), error ? std::nullopt : std::optional(std::move(canonical))).first;
  }
  return known->second;
}

namespace {

// The descriptor that a name of the form /dev/stdout, /dev/fd/N or
// /proc/self/fd/N stands for, judged by the name alone; -1 for any other name.
int descriptorNamed(const fs::path& path, TargetLookups& lookups) {
  const std::string name = path.lexically_normal().string();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  if (!name.starts_with("/dev/fd/") && !name.starts_with("/proc/")) return -1;
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"),
                                        std::string_view(lookups.ownDescriptors())}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view number = std::string_view(name).substr(prefix.size());
    int descriptor = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), descriptor);
    if (error == std::errc{} && end == number.data() + number.size() && descriptor >= 0) return descriptor;
  }
  return -1;
}

// What stat says about path, following links, into found.
void describe(const fs::path& path, int flags, OutputTarget& found) {
  struct statx info;
  if (statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS, &info) != 0) {
    found.exists = false;
    found.missing = errno;
    return;
  }
  found.exists = true;
  found.mode = info.stx_mode;
  found.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  found.inode = info.stx_ino;
  found.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// The descriptor of this process that a target that is a symbolic link
// names: through a name of the forms above, reached directly or through
// links, or by being the same file as the standard output or error.
int descriptorThroughLinks(const std::string& target, TargetLookups& lookups) {
  fs::path path = target;
  std::error_code error;
  for (int hop = 0; hop < 40; ++hop) {
    fs::path absolute;
    if (!lookups.absolute(path, absolute)) break;
    if (const int descriptor = descriptorNamed(absolute, lookups); descriptor >= 0) return descriptor;
    if (!fs::is_symlink(absolute, error)) break;
    const fs::path next = fs::read_symlink(absolute, error);
    if (error) break;
    path = next.is_absolute() ? next : absolute.parent_path() / next;
  }
  struct stat file;
  if (stat(target.c_str(), &file) != 0) return -1;
  return lookups.standardStreamOf(file.st_dev, file.st_ino);
}

}  // namespace

OutputTarget inspectTarget(const std::string& target, TargetLookups& lookups) {
  OutputTarget found;
  // A name of a descriptor is told by the name alone, before the file system
  // is asked; a name that is no symbolic link is the file it names.
  fs::path absolute;
  if (lookups.absolute(target, absolute))
    if (const int descriptor = descriptorNamed(absolute, lookups); descriptor >= 0) {
      found.descriptor = descriptor;
      found.path = target;
      return found;
    }
  describe(target, AT_SYMLINK_NOFOLLOW, found);
  if (!found.exists || !S_ISLNK(found.mode)) {
    found.path = target;
    if (found.exists) found.descriptor = lookups.standardStreamOf(found.device, found.inode);
    return found;
  }
  // Written through the link: the bytes go where it leads (to the link
  // itself while it leads nowhere yet).
  found.link = true;
  found.descriptor = descriptorThroughLinks(target, lookups);
  if (found.descriptor >= 0) return found;
  std::error_code error;
  fs::path real = fs::canonical(target, error);
  found.path = error ? fs::path(target) : std::move(real);
  describe(found.path, 0, found);
  return found;
}

Status checkInspectedTarget(const std::string& target, const OutputTarget& found, TargetLookups& lookups) {
  if (found.descriptor >= 0) {
    if (fcntl(found.descriptor, F_GETFD) == -1) return Status::cannotWrite(target, EBADF);
    return {};
  }
  if (found.inPlace()) return {};  // a character device
  if (found.exists && S_ISDIR(found.mode)) return Status::cannotWrite(target, EISDIR);
  if (found.exists && !S_ISREG(found.mode))
    return Status::failure(StatusCode::CannotWrite, target, target + " is not a regular file");
  const fs::path& path = found.path;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (const int problem = lookups.folderProblem(folder, path.filename().native().size()); problem != 0)
    return Status::cannotWrite(target, problem);
  if (!found.exists) return {};
  // An existing file that this process may not write is not replaced either.
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return Status::cannotWrite(target, errno);
  close(descriptor);
  if (found.mountRoot) return Status::cannotWrite(target, EBUSY);
  return {};
}

}  // namespace iterlex
