#ifndef QVO_TESTS_QVOBASE_QVOIOOBJATTACHTEST_H_
#define QVO_TESTS_QVOBASE_QVOIOOBJATTACHTEST_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "TempDir.h"
#include "TestSettings.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOioObjAttach.h"

namespace qvotest {

// An attachment store in work area "form" of user 000000000007, with uploads to add.
class QVOioObjAttachTest : public testing::Test {
 protected:
  QVOioObjAttachTest() {
    settings_.SetUser("000000000007");
    EXPECT_EQ(store_.SetArea("form"), kNUOk);
  }

  // A file as an upload leaves it.
  std::string Upload(const std::string& content) {
    std::string path = dir_.File("upload" + std::to_string(++uploads_));
    WriteFile(path, content);
    return path;
  }
  // A path in the work area `area`.
  std::string Area(const std::string& name, const std::string& area = "form") const {
    return tmp_ + "att" + area + "/" + name;
  }
  // The names of the files directly in `directory`.
  static std::set<std::string> Files(const std::string& directory) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }
  // The store's entries of `number` as read back from its list file.
  static QVOAttachEntry Reread(const char* key, int number, const char* area = "form") {
    QVOioObjAttach reader;
    EXPECT_EQ(reader.SetArea(area), kNUOk);
    EXPECT_EQ(reader.Load(key), kNUOk);
    QVOAttachEntry entry;
    EXPECT_EQ(reader.GetEntry(number, &entry), kNUOk) << number;
    return entry;
  }
  int Add(const char* browser_name, const char* key = "k1", int number = 0) {
    return store_.Add(Upload(browser_name).c_str(), browser_name, "text/plain", key, number,
                      nullptr, false);
  }

  TempDir dir_;
  TestSettings settings_{dir_.path() + "/"};
  std::string tmp_ = dir_.path() + "/user/000000000007/tmp/";
  QVOioObjAttach store_;
  int uploads_ = 0;
};

}  // namespace qvotest

#endif  // QVO_TESTS_QVOBASE_QVOIOOBJATTACHTEST_H_
