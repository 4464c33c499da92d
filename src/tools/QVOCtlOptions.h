#ifndef QVO_TOOLS_QVOCTLOPTIONS_H_
#define QVO_TOOLS_QVOCTLOPTIONS_H_

#include <map>
#include <set>
#include <string>
#include <vector>

// The arguments of one qvoctl command: positional words and "--name value" options.
class QVOCtlOptions {
 public:
  // Parses args. Options named in value_options take the next argument as their value,
  // those in flag_options take none; any other "--" argument is an error. False (with the
  // reason in *error) on an unknown option or a missing value.
  bool Parse(const std::vector<std::string>& args, const std::set<std::string>& value_options,
             const std::set<std::string>& flag_options, std::string* error);

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& name) const { return options_.count(name) != 0; }
  // The value of an option, or fallback when it was not given.
  std::string Get(const std::string& name, const std::string& fallback) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> options_;
};

#endif  // QVO_TOOLS_QVOCTLOPTIONS_H_
