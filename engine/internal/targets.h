// What an output's name leads to, looked up with as few calls to the file
// system as the checks of OutputSet and the run's guards allow: a name that is
// no symbolic link is looked at once, and what the names of one pass share
// (the working directory, the standard output and error, the folders) once
// for all of them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/status.h"

namespace iterlex {

// What one pass over some targets looks up only once. A pass is short (one
// check of a run's outputs, one commit, the adds of one output set): what it
// keeps is what the targets' checks found when it first looked.
class TargetLookups {
 public:
  // p made absolute as std::filesystem::absolute makes it, with the working
  // directory of the pass's first call; false when there is none.
  bool absolute(const std::filesystem::path& p, std::filesystem::path& full);

  // "/proc/PID/fd/" with this process's id.
  const std::string& ownDescriptors();

  // 1 or 2 when the standard output or error is the file of this device and
  // inode, 1 first; -1 otherwise, also when neither is open.
  int standardStreamOf(dev_t device, ino_t inode);

  // 0 when folder is a folder that this process may add files to and a name
  // of nameLength bytes fits in; otherwise the reason (errno) it is not, found
  // in the order: the folder itself, that it is a folder, the name's length,
  // the permission. A folder that passed is looked at no more.
  int folderProblem(const std::filesystem::path& folder, size_t nameLength);

  // The canonical name of folder (see std::filesystem::canonical); nullopt
  // when it has none.
  const std::optional<std::filesystem::path>& canonicalFolder(const std::filesystem::path& folder);

 private:
  bool haveWorkingDirectory = false;
  std::optional<std::filesystem::path> workingDirectory;
  std::string ownProcess;
  bool haveStreams = false;
  bool streamOpen[2] = {false, false};
  struct stat streams[2];
  std::unordered_map<std::string, long> usableFolders;  // folder -> longest name, or <= 0 when unknown
  std::unordered_map<std::string, std::optional<std::filesystem::path>> canonicalFolders;
};

// What an output's name stands for.
struct OutputTarget {
  int descriptor = -1;         // the descriptor of this process the name stands for, or -1
  std::filesystem::path path;  // where the bytes go: the name, or the file its symbolic link leads to
  bool link = false;           // the name itself is a symbolic link
  bool exists = false;         // path is a file (followed through links); the fields below describe it
  int missing = 0;             // when it is not: the reason stat gave
  mode_t mode = 0;
  dev_t device = 0;
  ino_t inode = 0;
  bool mountRoot = false;      // path is where a file system is mounted
  // Written in place by the output set: a descriptor or a character device.
  bool inPlace() const { return descriptor >= 0 || (exists && S_ISCHR(mode)); }
};

OutputTarget inspectTarget(const std::string& target, TargetLookups& lookups);

// The check of checkOutputTarget (see outputset.h) on what inspectTarget found.
Status checkInspectedTarget(const std::string& target, const OutputTarget& found, TargetLookups& lookups);

}  // namespace iterlex
