#ifndef QVO_TESTS_TOOLS_QVOCTLRUN_H_
#define QVO_TESTS_TOOLS_QVOCTLRUN_H_

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qvotest {

struct CommandResult {
  int exit_code;
  std::string output;  // standard output and standard error together
};

// Runs the built qvoctl with the arguments (no quoting: test paths hold no blanks). Its
// standard input is /dev/null, never the terminal of the test run, unless args redirect it
// ("<FILE").
inline CommandResult RunQvoctl(const std::string& args) {
  std::string command = std::string(QVOCTL_PATH) + " </dev/null " + args + " 2>&1";
  CommandResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace qvotest

#endif  // QVO_TESTS_TOOLS_QVOCTLRUN_H_
