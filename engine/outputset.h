// Output files written whole or not at all, so that a run that fails or is
// stopped half way never leaves a cut-off page nor costs the user the file of
// the same name that was there before.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/status.h"

namespace iterlex {

// Writes the bytes of one output file to out and returns ok, or the failure
// that makes the file worthless (an input that cannot be read again). Errors of
// out itself need not be checked: the set finds them when it closes out.
using OutputWriter = std::function<Status(std::FILE* out)>;

// The files of one run. add writes each file to a new temporary file in its
// target's folder; commit renames them all over their targets, in the order
// they were added; abandon, or destroying a set that was not committed,
// removes the temporaries. No target changes before commit.
//
// A target that is a symbolic link is written through it: the file it leads
// to is replaced and the link stays. A target that exists but is not a regular
// file (a device such as /dev/null, a pipe) cannot be replaced: add writes it
// in place at once, and abandon cannot take that back.
class OutputSet {
 public:
  OutputSet() = default;
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  ~OutputSet();

  // Writes target's temporary with write. Fails with CannotWrite, naming
  // target and the system's reason, when target is a folder, when it exists and
  // may not be written, or when the temporary cannot be created or written in
  // full (a full disk); or with write's own failure. On failure nothing of this
  // file is left behind; the files added before stay in the set.
  Status add(const std::string& target, const OutputWriter& write);

  // Puts every file in place. Fails with CannotWrite naming the target that
  // could not be replaced; then no temporary is left and the targets that did
  // not exist before are removed again. A target that existed before and was
  // replaced before the failure keeps its new content.
  Status commit();

  // Removes the temporaries of the files not yet committed.
  void abandon();

  // The full names of the files that commit put in place, in the order added.
  const std::vector<std::string>& committed() const { return done; }

 private:
  struct Entry {
    std::string target;     // the name as given, for messages
    std::string temporary;  // empty when the target was written in place
    std::string finalPath;  // where the temporary goes: target, or the file its link leads to
    bool existed = false;
  };
  std::vector<Entry> pending;
  std::vector<std::string> done;
};

// Writes one file whole or not at all: a set of one, committed at once.
Status writeOutputFile(const std::string& target, const OutputWriter& write);

// The full name of the folder that holds path.
std::string folderOf(const std::string& path);

}  // namespace iterlex
