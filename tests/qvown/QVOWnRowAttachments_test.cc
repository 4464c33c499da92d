#include "qvown/QVOWnRowAttachments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "TempDir.h"
#include "TestSettings.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "cddb/CdSysDBTableDef.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kColumn = "COL000000003";
constexpr const char* kSetKey = "sv_COL000000003";
constexpr const char* kRow = "row000000001";
constexpr const char* kOtherRow = "row000000002";
// Bytes that text handling would change: a zero byte, a Shift_JIS 0x5C, a line break.
const std::string kBinary("a\0b\x83\x5C\r\n\xff", 8);

// Rows of a data table "QUVO_TBL..." with the attachment table of column 3, and the
// attachment store of user 000000000007 in a temporary data directory.
class RowAttachmentsTest : public cddbtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    settings_.SetUser("000000000007");
    // The functions use the installation's table prefix: a table id of this test's own
    // keeps tests on one PostgreSQL database apart.
    table_id_ = prefix_.substr(2);
    std::string data_table = std::string(kCdDBTablePrefix) + "_TBL" + table_id_;
    CreateTable(data_table, "ID char(12) NOT NULL PRIMARY KEY");
    tables_.insert(tables_.begin(),
                   std::string(kCdDBTablePrefix) + "_TBLATT" + table_id_ + kColumn);
    ASSERT_EQ(
        CdSysDBTableDef::CreateAttachmentTable(conn_.get(), kCdDBTablePrefix, table_id_.c_str(), 3),
        0)
        << conn_->GetErrorMessage();
    for (const char* id : {kRow, kOtherRow}) {
      Exec("INSERT INTO " + data_table + " (ID) VALUES ('" + id + "')");
    }
    ASSERT_EQ(conn_->Commit(), 0);
  }

  CdSysDBDynamicAtt Table() const {
    return CdSysDBDynamicAtt(kCdDBTablePrefix, conn_->Dialect(), table_id_.c_str(), kColumn);
  }

  void AddToRow(const char* row, int attach_id, const char* name, const std::string& bytes) {
    std::string path = dir_.File("db" + std::to_string(++files_));
    qvotest::WriteFile(path, bytes);
    CdSysDBDynamicAtt table = Table();
    ASSERT_EQ(table.AddAttachment(conn_.get(), row, path.c_str(), name, "application/x-test",
                                  attach_id, nullptr),
              0)
        << conn_->GetErrorMessage();
  }

  // The row's attachments in ATTACH_ID order, each as "id:shown name:bytes".
  std::vector<std::string> RowAttachments(const char* row) {
    CdSysDBDynamicAtt table = Table();
    EXPECT_EQ(table.ListAttachments(conn_.get(), row), 0);
    std::vector<std::string> found;
    for (int i = 1; i <= table.GetRowCount(); ++i) {
      const char* id = nullptr;
      const char* name = nullptr;
      EXPECT_EQ(table.GetValueByName(i, "ATTACH_ID", &id), 1);
      EXPECT_EQ(table.GetValueByName(i, "DISPNAME", &name), 1);
      std::string out = dir_.File("out");
      EXPECT_EQ(table.SaveAttachmentToFile(conn_.get(), row, std::stoi(id), out.c_str()), 0);
      found.push_back(std::string(id) + ":" + name + ":" + qvotest::ReadFile(out));
    }
    return found;
  }

  int Load(const char* row, QVOioObjAttach* store, const char* area = "form") {
    return LoadRowAttachments(conn_.get(), area, table_id_.c_str(), kSetKey, row, store);
  }
  int Save(const char* row, QVOioObjAttachPid* store, const char* area = "form",
           const char* suffix = nullptr, const char* page_id = nullptr) {
    return SaveRowAttachments(conn_.get(), area, table_id_.c_str(), row, kColumn, "sv_", suffix,
                              page_id, store);
  }

  // A file as an upload leaves it.
  std::string Upload(const std::string& bytes) {
    std::string path = dir_.File("upload" + std::to_string(++files_));
    qvotest::WriteFile(path, bytes);
    return path;
  }
  std::string SetFile(const std::string& name, const std::string& area = "form") const {
    return dir_.path() + "/user/000000000007/tmp/att" + area + "/" + kSetKey + "/" + name;
  }

  qvotest::TestSettings settings_{dir_.path() + "/"};
  std::string table_id_;
  int files_ = 0;
};

