/*
 * Exercises CdSysDBDynamicAtt, which stores and reads attachments for one column of a data table,
 * on each backend that CDDB_INSTANTIATE_BACKENDS sets up. The fixture builds a data table and its
 * attachment table through CdSysDBTableDef and inserts two data rows, so every test starts with
 * rows to hang attachments on. Tests add files from disk or from content paths, then list them,
 * read them in pieces, save them to files and remove them. They check that bytes come back
 * unchanged and that sizes and names come back. They also check that missing rows, unreadable
 * files and malformed ids or column names each get their own status code.
 */
#include "cddb/CdSysDBDynamicAtt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "TempDir.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBTableDef.h"

namespace {

// The table id used by the fixture's table helpers and by every CdSysDBDynamicAtt built here;
// setup and the objects must agree on it.
constexpr const char* kTableId = "t1";
// Twelve characters long, which the id checks accept; the last test shows a thirteen-character id
// gets kCdDBErrIdLength.
constexpr const char* kRow = "row000000001";
// A second data row, so listing and removal can be shown to touch only the row asked for.
constexpr const char* kOtherRow = "row000000002";

class CdSysDBDynamicAttTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    // If the base setup skipped the test or failed fatally, the connection and prefix cannot be
    // relied on, so table building stops here.
    if (IsSkipped() || HasFatalFailure()) return;
    DataTable(kTableId);
    // table_ names the attachment table of column COL000000003; the tests count its rows with raw
    // SQL to check adds and removes.
    table_ = AttachmentTable(kTableId, "COL000000003");
    CdSysDBTableDef def;
    def.prefix = prefix_;
    def.table_id = kTableId;
    // The data table is made before its attachment table, whose rows point at data rows; the last
    // check of AttachmentsGoWithTheirDataRow sees an unknown row refused. The 3 passed next is the
    // column number that COL000000003 spells out.
    ASSERT_EQ(def.CreateDataTable(conn_.get()), 0) << conn_->GetErrorMessage();
    ASSERT_EQ(CdSysDBTableDef::CreateAttachmentTable(conn_.get(), prefix_.c_str(), kTableId, 3), 0)
        << conn_->GetErrorMessage();
    // Each data row gets only an ID; attachments need an existing row to hang on.
    for (const char* id : {kRow, kOtherRow}) {
      Exec("INSERT INTO " + prefix_ + "_TBL" + kTableId + " (ID) VALUES ('" + id + "')");
    }
  }

  // Built with the same prefix, table id and column as SetUp, so each test's object works on the
  // tables made there.
  CdSysDBDynamicAtt Attachments() {
    return CdSysDBDynamicAtt(prefix_.c_str(), conn_->Dialect(), kTableId, "COL000000003");
  }

  std::string table_;
  // Scratch directory: File(name) gives a path inside it, and path() gives the directory itself,
  // which the tests use as something that exists but cannot be read as a file.
  qvotest::TempDir files_;
};

