#include "engine/outputset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>

#include "tests/test_support.h"

namespace iterlex {
namespace {

namespace fs = std::filesystem;
using test::filesIn;
using test::ScratchDir;

// A writer that puts text into the file.
OutputWriter text(const std::string& bytes) {
  return [bytes](std::FILE* out) {
    std::fputs(bytes.c_str(), out);
    return Status{};
  };
}

class OutputSetTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  ScratchDir dir;
};

// Until commit the targets keep their previous content; a temporary in the
// target's folder holds each new file.
TEST_F(OutputSetTest, CommitPutsEveryFileInPlaceTogether) {
  dir.write("old.html", "previous");
  OutputSet outputs;
  ASSERT_TRUE(outputs.add(path("old.html"), text("new")).ok());
  ASSERT_TRUE(outputs.add(path("fresh.html"), text("fresh")).ok());
  EXPECT_EQ(dir.read("old.html"), "previous");
  EXPECT_FALSE(fs::exists(path("fresh.html")));
  EXPECT_EQ(filesIn(dir.path()).size(), 3u);  // old.html and two temporaries

  ASSERT_TRUE(outputs.commit().ok());
  EXPECT_EQ(dir.read("old.html"), "new");
  EXPECT_EQ(dir.read("fresh.html"), "fresh");
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"fresh.html", "old.html"}));
  EXPECT_EQ(outputs.committed(), (std::vector<std::string>{path("old.html"), path("fresh.html")}));
}

TEST_F(OutputSetTest, AbandonedSetLeavesEverythingAsItWas) {
  dir.write("old.html", "previous");
  for (bool explicitly : {true, false}) {
    OutputSet outputs;
    ASSERT_TRUE(outputs.add(path("old.html"), text("new")).ok());
    ASSERT_TRUE(outputs.add(path("fresh.html"), text("fresh")).ok());
    if (explicitly) outputs.abandon();
  }
  EXPECT_EQ(dir.read("old.html"), "previous");
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"old.html"});
}

TEST_F(OutputSetTest, FailuresLeaveNothingBehind) {
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string target;
    OutputWriter write;
    std::string message;
  } cases[] = {
      {path("folder"), text("x"), "Cannot write " + path("folder") + ": Is a directory"},
      {path("missing/a.html"), text("x"), "Cannot write " + path("missing/a.html") + ": No such file or directory"},
      {path("a.html"), [](std::FILE*) { return Status::cannotOpen("input.txt"); }, "Cannot open input.txt for reading"},
  };
  for (const Case& c : cases) {
    OutputSet outputs;
    ASSERT_TRUE(outputs.add(path("first.html"), text("first")).ok());
    const Status status = outputs.add(c.target, c.write);
    EXPECT_EQ(status.message, c.message) << c.target;
    EXPECT_EQ(filesIn(dir.path()).size(), 2u) << c.target;  // the folder and the first file's temporary
    ASSERT_TRUE(outputs.commit().ok()) << c.target;         // the files added before stay in the set
    fs::remove(path("first.html"));
  }
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"folder"});
}

// A target that turns into a folder after it was written cannot be replaced:
// the files that the commit created are removed again, no temporary stays.
TEST_F(OutputSetTest, FailedCommitTakesBackTheNewFiles) {
  OutputSet outputs;
  ASSERT_TRUE(outputs.add(path("a.html"), text("a")).ok());
  ASSERT_TRUE(outputs.add(path("b.html"), text("b")).ok());
  ASSERT_TRUE(outputs.add(path("c.html"), text("c")).ok());
  fs::create_directories(dir.path() / "b.html" / "inside");
  const Status status = outputs.commit();
  EXPECT_EQ(status.code, StatusCode::CannotWrite);
  EXPECT_EQ(status.path, path("b.html"));
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"b.html", "b.html/inside"}));
  EXPECT_TRUE(outputs.committed().empty());
}

// A symbolic link is written through and stays a link; a replaced file keeps
// its permissions, and another name of it keeps its bytes; a device is
// written in place, never replaced.
TEST_F(OutputSetTest, LinksPermissionsAndDevices) {
  dir.write("real.html", "previous");
  fs::permissions(path("real.html"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.html", path("link.html"));
  fs::create_hard_link(path("real.html"), path("second.html"));
  ASSERT_TRUE(writeOutputFile(path("link.html"), text("new")).ok());
  EXPECT_TRUE(fs::is_symlink(path("link.html")));
  EXPECT_EQ(dir.read("real.html"), "new");
  EXPECT_EQ(dir.read("second.html"), "previous");
  EXPECT_EQ(fs::status(path("real.html")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"link.html", "real.html", "second.html"}));

  ASSERT_TRUE(writeOutputFile("/dev/null", text("discarded")).ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A device is written only after every file is renamed; when that write
// fails, the renamed files get their previous content back and the new ones
// go again.
TEST_F(OutputSetTest, FailedInPlaceWritePutsTheReplacedFilesBack) {
  dir.write("old.html", "previous");
  OutputSet outputs;
  ASSERT_TRUE(outputs.add(path("old.html"), text("new")).ok());
  ASSERT_TRUE(outputs.add("/dev/full", text("x")).ok());
  ASSERT_TRUE(outputs.add(path("fresh.html"), text("fresh")).ok());
  const Status status = outputs.commit();
  EXPECT_EQ(status.message, "Cannot write /dev/full: No space left on device");
  EXPECT_EQ(dir.read("old.html"), "previous");
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"old.html"});
}

// A cancel stops a writer half way, or a commit before its first rename.
TEST_F(OutputSetTest, CancelLeavesEveryTargetAsItWas) {
  dir.write("old.html", "previous");
  std::atomic<bool> cancel{false};
  {
    OutputSet outputs(&cancel);
    ASSERT_TRUE(outputs.add(path("old.html"), text("new")).ok());
    const Status stopped = outputs.add(path("long.html"), [&](std::FILE* out) {
      cancel = true;
      for (int i = 0; i < 100000; ++i) std::fputs("a line of a long page\n", out);
      return Status{};
    });
    EXPECT_EQ(stopped.code, StatusCode::Cancelled);
    EXPECT_EQ(outputs.commit().code, StatusCode::Cancelled);
  }
  EXPECT_EQ(dir.read("old.html"), "previous");
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"old.html"});
}

// Targets that cannot take an output are refused before anything is written.
TEST_F(OutputSetTest, TargetsCheckedBeforeWriting) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string target;
    std::string message;
  } cases[] = {
      {path("fifo"), path("fifo") + " is not a regular file"},
      {path(std::string(256, 'n')), "Cannot write " + path(std::string(256, 'n')) + ": File name too long"},
      {path("fifo/a.html"), "Cannot write " + path("fifo/a.html") + ": Not a directory"},
      {"/dev/stdout", ""},
      {"/dev/null", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(checkOutputTarget(c.target).message, c.message) << c.target;
}

// A new file gets the permissions the process gives every new file.
TEST_F(OutputSetTest, NewFileFollowsTheCreationMask) {
  const mode_t previous = umask(027);
  const Status written = writeOutputFile(path("new.html"), text("x"));
  umask(previous);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(fs::status(path("new.html")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace iterlex
