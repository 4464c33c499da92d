/*
 * Splits a command's arguments into positional words and named options: Parse fills both in
 * argument order, then Has and Get read the options, and a later repeat of an option replaces its
 * earlier value.
 */
#include "tools/QVOCtlOptions.h"

bool QVOCtlOptions::Parse(const std::vector<std::string>& args,
                          const std::set<std::string>& value_options,
                          const std::set<std::string>& flag_options, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      positional_.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    if (flag_options.count(name) != 0) {
      // Flags store an empty value, so only Has tells that they were given.
      options_[name] = "";
    } else if (value_options.count(name) != 0) {
      if (i + 1 >= args.size()) {
        *error = "option " + arg + " needs a value";
        return false;
      }
      // Takes the next argument whatever it is, even one starting with "--", and skips it in the
      // loop.
      options_[name] = args[++i];
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

std::string QVOCtlOptions::Get(const std::string& name, const std::string& fallback) const {
  auto found = options_.find(name);
  return found == options_.end() ? fallback : found->second;
}
