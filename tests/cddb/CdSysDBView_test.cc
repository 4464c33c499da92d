/*
 * Checks the view object on each backend. AddView allocates a 12-character id and stores a view's
 * table, folder, kind, statements and note. LoadViews lists views with or without their statements
 * and can page them, and GetViewSQL returns a view's ready statement. ModifyViews and RemoveViews
 * act on one id or on a list of quoted ids. The last test combines it with the condition object
 * and the condition builder to run a saved view the way the data list runs it.
 */
#include "cddb/CdSysDBView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "CdSysDBViewTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdViewCondition.h"

namespace {

class CdSysDBViewTest : public cddbtest::ViewTablesTest {
 protected:
  void SetUp() override {
    ViewTablesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    view_ = std::make_unique<CdSysDBView>(prefix_.c_str(), conn_->Dialect());
  }

  // Every view gets folder F1 and form text "form". A failed add reports the connection's message,
  // and every allocated id must be 12 characters long.
  std::string Add(const char* table_id, const char* kind, const char* sql_real, const char* note) {
    std::string id;
    EXPECT_EQ(view_->AddView(conn_.get(), table_id, "F1", kind, "form", sql_real, note, &id), 0)
        << conn_->GetErrorMessage();
    EXPECT_EQ(id.size(), 12U);
    return id;
  }

