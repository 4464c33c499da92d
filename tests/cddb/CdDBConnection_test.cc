/*
 * Checks CdDBConnection on each backend and, in the CdDBOpenTest cases, the opening of
 * connections. The fixture tests run statements through conn_ and check statuses, result reading,
 * bound binary and long-text values, piecewise binary writes, trace and error-log output,
 * transaction ends, script files, lock waits and a killed process. The open tests cover driver
 * selection, refused arguments, retries against a server that is down or busy, and the file modes
 * of a new SQLite database. Forked children report back through exit statuses or pipes, since
 * their gtest results stay in the child.
 */
#include "cddb/CdDBConnection.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "CdDBTestSupport.h"
#include "FileMode.h"
#include "TempDir.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUErrorLog.h"

namespace {

using cddbtest::BackendTest;

// Counts the occurrences of a text in a file.
int CountIn(const std::string& path, const std::string& text) {
  // Steps one character past each match, so overlapping occurrences count: "aa" is found twice in
  // "aaa".
  std::string content = qvotest::ReadFile(path);
  int count = 0;
  for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// Points the process error log at a file for the life of the object.
class ErrorLogTo {
 public:
  // Every error record of the process goes to the given file until the destructor sets the name
  // back to empty; copying is deleted so that reset happens once.
  explicit ErrorLogTo(const std::string& path) { NUSetErrorLogFile(path.c_str()); }
  ~ErrorLogTo() { NUSetErrorLogFile(""); }
  ErrorLogTo(const ErrorLogTo&) = delete;
  ErrorLogTo& operator=(const ErrorLogTo&) = delete;
};

class CdDBConnectionTest : public BackendTest {};

// Each failing statement must map to its status, set an error code and message, and leave the
// transaction usable; the cases run in order, which the check after the loop relies on.
TEST_P(CdDBConnectionTest, ErrorsMapToStatusesAndTheTransactionGoesOn) {
  std::string parent = Table("P");
  std::string child = Table("C");
  CreateTable(parent, "ID varchar(12) PRIMARY KEY");
  std::string name;
  // The dialect writes the five-character NAME column that the too-long case overflows.
  conn_->Dialect().AppendColumn({"NAME", "varchar", "5", ""}, &name);
  CreateTable(child, "ID varchar(12) PRIMARY KEY, PID varchar(12) REFERENCES " + parent + "(ID), " +
                         name + ", N decimal(9,0) NOT NULL");
  Exec("INSERT INTO " + parent + " VALUES ('p')");
  struct Case {
    std::string sql;
    int status;
  } cases[] = {
      {"INSERT INTO " + parent + " VALUES ('p')", kCdDBErrDuplicateKey},
      {"INSERT INTO " + child + " VALUES ('1','nope','a',1)", kCdDBErrConstraint},
      {"INSERT INTO " + child + " VALUES ('1','p','a',NULL)", kCdDBErrConstraint},
      {"INSERT INTO " + child + " VALUES ('1','p','abcdef',1)", kCdDBErrTooLong},
      {"SELEC 1", kCdDBErrSyntax},
      {"SELECT 1; SELECT 2", kCdDBErrSyntax},
      {"", kCdDBErrSyntax},
      {"SELECT * FROM " + Table("NOSUCH"), kCdDBErrStatement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conn_->Execute(c.sql.c_str(), nullptr, nullptr, nullptr, 0), c.status) << c.sql;
    EXPECT_NE(conn_->GetErrorCode(), 0) << c.sql;
    EXPECT_STRNE(conn_->GetErrorMessage(), "") << c.sql;
    // Only the duplicate key case sets kDuplicateKey.
    EXPECT_EQ(conn_->LastErrorIs(CdDBErrorKind::kDuplicateKey), c.status == kCdDBErrDuplicateKey)
        << c.sql;
  }
  // This reflects the last case, the select from a table that does not exist, which maps to
  // kCdDBErrStatement yet is classed as kTableMissing.
  EXPECT_TRUE(conn_->LastErrorIs(CdDBErrorKind::kTableMissing));
  EXPECT_EQ(conn_->Execute(nullptr, nullptr, nullptr, nullptr, 0), kCdDBErrArgument);
  // A failed statement undid only itself.
  Exec("INSERT INTO " + child + " VALUES ('1','p','abcde',1)");
  ASSERT_EQ(conn_->Commit(), 0);
  // One parent row: the duplicate insert added nothing and the first insert survived every
  // failure.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + parent), "1");
  EXPECT_EQ(QueryOne("SELECT NAME FROM " + child), "abcde");
}

// Only a text starting exactly with UPDATE or update, with no leading blank, turns zero affected
// rows into kCdDBErrNoRowUpdated; other spellings, deletes and DDL return kCdDBOk. An update that
// writes the same value still counts its row, as N=N shows.
TEST_P(CdDBConnectionTest, AnUpdateThatChangesNoRowIsReported) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY, N decimal(9,0)");
  Exec("INSERT INTO " + table + " VALUES ('1',1)");
  struct Case {
    std::string sql;
    int status;
    int affected;
  } cases[] = {
      {"UPDATE " + table + " SET N=2 WHERE ID='none'", kCdDBErrNoRowUpdated, 0},
      {"update " + table + " SET N=2 WHERE ID='none'", kCdDBErrNoRowUpdated, 0},
      {"Update " + table + " SET N=2 WHERE ID='none'", kCdDBOk, 0},
      {" UPDATE " + table + " SET N=2 WHERE ID='none'", kCdDBOk, 0},
      {"UPDATE " + table + " SET N=N WHERE ID='1'", kCdDBOk, 1},
      {"DELETE FROM " + table + " WHERE ID='none'", kCdDBOk, 0},
      {"CREATE TABLE " + Table("U") + " (A varchar(1))", kCdDBOk, 0},
  };
  tables_.push_back(Table("U"));
  for (const Case& c : cases) {
    EXPECT_EQ(conn_->Execute(c.sql.c_str(), nullptr, nullptr, nullptr, 0), c.status) << c.sql;
    EXPECT_EQ(conn_->GetRecordsAffected(), c.affected) << c.sql;
  }
}

// Field indices count from 0, so with two columns index 2 is out of range. A NULL comes back as a
// null pointer and an empty string as a non-null "" of length 0. At the end of the rows, values
// and MoveNext fail, while the field count stays until CloseRecordset.
TEST_P(CdDBConnectionTest, ReadsNullsEmptiesAndTheEndOfAResult) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY, NAME varchar(9)");
  Exec("INSERT INTO " + table + " VALUES ('1',NULL)");
  Exec("INSERT INTO " + table + " VALUES ('2','')");
  EXPECT_EQ(conn_->GetFieldCount(), 0);
  EXPECT_TRUE(conn_->IsEOF());
  Exec("SELECT ID,NAME FROM " + table + " ORDER BY ID");
  ASSERT_EQ(conn_->GetFieldCount(), 2);
  const char* name = nullptr;
  ASSERT_EQ(conn_->GetFieldName(&name, 1), 0);
  EXPECT_STRCASEEQ(name, "NAME");
  EXPECT_EQ(conn_->GetFieldName(&name, 2), kCdDBErrResult);
  // Seeded with values the call must overwrite.
  const char* value = "unset";
  size_t length = 9;
  ASSERT_FALSE(conn_->IsEOF());
  ASSERT_EQ(conn_->GetFieldValue(&value, &length, 1), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(conn_->GetFieldValue(&value, &length, 2), kCdDBErrResult);
  ASSERT_EQ(conn_->MoveNext(), 0);
  ASSERT_EQ(conn_->GetFieldValue(&value, &length, 1), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(conn_->MoveNext(), 0);
  EXPECT_TRUE(conn_->IsEOF());
  EXPECT_EQ(conn_->GetFieldValue(&value, &length, 0), kCdDBErrResult);
  EXPECT_EQ(conn_->MoveNext(), kCdDBErrMoveNext);
  EXPECT_EQ(conn_->GetFieldCount(), 2);
  ASSERT_EQ(conn_->CloseRecordset(), 0);
  EXPECT_EQ(conn_->GetFieldCount(), 0);
}

// The file and the long text given to Insert fill the ? placeholders of BIN and NOTE. Three rows
// cover a full value, an empty file with an empty text, and a row whose BIN is NULL.
TEST_P(CdDBConnectionTest, BinaryAndLongTextsAreBoundAndComeBackByteForByte) {
  std::string table = Table("B");
  CreateTable(table, std::string("ID varchar(12) PRIMARY KEY, BIN ") +
                         conn_->Dialect().BinaryType() + ", NOTE text, NAME varchar(40)");
  std::string binary;
  // Adding i/256 shifts each block of 256 bytes, so the content does not repeat with that period.
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7 + i / 256) % 256);
  std::string binary_path = dir_.File("in.bin");
  qvotest::WriteFile(binary_path, binary);
  // Shift_JIS with 0x5C second bytes (ソ, 表, 能), quotes, a backslash before a line break.
  const std::string sjis = "\x83\x5C\x95\x5C'\x94\x5C\\\n\"\\";
  std::string long_text;
  while (long_text.size() < 50000) long_text += sjis + "x";

  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetTableName(table.c_str());
  ASSERT_EQ(db.SetStrValue("ID",
                           "\x83\x5C"
                           "1"),
            0);
  ASSERT_EQ(db.SetValue("BIN", "?"), 0);
  ASSERT_EQ(db.SetValue("NOTE", "?"), 0);
  ASSERT_EQ(db.SetStrValue("NAME", sjis.c_str()), 0);
  ASSERT_EQ(db.Insert(conn_.get(), binary_path.c_str(), long_text.c_str()), 0)
      << conn_->GetErrorMessage();