// Adds attachments out of id order and across two rows. It then checks that listing one row comes
// back sorted by ATTACH_ID with byte counts, and that saving restores the exact bytes with mode
// 0644. It also checks the codes for an unknown attach id, an unwritable path and an unsafe column
// list.
TEST_P(CdSysDBDynamicAttTest, ListedInAttachIdOrderWithTheirSizes) {
  // Bytes that text handling would change: a zero byte, a Shift_JIS 0x5C, a line break.
  std::string bytes("a\0b\x83\x5C\r\n\xff", 8);
  // Eight bytes, so the listed binsize for attach id 3 must be 8.
  qvotest::WriteFile(files_.File("3.bin"), bytes);
  qvotest::WriteFile(files_.File("1.bin"), "one");
  // An empty file still makes an attachment row, listed with size 0.
  qvotest::WriteFile(files_.File("empty.bin"), "");
  CdSysDBDynamicAtt attachments = Attachments();
  struct Add {
    const char* row;
    int attach_id;
    const char* file;
    const char* name;
  } adds[] = {
      {kRow, 3, "3.bin", "three's.bin"},
      {kRow, 1, "1.bin", "\x83\x5C.txt"},
      {kOtherRow, 1, "1.bin", "other"},
      {kRow, 2, "empty.bin", "empty"},
  };
  // Ids go in as 3 and 1, then 1 on the other row, then 2, so a listing sorted 1, 2, 3 cannot come
  // from insertion order.
  for (const Add& a : adds) {
    ASSERT_EQ(attachments.AddAttachment(conn_.get(), a.row, files_.File(a.file).c_str(), a.name,
                                        "application/octet-stream", a.attach_id, nullptr),
              0)
        << a.name << ": " << conn_->GetErrorMessage();
  }
  // Lists kRow only: kOtherRow's attachment must not appear, hence 3 rows, not 4.
  ASSERT_EQ(attachments.ListAttachments(conn_.get(), kRow), 0);
  ASSERT_EQ(attachments.GetRowCount(), 3);
  const char* expected[][3] = {
      {"1", "\x83\x5C.txt", "3"}, {"2", "empty", "0"}, {"3", "three's.bin", "8"}};
  // Result rows are numbered from 1 to GetRowCount, and GetValueByName returns 1 when it finds the
  // column.
  for (int row = 1; row <= 3; ++row) {
    const char* value = nullptr;
    ASSERT_EQ(attachments.GetValueByName(row, "ATTACH_ID", &value), 1);
    EXPECT_EQ(std::string(value), expected[row - 1][0]) << row;
    ASSERT_EQ(attachments.GetValueByName(row, "DISPNAME", &value), 1);
    EXPECT_EQ(std::string(value), expected[row - 1][1]) << row;
    // The size is asked for as binsize; the expected values are 3, 0 and 8 for the files written
    // above.
    ASSERT_EQ(attachments.GetValueByName(row, "binsize", &value), 1);
    EXPECT_EQ(std::string(value), expected[row - 1][2]) << row;
  }

  // Round trip of the 8 raw bytes: equality shows no byte was converted.
  ASSERT_EQ(attachments.SaveAttachmentToFile(conn_.get(), kRow, 3, files_.File("out").c_str()), 0);
  EXPECT_EQ(qvotest::ReadFile(files_.File("out")), bytes);
  struct stat info {};
  ASSERT_EQ(stat(files_.File("out").c_str(), &info), 0);
  // Only the permission bits are compared.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Writes to the same path; reading back "one" shows the earlier 8 bytes were replaced, not
  // appended to.
  ASSERT_EQ(attachments.SaveAttachmentTextToFile(conn_.get(), kRow, 1, files_.File("out").c_str()),
            0);
  EXPECT_EQ(qvotest::ReadFile(files_.File("out")), "one");
  // Attach id 9 was never added on kRow, which is reported as kCdDBErrNoSuchRow.
  EXPECT_EQ(attachments.SaveAttachmentToFile(conn_.get(), kRow, 9, files_.File("out").c_str()),
            kCdDBErrNoSuchRow);
  // A path under a missing directory cannot be opened, which gives the write error code.
  EXPECT_EQ(attachments.SaveAttachmentTextToFile(conn_.get(), kRow, 1,
                                                 files_.File("no/such/dir/out").c_str()),
            kCdDBErrWriteAttachment);

  std::vector<std::string> values;
  // Values come back in the order the columns were asked for, MIMETYPE before DISPNAME.
  ASSERT_EQ(
      attachments.GetAttachmentColumns(conn_.get(), kRow, 1, {"MIMETYPE", "DISPNAME"}, &values), 0);
  EXPECT_EQ(values, (std::vector<std::string>{"application/octet-stream", "\x83\x5C.txt"}));
  EXPECT_EQ(attachments.GetAttachmentColumns(conn_.get(), kRow, 7, {"DISPNAME"}, &values),
            kCdDBErrNoSuchRow);
  // A column entry holding a comma and a subquery is refused as an unsafe id, and values is empty
  // afterwards.
  EXPECT_EQ(
      attachments.GetAttachmentColumns(conn_.get(), kRow, 1, {"DISPNAME,(SELECT 1)"}, &values),
      kCdDBErrIdUnsafe);
  EXPECT_TRUE(values.empty());
}

