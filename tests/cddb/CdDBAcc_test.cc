/*
 * Checks CdDBAcc, which turns access requests over tables of (ID, ASSIGN_ID, ACCKIND) rows into
 * SQL and runs them. The first test calls BuildAccessWhere on the sqlite dialect without any
 * connection. The fixture tests run once per backend and create three such tables under the test's
 * prefix. They pass CdDBAcc either the live connection or a StatementLog wrapped around it, so the
 * exact SQL sent can be compared and a refused call can be shown to send nothing. Rows are read
 * back through a separate CdDB select on the same connection, and bit changes cover the bits 1, 2,
 * 4 and 8 of ACCKIND.
 */
#include "cddb/CdDBAcc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

// Gives the where test a dialect to quote with, so BuildAccessWhere can be checked without a
// database.
const CdDBDialect& SQLite() { return *CdDBDialectFor("sqlite"); }

// One BuildAccessWhere call and its outcome: assign_ids is either one bare id or a comma list of
// quoted ids, status is the expected return, and where is the expected text, empty whenever the
// call is refused or no condition applies.
struct WhereCase {
  int min_kind;
  const char* object_id;
  const char* assign_ids;
  bool with_keyword;
  int status;
  const char* where;
};

// Keeps null and empty apart in the trace: null prints as null, an empty id as a pair of quotes.
std::string Shown(const char* text) {
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

// Gives PrintToString a readable form of a case for SCOPED_TRACE; only the inputs are printed,
// since the expectations already appear in the failing EXPECT.
std::ostream& operator<<(std::ostream& os, const WhereCase& c) {
  return os << "{" << c.min_kind << ", " << Shown(c.object_id) << ", " << Shown(c.assign_ids)
            << ", " << c.with_keyword << "}";
}

// The table shows the rules: a min_kind of 0 or below adds no ACCKIND term, and a null or empty id
// adds none either. Terms are joined by AND in the order ACCKIND, ID, ASSIGN_ID, and the keyword
// comes only with at least one term, so the first case yields an empty string although
// with_keyword is true. An id may hold 12 characters; 13 are refused with kCdDBErrIdLength.
TEST(CdDBAccWhereTest, BuildsConditionsAndRefusesUnsafeIds) {
  // In a list every entry must be wrapped in single quotes, with exactly one comma and no blank
  // between entries. An entry may be empty, as in the twelfth case, but a trailing comma, a
  // doubled comma, a blank after a comma, a quote inside an entry or a lone quoted entry such as
  // 'G1' makes the call fail with kCdDBErrIdUnsafe.
  const WhereCase cases[] = {
      {0, nullptr, nullptr, true, 0, ""},
      {0, "", "", true, 0, ""},
      {-3, nullptr, nullptr, false, 0, ""},
      {0, "T1", nullptr, true, 0, " WHERE ID='T1'"},
      {0, "T1", nullptr, false, 0, "ID='T1'"},
      {-1, "T1", "", true, 0, " WHERE ID='T1'"},
      {4, nullptr, nullptr, true, 0, " WHERE ACCKIND>=4"},
      {1, nullptr, "U1", false, 0, "ACCKIND>=1 AND ASSIGN_ID='U1'"},
      {0, nullptr, "'G1','G2'", false, 0, "ASSIGN_ID IN('G1','G2')"},
      {3, "T1", "U1", true, 0, " WHERE ACCKIND>=3 AND ID='T1' AND ASSIGN_ID='U1'"},
      {0, "T1", "'G1','G2'", true, 0, " WHERE ID='T1' AND ASSIGN_ID IN('G1','G2')"},
      {0, "ABCDEFGHIJKL", "'ABCDEFGHIJKL',''", false, 0,
       "ID='ABCDEFGHIJKL' AND ASSIGN_ID IN('ABCDEFGHIJKL','')"},
      // Ids that must not reach SQL text.
      {0, "ABCDEFGHIJKLM", nullptr, true, kCdDBErrIdLength, ""},
      {0, "T'1", nullptr, true, kCdDBErrIdUnsafe, ""},
      {0, "T1\\\n", nullptr, true, kCdDBErrIdUnsafe, ""},
      {0, "T1", "ABCDEFGHIJKLM", true, kCdDBErrIdLength, ""},
      {0, "T1", "U' OR '1'='1", true, kCdDBErrIdUnsafe, ""},
      {0, "T1", "'G1'", true, kCdDBErrIdUnsafe, ""},  // one id is bare
      {0, nullptr, "'G1','ABCDEFGHIJKLM'", true, kCdDBErrIdLength, ""},
      {0, nullptr, "'G1','G'2'", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1','G2')or('", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1',G2", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1', 'G2'", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1',", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1',,'G2'", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "',','", true, kCdDBErrIdUnsafe, ""},
      {0, nullptr, "'G1','", true, kCdDBErrIdUnsafe, ""},
  };
  // The prefix plays no part in the expected texts, since none of them names a table.
  CdDBAcc acc("QUVO", SQLite());
  for (const WhereCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // Seeded with text so each case also shows that the call replaces the output, with refused
    // calls leaving it empty.
    std::string where = "stale";
    EXPECT_EQ(acc.BuildAccessWhere(c.min_kind, c.object_id, c.assign_ids, c.with_keyword, &where),
              c.status);
    EXPECT_EQ(where, c.where);
  }
}

// Passes everything to a real connection and keeps the statements it was given, so that a
// test can read the SQL text and know that a refused call sent nothing.
class StatementLog : public CdDBConnection {
 public:
  // The base is built from default settings because this wrapper never opens anything itself;
  // every call is handed on to real_.
  explicit StatementLog(CdDBConnection* real)
      : CdDBConnection(CdDBConnectionSettings{}), real_(real) {}

  int Open(const char* user, const char* password, const char* server, const char* database,
           int timeout, CdDBAccess access) override {
    return real_->Open(user, password, server, database, timeout, access);
  }
  int Close() override { return real_->Close(); }
  bool IsOpen() const override { return real_->IsOpen(); }
  int Execute(const char* sql, const char* text_param, const char* binary_path,
              const char* const* long_texts, int long_text_count) override {
    // Selects carry the blanks that Count may overwrite.
    std::string text(sql);
    // Only leading blanks are cut. For a text of blanks only, find_first_not_of gives npos and
    // std::min clamps it to the size, so substr yields an empty string instead of throwing
    // out_of_range.
    statements.push_back(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    // The text is logged before the real call, so a statement the database rejects is still
    // recorded.
    return real_->Execute(sql, text_param, binary_path, long_texts, long_text_count);
  }
  int ExecuteScript(const char* sql) override { return real_->ExecuteScript(sql); }
  int ExecuteBatch(const char* sql, int parameter_count, const CdDBBatchRows& next_row) override {
    return real_->ExecuteBatch(sql, parameter_count, next_row);
  }
  int WriteBinaryFromFile(const char* table, const char* column, const char* where,
                          const char* path) override {
    return real_->WriteBinaryFromFile(table, column, where, path);
  }
  int ReadBinary(const char* table, const char* column, const char* where,
                 const CdDBBinarySink& sink) override {
    return real_->ReadBinary(table, column, where, sink);
  }
  int GetFieldCount() override { return real_->GetFieldCount(); }
  int GetFieldName(const char** name, int column) override {
    return real_->GetFieldName(name, column);
  }
  int GetFieldValue(const char** value, size_t* length, int column) override {
    return real_->GetFieldValue(value, length, column);
  }
  int GetFieldToFile(int column, const char* path) override {
    return real_->GetFieldToFile(column, path);
  }
  int MoveNext() override { return real_->MoveNext(); }
  bool IsEOF() override { return real_->IsEOF(); }
  int CloseRecordset() override { return real_->CloseRecordset(); }
  int Commit() override { return real_->Commit(); }
  int Rollback() override { return real_->Rollback(); }
  const CdDBDialect& Dialect() const override { return real_->Dialect(); }

  // Filled only by Execute; scripts, batches and binary transfers pass through unrecorded. Tests
  // clear it before each call.
  std::vector<std::string> statements;

 private:
  // Not owned: the fixture's conn_ outlives the wrapper, since log_ is a member of the derived
  // fixture and is destroyed before the base's members.
  CdDBConnection* real_;
};

// The three access tables of this test, in the shape of the installed ones.
class CdDBAccTest : public cddbtest::BackendTest {
 protected:
  // Stops early when the backend is skipped or the base setup failed, so no tables or objects are
  // made on a connection that may not be usable.
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The names need the prefix that BackendTest::SetUp has just chosen for this test.
    user_ = Table("TM_ACCU_DB");
    group_ = Table("TM_ACCG_DB");
    all_ = Table("TM_ACCA_DB");
    // The ID and ASSIGN_ID columns hold 12 characters, the same limit CdDBAcc enforces on ids.
    for (const std::string& table : {user_, group_, all_}) {
      CreateTable(table, "ID varchar(12), ASSIGN_ID varchar(12), ACCKIND integer");
    }
    // Tests that compare SQL text pass log_ to CdDBAcc; the others pass conn_ itself, so their
    // statements go unrecorded.
    log_ = std::make_unique<StatementLog>(conn_.get());
    // Built with the dialect of the live connection, so the expected texts follow that backend.
    acc_ = std::make_unique<CdDBAcc>("QUVO", conn_->Dialect());
  }

  // The streamed text names the row whose insert failed; as an ASSERT inside a helper it returns
  // only from Add, not from the calling test.
  void Add(const std::string& table, int kind, const char* assign_id, const char* object_id) {
    ASSERT_EQ(acc_->AddAccess(conn_.get(), table.c_str(), kind, assign_id, object_id), 0)
        << table << " " << kind << " " << assign_id << " " << object_id;
  }

  // "ASSIGN_ID=ACCKIND" of the rows of an object, ordered by ASSIGN_ID and joined by " ".
  std::string Rows(const std::string& table, const char* object_id) {
    // A separate CdDB reads on the same connection, so it sees rows written by earlier uncommitted
    // calls in the test.
    CdDB db("QUVO", conn_->Dialect());
    std::string sql = "SELECT ASSIGN_ID,ACCKIND FROM " + table + " WHERE ID='" + object_id +
                      "' ORDER BY ASSIGN_ID";
    db.SetSQL(sql.c_str());
    int rc = db.Select(conn_.get(), 0, 0);
    if (rc != 0) return "error " + std::to_string(rc);
    std::string text;
    // Rows are numbered from 1 and columns from 0: rows U1 with 7 and U2 with 5 give "U1=7 U2=5".
    // A failed select or read returns an error text, so the comparison fails instead of reading a
    // null pointer.
    for (int row = 1; row <= db.GetRowCount(); ++row) {
      const char* assign = nullptr;
      const char* kind = nullptr;
      if (db.GetValue(row, 0, &assign) != 0 || db.GetValue(row, 1, &kind) != 0) return "error";
      text += (row > 1 ? " " : "") + std::string(assign) + "=" + kind;
    }
    return text;
  }

  // "ID=ACCKIND" of the pairs of a collected list, joined by " ".
  static std::string Pairs(const NUNVList& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      // Statuses are dropped; indices run from 0, and the text keeps the list's order, which
      // CollectAccess sets.
      static_cast<void>(list.GetName(i, &name));
      static_cast<void>(list.GetValue(i, &value));
      text += (i > 0 ? " " : "") + std::string(name) + "=" + value;
    }
    return text;
  }

  // The tables always go in the order user, group, everyone.
  int Kind(const char* object_id, const char* user_id, const char* group_ids) {
    return acc_->GetAccessKind(conn_.get(), user_.c_str(), group_.c_str(), all_.c_str(), object_id,
                               user_id, group_ids);
  }

  std::string user_;
  std::string group_;
  std::string all_;
  std::unique_ptr<StatementLog> log_;
  std::unique_ptr<CdDBAcc> acc_;
};

