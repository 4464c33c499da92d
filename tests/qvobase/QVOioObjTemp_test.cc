/*
 * Exercises the temporary key=value file of QVOioObjTemp and its page-id subclass: the rules for
 * names and paths, filling from query rows, adding and removing keys, copying, and failures. Each
 * test runs in a fresh TempDir with TestSettings set to a fixed user, so every file lands under
 * that user's tmp directory. Each file is read back as text to check its exact contents. FakeRows
 * stands in for an NUQueryResult, so a test can choose the rows and which row fails to read.
 */
#include "qvobase/QVOioObjTemp.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestSettings.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjTempPid.h"

namespace {

// Rows given as texts; row 0 holds the column names. Reading `bad_row` fails with -7.
class FakeRows : public NUQueryResult {
 public:
  explicit FakeRows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  // Row 0 is the header, so four stored rows give a count of three and data rows are numbered from
  // 1.
  int RowCount() const override { return static_cast<int>(rows_.size()) - 1; }
  int FindColumn(const char* name) const override {
    for (size_t i = 0; i < rows_[0].size(); ++i) {
      // The match ignores case, which is why Fill accepts "id" for "ID". A name that matches
      // nothing returns kNUErrNotFound.
      if (strcasecmp(rows_[0][i].c_str(), name) == 0) return static_cast<int>(i);
    }
    return kNUErrNotFound;
  }
  int GetValue(int row, int column, const char** value) const override {
    *value = nullptr;
    // Rows are checked against 0..RowCount, so the header row 0 can also be read.
    if (row == bad_row || row < 0 || row > RowCount()) return kNUListErrIndex;
    *value = rows_[row][column].c_str();
    return kNUOk;
  }
  // -1 is already rejected by the row < 0 test, so with this default every row in 0..RowCount
  // stays readable.
  int bad_row = -1;

 private:
  std::vector<std::vector<std::string>> rows_;
};

class QVOioObjTempTest : public testing::Test {
 protected:
  // The user id picks the tmp directory under the data dir, and Tmp below must use the same id.
  QVOioObjTempTest() { settings_.SetUser("000000000007"); }

  std::string Tmp(const std::string& name) const {
    // Tmp("") gives the directory itself, which the failure test creates by hand.
    return dir_.path() + "/user/000000000007/tmp/" + name;
  }

