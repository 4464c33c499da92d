/*
 * Tests how temporary upload files are named and how long they last. MakeUploadPath joins a
 * directory, a counter, a process id and a 16-digit stamp into a name ending in ".000".
 * UploadFile::Create starts from such a name, creates missing directories and takes the next free
 * three-digit suffix. The file is removed when the object goes out of scope, unless Keep was
 * called.
 */
#include "qvoappcgi/UploadFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "CgiTestSupport.h"
#include "TempDir.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::ListDir;
using qvotest::ReadFile;
using qvotest::TempDir;

TEST(UploadFileTest, PathIsBuiltFromCounterPidAndStamp) {
  std::string path;
  ASSERT_EQ(MakeUploadPath("/data/user/u1/tmp/", 3, 4242, "0612153045000123", &path), 0);
  EXPECT_EQ(path, "/data/user/u1/tmp/tmp3.4242.0612153045000123.000");
  // A 1000-character directory is refused with kCgiErrPathTooLong, and one character less passes.
  std::string dir(1024 - 4 - 4 - 16, 'd');
  EXPECT_EQ(MakeUploadPath(dir, 1, 4242, "0612153045000123", &path), kCgiErrPathTooLong);
  dir.pop_back();
  EXPECT_EQ(MakeUploadPath(dir, 1, 4242, "0612153045000123", &path), 0);
}

TEST(UploadFileTest, StampIsMonthToMillisecondsInSixDigits) {
  std::string stamp = UploadStamp();
  ASSERT_EQ(stamp.size(), 16u) << stamp;
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  // The last six digits hold the milliseconds padded with zeros, so the first three of them are
  // always 0.
  EXPECT_EQ(stamp.substr(10, 3), "000") << stamp;  // milliseconds never reach 1000
}

TEST(UploadFileTest, SecondUploadWithTheSameStampTakesTheNextNumber) {
  TempDir dir;
  std::string first = dir.File("tmp1.99.0612153045000123.000");
  UploadFile a;
  UploadFile b;
  ASSERT_EQ(a.Create(first), 0);
  ASSERT_EQ(b.Create(first), 0);
  EXPECT_EQ(a.path(), first);
  EXPECT_EQ(b.path(), dir.File("tmp1.99.0612153045000123.001"));
  // A link planted under the next name is skipped, never followed.
  ASSERT_EQ(symlink("/nonexistent/target", dir.File("tmp1.99.0612153045000123.002").c_str()), 0);
  UploadFile c;
  ASSERT_EQ(c.Create(first), 0);
  EXPECT_EQ(c.path(), dir.File("tmp1.99.0612153045000123.003"));
}

TEST(UploadFileTest, GivesUpAfterTheHundredthName) {
  TempDir dir;
  std::string first = dir.File("tmp1.99.x.000");
  // Names .000 through .100 all exist, 101 files, so Create finds no free suffix and fails with
  // kCgiErrMalformed.
  for (int i = 0; i <= 100; ++i) {
    char name[32];
    snprintf(name, sizeof name, "tmp1.99.x.%03d", i);
    qvotest::WriteFile(dir.File(name), "");
  }
  UploadFile file;
  EXPECT_EQ(file.Create(first), kCgiErrMalformed);
}

TEST(UploadFileTest, CreatesMissingDirectoriesAndDeletesUnlessKept) {
  TempDir dir;
  std::string first = dir.File("user/u1/tmp/tmp1.1.s.000");
  {
    UploadFile file;
    ASSERT_EQ(file.Create(first), 0);
    // Writes of 3, 200000 and 3 bytes must all arrive whole and in order before Finish.
    std::string big(200000, 'b');
    ASSERT_EQ(file.Write("abc", 3), 0);
    ASSERT_EQ(file.Write(big.data(), big.size()), 0);
    ASSERT_EQ(file.Write("xyz", 3), 0);
    ASSERT_EQ(file.Finish(), 0);
    EXPECT_EQ(ReadFile(first), "abc" + big + "xyz");
  }
  EXPECT_TRUE(ListDir(dir.File("user/u1/tmp")).empty());
  {
    UploadFile file;
    ASSERT_EQ(file.Create(first), 0);
    ASSERT_EQ(file.Finish(), 0);
    file.Keep();
  }
  EXPECT_EQ(ListDir(dir.File("user/u1/tmp")).size(), 1u);
}

}  // namespace
