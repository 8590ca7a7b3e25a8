// Closing an output file so that nothing written to it can be lost unnoticed.
#pragma once

#include <cstdio>

namespace iterlex {

// Flushes and closes out. Returns 0 when everything written to it reached the
// file, else the system's error number (EIO when the system gave none).
int closeOutput(std::FILE* out);

}  // namespace iterlex