  std::string empty_path = dir_.File("empty.bin");
  qvotest::WriteFile(empty_path, "");
  ASSERT_EQ(db.SetStrValue("ID", "2"), 0);
  ASSERT_EQ(db.Insert(conn_.get(), empty_path.c_str(), ""), 0) << conn_->GetErrorMessage();
  ASSERT_EQ(db.SetStrValue("ID", "3"), 0);
  // A file that does not exist leaves no row under ID 3, since the next insert with that id
  // succeeds, this time with BIN set to NULL.
  EXPECT_EQ(db.Insert(conn_.get(), dir_.File("missing").c_str(), ""), kCdDBErrStatFile);
  ASSERT_EQ(db.SetValue("BIN", nullptr), 0);
  ASSERT_EQ(db.SetStrValue("NOTE", ""), 0);
  ASSERT_EQ(db.Insert(conn_.get(), nullptr, nullptr), 0) << conn_->GetErrorMessage();

  // The byte length function gives 100000 for the file, 0 for an empty value and NULL for a NULL
  // value, which the size column of the cases checks.
  std::string select = std::string("SELECT BIN,NOTE,NAME,") +
                       conn_->Dialect().ByteLengthFunction() + "(BIN) FROM " + table +
                       " WHERE ID=?";
  struct Case {
    const char* id;
    std::string bytes;
    std::string note;
    const char* size;
  } cases[] = {
      {"\x83\x5C"
       "1",
       binary, long_text, "100000"},
      {"2", "", "", "0"},
      {"3", "", "", nullptr},
  };
  for (const Case& c : cases) {
    // The id is passed as the text parameter bound to WHERE ID=?.
    ASSERT_EQ(conn_->Execute(select.c_str(), c.id, nullptr, nullptr, 0), 0)
        << conn_->GetErrorMessage();
    ASSERT_FALSE(conn_->IsEOF()) << c.id;
    std::string out_path = dir_.File("out.bin");
    ASSERT_EQ(conn_->GetFieldToFile(0, out_path.c_str()), 0);
    // EXPECT_TRUE on == keeps a mismatch from printing 100000 bytes.
    EXPECT_TRUE(qvotest::ReadFile(out_path) == c.bytes) << c.id;
    const char* value = nullptr;
    size_t length = 0;
    ASSERT_EQ(conn_->GetFieldValue(&value, &length, 1), 0);
    EXPECT_TRUE(std::string(value, length) == c.note) << c.id;
    ASSERT_EQ(conn_->GetFieldValue(&value, &length, 2), 0);
    EXPECT_EQ(std::string(value, length), sjis) << c.id;
    ASSERT_EQ(conn_->GetFieldValue(&value, &length, 3), 0);
    if (c.size == nullptr) {
      EXPECT_EQ(value, nullptr) << c.id;
    } else {
      EXPECT_STREQ(value, c.size) << c.id;
    }
  }
  // Past the only row, reading BIN to a file fails with kCdDBErrReadBinary.
  ASSERT_EQ(conn_->MoveNext(), 0);
  EXPECT_EQ(conn_->GetFieldToFile(0, dir_.File("x").c_str()), kCdDBErrReadBinary);
}