// Adds from a content path instead of a source file and checks that the stored bytes equal the
// file's. A missing path or a directory cannot be read, and giving both a file and a content path
// is refused. AddAttachmentEx writes given column values and reports a repeated attach id as a
// duplicate key.
TEST_P(CdSysDBDynamicAttTest, ContentFilesGoInAsTheirBytes) {
  // The \\x41 is a literal backslash followed by x41, so any unescaping on the way in would alter
  // the bytes.
  std::string text = "line 1\r\n\x83\x5C\\x41";
  qvotest::WriteFile(files_.File("content.txt"), text);
  CdSysDBDynamicAtt attachments = Attachments();
  // The file argument is nullptr and the last argument names the content file that supplies the
  // bytes.
  ASSERT_EQ(attachments.AddAttachment(conn_.get(), kRow, nullptr, "c.txt", "text/plain", 1,
                                      files_.File("content.txt").c_str()),
            0)
      << conn_->GetErrorMessage();
  ASSERT_EQ(attachments.SaveAttachmentToFile(conn_.get(), kRow, 1, files_.File("out").c_str()), 0);
  EXPECT_EQ(qvotest::ReadFile(files_.File("out")), text);
  EXPECT_EQ(attachments.AddAttachment(conn_.get(), kRow, nullptr, "c.txt", "text/plain", 2,
                                      files_.File("missing").c_str()),
            kCdDBErrReadAttachment);
  // The scratch directory exists but cannot be read as content, and it gets the same code as a
  // missing path.
  EXPECT_EQ(attachments.AddAttachment(conn_.get(), kRow, nullptr, "c.txt", "text/plain", 2,
                                      files_.path().c_str()),
            kCdDBErrReadAttachment);
  // A source file and a content path given together is an argument error.
  EXPECT_EQ(attachments.AddAttachment(conn_.get(), kRow, files_.File("content.txt").c_str(),
                                      "c.txt", "text/plain", 2, files_.File("content.txt").c_str()),
            kCdDBErrArgument);

  // Attach id 3, with the ATTACH_BIN column set from a string rather than a file.
  ASSERT_EQ(attachments.AddAttachmentEx(conn_.get(), kRow, "x.txt", "text/plain", 3, {"ATTACH_BIN"},
                                        {"plain text"}),
            0)
      << conn_->GetErrorMessage();
  // Clears the last error so the check after the duplicate sees a value that this call set.
  SetLastDBError(0);
  EXPECT_EQ(attachments.AddAttachmentEx(conn_.get(), kRow, "x.txt", "text/plain", 3, {"ATTACH_BIN"},
                                        {"again"}),
            kCdDBErrDuplicateKey);
  EXPECT_EQ(GetLastDBError(), kCdDBErrDuplicateKey);
  // One column name with no values is refused as an argument error.
  EXPECT_EQ(
      attachments.AddAttachmentEx(conn_.get(), kRow, "x.txt", "text/plain", 4, {"ATTACH_BIN"}, {}),
      kCdDBErrArgument);
}

// Shows that removing a data row removes its attachments and that RemoveAttachment deletes by a
// named column or by row ID. An unsafe column expression is refused, and so is an attachment for
// an unknown row.
TEST_P(CdSysDBDynamicAttTest, AttachmentsGoWithTheirDataRow) {
  qvotest::WriteFile(files_.File("a.bin"), "a");
  CdSysDBDynamicAtt attachments = Attachments();
  // Two attachments on each row, four in all.
  for (const char* row : {kRow, kOtherRow}) {
    for (int n = 1; n <= 2; ++n) {
      ASSERT_EQ(attachments.AddAttachment(conn_.get(), row, files_.File("a.bin").c_str(), "a",
                                          "text/plain", n, nullptr),
                0);
    }
  }
  // A plain CdSysDBDynamic on the same table, with no view, used only to delete the data row.
  CdSysDBDynamic rows(prefix_.c_str(), conn_->Dialect(), nullptr, kTableId);
  // Removing kRow leaves 2 of the 4 attachments, none of them kRow's.
  ASSERT_EQ(rows.RemoveRecord(conn_.get(), nullptr, kRow), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "2");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_ + " WHERE ID='" + kRow + "'"), "0");

  // kRow's attachments are already gone, so ATTACH_ID 1 matches only kOtherRow's first one,
  // leaving 1.
  ASSERT_EQ(attachments.RemoveAttachment(conn_.get(), "ATTACH_ID", "1"), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "1");
  // With a null column the value is matched as the row ID, removing kOtherRow's last attachment.
  ASSERT_EQ(attachments.RemoveAttachment(conn_.get(), nullptr, kOtherRow), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "0");
  // A column expression with spaces and OR is refused as unsafe.
  EXPECT_EQ(attachments.RemoveAttachment(conn_.get(), "ID OR 1=1 OR ID", "x"), kCdDBErrIdUnsafe);
  // An attachment of a row that does not exist is refused by the foreign key.
  EXPECT_NE(attachments.AddAttachment(conn_.get(), "nosuchrow", files_.File("a.bin").c_str(), "a",
                                      "text/plain", 1, nullptr),
            0);
}