// The cases share one table and run in order, so each sees the rows left by the ones before. The
// updates must change a row to return 0, as the bit and set tests show, so moving a case can turn
// it into kCdDBErrNoRowUpdated.
TEST_P(CdDBAccTest, StatementTexts) {
  struct Case {
    std::function<int(CdDBAcc*, CdDBConnection*, const char*)> call;
    std::string sql;  // "%T" stands for the table
    int rows;         // rows fetched, or -1 for a write
  };
  // Starting rows: T1 has U1=1 and U2=5, T2 has U1=3. Of these, ACCKIND>=2 matches U2 on T1 and U1
  // on T2, two rows.
  Add(user_, 3, "U1", "T2");
  Add(user_, 5, "U2", "T1");
  Add(user_, 1, "U1", "T1");
  // SelectAccess with the max flag groups by ID only when an object id is given, otherwise it
  // returns one MAX row; SelectAccessById always groups and orders by ID. Without the flag,
  // SelectAccess orders by ID only with an object id.
  const Case cases[] = {
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccess(c, t, 0, "U1", "T1", true);
       },
       "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM %T WHERE ID='T1' AND ASSIGN_ID='U1' GROUP BY ID "
       "ORDER BY ID",
       1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccess(c, t, 2, "'U1','U2'", "", true);
       },
       "SELECT MAX(ACCKIND) AS ACCKIND FROM %T WHERE ACCKIND>=2 AND ASSIGN_ID IN('U1','U2')", 1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccess(c, t, 0, nullptr, nullptr, true);
       },
       "SELECT MAX(ACCKIND) AS ACCKIND FROM %T", 1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccess(c, t, 0, nullptr, "T1", false);
       },
       "SELECT * FROM %T WHERE ID='T1' ORDER BY ID", 2},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccess(c, t, 2, nullptr, nullptr, false);
       },
       "SELECT * FROM %T WHERE ACCKIND>=2", 2},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccessById(c, t, 0, "U1", true);
       },
       "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM %T WHERE ASSIGN_ID='U1' GROUP BY ID ORDER BY ID", 2},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccessById(c, t, 0, nullptr, true);
       },
       "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM %T GROUP BY ID ORDER BY ID", 2},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SelectAccessById(c, t, 2, "'U1','U2'", false);
       },
       "SELECT * FROM %T WHERE ACCKIND>=2 AND ASSIGN_ID IN('U1','U2') ORDER BY ID", 2},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // Kind 31 is the highest kind these tests let AddAccess store, and 32 is refused in the
         // refused-call test. The columns come in the order ACCKIND, ID, ASSIGN_ID.
         return a->AddAccess(c, t, 31, "U3", "T3");
       },
       "INSERT INTO %T (ACCKIND,ID,ASSIGN_ID) VALUES (31,'T3','U3')", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // An empty assign id and a null object id both leave their columns out, so the row holds
         // NULL there.
         return a->AddAccess(c, t, 0, "", nullptr);
       },
       "INSERT INTO %T (ACCKIND) VALUES (0)", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->SetAccessKind(c, t, 10, "'U1','U2'", "T1");
       },
       "UPDATE %T SET ACCKIND=10 WHERE ID='T1' AND ASSIGN_ID IN('U1','U2')", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // A positive change adds the bit to rows that lack it: for 4 the kinds 0 to 15 without
         // bit 4 are 0,1,2,3,8,9,10,11. The expected text joins this condition with a lower-case
         // and and no blank before it. U1 on T1 holds 10 from the set above, which is in the list.
         return a->ChangeAccessBit(c, t, 4, "U1", "T1");
       },
       "UPDATE %T SET ACCKIND=ACCKIND+4 WHERE ID='T1' AND ASSIGN_ID='U1'and ACCKIND "
       "IN(0,1,2,3,8,9,10,11)",
       -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // A negative change subtracts from rows that have the bit; for 8 those are the kinds 8 to
         // 15, written as ACCKIND>7. U1=14 and U2=10 on T1 both match.
         return a->ChangeAccessBit(c, t, -8, nullptr, "T1");
       },
       "UPDATE %T SET ACCKIND=ACCKIND-8 WHERE ID='T1'and ACCKIND>7", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // With no ids only the bit filter remains; for bit 1 the list is the even kinds 0 to 14.
         return a->ChangeAccessBit(c, t, 1, nullptr, nullptr);
       },
       "UPDATE %T SET ACCKIND=ACCKIND+1 WHERE ACCKIND IN(0,2,4,6,8,10,12,14)", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         return a->RemoveAccess(c, t, "U2", "T1");
       },
       "DELETE FROM %T WHERE ID='T1' AND ASSIGN_ID='U2'", -1},
      {[](CdDBAcc* a, CdDBConnection* c, const char* t) {
         // With neither id the whole table is emptied.
         return a->RemoveAccess(c, t, nullptr, nullptr);
       },
       "DELETE FROM %T", -1},
  };
  for (const Case& c : cases) {
    std::string expected = c.sql;
    // Each expected text holds exactly one %T, and only the first is replaced.
    expected.replace(expected.find("%T"), 2, user_);
    SCOPED_TRACE(expected);
    log_->statements.clear();
    ASSERT_EQ(c.call(acc_.get(), log_.get(), user_.c_str()), 0) << conn_->GetErrorMessage();
    // Every call, read or write, must send exactly one statement.
    ASSERT_EQ(log_->statements.size(), 1u);
    EXPECT_EQ(log_->statements[0], expected);
    // CdDBAcc reports the table of its last call.
    EXPECT_EQ(acc_->GetTableName(), user_);
    // Writes fetch no rows, so the count is only checked for selects.
    if (c.rows >= 0) {
      EXPECT_EQ(acc_->GetRowCount(), c.rows);
    }
  }
}