  std::unique_ptr<CdSysDBView> view_;
};

TEST_P(CdSysDBViewTest, AddedViewsAreReadBack) {
  // A name in Shift_JIS ("sales"), a quote and a backslash before a line break.
  const char* note = "\x94\x84\x8f\xe3 it's";
  const char* statement = "SELECT * FROM QUVO_TBLT1 %s ORDER BY %s\\\n";
  std::string first = Add("T1", "3", statement, note);
  std::string second = Add("T1", "3", "S2", "second");
  std::string other = Add("T2", "0", "S3", "other");
  // Ids grow in the order they are allocated, and SEQNO starts equal to the id, so the list below
  // comes back in the order added.
  EXPECT_LT(first, second);
  EXPECT_LT(second, other);

  // The extra text acts as a WHERE condition, and true asks for the statement columns as well; the
  // note and the statement come back byte for byte.
  ASSERT_EQ(view_->LoadViews(conn_.get(), "TABLE_ID='T1' AND VIEW_KIND='3'", 0, 0, true), 0);
  EXPECT_EQ(Fetched(*view_,
                    {"VIEW_ID", "SEQNO", "TABLE_ID", "VIEW_KIND", "SQL_FORM", "SQL_REAL", "NOTE"}),
            first + "|" + first + "|T1|3|form|" + statement + "|" + note + " " + second + "|" +
                second + "|T1|3|form|S2|second");
  // The list does not read the folder.
  EXPECT_EQ(
      QueryOne("SELECT FOLDER_ID FROM " + Table("TM_VIEW") + " WHERE VIEW_ID='" + first + "'"),
      "F1");
  const char* registered = nullptr;
  // REGIST_DATE is set when the view is added, as 14 digits.
  ASSERT_EQ(view_->GetValueByName(1, "REGIST_DATE", &registered), 1);
  EXPECT_EQ(strlen(registered), 14U);
  EXPECT_EQ(strspn(registered, "0123456789"), 14U);

  // Without the statements, and one page of the whole list in SEQNO order.
  ASSERT_EQ(view_->LoadViews(conn_.get(), nullptr, 2, 2, false), 0);
  EXPECT_EQ(view_->GetRowCount(), 3);
  EXPECT_EQ(view_->GetColumnIndex("SQL_REAL"), kCdDBErrNoColumn);
  EXPECT_EQ(view_->GetColumnIndex("SQL_FORM"), kCdDBErrNoColumn);
  const char* id = nullptr;
  ASSERT_EQ(view_->GetValueByName(2, "VIEW_ID", &id), 1);
  EXPECT_EQ(id, second);
}

TEST_P(CdSysDBViewTest, ConditionWithPlaceholderTextIsNotFilled) {
  std::string id = Add("T1", "3", "S", "50%s");
  // The '%s' in the extra text is not filled in, so it matches the note as stored.
  ASSERT_EQ(view_->LoadViews(conn_.get(), "NOTE='50%s'", 0, 0, false), 0);
  EXPECT_EQ(Fetched(*view_, {"VIEW_ID"}), id);
}

TEST_P(CdSysDBViewTest, ReadyStatementOfAView) {
  struct Case {
    const char* stored;  // null: not set
    int status;
    const char* statement;
  };
  // Trace: one pair of surrounding double quotes is stripped, and so is a lone trailing quote. A
  // statement that is empty after stripping, or that was never set, gives kCdDBErrViewNoStatement
  // and an empty output.
  const Case cases[] = {
      {"\"SELECT * FROM T %s ORDER BY %s\"", 0, "SELECT * FROM T %s ORDER BY %s"},
      {"SELECT * FROM T %s ORDER BY %s", 0, "SELECT * FROM T %s ORDER BY %s"},
      {"\"SELECT 'a\"", 0, "SELECT 'a"},
      {"SELECT 1\"", 0, "SELECT 1"},
      {"\"", kCdDBErrViewNoStatement, ""},
      {"\"\"", kCdDBErrViewNoStatement, ""},
      {"", kCdDBErrViewNoStatement, ""},
      {nullptr, kCdDBErrViewNoStatement, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored == nullptr ? "null" : c.stored);
    std::string id;
    // Only the table and the statement are set, and each round adds a new view, eight in all,
    // which the count at the end confirms.
    ASSERT_EQ(view_->AddView(conn_.get(), "T1", nullptr, nullptr, nullptr, c.stored, nullptr, &id),
              0);
    std::string statement = "stale";
    // The output starts as "stale" so each case shows it is overwritten, and cleared on failure.
    EXPECT_EQ(view_->GetViewSQL(conn_.get(), id.c_str(), &statement), c.status);
    EXPECT_EQ(statement, c.statement);
  }
  std::string statement = "stale";
  // The id is bound, never written into the statement.
  EXPECT_EQ(view_->GetViewSQL(conn_.get(), "x' OR '1'='1", &statement), kCdDBErrNoView);
  EXPECT_EQ(statement, "");
  EXPECT_EQ(view_->GetViewSQL(conn_.get(), "nosuchview", &statement), kCdDBErrNoView);
  // An empty id is an argument error, not an unknown view.
  EXPECT_EQ(view_->GetViewSQL(conn_.get(), "", &statement), kCdDBErrArgument);
  EXPECT_EQ(view_->GetViewSQL(conn_.get(), nullptr, &statement), kCdDBErrArgument);
  EXPECT_EQ(view_->GetViewSQL(conn_.get(), "x", nullptr), kCdDBErrArgument);
  // Reading a statement leaves nothing bound for the next select.
  ASSERT_EQ(view_->LoadViews(conn_.get(), nullptr, 0, 0, false), 0);
  // All eight views from the loop come back.
  EXPECT_EQ(view_->GetRowCount(), 8);
}

TEST_P(CdSysDBViewTest, ModifyAndRemoveByIdList) {
  std::string a = Add("T1", "3", "S", "a");
  std::string b = Add("T1", "3", "S", "b");
  std::string c = Add("T1", "3", "S", "c");
  // An id list is quoted ids joined by commas; b's call below shows that a single bare id is also
  // accepted.
  std::string list = "'" + a + "','" + c + "'";
  // After the list come kind, form, real statement, note, SEQNO and table; a null keeps the stored
  // value.
  ASSERT_EQ(
      view_->ModifyViews(conn_.get(), list.c_str(), "4", "F2", "R2", "changed", nullptr, "T9"), 0);
  // Setting b's SEQNO to "000" moves it to the front of the SEQNO-ordered list.
  ASSERT_EQ(view_->ModifyViews(conn_.get(), b.c_str(), nullptr, nullptr, nullptr, nullptr, "000",
                               nullptr),
            0);
  ASSERT_EQ(view_->LoadViews(conn_.get(), nullptr, 0, 0, true), 0);
  EXPECT_EQ(Fetched(*view_, {"VIEW_ID", "TABLE_ID", "VIEW_KIND", "SQL_FORM", "SQL_REAL", "NOTE"}),
            b + "|T1|3|form|S|b " + a + "|T9|4|F2|R2|changed " + c + "|T9|4|F2|R2|changed");
  // All three modified views, b included, have UPDATE_DATE set.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_VIEW") + " WHERE UPDATE_DATE IS NOT NULL"),
            "3");