  qvotest::TempDir dir_;
  // Declared after dir_ because members initialise in declaration order and this one reads dir_'s
  // path.
  qvotest::TestSettings settings_{dir_.path() + "/"};
  // Three data rows under the header are the source for Fill and AddKeys.
  FakeRows users_{{{"ID", "COL000000004"},
                   {"000000000001", "Sato"},
                   {"000000000002", "Suzuki"},
                   {"000000000003", "Takahashi"}}};
};

TEST_F(QVOioObjTempTest, NameAndPath) {
  QVOioObjTemp temp;
  NUString path;
  EXPECT_EQ(temp.GetFilePath(&path), kQVOErrArgument);  // no name yet
  // Empty names and names containing a slash or ".." are refused, so the file cannot leave the tmp
  // directory.
  for (const char* bad : {"", "../x", "a/b", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(temp.SetName(bad), kQVOErrArgument);
  }
  EXPECT_EQ(temp.SetName(nullptr), kQVOErrArgument);
  ASSERT_EQ(temp.SetName("cdbdataentryselusr"), kNUOk);
  ASSERT_EQ(temp.GetFilePath(&path), kNUOk);
  // The file name is the given name with "tmp" in front.
  EXPECT_EQ(path.Str(), Tmp("tmpcdbdataentryselusr"));

  QVOioObjTempPid pid;
  ASSERT_EQ(pid.SetName("list"), kNUOk);
  // A page-id file has no path until a page id is set.
  EXPECT_EQ(pid.GetFilePath(&path), kQVOErrPageId);
  // A four-digit page id is refused.
  EXPECT_EQ(pid.SetPageId("1234"), kQVOErrArgument);
  ASSERT_EQ(pid.SetPageId("2024123112345"), kNUOk);
  ASSERT_EQ(pid.GetFilePath(&path), kNUOk);
  // The first eight digits of the page id become one directory level and the remaining digits the
  // next.
  EXPECT_EQ(path.Str(), Tmp("20241231/12345/tmplist"));
}

TEST_F(QVOioObjTempTest, FillAddAndRemoveKeys) {
  QVOioObjTemp temp;
  ASSERT_EQ(temp.SetName("sel"), kNUOk);
  ASSERT_EQ(temp.Fill(users_, "id", "col000000004"), kNUOk);  // column names in any case
  // Fill writes one key=value line per data row, in row order.
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpsel")),
            "000000000001=Sato\n000000000002=Suzuki\n000000000003=Takahashi\n");

  // The empty key and a key that is not in the file are ignored without error. The remaining lines
  // keep their order.
  ASSERT_EQ(temp.RemoveKeys({"000000000002", "", "000000000009"}), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpsel")), "000000000001=Sato\n000000000003=Takahashi\n");

  // Added keys take the value of their row; a key without a row gets the empty text.
  ASSERT_EQ(temp.AddKeys({"000000000002", "", "000000000001", "000000000099"}, &users_, "ID",
                         "COL000000004"),
            kNUOk);
  // New keys are appended in the given order. The key already present and the empty key add
  // nothing, so the file gains two lines.
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpsel")),
            "000000000001=Sato\n000000000003=Takahashi\n000000000002=Suzuki\n000000000099=\n");

  QVOioObjTemp fresh;
  ASSERT_EQ(fresh.SetName("fresh"), kNUOk);
  ASSERT_EQ(fresh.AddKeys({"u1"}, nullptr, nullptr, nullptr), kNUOk);  // no file yet, no rows
  EXPECT_EQ(qvotest::ReadFile(Tmp("tmpfresh")), "u1=\n");
  // Load reads the file back, and Count gives its single entry.
  ASSERT_EQ(fresh.Load(), kNUOk);
  EXPECT_EQ(fresh.Count(), 1);
}

TEST_F(QVOioObjTempTest, CopyFromAnotherTemporaryFile) {
  QVOioObjTemp source;
  ASSERT_EQ(source.SetName("source"), kNUOk);
  ASSERT_EQ(source.Fill(users_, "ID", "COL000000004"), kNUOk);
  QVOioObjTempPid target;
  ASSERT_EQ(target.SetName("target"), kNUOk);
  ASSERT_EQ(target.SetPageId("2024123112345"), kNUOk);
  // CopyFrom works across the plain and page-id classes, and the target ends up with exactly the
  // source's text.
  ASSERT_EQ(target.CopyFrom(source), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(Tmp("20241231/12345/tmptarget")),
            qvotest::ReadFile(Tmp("tmpsource")));

  QVOioObjTemp missing;
  ASSERT_EQ(missing.SetName("missing"), kNUOk);
  // A source with no file still succeeds and leaves the target empty.
  ASSERT_EQ(target.CopyFrom(missing), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(Tmp("20241231/12345/tmptarget")), "");
}

TEST_F(QVOioObjTempTest, Failures) {
  QVOioObjTemp temp;
  ASSERT_EQ(temp.SetName("sel"), kNUOk);
  // An unknown column fails with kQVOErrColumn, and the log line names that column.
  EXPECT_EQ(temp.Fill(users_, "ID", "NOPE"), kQVOErrColumn);
  EXPECT_NE(settings_.LogText().find("] ret=[-20] col=[NOPE]\n"), std::string::npos);
  EXPECT_EQ(temp.AddKeys({"x"}, &users_, "NOPE", "ID"), kQVOErrColumn);

  // Reading data row 2 now fails. Fill and AddKeys both return kNUListErrIndex, and the log gives
  // the row and column.
  users_.bad_row = 2;
  EXPECT_EQ(temp.Fill(users_, "ID", "COL000000004"), kNUListErrIndex);
  EXPECT_NE(settings_.LogText().find("] ret=[-7] row=[2] col=[0]\n"), std::string::npos);
  EXPECT_EQ(temp.AddKeys({"000000000003"}, &users_, "ID", "COL000000004"), kNUListErrIndex);

  std::filesystem::create_directories(Tmp(""));
  ASSERT_EQ(mkdir(Tmp("tmpsel").c_str(), 0700), 0);  // the file's name is taken by a directory
  // A directory in place of the file makes reading fail with kQVOErrTempRead. This happens both
  // for RemoveKeys and for a copy whose source is that path.
  EXPECT_EQ(temp.RemoveKeys({"x"}), kQVOErrTempRead);
  QVOioObjTemp reader;
  ASSERT_EQ(reader.SetName("sel"), kNUOk);
  EXPECT_EQ(reader.CopyFrom(temp), kQVOErrTempRead);

  QVOioObjTemp blocked;
  ASSERT_EQ(blocked.SetName("blocked"), kNUOk);
  // A directory at the file name with ".bk" appended blocks the write, so AddKeys fails with
  // kQVOErrTempWrite and logs errno.
  ASSERT_EQ(mkdir(Tmp("tmpblocked.bk").c_str(), 0700), 0);
  EXPECT_EQ(blocked.AddKeys({"x"}, nullptr, nullptr, nullptr), kQVOErrTempWrite);
  EXPECT_NE(settings_.LogText().find("] ret=[-12] errno=["), std::string::npos);
}

}  // namespace