TEST_P(RowAttachmentsTest, LoadsTheRowsAttachmentsAsNumberedFiles) {
  AddToRow(kRow, 3, "notes", "third");
  AddToRow(kRow, 1, "report.pdf", kBinary);
  AddToRow(kRow, 2, "photo.JPG", "");
  AddToRow(kOtherRow, 1, "other.txt", "not this row's");
  QVOioObjAttachPid store;
  ASSERT_EQ(Load(kRow, &store), 0);

  // The list is read back from its file, as the next request sees it.
  QVOioObjAttach reread;
  ASSERT_EQ(reread.SetArea("form"), kNUOk);
  ASSERT_EQ(reread.Load(kSetKey), kNUOk);
  ASSERT_EQ(reread.LastNumber(), 3);
  struct Expected {
    const char* stored;
    const char* shown;
    const char* size;
    std::string bytes;
  } expected[] = {{"att0001.pdf", "report.pdf", "8", kBinary},
                  {"att0002.JPG", "photo.JPG", "0", ""},
                  {"att0003", "notes", "5", "third"}};
  for (int n = 1; n <= 3; ++n) {
    const Expected& e = expected[n - 1];
    QVOAttachEntry entry;
    ASSERT_EQ(reread.GetEntry(n, &entry), kNUOk) << n;
    EXPECT_EQ(entry.stored_name.Str(), e.stored) << n;
    EXPECT_EQ(entry.shown_name.Str(), e.shown) << n;
    EXPECT_EQ(entry.content_type.Str(), "application/x-test") << n;
    EXPECT_EQ(entry.size.Str(), e.size) << n;
    EXPECT_EQ(qvotest::ReadFile(SetFile(e.stored)), e.bytes) << n;
  }
}

TEST_P(RowAttachmentsTest, TheEditedSetIsKeptAndSavedWithoutGaps) {
  AddToRow(kRow, 1, "a.txt", "first");
  AddToRow(kRow, 2, "b.bin", kBinary);
  AddToRow(kRow, 3, "c.txt", "third");
  QVOioObjAttachPid store;
  ASSERT_EQ(Load(kRow, &store), 0);
  ASSERT_EQ(store.Remove(kSetKey, {"2"}), kNUOk);

  // The next request of the same editing finds the set and keeps the user's removal.
  QVOioObjAttachPid again;
  ASSERT_EQ(Load(kRow, &again), 0);
  QVOAttachEntry entry;
  EXPECT_EQ(again.GetEntry(2, &entry), kQVOErrAttachEntry);
  ASSERT_EQ(again.GetEntry(3, &entry), kNUOk);
  EXPECT_EQ(entry.shown_name.Str(), "c.txt");

  ASSERT_EQ(Save(kRow, &again), 0) << settings_.LogText();
  EXPECT_EQ(RowAttachments(kRow), (std::vector<std::string>{"1:a.txt:first", "2:c.txt:third"}));
  // Saving leaves the set in the store.
  EXPECT_EQ(qvotest::ReadFile(SetFile("att0003.txt")), "third");

  // A new editing numbers them 1 and 2 again.
  QVOioObjAttachPid fresh;
  ASSERT_EQ(Load(kRow, &fresh, "form2"), 0);
  EXPECT_EQ(fresh.LastNumber(), 2);
  EXPECT_EQ(qvotest::ReadFile(SetFile("att0002.txt", "form2")), "third");
}

TEST_P(RowAttachmentsTest, EmptyAndMissingSets) {
  // A row without attachments loads as an empty set that later loads keep.
  QVOioObjAttachPid empty;
  ASSERT_EQ(Load(kOtherRow, &empty), 0);
  EXPECT_EQ(empty.LastNumber(), 0);
  AddToRow(kOtherRow, 1, "late.txt", "added meanwhile");
  ASSERT_EQ(Load(kOtherRow, &empty), 0);
  EXPECT_EQ(empty.LastNumber(), 0);

  // Saving an emptied set deletes the row's attachments.
  AddToRow(kRow, 1, "a.txt", "a");
  AddToRow(kRow, 2, "b.txt", "b");
  QVOioObjAttachPid store;
  ASSERT_EQ(Load(kRow, &store, "edit"), 0);
  ASSERT_EQ(store.Remove(kSetKey, {"1", "2"}), kNUOk);
  ASSERT_EQ(Save(kRow, &store, "edit"), 0);
  EXPECT_TRUE(RowAttachments(kRow).empty());

  // A set that was never made saves nothing, and the other row keeps its attachments.
  AddToRow(kRow, 1, "a.txt", "a");
  QVOioObjAttachPid missing;
  ASSERT_EQ(Save(kRow, &missing, "neverused"), 0);
  EXPECT_TRUE(RowAttachments(kRow).empty());
  EXPECT_EQ(RowAttachments(kOtherRow), (std::vector<std::string>{"1:late.txt:added meanwhile"}));

  // Without a row id (a new row) nothing is listed and no set is written.
  QVOioObjAttachPid fresh;
  for (const char* row : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_EQ(Load(row, &fresh, "newrow"), 0);
    EXPECT_EQ(fresh.LastNumber(), 0);
  }
  EXPECT_EQ(fresh.Load(kSetKey), kNUErrMissing);
}