  struct Case {
    std::function<int()> call;
    int status;
  };
  CdDBConnection* c0 = conn_.get();
  CdSysDBView* v = view_.get();
  // Each call is refused with the status beside it, and none may change a row, since the removals
  // below count what is left.
  const Case errors[] = {
      {[&] {
         return v->ModifyViews(c0, "nosuchview", "1", nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       kCdDBErrNoRowUpdated},
      {[&] {
         return v->ModifyViews(c0, "ABCDEFGHIJKLM", "1", nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       },
       kCdDBErrIdLength},
      {[&] {
         return v->ModifyViews(c0, "a' OR 'x'='x", "1", nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       },
       kCdDBErrIdUnsafe},
      {[&] {
         // A list whose second item is not quoted is refused as a whole.
         return v->ModifyViews(c0, ("'" + a + "',x").c_str(), "1", nullptr, nullptr, nullptr,
                               nullptr, nullptr);
       },
       kCdDBErrIdUnsafe},
      {[&] {
         // The kind must be a number here too, as in AddView.
         return v->ModifyViews(c0, a.c_str(), "1 OR 1=1", nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       },
       kCdDBErrIdUnsafe},
      {[&] {
         return v->ModifyViews(c0, nullptr, "1", nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       kCdDBErrArgument},
      {[&] {
         return v->ModifyViews(nullptr, a.c_str(), "1", nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       },
       kCdDBErrArgument},
      {[&] { return v->RemoveViews(c0, "ABCDEFGHIJKLM"); }, kCdDBErrIdLength},
      {[&] { return v->RemoveViews(c0, "a')OR('x"); }, kCdDBErrIdUnsafe},
      {[&] { return v->RemoveViews(c0, nullptr); }, kCdDBErrArgument},
  };
  for (size_t i = 0; i < sizeof(errors) / sizeof(errors[0]); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors[i].call(), errors[i].status);
  }

  // Removing the two-id list leaves only b; removing b by its bare id then empties the table.
  ASSERT_EQ(view_->RemoveViews(conn_.get(), list.c_str()), 0);
  ASSERT_EQ(view_->LoadViews(conn_.get(), nullptr, 0, 0, false), 0);
  EXPECT_EQ(Fetched(*view_, {"VIEW_ID", "NOTE"}), b + "|b");
  ASSERT_EQ(view_->RemoveViews(conn_.get(), b.c_str()), 0);
  ASSERT_EQ(view_->LoadViews(conn_.get(), nullptr, 0, 0, false), 0);
  EXPECT_EQ(view_->GetRowCount(), 0);
}

TEST_P(CdSysDBViewTest, AddRefusesAKindThatIsNotANumberBeforeAllocating) {
  std::string id = "stale";
  // A kind that is not a number fails before an id is drawn: the output is cleared and
  // TM_LASTID_SYS stays empty.
  EXPECT_EQ(view_->AddView(conn_.get(), "T1", nullptr, "3 OR 1=1", nullptr, nullptr, nullptr, &id),
            kCdDBErrIdUnsafe);
  EXPECT_EQ(id, "");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_LASTID_SYS")), "0");
  // A null output is refused, and no view row is written.
  EXPECT_EQ(view_->AddView(conn_.get(), "T1", nullptr, "3", nullptr, nullptr, nullptr, nullptr),
            kCdDBErrArgument);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_VIEW")), "0");
}

// A view saved with its conditions, read back and run as the data list runs it: the
// conditions through the condition builder, the ready statement with the where part and the
// sort column filled in.
TEST_P(CdSysDBViewTest, SavedViewSelectsItsRows) {
  // The data table is named through Table, so the statement stored below points at this table
  // under the test prefix.
  const std::string data = Table("_TBLT1");
  CreateTable(data,
              "ID varchar(12) NOT NULL PRIMARY KEY, COL000000001 varchar(20), "
              "COL000000002 char(8)");
  Exec("INSERT INTO " + data + " VALUES ('r1','50%','20240101')");
  Exec("INSERT INTO " + data + " VALUES ('r2','50%','20240301')");
  Exec("INSERT INTO " + data + " VALUES ('r3','500','20240210')");
  Exec("INSERT INTO " + data + " VALUES ('r4','x50%x','20240229')");
  AddColumn("T1", 1, 3, "COL000000001");
  AddColumn("T1", 2, 6, "COL000000002");
  std::string view_id = Add("T1", "3", ("SELECT * FROM " + data + " %s ORDER BY %s").c_str(), "v");
  CdSysDBViewWhere where(prefix_.c_str(), conn_->Dialect());
  std::string id;
  ASSERT_EQ(where.AddCondition(conn_.get(), "T1", view_id.c_str(), "1", "2", "50%", &id), 0);
  ASSERT_EQ(where.AddCondition(conn_.get(), "T1", view_id.c_str(), "2", "6", "2024", &id), 0);
  ASSERT_EQ(where.AddCondition(conn_.get(), "T1", view_id.c_str(), "2", "4", "202402", &id), 0);

  // Read back: each row one condition; COMPFLG "4" makes the value the upper bound.
  ASSERT_EQ(where.LoadViewConditions(conn_.get(), view_id.c_str(), nullptr), 0);
  ASSERT_EQ(where.GetRowCount(), 3);
  std::string condition;
  for (int row = 1; row <= where.GetRowCount(); ++row) {
    const char* name = nullptr;
    const char* type = nullptr;
    const char* flag = nullptr;
    const char* value = nullptr;
    ASSERT_EQ(where.GetValueByName(row, "NAME_A", &name), 1);
    ASSERT_EQ(where.GetValueByName(row, "COLUMN_TYPE", &type), 1);
    ASSERT_EQ(where.GetValueByName(row, "COMPFLG", &flag), 1);
    ASSERT_EQ(where.GetValueByName(row, "COMPVAL", &value), 1);
    // Only flag 4 moves the value into the upper-bound argument; every other flag passes it as the
    // lower value.
    bool upper = std::string(flag) == "4";
    std::string one;
    ASSERT_EQ(CdViewAppendCondition(conn_->Dialect(), name, upper ? "" : value, upper ? value : "",
                                    type, true, kCdViewMatchContains, &one),
              0);
    // The first condition opens with " where " and the rest join with " and ", building the where
    // part for the statement's first %s.
    condition += (condition.empty() ? " where " : " and ") + one;
  }

  std::string statement;
  ASSERT_EQ(view_->GetViewSQL(conn_.get(), view_id.c_str(), &statement), 0);
  CdDB rows(prefix_.c_str(), conn_->Dialect());
  rows.SetSQL(statement.c_str());
  // The two parameters fill the statement's two %s in order: first the where part, then the sort.
  ASSERT_EQ(rows.SetParams({condition.c_str(), "ID desc"}), 0);
  ASSERT_EQ(rows.Select(conn_.get(), 0, 0), 0) << conn_->GetErrorMessage();
  // Trace: r3 fails the contains match because "500" lacks the literal "50%", and r2's date
  // 20240301 lies past the upper bound 202402. That leaves r4 and r1, sorted by ID descending.
  EXPECT_EQ(Fetched(rows, {"ID"}), "r4 r1");
  // Count agrees with the two rows fetched.
  EXPECT_EQ(rows.Count(conn_.get()), 2);
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBViewTest);

}  // namespace
