#ifndef QVO_TESTS_QVOBASE_TESTSETTINGS_H_
#define QVO_TESTS_QVOBASE_TESTSETTINGS_H_

#include <string>
#include <utility>

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

namespace qvotest {

// Settings over a test directory, current for its lifetime.
class TestSettings : public QVOSettings {
 public:
  // data_dir is used as given (it should end with "/").
  explicit TestSettings(std::string data_dir) : data_dir_(std::move(data_dir)) { SetCurrent(this); }

  const char* GetDataDir() const override { return data_dir_.c_str(); }
  int GetUserId(NUString* user_id) const override {
    user_id->Clear();
    if (user_id_.empty()) return kQVOErrNoUser;
    return user_id->Assign(user_id_.c_str());
  }
  void SetUser(const std::string& user_id) { user_id_ = user_id; }

  // The error detail turned back into text (each "\r\n" a line feed).
  std::string LogText() const {
    std::string detail = GetErrorDetail();
    std::string text;
    for (size_t i = 0; i + 1 < detail.size(); i += 2) {
      if (detail.compare(i, 2, "\r\n") == 0) {
        text += '\n';
      } else {
        text += static_cast<char>(std::stoi(detail.substr(i, 2), nullptr, 16));
      }
    }
    return text;
  }

 private:
  std::string data_dir_;
  std::string user_id_;
};

}  // namespace qvotest

#endif  // QVO_TESTS_QVOBASE_TESTSETTINGS_H_
