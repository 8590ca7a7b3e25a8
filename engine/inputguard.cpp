#include "engine/inputguard.h"

#include <cstdint>
#include <filesystem>
#include <unordered_map>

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

}  // namespace iterlex
