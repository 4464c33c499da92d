#ifndef QVO_TOOLS_QVOCTLSECRET_H_
#define QVO_TOOLS_QVOCTLSECRET_H_

#include <string>

// A password that the command line did not give: where qvoctl reads it instead.
struct QVOSecretRequest {
  std::string what;         // names it in prompts and messages: "password of the user alice"
  std::string file_option;  // the option that names a file for it: "--password-file"
  std::string file;         // that option's value: a file whose first line is the password,
                            // "-" standard input; empty: not given, so the terminal is asked
  bool confirm = false;     // a new password: the terminal asks for it twice
  bool required = true;     // false: an empty answer, or no file and no terminal, means none
};

// Reads the password of `request` into *secret: the first line of the file (or of standard
// input), its line end removed; without a file, typed at a prompt on the terminal (standard
// input) without echo. Returns 0; kCtlErrNoSecret when no file is given and standard input
// is no terminal, or when a required password is empty; kCtlErrSecretFile when the file
// cannot be read; kCtlErrSecretMismatch when the two typings differ. On failure *secret is
// emptied and *error says why.
[[nodiscard]] int QVOReadSecret(const QVOSecretRequest& request, std::string* secret,
                                std::string* error);

#endif  // QVO_TOOLS_QVOCTLSECRET_H_