// Bytes that repeat no piece and hold every byte value.
std::string Pattern(size_t size) {
  // Each byte is the top 8 bits of a 32-bit state updated by multiply-and-add with unsigned
  // wrap-around. The fixed start makes every call with the same size give the same bytes, so the
  // last check can rebuild the expected data.
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Sizes 0, exactly 1 MiB, 1 MiB plus one and just over 3 MiB are each stored, read back as info,
// read through a sink and saved to a file, all compared byte for byte. The sink must never see a
// piece larger than 1 MiB.
TEST_P(CdSysDBDynamicAttTest, FilesGoInAndComeOutInPiecesByteForByte) {
  CdSysDBDynamicAtt attachments = Attachments();
  constexpr size_t kMiB = size_t{1} << 20;
  const size_t sizes[] = {0, kMiB, kMiB + 1, 3 * kMiB + 12345};
  // Bumped before each add, so sizes[i] is stored under attach id i + 1; the final read relies on
  // this.
  int attach_id = 0;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes = Pattern(size);
    qvotest::WriteFile(files_.File("in"), bytes);
    ++attach_id;
    ASSERT_EQ(attachments.AddAttachment(conn_.get(), kRow, files_.File("in").c_str(), "f.bin",
                                        "application/pdf", attach_id, nullptr),
              0)
        << conn_->GetErrorMessage();

    // The start values differ from the expected ones, so a call that fills nothing would fail.
    std::string dispname = "x";
    std::string mimetype = "x";
    // -1 is never a size, so a 0 for the empty file shows the call set it.
    int64_t stored = -1;
    ASSERT_EQ(
        attachments.GetAttachmentInfo(conn_.get(), kRow, attach_id, &dispname, &mimetype, &stored),
        0);
    EXPECT_EQ(dispname, "f.bin");
    EXPECT_EQ(mimetype, "application/pdf");
    EXPECT_EQ(stored, static_cast<int64_t>(size));

    std::string read;
    size_t largest = 0;
    // The sink returns 0 to go on; it appends each piece and remembers the largest.
    ASSERT_EQ(attachments.ReadAttachment(conn_.get(), kRow, attach_id,
                                         [&](const char* piece, size_t length) {
                                           read.append(piece, length);
                                           largest = std::max(largest, length);
                                           return 0;
                                         }),
              0)
        << conn_->GetErrorMessage();
    // EXPECT_TRUE on == keeps gtest from printing megabytes of bytes when the check fails.
    EXPECT_TRUE(read == bytes);
    // No piece may exceed 1 MiB, whatever the total.
    EXPECT_LE(largest, kMiB);

    ASSERT_EQ(
        attachments.SaveAttachmentToFile(conn_.get(), kRow, attach_id, files_.File("out").c_str()),
        0);
    EXPECT_TRUE(qvotest::ReadFile(files_.File("out")) == bytes);
  }
  // Committed and read by another run, as the file delivery does.
  ASSERT_EQ(conn_->Commit(), 0);
  // A second connection, opened for reading, can only see the attachments because of the commit
  // above.
  std::unique_ptr<CdDBConnection> reader;
  ASSERT_EQ(Connect(CdDBAccess::kRead, &reader), 0);
  std::string read;
  ASSERT_EQ(attachments.ReadAttachment(reader.get(), kRow, attach_id,
                                       [&](const char* piece, size_t length) {
                                         read.append(piece, length);
                                         return 0;
                                       }),
            0);
  // After the loop attach_id is 4, so the expected bytes are Pattern of 3 MiB plus 12345.
  EXPECT_TRUE(read == Pattern(sizes[attach_id - 1]));
}

// The file is 3 MiB plus one byte, more than three 1 MiB pieces, so a sink failing on its second
// call stops the reading before the end. ReadAttachment returns the sink's -7 unchanged.
TEST_P(CdSysDBDynamicAttTest, AFailingSinkStopsTheReading) {
  qvotest::WriteFile(files_.File("in"), Pattern((size_t{3} << 20) + 1));
  CdSysDBDynamicAtt attachments = Attachments();
  ASSERT_EQ(
      attachments.AddAttachment(conn_.get(), kRow, files_.File("in").c_str(), "f", "x", 1, nullptr),
      0);
  int calls = 0;
  EXPECT_EQ(attachments.ReadAttachment(conn_.get(), kRow, 1,
                                       [&](const char*, size_t) { return ++calls == 2 ? -7 : 0; }),
            -7);
  EXPECT_EQ(calls, 2);
  // The connection goes on after the stopped reading.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "1");
}

