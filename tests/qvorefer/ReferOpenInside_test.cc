/*
 * Tests ReferOpenInside, which opens a file below a store root from a list of path components and
 * reports its size. The fixture builds a real tree in a temporary directory, with links and a FIFO
 * next to an ordinary stored file. A helper opens by components and reads back up to 64 bytes. The
 * cases expect 0 and the size for the ordinary file, and a link error for any link on the way.
 * They expect not-found for missing or non-regular entries and a path error for malformed
 * components.
 */
#include "qvorefer/ReferOpenInside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "qvobase/QVOStatus.h"
#include "qvorefer/QVOReferStatus.h"

namespace {

// A store "root" with attform/key/att0001.txt, and beside it a secret file that links in
// the store point at, as a file and as a directory.
class ReferOpenInsideTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.File("root");
    ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root_ + "/attform").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root_ + "/attform/key").c_str(), 0700), 0);
    qvotest::WriteFile(root_ + "/attform/key/att0001.txt", "stored bytes");
    ASSERT_EQ(mkdir(dir_.File("outside").c_str(), 0700), 0);
    qvotest::WriteFile(dir_.File("outside/secret"), "secret");
    ASSERT_EQ(
        symlink(dir_.File("outside/secret").c_str(), (root_ + "/attform/key/att0002.txt").c_str()),
        0);
    ASSERT_EQ(symlink(dir_.File("outside").c_str(), (root_ + "/attform/linked").c_str()), 0);
    // alias names key by a relative path and so stays inside the store, yet the cases still expect
    // it refused as a link.
    ASSERT_EQ(symlink("key", (root_ + "/attform/alias").c_str()), 0);
    // A FIFO is no regular file; the cases expect it reported as not found.
    ASSERT_EQ(mkfifo((root_ + "/attform/key/att0003").c_str(), 0600), 0);
  }

  int Open(const std::vector<std::string>& components, long long* size) {
    NUUniqueFd fd;
    const int rc = ReferOpenInside(root_, components, &fd, size);
    // The descriptor must be valid exactly when the call returns 0, so a refused open leaves
    // nothing open.
    EXPECT_EQ(fd.IsValid(), rc == 0);
    if (rc == 0) {
      char buffer[64] = {};
      // read returns the count of bytes read; the 64-byte buffer holds the whole 12-byte stored
      // file.
      content_.assign(buffer, static_cast<size_t>(read(fd.Get(), buffer, sizeof buffer)));
    }
    return rc;
  }

  qvotest::TempDir dir_;
  std::string root_;
  std::string content_;
};

TEST_F(ReferOpenInsideTest, OpensAStoredFileWithItsSize) {
  long long size = -1;
  ASSERT_EQ(Open({"attform", "key", "att0001.txt"}, &size), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(content_, "stored bytes");
}

TEST_F(ReferOpenInsideTest, RefusesLinksMissingFilesAndOddComponents) {
  struct Case {
    std::vector<std::string> components;
    int status;
  };
  const Case cases[] = {
      {{"attform", "key", "att0002.txt"}, kReferErrLink},
      {{"attform", "linked", "secret"}, kReferErrLink},
      {{"attform", "alias", "att0001.txt"}, kReferErrLink},
      {{"attform", "key", "att0009.txt"}, kReferErrNotFound},
      {{"attother", "key", "att0001.txt"}, kReferErrNotFound},
      {{"attform", "key", "att0003"}, kReferErrNotFound},
      {{"attform", "key"}, kReferErrNotFound},
      {{"attform", "key", "att0001.txt", "x"}, kReferErrNotFound},
      {{"attform", "..", "outside", "secret"}, kQVOErrReferPath},
      {{"attform", "key/att0001.txt"}, kQVOErrReferPath},
      {{"attform", ".", "att0001.txt"}, kQVOErrReferPath},
      {{"attform", "", "att0001.txt"}, kQVOErrReferPath},
      {{}, kQVOErrReferPath},
  };
  for (const Case& c : cases) {
    long long size = -1;
    std::string shown;
    for (const std::string& part : c.components) shown += "[" + part + "]";
    EXPECT_EQ(Open(c.components, &size), c.status) << shown;
    // Every refused call must also set size to 0, overwriting the -1 placed there first.
    EXPECT_EQ(size, 0) << shown;
  }
}

// A root that does not exist gives not-found rather than a path error.
TEST_F(ReferOpenInsideTest, AMissingRootIsNotFound) {
  NUUniqueFd fd;
  long long size = -1;
  EXPECT_EQ(ReferOpenInside(dir_.File("none"), {"attform"}, &fd, &size), kReferErrNotFound);
}

}  // namespace