// A value written from a file goes in as pieces of kCdDBBinaryPieceSize, and a write that fails
// leaves the old value whole.
TEST_P(CdDBConnectionTest, BinaryValuesAreReplacedInPiecesOrKeptWhole) {
  std::string table = Table("BIN");
  // A value may not reach 1.5 MiB: a file of 2 MiB fails after its first piece went in.
  CreateTable(table, std::string("ID varchar(12) PRIMARY KEY, BIN ") +
                         conn_->Dialect().BinaryType() + " CHECK (" +
                         conn_->Dialect().ByteLengthFunction() + "(BIN) < 1500000)");
  Exec("INSERT INTO " + table + " (ID) VALUES ('a')");
  // Collects the pieces the reader hands over, returning 0 for each; a NULL value hands no piece
  // at all, so the seed must be cleared first.
  auto read = [&](const char* where, std::string* bytes) {
    bytes->clear();
    return conn_->ReadBinary(table.c_str(), "BIN", where, [&](const char* piece, size_t length) {
      bytes->append(piece, length);
      return 0;
    });
  };
  std::string bytes = "x";
  ASSERT_EQ(read("ID='a'", &bytes), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(bytes, "") << "NULL hands nothing";

  // Three bytes more than a piece, so the write needs a second, short piece; the i/4096 term keeps
  // the bytes from repeating every 256.
  std::string large(kCdDBBinaryPieceSize + 3, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  qvotest::WriteFile(dir_.File("large"), large);
  qvotest::WriteFile(dir_.File("small"), "xy");
  qvotest::WriteFile(dir_.File("too large"), std::string(2 * kCdDBBinaryPieceSize, 'z'));
  // small is written last, so the stored value is xy, which each failing case below must leave in
  // place.
  for (const char* file : {"large", "small"}) {
    ASSERT_EQ(conn_->WriteBinaryFromFile(table.c_str(), "BIN", "ID='a'", dir_.File(file).c_str()),
              0)
        << file << ": " << conn_->GetErrorMessage();
    ASSERT_EQ(read("ID='a'", &bytes), 0);
    EXPECT_TRUE(bytes == qvotest::ReadFile(dir_.File(file))) << file;
  }

  struct Case {
    const char* where;
    std::string file;
    int status;
  } cases[] = {
      {"ID='none'", "small", kCdDBErrNoSuchRow},
      {"ID='a'", "missing", kCdDBErrStatFile},
      {"ID='a'", "too large", kCdDBErrConstraint},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conn_->WriteBinaryFromFile(table.c_str(), "BIN", c.where, dir_.File(c.file).c_str()),
              c.status)
        << c.file;
    ASSERT_EQ(read("ID='a'", &bytes), 0) << c.file << ": " << conn_->GetErrorMessage();
    EXPECT_EQ(bytes, "xy") << c.file;
  }
  EXPECT_EQ(read("ID='none'", &bytes), kCdDBErrNoSuchRow);
}

// A connection without a trace file sends only failures to the error log, as one record with one
// Error line and without the SQL text. With a trace file, each statement, its parameter, its time
// and its change count are written there, and a failing statement's text is cut to 6999
// characters.
TEST_P(CdDBConnectionTest, TraceLinesGoToTheTraceFile) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY");
  // Closed so that the connections below open after the error log points at the file.
  conn_.reset();
  std::string error_log = dir_.File("error.log");
  ErrorLogTo log(error_log);

  std::unique_ptr<CdDBConnection> quiet;
  ASSERT_EQ(Connect(CdDBAccess::kWrite, &quiet), 0);
  ASSERT_EQ(quiet->Execute(("INSERT INTO " + table + " VALUES ('0')").c_str(), nullptr, nullptr,
                           nullptr, 0),
            0);
  EXPECT_EQ(qvotest::ReadFile(error_log), "");
  EXPECT_NE(quiet->Execute("SELEC 1", nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(CountIn(error_log, "******************************[0]\n"), 1);
  EXPECT_EQ(CountIn(error_log, "Error      ["), 1);
  EXPECT_EQ(CountIn(error_log, "SELEC 1"), 0);
  ASSERT_EQ(quiet->Commit(), 0);
  quiet.reset();

  CdDBConnectionSettings settings;
  settings.trace_file = dir_.File("trace.log");
  ASSERT_EQ(Connect(CdDBAccess::kWrite, &conn_, 0, settings), 0);
  std::string insert = "INSERT INTO " + table + " VALUES (?)";
  ASSERT_EQ(conn_->Execute(insert.c_str(), "1", nullptr, nullptr, 0), 0);
  std::string trace = qvotest::ReadFile(settings.trace_file);
  EXPECT_NE(trace.find(" " + insert + "\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" param=[1]\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" msec\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" changes record [1] (insert or update or delete)\n"), std::string::npos)
      << trace;

  std::string long_sql =
      "SELECT COUNT(*) FROM " + table + " WHERE ID<>'" + std::string(7000, 'x') + "'";
  ASSERT_EQ(conn_->Execute(long_sql.c_str(), nullptr, nullptr, nullptr, 0), 0);
  // No run of ten x appears in the trace of the long statement that succeeded.
  EXPECT_EQ(CountIn(settings.trace_file, "xxxxxxxxxx"), 0);
  std::string bad =
      "SELECT * FROM " + Table("NOSUCH") + " WHERE ID<>'" + std::string(7000, 'y') + "'";
  EXPECT_EQ(conn_->Execute(bad.c_str(), nullptr, nullptr, nullptr, 0), kCdDBErrStatement);
  EXPECT_EQ(CountIn(settings.trace_file, "DB access:sql[" + bad.substr(0, 6999) + "]sts["), 1);
  EXPECT_EQ(CountIn(settings.trace_file, bad.substr(0, 7000)), 0);
  // The error record follows the log writer, which the trace left on the trace file.
  EXPECT_EQ(CountIn(settings.trace_file, "Error      ["), 1);
  EXPECT_EQ(CountIn(error_log, "Error      ["), 1);
}

// Rollback drops the first insert, Commit keeps the second, and Close without Commit drops the
// third; Commit on a closed connection fails with kCdDBErrCommit. A fresh read connection then
// finds only the kept row.
TEST_P(CdDBConnectionTest, CommitKeepsRollbackAndCloseUndo) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY");
  Exec("INSERT INTO " + table + " VALUES ('rolled back')");
  ASSERT_EQ(conn_->Rollback(), 0);
  Exec("INSERT INTO " + table + " VALUES ('kept')");
  ASSERT_EQ(conn_->Commit(), 0);
  Exec("INSERT INTO " + table + " VALUES ('closed')");
  ASSERT_EQ(conn_->Close(), 0);
  EXPECT_FALSE(conn_->IsOpen());
  EXPECT_EQ(conn_->Commit(), kCdDBErrCommit);
  ASSERT_EQ(Connect(CdDBAccess::kRead, &conn_), 0);
  CdDB db(prefix_.c_str(), conn_->Dialect());
  db.SetSQL(("SELECT ID FROM " + table).c_str());
  ASSERT_EQ(db.Select(conn_.get(), 0, 0), 0);
  ASSERT_EQ(db.GetRowCount(), 1);
  const char* value = nullptr;
  ASSERT_EQ(db.GetValue(1, 0, &value), 0);
  EXPECT_STREQ(value, "kept");
}

TEST_P(CdDBConnectionTest, ScriptFilesRunInTheTransaction) {
  std::string script = dir_.File("schema.sql");
  qvotest::WriteFile(script, "CREATE TABLE " + Table("S1") + " (A varchar(3));\n" +
                                 "CREATE TABLE " + Table("S2") + " (B varchar(3));\n" +
                                 "INSERT INTO " + Table("S1") + " VALUES ('a');\n");
  tables_.push_back(Table("S1"));
  tables_.push_back(Table("S2"));
  ASSERT_EQ(conn_->ExecuteScriptFile(script.c_str()), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(QueryOne("SELECT A FROM " + Table("S1")), "a");
  // The rollback also drops the tables the script created, so S1 no longer exists.
  ASSERT_EQ(conn_->Rollback(), 0);
  EXPECT_NE(conn_->Execute(("SELECT A FROM " + Table("S1")).c_str(), nullptr, nullptr, nullptr, 0),
            0);
  EXPECT_TRUE(conn_->LastErrorIs(CdDBErrorKind::kTableMissing));
  EXPECT_EQ(conn_->ExecuteScriptFile(dir_.File("missing.sql").c_str()), kCdDBErrOpenFile);
  qvotest::WriteFile(script, "CREATE TABLE " + Table("S1") + " (A varchar(3));\nSELEC 1;\n");
  // The syntax error is in the second statement; the S1 the first one created is undone, so
  // creating S1 again below succeeds.
  EXPECT_EQ(conn_->ExecuteScriptFile(script.c_str()), kCdDBErrSyntax);
  // The failed script left nothing behind, and the transaction goes on.
  Exec("CREATE TABLE " + Table("S1") + " (A varchar(3))");
  ASSERT_EQ(conn_->Commit(), 0);
}

// A conflicting update must end in a status instead of waiting forever: a timeout when one side
// simply holds the lock, kCdDBErrDeadlock when the wait can never succeed.
TEST_P(CdDBConnectionTest, LockWaitsEndInATimeOutOrAVictim) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY, N decimal(9,0)");
  Exec("INSERT INTO " + table + " VALUES ('1',0)");
  Exec("INSERT INTO " + table + " VALUES ('2',0)");
  ASSERT_EQ(conn_->Commit(), 0);
  std::string update1 = "UPDATE " + table + " SET N=N+1 WHERE ID='1'";
  std::string update2 = "UPDATE " + table + " SET N=N+1 WHERE ID='2'";

  // conn_ holds the lock (SQLite: the write lock of its run; PostgreSQL: row 1).
  Exec(update1);
  std::unique_ptr<CdDBConnection> waiting;
  ASSERT_EQ(Connect(CdDBAccess::kRead, &waiting, 1), 0);
  // conn_ still holds the lock, so this update must give up with kCdDBErrTimeout.
  EXPECT_EQ(waiting->Execute(update1.c_str(), nullptr, nullptr, nullptr, 0), kCdDBErrTimeout);
  ASSERT_EQ(waiting->Rollback(), 0);
  ASSERT_EQ(conn_->Rollback(), 0);

  if (!IsPg()) {
    // A read run that has read, then writes after another run committed, can never win.
    conn_.reset();
    ASSERT_EQ(QueryOneOn(waiting.get(), "SELECT N FROM " + table + " WHERE ID='1'"), "0");
    std::unique_ptr<CdDBConnection> writer;
    ASSERT_EQ(Connect(CdDBAccess::kWrite, &writer), 0);
    ASSERT_EQ(writer->Execute(update2.c_str(), nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(writer->Commit(), 0);
    ASSERT_EQ(writer->Close(), 0);
    EXPECT_EQ(waiting->Execute(update1.c_str(), nullptr, nullptr, nullptr, 0), kCdDBErrDeadlock);
    return;
  }
  // Two runs that each wait for the other's row: the server picks one as the victim.
  std::unique_ptr<CdDBConnection> other;
  ASSERT_EQ(Connect(CdDBAccess::kWrite, &other), 0);
  Exec(update1);
  ASSERT_EQ(other->Execute(update2.c_str(), nullptr, nullptr, nullptr, 0), 0);
  int other_rc = 0;
  std::thread crossing([&] {
    other_rc = other->Execute(update1.c_str(), nullptr, nullptr, nullptr, 0);
    // The victim rolls back at once, releasing its row so the other update can finish.
    if (other_rc != 0) static_cast<void>(other->Rollback());
  });
  int rc = conn_->Execute(update2.c_str(), nullptr, nullptr, nullptr, 0);
  if (rc != 0) {
    // If conn_ is the victim, its rollback releases row 1 for the thread's update, letting join
    // return.
    EXPECT_EQ(conn_->Rollback(), 0);
  }
  crossing.join();
  // Exactly one of the two must be the victim.
  EXPECT_TRUE((rc == kCdDBErrDeadlock && other_rc == 0) ||
              (rc == 0 && other_rc == kCdDBErrDeadlock))
      << rc << " " << other_rc;
}

// Uncommitted rows of a process killed with SIGKILL, which runs no close or rollback, must be
// gone: only the row committed before the 200 inserts remains.
TEST_P(CdDBConnectionTest, AKilledRunLeavesNothingUncommitted) {
  std::string table = Table("T");
  CreateTable(table, "ID varchar(12) PRIMARY KEY");
  conn_.reset();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::unique_ptr<CdDBConnection> connection;
    // Distinct exit codes name the step that failed in the child.
    if (Connect(CdDBAccess::kWrite, &connection) != 0) _exit(1);
    std::string insert = "INSERT INTO " + table + " VALUES (?)";
    if (connection->Execute(insert.c_str(), "committed", nullptr, nullptr, 0) != 0) _exit(2);
    if (connection->Commit() != 0) _exit(3);
    for (int i = 0; i < 200; ++i) {
      std::string id = std::to_string(i);
      if (connection->Execute(insert.c_str(), id.c_str(), nullptr, nullptr, 0) != 0) _exit(4);
    }
    if (write(ready[1], "x", 1) != 1) _exit(5);
    pause();
    _exit(6);
  }
  // Closing the parent's write end makes read return 0 if the child exits before writing, so the
  // assertion fails instead of blocking.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child failed before it was ready";
  close(ready[0]);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Connect(CdDBAccess::kWrite, &conn_), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table), "1");
  EXPECT_EQ(QueryOne("SELECT ID FROM " + table), "committed");
}

// A null in any of user, password, server or database is refused with kCdDBErrArgument, and the
// already open connection stays open.
TEST_P(CdDBConnectionTest, OpenRefusesMissingArgumentsAndNamesItsDialect) {
  EXPECT_STREQ(conn_->Dialect().Name(), GetParam());
  EXPECT_EQ(conn_->Open(nullptr, "", "", "x", 0, CdDBAccess::kRead), kCdDBErrArgument);
  EXPECT_EQ(conn_->Open("", nullptr, "", "x", 0, CdDBAccess::kRead), kCdDBErrArgument);
  EXPECT_EQ(conn_->Open("", "", nullptr, "x", 0, CdDBAccess::kRead), kCdDBErrArgument);
  EXPECT_EQ(conn_->Open("", "", "", nullptr, 0, CdDBAccess::kRead), kCdDBErrArgument);
  EXPECT_TRUE(conn_->IsOpen());
  EXPECT_EQ(conn_->GetCommandTimeout(), 0);
}

// Though retry_count is 3, the error log holds one record: a server that refuses the database is
// asked once.
TEST_P(CdDBConnectionTest, AServerThatRefusesTheDatabaseIsNotRetried) {
  if (!IsPg()) GTEST_SKIP() << "PostgreSQL only";
  std::string error_log = dir_.File("error.log");
  ErrorLogTo log(error_log);
  CdDBConnectionSettings settings;
  settings.retry_count = 3;
  std::unique_ptr<CdDBConnection> connection;
  ASSERT_EQ(CdDBCreateConnection("postgresql", settings, &connection), 0);
  EXPECT_EQ(
      connection->Open(cddbtest::PgEnv("QVO_TEST_PG_USER").c_str(), "",
                       cddbtest::PgServer().c_str(), "no_such_database", 5, CdDBAccess::kRead),
      kCdDBErrOpen);
  EXPECT_EQ(CountIn(error_log, "******************************[0]\n"), 1);
  EXPECT_NE(std::string(connection->GetErrorMessage()).find("no_such_database"), std::string::npos)
      << connection->GetErrorMessage() << "|";
}

CDDB_INSTANTIATE_BACKENDS(CdDBConnectionTest);

// An unknown driver leaves the output null; a null driver gives the sqlite connection.
TEST(CdDBOpenTest, UnknownDriverIsRefused) {
  std::unique_ptr<CdDBConnection> connection;
  EXPECT_EQ(CdDBCreateConnection("mysql", CdDBConnectionSettings{}, &connection), kCdDBErrArgument);
  EXPECT_EQ(connection, nullptr);
  ASSERT_EQ(CdDBCreateConnection(nullptr, CdDBConnectionSettings{}, &connection), 0);
  EXPECT_STREQ(connection->Dialect().Name(), "sqlite");
}

// A port on the loopback where nothing listens.
int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return 1;
  }
  close(fd);
  return ntohs(address.sin_port);
}

