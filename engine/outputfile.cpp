/*
 * Closes a stream and keeps the first error found.
 */
#include "engine/outputfile.h"

#include <cerrno>

namespace iterlex {

int closeOutput(std::FILE* out) {
  // Without this, a stale errno could pass for the stream's own error.
  errno = 0;
  int error = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) error = errno ? errno : EIO;
  if (std::fclose(out) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

}  // namespace iterlex