TEST_P(CdDBAccTest, AddAccessStoresMissingIdsAsNull) {
  Add(all_, 1, nullptr, "T1");
  // QueryOne shows a NULL column as (null), so this proves the null assign id was left out of the
  // insert rather than stored as text.
  EXPECT_EQ(QueryOne("SELECT ASSIGN_ID FROM " + all_ + " WHERE ID='T1'"), "(null)");
  EXPECT_EQ(QueryOne("SELECT ACCKIND FROM " + all_ + " WHERE ID='T1'"), "1");
}

TEST_P(CdDBAccTest, ChangeAccessBitChangesOnlyRowsWithoutTheBit) {
  Add(user_, 3, "U1", "T1");
  Add(user_, 5, "U2", "T1");
  Add(user_, 3, "U1", "T2");
  // Bit 4 is added only where absent: U1=3 becomes 7, U2=5 already has it, and T2's row is outside
  // the ID condition.
  ASSERT_EQ(acc_->ChangeAccessBit(conn_.get(), user_.c_str(), 4, nullptr, "T1"), 0);
  EXPECT_EQ(Rows(user_, "T1"), "U1=7 U2=5");
  EXPECT_EQ(Rows(user_, "T2"), "U1=3");
  // Nothing left to change is the update's "no row" status.
  EXPECT_EQ(acc_->ChangeAccessBit(conn_.get(), user_.c_str(), 4, nullptr, "T1"),
            kCdDBErrNoRowUpdated);
  EXPECT_EQ(Rows(user_, "T1"), "U1=7 U2=5");
}

