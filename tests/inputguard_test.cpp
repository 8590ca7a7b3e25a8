#include "engine/inputguard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace iterlex
