/*
 * Tests how qvoctl takes the password of a new user or of a new installation's administrator. It
 * may come from the --password flag, from a file or standard input through --password-file, or be
 * typed twice on a terminal. Command-line cases go through RunQvoctl and are checked by exit code
 * and by a piece of the output, then by verifying the stored value with QVOdbUser::VerifyPassword.
 * Terminal cases run the program on a pseudo-terminal through RunOnTerminal, which answers each
 * prompt in turn. Refused cases also check that no user row and no installation directory was
 * made.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "QvoctlInstallation.h"
#include "QvoctlRun.h"
#include "TempDir.h"
#include "qvodb/QVOdbUser.h"

namespace {

namespace fs = std::filesystem;

using qvotest::CommandResult;
using qvotest::RunQvoctl;

// Reads the COL000000007 column of the user's row under home, treats it as the hash, and counts
// the password as stored only when VerifyPassword returns 0 for that pair.
bool HasPassword(const std::string& home, const std::string& login, const std::string& password) {
  std::string hash = qvotest::UserColumn(home, login, "COL000000007");
  return QVOdbUser::VerifyPassword(password.c_str(), hash.c_str()) == 0;
}

// Result of RunOnTerminal. exit_code stays -1 when forkpty fails or when the child did not end by
// a normal exit, for instance when it was still running and got SIGKILL.
struct TerminalRun {
  int exit_code = -1;
  std::string output;  // everything the terminal showed
};

// Runs qvoctl on a new pseudo-terminal and types the next of `typed` (each with Enter) after
// every "Enter " prompt; gives up when the terminal stays silent for ten seconds.
TerminalRun RunOnTerminal(const std::vector<std::string>& args,
                          const std::vector<std::string>& typed) {
  // execv needs a null-terminated array of mutable char pointers, so the program path and a copy
  // of each const argument are kept in locals that live as long as argv.
  std::vector<char*> argv;
  std::string program = QVOCTL_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  TerminalRun run;
  int terminal = -1;
  // forkpty makes the new terminal the child's standard input, output and error, and hands the
  // parent the master side in terminal. The child exits with 127 only when execv fails to replace
  // it.
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Counts the prompts already answered, so each typed line is written once even though the whole
  // output is rescanned after every read.
  size_t prompts_answered = 0;
  for (;;) {
    struct pollfd ready = {terminal, POLLIN, 0};
    // poll returns 0 on the 10000 ms timeout and a negative value on error, and both end the loop.
    if (poll(&ready, 1, 10000) <= 0) break;
    char buffer[512];
    ssize_t got = read(terminal, buffer, sizeof(buffer));
    if (got <= 0) break;  // EIO: the program ended and closed the terminal
    run.output.append(buffer, static_cast<size_t>(got));
    // Counts every "Enter " in all output so far, since a prompt may arrive split across two
    // reads. For example, after two prompts with one answered, exactly one more line is written.
    size_t prompts = 0;
    for (size_t at = run.output.find("Enter "); at != std::string::npos;
         at = run.output.find("Enter ", at + 1)) {
      ++prompts;
    }
    // Writes no more lines than typed holds, so an extra prompt is left unanswered and the run
    // then ends by the timeout. A short write stops this round of answers without counting that
    // line.
    for (; prompts_answered < prompts && prompts_answered < typed.size(); ++prompts_answered) {
      std::string line = typed[prompts_answered] + "\n";
      if (write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  // Closing the master and killing the child before waitpid keeps a still-running program from
  // blocking the wait. A child that had already exited is only reaped, and its exit status is
  // kept.
  close(terminal);
  kill(pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

class QvoctlPasswordTest : public qvotest::QvoctlInstallationTest {
 protected:
  // Builds the shared part of a user add command, using the login as the name too. The trailing
  // space lets callers append the password source directly.
  std::string UserAdd(const std::string& login) {
    return "user add " + home_ + " --login " + login + " --name " + login + " ";
  }
};

// Each case adds a different login, so the cases never clash on a login in use. The file cases
// show that only the first line is taken, and that a CRLF ending or a missing final line end still
// yields the bare text.
TEST_F(QvoctlPasswordTest, PasswordFromTheFlagAFileOrStandardInput) {
  std::string lines = dir_.File("lines");
  qvotest::WriteFile(lines, "first line\nsecond line\n");
  std::string dos = dir_.File("dos");
  qvotest::WriteFile(dos, "dos line\r\n");
  std::string unended = dir_.File("unended");
  qvotest::WriteFile(unended, "no line end");
  struct Case {
    std::string login;
    std::string source;
    std::string password;
  };
  const Case cases[] = {
      {"flag", "--password flagpw", "flagpw"},
      {"file", "--password-file " + lines, "first line"},
      {"dos", "--password-file " + dos, "dos line"},
      {"unended", "--password-file " + unended, "no line end"},
      {"stdin", "--password-file - <" + lines, "first line"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl(UserAdd(c.login) + c.source);
    EXPECT_EQ(result.exit_code, 0) << c.source << ": " << result.output;
    EXPECT_TRUE(HasPassword(home_, c.login, c.password)) << c.source;
  }

  // The administrator of a new installation, from a file.
  std::string other = dir_.File("other");
  // Uses a separate home so the administrator's password from a file is checked on a fresh init
  // without touching the fixture's installation.
  CommandResult init = RunQvoctl("init " + other + " --admin root --password-file " + lines);
  ASSERT_EQ(init.exit_code, 0) << init.output;
  EXPECT_TRUE(HasPassword(other, "root", "first line"));
}

// Without a flag, a file or a terminal nothing waits for input: the command says what it
// needs and changes nothing.
TEST_F(QvoctlPasswordTest, AMissingOrUnreadablePasswordIsRefused) {
  std::string lines = dir_.File("lines");
  qvotest::WriteFile(lines, "pw\n");
  // The first line of this file is empty, so the case shows that a blank first line is refused
  // even when a later line holds text.
  std::string empty_line = dir_.File("empty");
  qvotest::WriteFile(empty_line, "\nsecond\n");
  std::string other = dir_.File("other");
  struct Case {
    std::string args;
    int exit_code;
    std::string output;  // expected within the output
  };
  // In these cases exit code 1 marks a password that is absent or unreadable, and 2 marks options
  // that conflict with each other or lack one they need.
  const Case cases[] = {
      {UserAdd("bob"), 1, "no password of the user bob given: use --password-file"},
      {UserAdd("bob") + "--password-file " + dir_.File("missing"), 1, "cannot read"},
      {UserAdd("bob") + "--password-file " + dir_.path(), 1, "cannot read"},
      {UserAdd("bob") + "--password-file " + empty_line, 1, "holds no password"},
      {UserAdd("bob") + "--password-file -", 1, "standard input holds no password"},
      {UserAdd("bob") + "--password pw --password-file " + lines, 2, "not both"},
      {"init " + other + " --admin root", 1, "no password of the administrator root given"},
      {"init " + other + " --admin root:pw --password-file " + lines, 2, "not both"},
      {"init " + other + " --password-file " + lines, 2, "needs --admin"},
      {"init " + other + " --driver postgresql --admin root --password-file - --dbpwd-file -", 2,
       "only one password can come from standard input"},
      {"init " + other + " --driver postgresql --dbpwd x --dbpwd-file " + lines, 2, "not both"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args << ": " << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << c.args << ": " << result.output;
  }
  // After every refusal no row for bob exists, which UserColumn shows by giving (none) for its ID,
  // and no init left the other directory behind.
  EXPECT_EQ(UserColumn("bob", "ID"), "(none)");
  EXPECT_FALSE(fs::exists(other));
}

// The prompt must appear, yet the typed text must never be echoed back into the terminal output,
// and the stored password must be the one typed twice.
TEST_F(QvoctlPasswordTest, TheTerminalIsAskedTwiceWithoutEcho) {
  TerminalRun run = RunOnTerminal({"user", "add", home_, "--login", "carol", "--name", "Carol"},
                                  {"typed secret", "typed secret"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Enter the password of the user carol: "), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("typed secret"), std::string::npos) << run.output;
  EXPECT_TRUE(HasPassword(home_, "carol", "typed secret"));

  // Two different answers must make the command fail with 1 and leave no row for dave.
  run = RunOnTerminal({"user", "add", home_, "--login", "dave", "--name", "Dave"},
                      {"one", "another"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("differ"), std::string::npos) << run.output;
  EXPECT_EQ(UserColumn("dave", "ID"), "(none)");
}

// Help must name both file options and the standard-input form, and warn that flag passwords show
// up in ps. --help must print the same text, and a bare run prints it too but exits with 2.
TEST(QvoctlHelpTest, HelpNamesThePasswordSourcesAndWarnsAboutFlags) {
  CommandResult help = RunQvoctl("help");
  EXPECT_EQ(help.exit_code, 0) << help.output;
  for (const char* text :
       {"--password-file FILE", "--dbpwd-file FILE", "\"-\" reads standard input",
        "visible to\nother users of this machine (ps"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
  }
  EXPECT_EQ(RunQvoctl("--help").output, help.output);
  CommandResult bare = RunQvoctl("");
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.output, help.output);
}

}  // namespace