// For each of the eight single-bit changes the table is emptied and refilled with one row of every
// kind from 0 to 15, and the result must equal plain bit arithmetic on each kind.
TEST_P(CdDBAccTest, ChangeAccessBitMatchesBitArithmetic) {
  for (int change : {1, -1, 2, -2, 4, -4, 8, -8}) {
    SCOPED_TRACE(change);
    // On the first round the table is already empty; deleting no rows still returns 0.
    ASSERT_EQ(acc_->RemoveAccess(conn_.get(), user_.c_str(), nullptr, nullptr), 0);
    std::string expected;
    for (int kind = 0; kind <= 15; ++kind) {
      // Zero padding makes ORDER BY ASSIGN_ID follow the kinds: K09 sorts before K10, where K9
      // would sort after it.
      std::string assign = "K" + std::string(kind < 10 ? "0" : "") + std::to_string(kind);
      Add(user_, kind, assign.c_str(), "T1");
      // A positive change sets the bit and a negative one clears it: 3 with 4 gives 7, and 7 with
      // -2 gives 7 & ~2 = 5.
      int changed = change > 0 ? (kind | change) : (kind & ~-change);
      expected += (kind > 0 ? " " : "") + assign + "=" + std::to_string(changed);
    }
    ASSERT_EQ(acc_->ChangeAccessBit(conn_.get(), user_.c_str(), change, nullptr, "T1"), 0);
    EXPECT_EQ(Rows(user_, "T1"), expected);
  }
}

