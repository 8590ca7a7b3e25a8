// Keeps a run from writing over one of its own input files.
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

}  // namespace iterlex
