// The command line of the desktop program: --help and --version are answered
// on the standard output before any window or display is needed; every other
// argument names a file for the file list (the toolkit takes its own options,
// such as -platform, out of the list first).
#pragma once

#include <optional>

// When the arguments ask for the help or the version, prints it and returns
// the exit status (0, or 1 when the standard output cannot be written);
// otherwise returns nothing and the program starts its windows.
std::optional<int> answerWithoutWindows(int argc, const char* const* argv);