TEST_P(CdDBAccTest, WritesTouchOnlyTheChosenRows) {
  Add(group_, 1, "G1", "T1");
  Add(group_, 1, "G2", "T1");
  Add(group_, 1, "G3", "T1");
  Add(group_, 1, "G1", "T2");
  // Only the listed groups on T1 change: G1 and G3 go from 1 to 9, G2 stays 1, and G1 on T2 is
  // outside the ID condition.
  ASSERT_EQ(acc_->ChangeAccessBit(conn_.get(), group_.c_str(), 8, "'G1','G3'", "T1"), 0);
  EXPECT_EQ(Rows(group_, "T1"), "G1=9 G2=1 G3=9");
  ASSERT_EQ(acc_->SetAccessKind(conn_.get(), group_.c_str(), 3, "G2", "T1"), 0);
  EXPECT_EQ(Rows(group_, "T1"), "G1=9 G2=3 G3=9");
  // No row for G9 means no change, reported as kCdDBErrNoRowUpdated.
  EXPECT_EQ(acc_->SetAccessKind(conn_.get(), group_.c_str(), 3, "G9", "T1"), kCdDBErrNoRowUpdated);
  ASSERT_EQ(acc_->RemoveAccess(conn_.get(), group_.c_str(), "'G1','G2'", "T1"), 0);
  EXPECT_EQ(Rows(group_, "T1"), "G3=9");
  EXPECT_EQ(Rows(group_, "T2"), "G1=1");
  // Without ids the bit filter alone chooses the rows.
  ASSERT_EQ(acc_->ChangeAccessBit(conn_.get(), group_.c_str(), 2, nullptr, nullptr), 0);
  // G3=9 lacks bit 2 and becomes 11; G1 on T2 goes from 1 to 3.
  EXPECT_EQ(Rows(group_, "T1"), "G3=11");
  EXPECT_EQ(Rows(group_, "T2"), "G1=3");
}

