/*
 * Scans the arguments for a request that can be answered with text alone, and turns the success of
 * printing it into an exit status.
 */
#include "ui/commandline.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* helpText =
    "Usage: iterlex [OPTION]... [FILE]...\n"
    "Opens the desktop program of Iterlex, which measures how repetitive a set of\n"
    "plain-text files is. The FILEs start out in the file list, checked.\n"
    "\n"
    "  -h, --help     Print this help and exit\n"
    "      --version  Print the version and exit\n"
    "\n"
    "The program needs a display; on a machine without one, start it under\n"
    "xvfb-run. The options of the Qt toolkit, such as -platform, are accepted.\n"
    "For batch use and scripting, see iterlex-cli --help.\n";

int print(const char* text) {
  std::fputs(text, stdout);
  // fputs may only fill the buffer, so a full disk can show up first at the flush; without it,
  // lost output could still return 0.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("iterlex: cannot write to the standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> answerWithoutWindows(int argc, const char* const* argv) {
  // Starts at 1 to skip the program name. The first match wins: for "a.txt --version --help" the
  // version is printed and the help is not.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return print(helpText);
    if (argument == "--version") return print("iterlex " ITERLEX_VERSION "\n");
  }
  return std::nullopt;
}
