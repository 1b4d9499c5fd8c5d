// The record's destination checked at start: what cannot work is told, with
// the reason, and what may work is let through, whoever runs the program.
#include "program/destination_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The user the permission cases run as when the tests run as root, whom
// no mode stops.
constexpr uid_t kNobody = 65534;

class DestinationCheck : public ::testing::Test {
 protected:
  // Builds the tree that the rows name. Contents go in before the modes are tightened, since an
  // ordinary user could no longer create record.txt once locked has lost its write bit.
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tarnwick-destination-" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/locked");
    fs::create_directories(dir_ + "/open");
    fs::permissions(dir_ + "/open", fs::perms::all);
    // Created without execute bits, so one file serves both as a record that may be written and as
    // a command path that cannot be run.
    std::ofstream(dir_ + "/file") << "x";
    std::ofstream(dir_ + "/locked/record.txt") << "x";
    std::ofstream(dir_ + "/script") << "#!/bin/sh\n";
    // Others get the execute bit alone: nobody can pass through to open, locked and script, but
    // can neither list this folder nor add to it.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir_ + "/script", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The owner loses the write bit as well, because without root the rows marked asOtherUser are
    // checked as the owner.
    fs::permissions(dir_ + "/locked",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir_ + "/locked/record.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    // Deleting record.txt needs write permission on its folder, so an ordinary user could not
    // clear the tree without this.
    fs::permissions(dir_ + "/locked", fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  // The problem as a user whom the modes bind finds it: as nobody, in a
  // child, when the tests run as root.
  std::string problemAsOtherUser(const Destination& d) {
    // Modes already bind an ordinary user, so no child is needed. An empty string stands for no
    // problem here and in the child's answer.
    if (geteuid() != 0) return destinationProblem(d).value_or("");
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      // The group changes first: once setuid has given up root, setgid would be refused.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
      std::string line = destinationProblem(d).value_or("");
      if (write(out[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
      // _exit skips the exit handlers and stream flushing inherited from the test process, which
      // must run in the parent alone.
      _exit(0);
    }
    // The parent's copy of the write end must go, or the read loop would never see end of file and
    // would hang.
    close(out[1]);
    std::string line;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit code 2 means the user change failed and 3 a short write. Without this check, a child
    // that died early would pass for one that found no problem.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not run as nobody";
    return line;
  }

  std::string dir_;
};

struct Row {
  const char* what;
  bool isCommand;
  std::string target;   // $ stands for the test's folder
  bool asOtherUser;     // run as a user who owns nothing there
  const char* problem;  // what the line says after the destination's name; "" when it may work
};

TEST_F(DestinationCheck, TellsWhatCannotWorkAndLetsThroughWhatMay) {
  const Row rows[] = {
      {"missing folder", false, "$/none/record.txt", false, "there is no folder $/none"},
      {"a file where the folder should be", false, "$/file/record.txt", false, "$/file is not a folder"},
      {"a folder where the file should be", false, "$", false, "it is a folder"},
      {"a folder not writable", false, "$/locked/new.txt", true, "no permission to make a file in $/locked"},
      {"a file not writable", false, "$/locked/record.txt", true, "no permission to write it"},
      {"a command not found", true, "tarnwick-no-such-program -P lp", false,
       "no program tarnwick-no-such-program on the PATH"},
      {"a command by a path that is not a program", true, "$/file < /dev/null", false,
       "$/file is not a program that can be run"},
      {"a command by a path to nothing", true, "$/none/lpr", false, "$/none/lpr is not a program that can be run"},
      {"a new file", false, "$/record.txt", false, ""},
      {"a file there", false, "$/file", false, ""},
      {"a new file in a folder open to all, by another user", false, "$/open/record.txt", true, ""},
      {"a device", false, "/dev/null", false, ""},
      {"a command on the PATH", true, "cat > /dev/null", false, ""},
      {"a command on the PATH, its word cut by a redirection", true, "cat>/dev/null", false, ""},
      {"a command by its path", true, "$/script -x", false, ""},
      {"a shell builtin first", true, "exec tarnwick-no-such-program", false, ""},
      {"a reserved word first", true, "if true; then cat; fi", false, ""},
      {"an assignment first: not checked", true, "LANG=C tarnwick-no-such-program", false, ""},
      {"a quoted word: not checked", true, "'tarnwick-no-such-program'", false, ""},
      {"an expansion: not checked", true, "$HOME/tarnwick-no-such-program", false, ""},
  };
  // Swaps the dollar of each "$/" for the test's folder and keeps the slash, so "$/none/lpr"
  // becomes dir_ + "/none/lpr"; a lone "$" becomes dir_. The loop ends because dir_ is expected to
  // hold no "$/" itself.
  auto expand = [&](std::string text) {
    for (size_t at; (at = text.find("$/")) != std::string::npos || text == "$";) {
      if (text == "$") return dir_;
      text.replace(at, 1, dir_);
    }
    return text;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string target = row.target.starts_with("$HOME") ? row.target : expand(row.target);
    Destination d{row.isCommand, target};
    std::string problem = row.asOtherUser ? problemAsOtherUser(d) : destinationProblem(d).value_or("");
    if (*row.problem == '\0') {
      EXPECT_EQ(problem, "");
      continue;
    }
    // The message quotes a target that holds a blank, so a command with arguments reads as one
    // name: the command 'tarnwick-no-such-program -P lp'.
    const std::string quoted = target.find(' ') == std::string::npos ? target : "'" + target + "'";
    const std::string named = row.isCommand ? "the command " + quoted : target;
    EXPECT_EQ(problem, "tarnwick: the record cannot go to " + named + ": " + expand(row.problem));
  }
}

// Leading blanks are skipped and the word ends at a blank or an operator, so "tee /tmp/r.txt|lpr"
// gives "tee". Builtins, reserved words, a leading parenthesis or redirection, a tilde, a
// backslash and a blank line give nullopt.
TEST(CommandToFind, IsTheFirstPlainWordUnlessTheShellHasItsOwn) {
  EXPECT_EQ(commandToFind("  lpr -P office"), "lpr");
  EXPECT_EQ(commandToFind("tee /tmp/r.txt|lpr"), "tee");
  EXPECT_EQ(commandToFind("./print.sh"), "./print.sh");
  EXPECT_EQ(commandToFind("cd /tmp && lpr"), std::nullopt);
  EXPECT_EQ(commandToFind("{ cat; }"), std::nullopt);
  EXPECT_EQ(commandToFind("(cat)"), std::nullopt);
  EXPECT_EQ(commandToFind("> /tmp/r.txt"), std::nullopt);
  EXPECT_EQ(commandToFind("~/bin/print"), std::nullopt);
  EXPECT_EQ(commandToFind("p\\rint"), std::nullopt);
  EXPECT_EQ(commandToFind("   "), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