// The kind of an object comes from the first table that holds a matching entry: the user's own
// row, else the rows of the listed groups, else the everyone table, whose rows use the assign id
// 0.
TEST_P(CdDBAccTest, EffectiveKindTakesUserThenGroupsThenEveryone) {
  Add(user_, 1, "U1", "T1");
  Add(group_, 15, "G1", "T1");
  Add(all_, 15, "0", "T1");
  Add(group_, 2, "G1", "T2");
  Add(group_, 5, "G2", "T2");
  Add(group_, 4, "G3", "T2");
  Add(all_, 1, "0", "T2");
  Add(all_, 3, "0", "T3");
  Add(user_, 8, "U2", "T3");
  Add(group_, 15, "G9", "T3");
  Add(user_, 0, "U1", "T5");
  Add(group_, 15, "G1", "T5");
  struct Case {
    const char* object_id;
    const char* user_id;
    const char* group_ids;
    int kind;
  };
  // Group entries are joined by OR, not MAX: on T2, G1=2 and G2=5 give 2|5 = 7, where MAX would
  // give 5. With an empty or null object id every object counts, still in the same table order.
  const Case cases[] = {
      {"T1", "U1", "G1", 1},             // the user's own entry beats a higher group entry
      {"T1", "U2", "G1", 15},            // another user's entry does not count
      {"T2", "U1", "'G1','G2'", 7},      // the user's groups joined bit by bit
      {"T2", "U1", "G1", 2},             // a single group
      {"T2", "U1", "'G3','G4'", 4},      // a group without an entry is passed over
      {"T2", "U1", "G4", 1},             // no group entry: everyone decides
      {"T2", "U1", "", 1},               // no groups: everyone decides
      {"T3", "U1", "", 3},               // G9's entry is not the user's
      {"T3", "U1", nullptr, 3},          // the same without a list
      {"T4", "U1", "'G1','G2'", 0},      // no entry anywhere
      {"T5", "U1", "G1", 0},             // an entry of kind 0 is still the user's
      {"", "U1", "'G1','G2'", 1},        // every object: the user's entries
      {nullptr, "U3", "'G1','G2'", 15},  // every object: the groups' entries
  };
  for (const Case& c : cases) {
    // Null ids print as null; user_id is never null in these cases.
    SCOPED_TRACE(std::string(c.object_id == nullptr ? "null" : c.object_id) + " " + c.user_id +
                 " " + (c.group_ids == nullptr ? "null" : c.group_ids));
    EXPECT_EQ(Kind(c.object_id, c.user_id, c.group_ids), c.kind);
  }
}