// Covers reads of an attachment that does not exist and of one added with neither file nor
// content. It also covers adds from a path that cannot be stat'ed or cannot be read.
TEST_P(CdSysDBDynamicAttTest, MissingAttachmentsAndValuesAndFiles) {
  CdSysDBDynamicAtt attachments = Attachments();
  std::string dispname = "x";
  std::string mimetype = "x";
  // Non-zero start values: the failed lookup must still reset name, type and size.
  int64_t size = 5;
  EXPECT_EQ(attachments.GetAttachmentInfo(conn_.get(), kRow, 1, &dispname, &mimetype, &size),
            kCdDBErrNoSuchRow);
  EXPECT_EQ(dispname + mimetype, "");
  EXPECT_EQ(size, 0);
  int calls = 0;
  auto count = [&](const char*, size_t) { return ++calls, 0; };
  EXPECT_EQ(attachments.ReadAttachment(conn_.get(), kRow, 1, count), kCdDBErrNoSuchRow);
  EXPECT_EQ(attachments.SaveAttachmentToFile(conn_.get(), kRow, 1, files_.File("out").c_str()),
            kCdDBErrNoSuchRow);
  struct stat info {};
  // Nothing earlier in this test wrote out, so a file here could only come from the failed save.
  EXPECT_NE(stat(files_.File("out").c_str(), &info), 0) << "no file for a missing attachment";

  // An attachment without bytes is read as empty.
  ASSERT_EQ(attachments.AddAttachment(conn_.get(), kRow, nullptr, "none", "x", 1, nullptr), 0);
  // The sink is never called for an attachment with no bytes, so calls stays 0.
  EXPECT_EQ(attachments.ReadAttachment(conn_.get(), kRow, 1, count), 0);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(attachments.GetAttachmentInfo(conn_.get(), kRow, 1, &dispname, &mimetype, &size), 0);
  EXPECT_EQ(size, 0);

  // A file that cannot be read adds no row.
  struct Case {
    std::string path;
    int status;
  } cases[] = {{files_.File("missing"), kCdDBErrStatFile}, {files_.path(), kCdDBErrReadFile}};
  for (const Case& c : cases) {
    EXPECT_EQ(attachments.AddAttachment(conn_.get(), kRow, c.path.c_str(), "f", "x", 2, nullptr),
              c.status)
        << c.path;
    // Still 1: only the attachment without bytes from above.
    EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table_), "1") << c.path;
  }
}

// Runs each row-id operation with a 13-character id, an id with a quote and nullptr, expecting the
// length, unsafe and argument errors. It then builds objects on column names and a table id that
// the constructor refuses: GetTableName is empty and listing returns kCdDBErrNothing.
TEST_P(CdSysDBDynamicAttTest, IdsAndNamesAreCheckedBeforeTheStatement) {
  CdSysDBDynamicAtt attachments = Attachments();
  struct Case {
    const char* id;
    int status;
  } cases[] = {
      {"0123456789abc", kCdDBErrIdLength}, {"a'b", kCdDBErrIdUnsafe}, {nullptr, kCdDBErrArgument}};
  for (const Case& c : cases) {
    const char* shown = c.id == nullptr ? "(null)" : c.id;
    EXPECT_EQ(attachments.ListAttachments(conn_.get(), c.id), c.status) << shown;
    EXPECT_EQ(attachments.SaveAttachmentToFile(conn_.get(), c.id, 1, files_.File("o").c_str()),
              c.status)
        << shown;
    EXPECT_EQ(attachments.AddAttachment(conn_.get(), c.id, nullptr, "a", "b", 1, nullptr), c.status)
        << shown;
    std::string dispname;
    std::string mimetype;
    int64_t size = 0;
    EXPECT_EQ(attachments.GetAttachmentInfo(conn_.get(), c.id, 1, &dispname, &mimetype, &size),
              c.status)
        << shown;
    EXPECT_EQ(
        attachments.ReadAttachment(conn_.get(), c.id, 1, [](const char*, size_t) { return 0; }),
        c.status)
        << shown;
  }
  // Refused names include plain ID and the short COL1, not only names with stray characters.
  for (const char* column : {"ID", "COL1", "COL000000003;", "x"}) {
    CdSysDBDynamicAtt refused(prefix_.c_str(), conn_->Dialect(), kTableId, column);
    EXPECT_EQ(refused.GetTableName(), "") << column;
    EXPECT_EQ(refused.ListAttachments(conn_.get(), kRow), kCdDBErrNothing) << column;
  }
  // A table id with a space is refused at construction as well.
  CdSysDBDynamicAtt bad_table(prefix_.c_str(), conn_->Dialect(), "t 1", "COL000000003");
  EXPECT_EQ(bad_table.GetTableName(), "");
}

// Runs every TEST_P above once for each backend the macro sets up.
CDDB_INSTANTIATE_BACKENDS(CdSysDBDynamicAttTest);

}  // namespace
