#include "engine/inputguard.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/outputset.h"

namespace iterlex {

namespace fs = std::filesystem;

Status checkInputsSpared(const std::vector<std::string>& inputs, const std::vector<PlannedOutput>& outputs) {
  // Two names of one file have the same size: only inputs of the output's
  // size are compared by identity, so that the check stays linear in practice.
  std::unordered_multimap<std::uintmax_t, const std::string*> inputsBySize;
  std::error_code error;
  for (const std::string& input : inputs) {
    const std::uintmax_t size = fs::file_size(input, error);
    if (!error) inputsBySize.emplace(size, &input);
  }
  for (const PlannedOutput& output : outputs) {
    const std::uintmax_t size = fs::file_size(output.path, error);
    if (error) continue;
    const auto [first, last] = inputsBySize.equal_range(size);
    for (auto it = first; it != last; ++it) {
      if (fs::equivalent(*it->second, output.path, error) && !error)
        return Status::failure(StatusCode::WouldOverwriteInput, output.path,
                               output.path + " is one of the input files; " + output.what + " would overwrite it");
    }
  }
  return {};
}

Status checkOutputsDistinct(const std::vector<PlannedOutput>& outputs) {
  std::unordered_set<std::string> names;
  std::set<std::pair<dev_t, ino_t>> files;
  for (const PlannedOutput& output : outputs) {
    if (writtenInPlace(output.path)) continue;
    std::error_code error;
    fs::path name = fs::weakly_canonical(fs::absolute(output.path, error), error);
    if (error) name = fs::absolute(output.path, error).lexically_normal();
    struct stat info;
    const bool exists = stat(output.path.c_str(), &info) == 0;
    if (!names.insert(name.string()).second || (exists && !files.emplace(info.st_dev, info.st_ino).second))
      return Status::failure(StatusCode::CannotWrite, output.path, "two outputs of the run are named " + output.path);
  }
  return {};
}

}  // namespace iterlex