// Each object is listed once, with the kind from the first of the user, group and everyone tables
// that holds an entry for it. The order is the user's objects, then those decided by groups, then
// those only the everyone table names, as T1 T3, then T2 T4, then T5.
TEST_P(CdDBAccTest, CollectAccessListsEachIdFromItsFirstTable) {
  Add(user_, 1, "U1", "T1");
  Add(user_, 0, "U1", "T3");
  Add(user_, 15, "U2", "T6");
  Add(group_, 15, "G1", "T1");
  Add(group_, 4, "G1", "T2");
  Add(group_, 8, "G2", "T2");
  Add(group_, 15, "G9", "T4");
  Add(all_, 15, "0", "T1");
  Add(all_, 1, "0", "T2");
  Add(all_, 2, "0", "T4");
  Add(all_, 0, "0", "T5");
  struct Case {
    const char* group_ids;
    int min_kind;
    const char* pairs;
    const char* ids;
  };
  // Unlike GetAccessKind, the groups' kinds are combined by MAX: T2 gets 8 from G1=4 and G2=8,
  // where OR would give 12. T4's group entry belongs to G9, not a listed group, so everyone's 2
  // decides; T6 is U2's and never appears.
  const Case cases[] = {
      {"'G1','G2'", 0, "T1=1 T3=0 T2=8 T4=2 T5=0", "'T1','T3','T2','T4','T5'"},
      // The user's kind 1 on T1 is below the minimum: neither groups nor everyone restore it.
      {"'G1','G2'", 2, "T2=8 T4=2", "'T2','T4'"},
      {"'G1','G2'", 1, "T1=1 T2=8 T4=2", "'T1','T2','T4'"},  // T4 only through everyone
      {"G1", 5, "", ""},
      {"", 0, "T1=1 T3=0 T2=1 T4=2 T5=0", "'T1','T3','T2','T4','T5'"},
      {nullptr, 2, "T4=2", "'T4'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group_ids == nullptr ? "null" : c.group_ids) + " " +
                 std::to_string(c.min_kind));
    NUNVList list;
    // A stale pair shows CollectAccess empties the list before filling it.
    ASSERT_EQ(list.AddString("stale", "1"), 0);
    ASSERT_EQ(acc_->CollectAccess(conn_.get(), user_.c_str(), group_.c_str(), all_.c_str(), "U1",
                                  c.group_ids, &list, c.min_kind),
              0);
    EXPECT_EQ(Pairs(list), c.pairs);
    std::string ids = "stale";
    // AccessibleIds returns the same objects in the same order as a quoted comma list, the form
    // the list parameters accept, and an empty string when none qualify.
    ASSERT_EQ(acc_->AccessibleIds(conn_.get(), user_.c_str(), group_.c_str(), all_.c_str(), "U1",
                                  c.group_ids, &ids, c.min_kind),
              0);
    EXPECT_EQ(ids, c.ids);
  }
}

// An ID read back from the table goes through the same id check as an argument: one bad row makes
// the whole call fail and leaves the output empty.
TEST_P(CdDBAccTest, AccessibleIdsRefusesAnUnsafeIdReadFromATable) {
  Add(all_, 1, "0", "T1");
  // The SQL literal doubles its quotes, so the stored ID holds single quotes and parentheses.
  Exec("INSERT INTO " + all_ + " (ID,ASSIGN_ID,ACCKIND) VALUES ('T2'')or(''','0',1)");
  std::string ids = "stale";
  EXPECT_EQ(acc_->AccessibleIds(conn_.get(), user_.c_str(), group_.c_str(), all_.c_str(), "U1", "",
                                &ids, 0),
            kCdDBErrIdUnsafe);
  EXPECT_EQ(ids, "");
}

