// Saves that fail part-way and names that are no regular file.
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "console/commands.h"
#include "console/game.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, which lets the tests below count the entries to find
// leftovers.
class Files : public testing::InTempDirectory {};

// Lowers the file-size limit for the scope, so that writes past it fail as on a
// full disk (with SIGXFSZ ignored, as the shell's ulimit leaves it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns
    // an error that the save can report.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  // A copy would put the old limit back when it is destroyed, while the first object still relies
  // on the lowered one.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(Files, AFailedSaveKeepsTheOldFileByteForByte) {
  const struct {
    const char* command;
    const char* file;
  } cases[] = {{"savegame g", "g.pgx"}, {"savepos p", "p.fen"}};
  for (const auto& c : cases) {
    const std::string old = "the old content\n";
    write(c.file, old);
    // The one line of input answers the overwrite question.
    testing::Session s("y\n");
    newGame(s.game);
    {
      // Both saves write more than 8 bytes, so they fail part-way. The scope ends before the
      // checks, and the old file, itself 16 bytes long, is written before it begins.
      FileSizeLimit limit(8);
      ASSERT_EQ(ParseCommand(s.game, c.command), ParseDone);
    }
    EXPECT_EQ(s.take(),
              "File already exists. Overwrite? <y[es]/n[o]> : "
              "An error occured while saving the file. Data might be lost.\n")
        << c.command;
    EXPECT_EQ(read(c.file), old) << c.command;
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    // The next case expects a single entry in the directory.
    fs::remove(c.file);
  }
}

TEST_F(Files, ASaveReplacesTheFileAndKeepsItsPermissions) {
  write("p.fen", "old\n");
  fs::permissions("p.fen", fs::perms::owner_read | fs::perms::owner_write);
  testing::Session s("y\n");
  newGame(s.game);
  ParseCommand(s.game, "savepos p");
  EXPECT_TRUE(s.take().ends_with("Position saved.\n"));
  EXPECT_EQ(read("p.fen"), s.game.board.toFen() + "\n");
  EXPECT_EQ(fs::status("p.fen").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The new file's own name stays short whatever the length of the saved one.
  const std::string longName(250, 'n');
  // With ".fen" the name has 254 characters, one short of the usual limit of 255, so a temporary
  // name built by adding to it would not fit. The file is new, so no question is asked and no
  // answer is needed.
  ParseCommand(s.game, "savepos " + longName);
  EXPECT_TRUE(s.take().ends_with("Position saved.\n"));
  EXPECT_EQ(read(longName + ".fen"), s.game.board.toFen() + "\n");
}

TEST_F(Files, ASaveThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
  fs::create_directory("real");
  write("real/p.fen", "old\n");
  fs::create_symlink("real/p.fen", "p.fen");
  testing::Session s("y\n");
  newGame(s.game);
  ParseCommand(s.game, "savepos p");
  EXPECT_TRUE(s.take().ends_with("Position saved.\n"));
  // Renaming a new file onto the link itself would have put a regular file in its place.
  EXPECT_TRUE(fs::is_symlink("p.fen"));
  EXPECT_EQ(read("real/p.fen"), s.game.board.toFen() + "\n");
  // The count is taken beside the real file, where a forgotten temporary one would lie.
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

TEST_F(Files, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
  write("p.fen", "old\n");
  fs::permissions("p.fen", fs::perms::owner_read);
  testing::Session s("y\n");
  newGame(s.game);
  ParseCommand(s.game, "savepos p");
  EXPECT_TRUE(s.take().ends_with("Cannot open file 'p.fen' for output.\n"));
  EXPECT_EQ(read("p.fen"), "old\n");
}

// The signal handler's buffer names the new file exactly while it exists; a
// failed write or a name too long for the buffer leaves the old file alone.
TEST_F(Files, AReplacementNamesItsNewFileWhileItExists) {
  write("book", "old");
  const auto count = [] {
    return std::distance(fs::directory_iterator("."), fs::directory_iterator());
  };
  // Starts with other text, so the callback can tell that the buffer was filled for this call.
  char pending[256] = "stale";
  std::string seen;
  const auto content = [&](int fd, const std::string& temporary) {
    // Copies the buffer while the new file is being written, because it is empty again once
    // replaceFile returns.
    seen = pending;
    EXPECT_EQ(seen, temporary);
    EXPECT_TRUE(fs::exists(temporary));
    return ::write(fd, "new", 3) == 3;
  };
  EXPECT_EQ(replaceFile("book", ".tmp-", content, pending).result, SaveResult::Saved);
  EXPECT_TRUE(fs::path(seen).filename().string().starts_with(".tmp-"));
  EXPECT_EQ(pending[0], '\0');
  EXPECT_EQ(read("book"), "new");
  EXPECT_EQ(count(), 1);

  // Reports failure without writing, which must remove the new file and empty the buffer just as a
  // success does.
  const auto fails = [](int, const std::string&) { return false; };
  const Replacement failed = replaceFile("book", ".tmp-", fails, pending);
  EXPECT_EQ(failed.result, SaveResult::Failed);
  EXPECT_NE(failed.error, 0);
  EXPECT_EQ(pending[0], '\0');

  // The prefix ".tmp-" alone has five characters, so no name fits and the call has to give up
  // before it touches the old file.
  char tiny[4];
  const Replacement tooLong = replaceFile("book", ".tmp-", content, tiny);
  EXPECT_EQ(tooLong.result, SaveResult::CannotOpen);
  EXPECT_EQ(tooLong.error, ENAMETOOLONG);
  // Still the text of the first call: neither of the two failed ones reached the file.
  EXPECT_EQ(read("book"), "new");
  EXPECT_EQ(count(), 1);
}

TEST_F(Files, OnlyRegularFilesOpen) {
  fs::create_directory("dir");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  write("plain", "text");
  EXPECT_EQ(fileKind("missing"), FileKind::Missing);
  EXPECT_EQ(fileKind("plain"), FileKind::Regular);
  EXPECT_EQ(fileKind("dir"), FileKind::Other);
  EXPECT_EQ(fileKind("fifo"), FileKind::Other);
  EXPECT_FALSE(InputFile("missing").isOpen());
  // On Linux a directory can be opened for reading, so a successful open alone would not rule it
  // out.
  EXPECT_FALSE(InputFile("dir").isOpen());
  EXPECT_FALSE(InputFile("fifo").isOpen());  // returns at once: no writer is waited for
  InputFile plain("plain");
  ASSERT_TRUE(plain.isOpen());
  std::string text;
  std::getline(plain.stream(), text);
  EXPECT_EQ(text, "text");
}

}  // namespace
}  // namespace corvane