// Each of the three attempts writes one record to the error log, and the status names the network
// failure.
TEST(CdDBOpenTest, AServerThatIsDownFailsWithTheNetworkStatusAfterEveryAttempt) {
  qvotest::TempDir dir;
  std::string error_log = dir.File("error.log");
  ErrorLogTo log(error_log);
  CdDBConnectionSettings settings;
  settings.retry_count = 3;
  std::unique_ptr<CdDBConnection> connection;
  ASSERT_EQ(CdDBCreateConnection("postgresql", settings, &connection), 0);
  std::string server = "127.0.0.1:" + std::to_string(UnusedPort());
  EXPECT_EQ(connection->Open("u", "p", server.c_str(), "d", 0, CdDBAccess::kWrite),
            kCdDBErrOpenNetwork);
  EXPECT_FALSE(connection->IsOpen());
  EXPECT_EQ(CountIn(error_log, "******************************[0]\n"), 3);
  EXPECT_NE(connection->GetErrorCode(), 0);
  EXPECT_NE(std::string(connection->GetErrorMessage()).find("refused"), std::string::npos)
      << connection->GetErrorMessage();
}

// Opens an SQLite file for a write run; the status, and the error code through *code.
int OpenSQLite(const std::string& path, int retry_count, int timeout, int* code) {
  CdDBConnectionSettings settings;
  settings.retry_count = retry_count;
  std::unique_ptr<CdDBConnection> connection;
  int rc = CdDBCreateConnection("sqlite", settings, &connection);
  if (rc != 0) return rc;
  rc = connection->Open("", "", "", path.c_str(), timeout, CdDBAccess::kWrite);
  *code = connection->GetErrorCode();
  return rc;
}