// AddAccess refuses kinds 32 and -1 and SetAccessKind refuses 32, while ChangeAccessBit refuses 3,
// 0 and 16. An empty or null table name is refused, AddAccess refuses an id list, and
// GetAccessKind needs a user id and all three tables. Each refused call must also send no
// statement.
TEST_P(CdDBAccTest, RefusedCallsSendNothing) {
  const std::string long_id = "ABCDEFGHIJKLM";
  const char* t = user_.c_str();
  const char* g = group_.c_str();
  const char* a = all_.c_str();
  // Captured by reference by the lambdas below, so they must live through the loop.
  NUNVList list;
  std::string ids;
  struct Case {
    const char* name;
    std::function<int(CdDBAcc*, CdDBConnection*)> call;
    int status;
  };
  const Case cases[] = {
      {"add kind 32",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, t, 32, "U1", "T1"); },
       kCdDBErrArgument},
      {"add kind -1",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, t, -1, "U1", "T1"); },
       kCdDBErrArgument},
      {"add without table",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, "", 1, "U1", "T1"); },
       kCdDBErrArgument},
      {"add long assign id",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, t, 1, long_id.c_str(), "T1"); },
       kCdDBErrIdLength},
      {"add assign id list",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, t, 1, "'U1','U2'", "T1"); },
       kCdDBErrIdUnsafe},
      {"add quoted object id",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->AddAccess(c, t, 1, "U1", "T'1"); },
       kCdDBErrIdUnsafe},
      {"set kind 32",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->SetAccessKind(c, t, 32, "U1", "T1"); },
       kCdDBErrArgument},
      {"set long object id",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->SetAccessKind(c, t, 1, "U1", long_id.c_str());
       },
       kCdDBErrIdLength},
      {"bit change 3",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->ChangeAccessBit(c, t, 3, "U1", "T1"); },
       kCdDBErrArgument},
      {"bit change 0",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->ChangeAccessBit(c, t, 0, "U1", "T1"); },
       kCdDBErrArgument},
      {"bit change 16",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->ChangeAccessBit(c, t, 16, "U1", "T1"); },
       kCdDBErrArgument},
      {"bit change without table",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->ChangeAccessBit(c, nullptr, 1, "U1", "T1"); },
       kCdDBErrArgument},
      {"bit change injected list",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->ChangeAccessBit(c, t, 1, "'U1','U2')or('", "T1");
       },
       kCdDBErrIdUnsafe},
      {"remove injected list",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->RemoveAccess(c, t, "'U1','U'2'", "T1"); },
       kCdDBErrIdUnsafe},
      {"remove without table",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->RemoveAccess(c, "", "U1", "T1"); },
       kCdDBErrArgument},
      {"select long list entry",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->SelectAccess(c, t, 0, "'U1','ABCDEFGHIJKLM'", nullptr, true);
       },
       kCdDBErrIdLength},
      {"select without table",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->SelectAccess(c, "", 0, "U1", "T1", true); },
       kCdDBErrArgument},
      {"select by id unquoted list",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->SelectAccessById(c, t, 0, "U1,U2", true); },
       kCdDBErrIdUnsafe},
      {"kind without user",
       [&](CdDBAcc* x, CdDBConnection* c) { return x->GetAccessKind(c, t, g, a, "T1", "", "G1"); },
       kCdDBErrArgument},
      {"kind without everyone table",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->GetAccessKind(c, t, g, nullptr, "T1", "U1", "G1");
       },
       kCdDBErrArgument},
      {"kind injected group list",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->GetAccessKind(c, t, g, a, "T1", "U1", "'G1','G2')or('");
       },
       kCdDBErrIdUnsafe},
      {"kind quoted user id",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->GetAccessKind(c, t, g, a, "T1", "U'1", "G1");
       },
       kCdDBErrIdUnsafe},
      {"collect long user id",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->CollectAccess(c, t, g, a, long_id.c_str(), "G1", &list, 0);
       },
       kCdDBErrIdLength},
      {"collect without output",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->CollectAccess(c, t, g, a, "U1", "G1", nullptr, 0);
       },
       kCdDBErrArgument},
      {"accessible ids injected group list",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->AccessibleIds(c, t, g, a, "U1", "'G1',G2", &ids, 0);
       },
       kCdDBErrIdUnsafe},
      {"accessible ids without group table",
       [&](CdDBAcc* x, CdDBConnection* c) {
         return x->AccessibleIds(c, t, "", a, "U1", "G1", &ids, 0);
       },
       kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_->statements.clear();
    EXPECT_EQ(c.call(acc_.get(), log_.get()), c.status);
    // gtest evaluates the streamed text only when the expectation fails, so statements[0] is read
    // only when something was sent.
    EXPECT_TRUE(log_->statements.empty()) << log_->statements[0];
  }
  // A null connection is refused the same way; it stands outside the loop because each case there
  // receives log_.
  EXPECT_EQ(acc_->SelectAccess(nullptr, t, 0, "U1", "T1", true), kCdDBErrArgument);
}

TEST_P(CdDBAccTest, AMissingTableIsTheConnectionsFailure) {
  std::string absent = Table("TM_ACCX_DB");
  // The backend's failure comes back as a negative status; only the sign is compared, the value
  // being the connection's.
  EXPECT_LT(acc_->SelectAccess(conn_.get(), absent.c_str(), 0, "U1", "T1", true), 0);
}

// Runs every fixture test once per backend; GetParam is the driver name.
CDDB_INSTANTIATE_BACKENDS(CdDBAccTest);

}  // namespace
