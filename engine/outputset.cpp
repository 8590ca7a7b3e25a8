#include "engine/outputset.h"

#include <cerrno>
#include <cinttypes>
#include <filesystem>
#include <random>

#include "engine/outputfile.h"

namespace iterlex {

namespace fs = std::filesystem;

namespace {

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

// Creates a new empty file in folder ("" is the working directory) under a
// name no other file has, and puts that name in name. Null, with errno set,
// when it cannot.
std::FILE* createTemporary(const fs::path& folder, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, ".iterlex-%08" PRIx32 "%08" PRIx32 ".tmp", static_cast<uint32_t>(random()),
                  static_cast<uint32_t>(random()));
    name = (folder / unique).string();
    if (std::FILE* file = std::fopen(name.c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Writes the whole file to out and closes it; the failure names target.
Status writeAndClose(std::FILE* out, const std::string& target, const OutputWriter& write) {
  Status written = write(out);
  const int error = closeOutput(out);
  if (written.ok() && error != 0) written = Status::cannotWrite(target, error);
  return written;
}

// An existing file that this process may not write is not replaced either.
Status checkWritable(const fs::path& path, const std::string& target) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) return Status::cannotWrite(target, errno);
  std::fclose(file);
  return {};
}

}  // namespace

OutputSet::~OutputSet() { abandon(); }

Status OutputSet::add(const std::string& target, const OutputWriter& write) {
  const fs::path path = resolveTarget(target);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return Status::cannotWrite(target, EISDIR);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return Status::cannotWrite(target, errno);
    if (Status written = writeAndClose(out, target, write); !written.ok()) return written;
    pending.push_back({target, {}, path.string(), existed});
    return {};
  }
  if (existed) {
    if (Status writable = checkWritable(path, target); !writable.ok()) return writable;
  }

  std::string temporary;
  std::FILE* out = createTemporary(path.parent_path(), temporary);
  if (!out) return Status::cannotWrite(target, errno);
  if (Status written = writeAndClose(out, target, write); !written.ok()) {
    std::remove(temporary.c_str());
    return written;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (existed) fs::permissions(temporary, status.permissions(), error);
  pending.push_back({target, temporary, path.string(), existed});
  return {};
}

Status OutputSet::commit() {
  for (size_t i = 0; i < pending.size(); ++i) {
    const Entry& entry = pending[i];
    if (entry.temporary.empty()) continue;
    std::error_code error;
    fs::rename(entry.temporary, entry.finalPath, error);
    if (!error) continue;
    const Status failure = Status::cannotWrite(entry.target, error.value());
    for (size_t j = 0; j < i; ++j) {
      if (!pending[j].existed && !pending[j].temporary.empty()) fs::remove(pending[j].finalPath, error);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i));
    abandon();
    return failure;
  }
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