// kWrite does not create a missing file, and a file that is not a database is refused. A relative
// name is looked up in data_dir.
TEST(CdDBOpenTest, SQLiteFilesThatCannotServeAWriteRunFailToOpen) {
  qvotest::TempDir dir;
  int code = 0;
  EXPECT_EQ(OpenSQLite(dir.File("missing.db"), 3, 0, &code), kCdDBErrOpen);
  EXPECT_EQ(code, 14);  // SQLITE_CANTOPEN
  qvotest::WriteFile(dir.File("text.db"), std::string(4096, 'x'));
  EXPECT_EQ(OpenSQLite(dir.File("text.db"), 3, 0, &code), kCdDBErrOpen);

  // A relative name lies in the data directory.
  CdDBConnectionSettings settings;
  settings.data_dir = dir.path() + "/";
  std::unique_ptr<CdDBConnection> connection;
  ASSERT_EQ(CdDBCreateConnection("sqlite", settings, &connection), 0);
  ASSERT_EQ(connection->Open("", "", "", "qvo.db", 0, CdDBAccess::kCreate), 0);
  ASSERT_EQ(connection->Close(), 0);
  std::string path = dir.File("qvo.db");
  // The file is made read-only and the directory readable, so a user other than the owner can
  // reach the file but not write it.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);

  // Root writes any file: the read-only case runs as an unprivileged user.
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group is changed before the user, while the process still has the right to change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    int child_code = 0;
    int values[2] = {OpenSQLite(path, 3, 0, &child_code), child_code};
    // Status and error code go back through the pipe; the exit status only tells whether both were
    // written.
    _exit(write(result[1], values, sizeof(values)) == sizeof(values) ? 0 : 2);
  }
  close(result[1]);
  int values[2] = {0, 0};
  EXPECT_EQ(read(result[0], values, sizeof(values)), static_cast<ssize_t>(sizeof(values)));
  close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(values[0], kCdDBErrOpen);
  // The low byte of an extended SQLite result code is its primary code.
  EXPECT_EQ(values[1] & 0xff, 8);  // SQLITE_READONLY
}

