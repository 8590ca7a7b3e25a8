// Output files written whole or not at all, so that a run that fails or is
// stopped half way never leaves a cut-off page nor costs the user the file of
// the same name that was there before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/status.h"

namespace iterlex {

class TargetLookups;

// Writes the bytes of one output file to out and returns ok, or the failure
// that makes the file worthless (an input that cannot be read again). Errors of
// out itself need not be checked: the set finds them, with the reason of the
// first one.
using OutputWriter = std::function<Status(std::FILE* out)>;

// Whether target can take an output, before anything is written: fails with
// CannotWrite naming target and the reason when it is a folder, a pipe, a
// socket or a block device ("NAME is not a regular file"), when its folder
// does not exist, when its name is longer than the file system allows, when an
// existing file may not be written, or when it is a mount point that no file
// can be renamed over. Names of this process's own descriptors and character
// devices (see OutputSet) are fine.
Status checkOutputTarget(const std::string& target);

// Whether target is written in place rather than replaced: a name of one of
// this process's descriptors or of a character device (see OutputSet).
bool writtenInPlace(const std::string& target);

// The files of one run. add writes each file to a new temporary file in its
// target's folder; commit renames them all over their targets, in the order
// they were added; abandon, or destroying a set that was not committed,
// removes the temporaries. No target changes before commit.
//
// A target that is a symbolic link is written through it: the file it leads
// to is replaced and the link stays. Two kinds of target are never replaced
// but written in place, by commit, after every file is renamed: a name of one
// of this process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, or any file that is this process's standard output or
// error), written through that descriptor, so that it appends where the
// descriptor appends; and a character device such as /dev/null. Their bytes
// wait in memory until then.
class OutputSet {
 public:
  // While cancel is set, add and commit fail with Cancelled and leave every
  // target as it was; once commit has renamed its first file, it finishes.
  explicit OutputSet(const std::atomic<bool>* cancel = nullptr);
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  ~OutputSet();

  // Writes target's temporary with write. Fails with the failure of
  // checkOutputTarget, with CannotWrite naming target and the reason of the
  // first error when the temporary cannot be created or written in full (a
  // full disk), with Cancelled, or with write's own failure. On failure nothing
  // of this file is left behind; the files added before stay in the set.
  Status add(const std::string& target, const OutputWriter& write);

  // Puts every file in place. Every target is checked again first; when one
  // cannot be replaced, or a rename or an in-place write fails all the same,
  // the targets already replaced get their previous content back, the ones
  // that did not exist are removed, no temporary is left, and the failure
  // names the target and the reason.
  Status commit();

  // Removes the temporaries of the files not yet committed.
  void abandon();

  // The full names of the files that commit put in place, in the order added.
  const std::vector<std::string>& committed() const { return done; }

  // The size of the block through which every file of a set is written.
  static constexpr std::size_t streamBlock = std::size_t{1} << 16;

 private:
  struct Entry {
    std::string target;     // the name as given, for messages
    std::string temporary;  // empty when the target is written in place
    std::string finalPath;  // where the bytes go: target, or the file its link leads to
    bool existed = false;
    bool inPlace = false;   // a descriptor or a device, written by commit
    int descriptor = -1;    // written in place through this descriptor of the process
    std::string bytes;      // what is written in place
    std::string backup;     // during commit: a name of the replaced file, which the commit ends by removing
  };
  Status putInPlace(Entry& entry);
  void takeBack(std::vector<Entry*>& replaced);

  const std::atomic<bool>* cancel;
  // What the adds since the last commit looked up once for all their targets
  // (see engine/internal/targets.h); commit looks at every target afresh.
  std::unique_ptr<TargetLookups> lookups;
  // The block the files are written through, taken once for all of them.
  std::unique_ptr<char[]> stream;
  std::vector<Entry> pending;
  std::vector<std::string> done;
};

// Writes one file whole or not at all: a set of one, committed at once.
Status writeOutputFile(const std::string& target, const OutputWriter& write);

// The full name of the folder that holds path.
std::string folderOf(const std::string& path);

}  // namespace iterlex
