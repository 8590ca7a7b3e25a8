#include "engine/inputguard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace iterlex {
namespace {

namespace fs = std::filesystem;

// Files are told apart by identity, not by name or content.
TEST(InputGuardTest, ComparesFilesNotNames) {
  test::ScratchDir dir;
  test::WorkingDir cwd(dir.path());
  dir.write("in.txt", "same bytes");
  dir.write("twin.txt", "same bytes");
  fs::create_directory("sub");
  fs::create_hard_link("in.txt", "sub/second-name");
  struct Case {
    std::string output;
    bool overwrites;
  } cases[] = {
      {"in.txt", true},
      {"./in.txt", true},
      {"sub/../in.txt", true},
      {(dir.path() / "in.txt").string(), true},
      {"sub/second-name", true},
      {"twin.txt", false},  // same size and content, another file
      {"missing.html", false},
      {"sub", false},
  };
  for (const Case& c : cases) {
    const Status status = checkInputsSpared({"other.txt", "in.txt"}, {{"x.html", "a page"}, {c.output, "a page"}});
    EXPECT_EQ(status.ok(), !c.overwrites) << c.output;
    if (c.overwrites) {
      EXPECT_EQ(status.code, StatusCode::WouldOverwriteInput);
      EXPECT_EQ(status.path, c.output);
      EXPECT_EQ(status.message, c.output + " is one of the input files; a page would overwrite it");
    }
  }
  EXPECT_TRUE(checkInputsSpared({"missing.txt"}, {{"missing.txt", "a page"}}).ok());
}

// Two outputs are one when their names lead to one place: through "." and
// "..", through linked folders, as two names of one file, or through a link to
// a file; a folder's name counts as it is resolved, also when the file does not
// exist yet. Descriptors and devices may take several outputs.
TEST(InputGuardTest, TellsOutputsApartByWhereTheyLead) {
  test::ScratchDir dir;
  test::WorkingDir cwd(dir.path());
  dir.write("in.txt", "x");
  fs::create_directory("sub");
  fs::create_directory_symlink("sub", "linked");
  fs::create_hard_link("in.txt", "sub/second-name");
  fs::create_symlink("in.txt", "to-in");
  fs::create_symlink("nowhere.html", "dangling");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const std::string full = (dir.path() / "sub" / "a.html").string();
  struct Case {
    std::string first, second;
    bool same;
  } cases[] = {
      {"a.html", "./a.html", true},
      {"sub/a.html", "linked/a.html", true},
      {"sub/a.html", "sub/../sub/./a.html", true},
      {"sub/a.html", full, true},
      {"linked/../sub/a.html", full, true},
      {"missing/x/../a.html", "missing/a.html", true},
      {"fifo/a.html", "./fifo/a.html", true},
      {"in.txt", "sub/second-name", true},
      {"in.txt", "to-in", true},
      {"linked/second-name", "in.txt", true},
      {"sub", "linked/", true},
      {"sub/a.html", "sub/b.html", false},
      {"linked/a.html", "a.html", false},
      {"dangling", "nowhere.html", false},  // a link that leads nowhere is replaced itself
      {"missing/a.html", "a.html", false},
      {"/dev/null", "/dev/null", false},
      {"/dev/stdout", "/proc/self/fd/1", false},
  };
  for (const Case& c : cases) {
    const Status status = checkOutputsDistinct({{"x.html", "a page"}, {c.first, "a page"}, {c.second, "a page"}});
    EXPECT_EQ(status.ok(), !c.same) << c.first << " " << c.second;
    if (c.same) {
      EXPECT_EQ(status.message, "two outputs of the run are named " + c.second) << c.first;
    }
  }
}

}  // namespace
}  // namespace iterlex
