// Keeps a run from writing over one of its own input files, or two of its
// outputs into one file.
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"

namespace iterlex {

// A file that a run is about to write, and what it is in the words the user
// is told: "its marked-text page", "the Morphs word list", "the phrase list page".
struct PlannedOutput {
  std::string path;
  std::string what;
};

// Fails with WouldOverwriteInput when one of outputs is the same file as one of
// inputs: the same device and inode, symbolic links followed, whatever the
// names. The message names the output: "a.html is one of the input files; its
// marked-text page would overwrite it". A name that does not exist yet, or an
// input that does not, never matches. Reads no file's content.
Status checkInputsSpared(const std::vector<std::string>& inputs, const std::vector<PlannedOutput>& outputs);

// Fails with CannotWrite naming the file when two of outputs are the same file:
// the same name, after symbolic links and "." and ".." are resolved, or two
// names of one existing file. A name of a descriptor or a character device
// (written in place, see OutputSet) may take several outputs, one after the
// other. The message is "two outputs of the run are named NAME".
Status checkOutputsDistinct(const std::vector<PlannedOutput>& outputs);

}  // namespace iterlex