// The database holds every user's data: neither a loose umask nor SQLite's own default
// (0644) may open it, its write-ahead log or its shared-memory index to other users.
TEST(CdDBOpenTest, ANewSQLiteDatabaseAndItsCompanionsArePrivate) {
  qvotest::TempDir dir;
  // With umask 0, a private mode cannot come from the process mask; it has to be set by the
  // connection.
  qvotest::ScopedUmask loose(0);
  std::string path = dir.File("private.db");
  std::unique_ptr<CdDBConnection> connection;
  ASSERT_EQ(CdDBCreateConnection("sqlite", CdDBConnectionSettings{}, &connection), 0);
  ASSERT_EQ(connection->Open("", "", "", path.c_str(), 0, CdDBAccess::kCreate), 0);
  // A created table and a committed insert make the write-ahead log and shared-memory files exist
  // before their modes are read.
  ASSERT_EQ(connection->Execute("create table T (A int)", nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(connection->Execute("insert into T values (1)", nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(connection->Commit(), 0);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    EXPECT_EQ(qvotest::FileMode(path + suffix), 0600) << path << suffix;
  }
  ASSERT_EQ(connection->Close(), 0);
}

// The open holder keeps the file busy, so a write open with a wait of 1 fails on each of its 2
// attempts and reports kCdDBErrOpenNetwork; once the holder closes, the same open succeeds.
TEST(CdDBOpenTest, ASQLiteDatabaseBusyBeyondTheWaitIsRetriedThenReported) {
  qvotest::TempDir dir;
  std::string path = dir.File("busy.db");
  std::unique_ptr<CdDBConnection> holder;
  ASSERT_EQ(CdDBCreateConnection("sqlite", CdDBConnectionSettings{}, &holder), 0);
  ASSERT_EQ(holder->Open("", "", "", path.c_str(), 0, CdDBAccess::kCreate), 0);
  std::string error_log = dir.File("error.log");
  ErrorLogTo log(error_log);
  int code = 0;
  EXPECT_EQ(OpenSQLite(path, 2, 1, &code), kCdDBErrOpenNetwork);
  EXPECT_EQ(code & 0xff, 5);  // SQLITE_BUSY
  EXPECT_EQ(CountIn(error_log, "******************************[0]\n"), 2);
  ASSERT_EQ(holder->Close(), 0);
  EXPECT_EQ(OpenSQLite(path, 2, 1, &code), kCdDBOk);
}

}  // namespace
