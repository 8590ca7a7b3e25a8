/*
 * Runs the command-line program in a forked child and gathers its exit status and output for a
 * test. The child's standard output goes to a file in a scratch folder, its standard error to
 * another file there or to a pseudo-terminal that the parent reads while the child runs. The runs
 * of one test process share that folder, so a result has to be read back before the next run
 * starts, and two runs must not overlap.
 */
#include "tests/cli_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex::test {

namespace {

const ScratchDir& outputFolder() {
  static const ScratchDir folder;
  return folder;
}

std::string outPath() { return (outputFolder().path() / "stdout").string(); }

// Starts iterlex-cli in cwd with its standard output to outPath() and its
// standard error to the file errName; -1 when it cannot.
pid_t start(const std::vector<std::string>& args, const std::filesystem::path& cwd, const std::string& errName,
            const std::string& appendOutputTo = {}) {
  std::vector<char*> argv{const_cast<char*>(ITERLEX_CLI)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string out = appendOutputTo.empty() ? outPath() : appendOutputTo;
  const int outFlags = appendOutputTo.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND;
  // Appending makes no new output file, so one left by an earlier run would pass for this run's.
  if (!appendOutputTo.empty()) std::filesystem::remove(outPath());
  const pid_t child = fork();
  if (child == 0) {
    // Both files are opened before chdir, so a relative name is resolved in the test's own
    // directory, not in cwd.
    const int outFd = open(out.c_str(), outFlags, 0600);
    const int errFd = open(errName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
    if (outFd < 0 || errFd < 0 || chdir(cwd.c_str()) != 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(125);
    close(errFd);
    execv(ITERLEX_CLI, argv.data());
    _exit(126);
  }
  return child;
}

int exitStatus(pid_t child) {
  int wstatus = 0;
  // A failed fork gives -1, which waitpid would take as any child, hence the test for child > 0.
  if (child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  return -1;
}

// Everything the program writes to the terminal whose master side is master,
// read until the program is gone (or a minute has passed).
std::string readTerminal(int master, pid_t child, const std::string& interruptAt, int signal) {
  std::string shown;
  bool interrupted = false;
  pollfd waiting{master, POLLIN, 0};
  char buffer[512];
  // The minute starts anew with each wait, so it limits a silence, not the whole run.
  while (poll(&waiting, 1, 60000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the last holder of the terminal's other side is gone
    shown.append(buffer, static_cast<size_t>(n));
    // Searching all the text so far also finds a match split between two reads.
    if (!interrupted && !interruptAt.empty() && shown.find(interruptAt) != std::string::npos) {
      kill(child, signal);
      interrupted = true;
    }
  }
  return shown;
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const std::string& appendOutputTo) {
  const std::string errPath = (outputFolder().path() / "stderr").string();
  CliResult result;
  result.status = exitStatus(start(args, cwd, errPath, appendOutputTo));
  if (appendOutputTo.empty()) result.out = readFile(outPath());
  result.err = readFile(errPath);
  return result;
}

bool canOpenTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  const bool usable = grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master) != nullptr;
  close(master);
  return usable;
}

CliResult runCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           const std::string& interruptAt, int signal) {
  CliResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  const char* terminal = master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ? nullptr : ptsname(master);
  if (!terminal) {
    if (master >= 0) close(master);
    return result;
  }
  const pid_t child = start(args, cwd, terminal);
  // Reading comes before waiting: a program that filled the terminal's buffer would block, and
  // exitStatus would never return.
  result.err = readTerminal(master, child, interruptAt, signal);
  close(master);
  result.status = exitStatus(child);
  result.out = readFile(outPath());
  return result;
}

}  // namespace iterlex::test