TEST_P(RowAttachmentsTest, UploadedAndTakenOverFilesGoInWithTheirBytes) {
  QVOioObjAttachPid store;
  ASSERT_EQ(store.SetPageId("123456789"), kNUOk);
  ASSERT_EQ(store.SetArea("form"), kNUOk);
  const std::string key = std::string(kSetKey) + "_2";
  ASSERT_EQ(store.Add(Upload(kBinary).c_str(), "C:\\dir\\scan.png", "image/png", key.c_str(), 0,
                      nullptr, false),
            kNUOk);
  // Long-text content goes in through the content file, byte for byte.
  ASSERT_EQ(store.Add(Upload("text\r\n\x83\x5C").c_str(), "memo.txt", "text/plain", key.c_str(), 0,
                      "16", false),
            kNUOk);
  // An entry taken over from another area points at that area's file.
  QVOioObjAttachPid other;
  ASSERT_EQ(other.SetPageId("123456789"), kNUOk);
  ASSERT_EQ(other.SetArea("copyfrom"), kNUOk);
  ASSERT_EQ(other.Add(Upload("from elsewhere").c_str(), "far.doc", "application/msword", "src", 0,
                      nullptr, false),
            kNUOk);
  ASSERT_EQ(store.Load(key.c_str()), kNUOk);
  ASSERT_EQ(store.ImportEntries("copyfrom", "src"), kNUOk);
  ASSERT_EQ(store.Store(), kNUOk);

  // The page id reaches the store that the save is given.
  QVOioObjAttachPid saving;
  ASSERT_EQ(Save(kRow, &saving, "form", "2", "123456789"), 0) << settings_.LogText();
  EXPECT_EQ(RowAttachments(kRow),
            (std::vector<std::string>{"1:scan.png:" + kBinary, "2:memo.txt:text\r\n\x83\x5C",
                                      "3:far.doc:from elsewhere"}));
}

TEST_P(RowAttachmentsTest, RowIdsThatCannotStandInSqlAreRefused) {
  struct Case {
    const char* row;
    const char* area;
    int status;
  } cases[] = {{"0123456789abc", "long", kCdDBErrIdLength}, {"a'b", "quote", kCdDBErrIdUnsafe}};
  for (const Case& c : cases) {
    QVOioObjAttachPid store;
    EXPECT_EQ(Load(c.row, &store, c.area), c.status) << c.row;
    // Saving escapes the id for the delete, and the insert refuses it.
    ASSERT_EQ(store.Add(Upload("x").c_str(), "x.txt", "text/plain", kSetKey, 0, nullptr, false),
              kNUOk);
    EXPECT_EQ(Save(c.row, &store, c.area), kWnErrRowAttAdd) << c.row;
  }
}

TEST_P(RowAttachmentsTest, FailuresGiveTheirStatusAndALogLine) {
  QVOioObjAttachPid store;
  EXPECT_EQ(LoadRowAttachments(conn_.get(), "form", "nosuchtable", kSetKey, kRow, &store),
            kWnErrRowAttList);
  EXPECT_NE(settings_.LogText().find("id=[row000000001]"), std::string::npos)
      << settings_.LogText();
  ASSERT_EQ(conn_->Rollback(), 0);
  EXPECT_EQ(Load(kRow, &store, "a/b"), kQVOErrAttachArea);
  EXPECT_EQ(LoadRowAttachments(conn_.get(), "form", table_id_.c_str(), "", kRow, &store),
            kQVOErrAttachKey);

  // A file that cannot be written is left out; the others still reach the user.
  AddToRow(kRow, 1, "blocked.txt", "1");
  AddToRow(kRow, 2, "fine.txt", "2");
  std::filesystem::create_directories(SetFile("att0001.txt", "blocked"));
  QVOioObjAttachPid blocked;
  ASSERT_EQ(Load(kRow, &blocked, "blocked"), 0);
  EXPECT_EQ(blocked.LastNumber(), 2);
  EXPECT_EQ(qvotest::ReadFile(SetFile("att0002.txt", "blocked")), "2");
  EXPECT_NE(settings_.LogText().find("id=[row000000001] db=["), std::string::npos);
  ASSERT_EQ(conn_->Rollback(), 0);

  struct Case {
    const char* name;
    const char* column;
    const char* area;
    const char* page_id;
    int status;
  } cases[] = {
      {"no such column", "COL000000009", "form", nullptr, kWnErrRowAttDelete},
      {"column not physical", "ID", "form", nullptr, kWnErrRowAttDelete},
      {"empty area", kColumn, "", nullptr, kWnErrRowAttArea},
      {"bad page id", kColumn, "form", "12", kQVOErrArgument},
  };
  for (const Case& c : cases) {
    QVOioObjAttachPid saving;
    EXPECT_EQ(SaveRowAttachments(conn_.get(), c.area, table_id_.c_str(), kRow, c.column, "sv_",
                                 nullptr, c.page_id, &saving),
              c.status)
        << c.name;
    ASSERT_EQ(conn_->Rollback(), 0);
  }
  // An attachment of a row that is not in the data table is refused by the foreign key.
  ASSERT_EQ(store.SetArea("form"), kNUOk);
  ASSERT_EQ(store.Add(Upload("x").c_str(), "x.txt", "text/plain", kSetKey, 0, nullptr, false),
            kNUOk);
  EXPECT_EQ(Save("row000000099", &store), kWnErrRowAttAdd);
  EXPECT_NE(settings_.LogText().find("tid=[" + table_id_ + "]"), std::string::npos);
}

CDDB_INSTANTIATE_BACKENDS(RowAttachmentsTest);

}  // namespace
