#include "engine/inputguard.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_set>

#include "engine/internal/targets.h"

namespace iterlex {

namespace fs = std::filesystem;

namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(id.inode) * 0x9E3779B97F4A7C15u ^ static_cast<uint64_t>(id.device));
  }
};

// The identity of the regular file that name leads to, links followed.
std::optional<FileId> regularFile(const std::string& name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

// The name under which checkOutputsDistinct tells outputs apart: the full name
// with every symbolic link, "." and ".." resolved as far as the name exists.
std::string resolvedName(const std::string& output, const OutputTarget& found, TargetLookups& lookups) {
  // A name that is no link, in a folder that exists, is that folder's
  // canonical name and the last component; the folder is resolved once for
  // all the outputs in it.
  fs::path full;
  const bool plain = !found.link && (found.exists || found.missing == ENOENT || found.missing == ENOTDIR);
  if (plain && lookups.absolute(output, full)) {
    const fs::path last = full.filename();
    if (!last.empty() && last != "." && last != "..")
      if (const auto& folder = lookups.canonicalFolder(full.parent_path()))
        return (*folder / last).lexically_normal().string();
  }
  std::error_code error;
  fs::path name = fs::weakly_canonical(fs::absolute(output, error), error);
  if (error) name = fs::absolute(output, error).lexically_normal();
  return name.string();
}

}  // namespace

Status checkInputsSpared(const std::vector<std::string>& inputs, const std::vector<PlannedOutput>& outputs) {
  // Two names of one file lead to the same device and inode; only regular
  // files are inputs or outputs that could be one another.
  std::unordered_set<FileId, FileIdHash> inputFiles;
  for (const std::string& input : inputs)
    if (const auto file = regularFile(input)) inputFiles.insert(*file);
  if (inputFiles.empty()) return {};
  for (const PlannedOutput& output : outputs) {
    const auto file = regularFile(output.path);
    if (file && inputFiles.contains(*file))
      return Status::failure(StatusCode::WouldOverwriteInput, output.path,
                             output.path + " is one of the input files; " + output.what + " would overwrite it");
  }
  return {};
}

Status checkOutputsDistinct(const std::vector<PlannedOutput>& outputs) {
  std::unordered_set<std::string> names;
  std::unordered_set<FileId, FileIdHash> files;
  TargetLookups lookups;
  for (const PlannedOutput& output : outputs) {
    const OutputTarget found = inspectTarget(output.path, lookups);
    if (found.inPlace()) continue;
    const std::string name = resolvedName(output.path, found, lookups);
    // The file the name leads to now, links followed: for a name that is no
    // link, the one it names.
    std::optional<FileId> file;
    if (!found.link) {
      if (found.exists) file = FileId{found.device, found.inode};
    } else if (struct stat info; stat(output.path.c_str(), &info) == 0) {
      file = FileId{info.st_dev, info.st_ino};
    }
    if (!names.insert(name).second || (file && !files.insert(*file).second))
      return Status::failure(StatusCode::CannotWrite, output.path, "two outputs of the run are named " + output.path);
  }
  return {};
}

}  // namespace iterlex
