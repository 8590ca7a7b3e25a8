// The outcome of an engine operation that can fail on its input or its output.
#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace iterlex {

enum class StatusCode {
  Ok,
  CannotOpen,      // an input file cannot be opened for reading, or is not a regular file
  TooLarge,        // an input file or the corpus exceeds what the 32-bit fields can hold
  CannotRead,      // reading an input file failed half way
  InputChanged,    // an input file changed while it was being read, or before its page was written
  CannotWrite,     // an output file cannot be created or written
  WouldOverwriteInput,  // an output file of the run is one of its input files
  NoResults,       // there is no run whose results could be written
  Cancelled,       // the user stopped the run
};

struct Status {
  StatusCode code = StatusCode::Ok;
  std::string path;     // the file concerned
  std::string message;  // one line for the user, without a line end

  bool ok() const { return code == StatusCode::Ok; }

  static Status failure(StatusCode code, std::string path, std::string message) {
    return Status{code, std::move(path), std::move(message)};
  }
  // An input that cannot be opened for reading: "Cannot open NAME for reading".
  static Status cannotOpen(const std::string& path) {
    return failure(StatusCode::CannotOpen, path, "Cannot open " + path + " for reading");
  }
  // An input whose reading failed: "Cannot read NAME: reason".
  static Status cannotRead(const std::string& path, int error) {
    return failure(StatusCode::CannotRead, path, "Cannot read " + path + ": " + std::strerror(error));
  }
  // An output that cannot be created or written: "Cannot write NAME", followed
  // by the system's reason when error (an errno value) is not 0.
  static Status cannotWrite(const std::string& path, int error = 0) {
    std::string message = "Cannot write " + path;
    if (error != 0) message.append(": ").append(std::strerror(error));
    return failure(StatusCode::CannotWrite, path, std::move(message));
  }
  // A run, or its pages, stopped by the user.
  static Status cancelled() { return failure(StatusCode::Cancelled, {}, "The analysis was cancelled"); }
};

}  // namespace iterlex
