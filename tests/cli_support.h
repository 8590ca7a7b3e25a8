// Running the built iterlex-cli as a user would, for the tests of the command
// line: its exit status and everything it printed.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace iterlex::test {

struct CliResult {
  int status = -1;  // the exit status; -1 when the program was ended by a signal
  std::string out;
  std::string err;
};

// Runs iterlex-cli with args in the working directory cwd; its output goes to
// files outside cwd so that the test sees exactly what the program wrote.
// With appendOutputTo set, the standard output instead appends to that file,
// as after ">> FILE" in a shell, and out stays empty.
CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const std::string& appendOutputTo = {});

// Whether this machine gives a test a pseudo-terminal.
bool canOpenTerminal();

// As runCli, but with the standard error on a terminal (a pseudo-terminal),
// whose bytes err receives. When interruptAt is not empty, sends one signal
// (SIGINT, as Ctrl-C would, unless told otherwise) as soon as the terminal has
// shown that text.
CliResult runCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           const std::string& interruptAt = {}, int signal = SIGINT);

}  // namespace iterlex::test
