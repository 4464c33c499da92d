// Deleting and copying whole user tables: what is left behind, what a copy takes in each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBUserTable.h"
#include "cddb/CdSysDBUserTableCopy.h"
#include "cddb/CdSysDBUserTableDelete.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"

namespace {

using cddbtest::DictionaryTest;

// The copy's header: 【コピー】 in Shift_JIS, 10 bytes.
constexpr char kHeader[] = "\x81\x79\x83\x52\x83\x73\x81\x5b\x81\x7a";

// The dictionary of an installation, a table with a text, a unique and an attachment column,
// a saved search view with a condition, a user's own list columns, and rights for all users,
// a group and a user.
class UserTableAdminTest : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateViewAndAccessTables();
    source_ = MakeTable("orders");
    other_ = MakeTable("customers");
    ASSERT_EQ(conn_->Commit(), 0);
  }

  // A table as the administration makes it, with its extras; returns its id.
  std::string MakeTable(const char* name) {
    std::string id;
    const CdSysDBFixedColumnNames fixed{"id", "registered", "updated", "user id", "user", "order"};
    EXPECT_EQ(CdSysDBCreateUserTable(conn_.get(), prefix_.c_str(), name, fixed, &id), 0)
        << conn_->GetErrorMessage();
    Created(id);
    std::vector<CdSysDBNewColumn> columns(3);
    const char* types[] = {"3", "3", "17"};
    for (size_t i = 0; i < columns.size(); ++i) {
      columns[i].values.column_type = types[i];
      columns[i].values.column_len = "10";
      columns[i].values.uniq = i == 1 ? "1" : "0";
      columns[i].values.name = "column";
    }
    EXPECT_EQ(CdSysDBAddUserColumns(conn_.get(), prefix_.c_str(), id.c_str(), columns, nullptr), 0)
        << conn_->GetErrorMessage();
    CdSysDBView views(prefix_.c_str(), conn_->Dialect());
    const std::string statement = "SELECT * FROM " + prefix_ + "_TBL" + id + " %s ORDER BY %s";
    std::string search;
    EXPECT_EQ(views.AddView(conn_.get(), id.c_str(), nullptr, "3", nullptr, statement.c_str(),
                            "mine", &search),
              0);
    CdSysDBViewWhere conditions(prefix_.c_str(), conn_->Dialect());
    std::string condition;
    EXPECT_EQ(
        conditions.AddCondition(conn_.get(), id.c_str(), search.c_str(), "1", "2", "x", &condition),
        0);
    CdSysDBViewCol listed(prefix_.c_str(), conn_->Dialect(), search.c_str(), nullptr);
    EXPECT_EQ(listed.SaveListColumns(conn_.get(), {{id, "1", "1", ""}}), 0);
    CdSysDBViewCol own(prefix_.c_str(), conn_->Dialect(), search.c_str(), "U1");
    EXPECT_EQ(own.SaveListColumns(conn_.get(), {{id, "1", "1", ""}}), 0);
    // The fixed columns of the base view are the ones it keeps without a place in the order.
    Exec("UPDATE " + Table("TM_VIEWCOLMN") + " SET COLSEQNO=0 WHERE COLUMN_ID<0 AND VIEW_ID IN " +
         "(SELECT VIEW_ID FROM " + Table("TM_VIEW") + " WHERE TABLE_ID='" + id +
         "' AND VIEW_KIND=0)");
    CdDBAcc access(prefix_.c_str(), conn_->Dialect());
    EXPECT_EQ(access.AddAccess(conn_.get(), Table("TM_ACCG_DB").c_str(), 3, "G1", id.c_str()), 0);
    EXPECT_EQ(access.AddAccess(conn_.get(), Table("TM_ACCU_DB").c_str(), 7, "U1", id.c_str()), 0);
    return id;
  }

  // Registers a table's data table and the attachment table of its third column for the
  // clean-up.
  void Created(const std::string& id) {
    DataTable(id);
    AttachmentTable(id, "COL000000003");
  }

  // How many rows of a dictionary table name the id.
  std::string Count(const char* table, const std::string& id, const char* column = "TABLE_ID") {
    return QueryOne("SELECT COUNT(*) FROM " + Table(table) + " WHERE " + column + "='" + id + "'");
  }

  // "rows of the data table" or the failure, asked on a connection of its own so that a
  // missing table does not end this test's transaction.
  std::string DataRows(const std::string& table) {
    EXPECT_EQ(conn_->Commit(), 0);
    std::unique_ptr<CdDBConnection> reader;
    EXPECT_EQ(Connect(CdDBAccess::kRead, &reader), 0);
    const std::string rows = QueryOneOn(reader.get(), "SELECT COUNT(*) FROM " + table);
    EXPECT_EQ(reader->Rollback(), 0);
    return rows.rfind("error", 0) == 0 ? "missing" : rows;
  }

  // Every dictionary row that names the table, as "table=count" joined by " ".
  std::string Traces(const std::string& id) {
    std::string traces;
    for (const char* table : {"TM_TABLE", "TM_COLUMN", "TM_VIEW", "TM_VIEWWHERE", "TM_VIEWCOLMN",
                              "TMPR_VIEWCOLMN", "TM_ROWCOUNT"}) {
      traces += std::string(table) + "=" + Count(table, id) + " ";
    }
    for (const char* table : {"TM_ACCA_DB", "TM_ACCG_DB", "TM_ACCU_DB"}) {
      traces += std::string(table) + "=" + Count(table, id, "ID") + " ";
    }
    return traces;
  }

  // The conditions of a table's views as "note ID COLUMN_ID COMPFLG COMPVAL" rows, each ended
  // by "|", in note and ID order; NULL reads as empty.
  std::string ConditionRows(const std::string& id) {
    const std::string sql = "SELECT v.NOTE,w.ID,w.COLUMN_ID,w.COMPFLG,w.COMPVAL FROM " +
                            Table("TM_VIEWWHERE") + " w," + Table("TM_VIEW") +
                            " v WHERE w.VIEW_ID=v.VIEW_ID AND w.TABLE_ID='" + id +
                            "' ORDER BY v.NOTE,w.ID";
    EXPECT_EQ(conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0), 0);
    std::string rows;
    while (!conn_->IsEOF()) {
      for (int column = 0; column < 5; ++column) {
        const char* value = nullptr;
        size_t length = 0;
        EXPECT_EQ(conn_->GetFieldValue(&value, &length, column), 0);
        rows += (column == 0 ? "" : " ") + std::string(value != nullptr ? value : "", length);
      }
      rows += "|";
      if (conn_->MoveNext() != 0) break;
    }
    return rows;
  }

  std::string Copy(CdSysDBCopyMode mode) {
    std::string id;
    EXPECT_EQ(
        CdSysDBCopyUserTable(conn_.get(), prefix_.c_str(), source_.c_str(), kHeader, mode, &id), 0)
        << conn_->GetErrorMessage();
    Created(id);
    return id;
  }

  std::string source_;
  std::string other_;
};

TEST_P(UserTableAdminTest, DeleteLeavesNothingThatNamesTheTable) {
  const std::string other_traces = Traces(other_);
  ASSERT_EQ(CdSysDBDeleteUserTables(conn_.get(), prefix_.c_str(), {source_}), 0)
      << conn_->GetErrorMessage();
  EXPECT_EQ(Traces(source_),
            "TM_TABLE=0 TM_COLUMN=0 TM_VIEW=0 TM_VIEWWHERE=0 TM_VIEWCOLMN=0 TMPR_VIEWCOLMN=0 "
            "TM_ROWCOUNT=0 TM_ACCA_DB=0 TM_ACCG_DB=0 TM_ACCU_DB=0 ");
  EXPECT_EQ(Traces(other_), other_traces);
  EXPECT_EQ(DataRows(prefix_ + "_TBL" + source_), "missing");
  EXPECT_EQ(DataRows(prefix_ + "_TBLATT" + source_ + "COL000000003"), "missing");
  EXPECT_EQ(DataRows(prefix_ + "_TBL" + other_), "0");
}

// Ids are checked before anything happens; an id of no table stops the deletion.
TEST_P(UserTableAdminTest, DeleteRefusesIdsBeforeAnyStatement) {
  const struct {
    std::string id;
    int status;
  } cases[] = {
      {"1234567890123", kCdDBErrIdLength},
      {"1' OR '1'='1", kCdDBErrIdUnsafe},
      {"12'4", kCdDBErrIdUnsafe},
      {"", kCdDBErrArgument},
  };
  const std::string before = Traces(source_);
  for (const auto& c : cases) {
    EXPECT_EQ(CdSysDBDeleteUserTables(conn_.get(), prefix_.c_str(), {source_, c.id}), c.status)
        << c.id;
    EXPECT_EQ(Traces(source_), before) << c.id;
  }
  EXPECT_EQ(CdSysDBDeleteUserTables(conn_.get(), prefix_.c_str(), {"999999999999"}),
            kCdDBErrNoSuchRow);
}

// A list loaded before another run deleted one of its tables: acting on that table gives a
// clear status, and the table stays gone with nothing half left.
TEST_P(UserTableAdminTest, ATableDeletedByAnotherRunIsReportedMissing) {
  ASSERT_EQ(CdSysDBDeleteUserTables(conn_.get(), prefix_.c_str(), {source_}), 0);
  ASSERT_EQ(conn_->Commit(), 0);
  EXPECT_EQ(CdSysDBDeleteUserTables(conn_.get(), prefix_.c_str(), {source_}), kCdDBErrNoSuchRow);
  std::string id;
  EXPECT_EQ(CdSysDBCopyUserTable(conn_.get(), prefix_.c_str(), source_.c_str(), kHeader,
                                 CdSysDBCopyMode::kEveryRight, &id),
            kCdDBErrNoSuchRow);
  EXPECT_EQ(id, "");
  EXPECT_EQ(Count("TM_TABLE", source_), "0");
}

TEST_P(UserTableAdminTest, CopyTakesRightsAndViewsByMode) {
  const struct {
    CdSysDBCopyMode mode;
    const char* rights;        // rows for all, groups, users
    const char* view_kinds;    // the kinds of the copied views, in order
    const char* view_columns;  // view columns of the base, default, import and search views
    const char* conditions;
  } cases[] = {
      {CdSysDBCopyMode::kRightsForAll, "1 0 0", "0 1 3 4", "8 8 0 1", "1"},
      {CdSysDBCopyMode::kEveryRight, "1 1 1", "0 1 3 4", "8 8 0 1", "1"},
      {CdSysDBCopyMode::kDefinitionOnly, "0 0 0", "0 1 4", "3 8 0 0", "0"},
  };
  for (const auto& c : cases) {
    const std::string id = Copy(c.mode);
    SCOPED_TRACE(c.view_kinds);
    EXPECT_EQ(Count("TM_ACCA_DB", id, "ID") + " " + Count("TM_ACCG_DB", id, "ID") + " " +
                  Count("TM_ACCU_DB", id, "ID"),
              c.rights);
    std::string kinds;
    std::string columns;
    for (const char* kind : {"0", "4", "1", "3"}) {
      const std::string view = QueryOne("SELECT VIEW_ID FROM " + Table("TM_VIEW") +
                                        " WHERE TABLE_ID='" + id + "' AND VIEW_KIND=" + kind);
      columns += (columns.empty() ? "" : " ") +
                 (view == "(none)" ? "0" : Count("TM_VIEWCOLMN", view, "VIEW_ID"));
    }
    CdSysDBView views(prefix_.c_str(), conn_->Dialect());
    ASSERT_EQ(views.LoadViews(conn_.get(), ("TABLE_ID='" + id + "'").c_str(), 0, 0, true), 0);
    std::vector<std::string> found;
    for (int row = 1; row <= views.GetRowCount(); ++row) {
      const char* kind = nullptr;
      const char* statement = nullptr;
      ASSERT_EQ(views.GetValueByName(row, "VIEW_KIND", &kind), 1);
      ASSERT_EQ(views.GetValueByName(row, "SQL_REAL", &statement), 1);
      found.push_back(kind);
      EXPECT_NE(std::string(statement).find(prefix_ + "_TBL" + id + " "), std::string::npos)
          << statement;
    }
    std::sort(found.begin(), found.end());
    for (const std::string& kind : found) kinds += (kinds.empty() ? "" : " ") + kind;
    EXPECT_EQ(kinds, c.view_kinds);
    EXPECT_EQ(columns, c.view_columns);
    EXPECT_EQ(Count("TM_VIEWWHERE", id), c.conditions);
    EXPECT_EQ(Count("TMPR_VIEWCOLMN", id), "0");
    EXPECT_EQ(Count("TM_COLUMN", id), "9");
    EXPECT_EQ(QueryOne("SELECT STATUS FROM " + Table("TM_TABLE") + " WHERE TABLE_ID='" + id + "'"),
              "0");
  }
}

// Each saved search view of a copy has the source view's conditions, numbered from 1 within
// the view.
TEST_P(UserTableAdminTest, CopyKeepsTheConditionsOfEverySearchView) {
  CdSysDBView views(prefix_.c_str(), conn_->Dialect());
  std::string theirs;
  ASSERT_EQ(views.AddView(conn_.get(), source_.c_str(), nullptr, "3", nullptr, "SELECT 1", "theirs",
                          &theirs),
            0);
  CdSysDBViewWhere conditions(prefix_.c_str(), conn_->Dialect());
  std::string condition;
  ASSERT_EQ(conditions.AddCondition(conn_.get(), source_.c_str(), theirs.c_str(), "2", nullptr,
                                    "a'b", &condition),
            0);
  ASSERT_EQ(conditions.AddCondition(conn_.get(), source_.c_str(), theirs.c_str(), "3", "1", "",
                                    &condition),
            0);
  const std::string copy = Copy(CdSysDBCopyMode::kRightsForAll);
  const std::string source_rows = ConditionRows(source_);
  EXPECT_EQ(source_rows, "mine 1 1 2 x|theirs 1 2  a'b|theirs 2 3 1 |");
  EXPECT_EQ(ConditionRows(copy), source_rows);
}

// The copy's data table is made from its definition: the attachment table is there and the
// unique column refuses a second equal value.
TEST_P(UserTableAdminTest, CopyHasItsOwnEmptyTablesWithTheSourceConstraints) {
  Exec("INSERT INTO " + prefix_ + "_TBL" + source_ + " (ID,COL000000002) VALUES ('1','a')");
  const std::string id = Copy(CdSysDBCopyMode::kRightsForAll);
  const std::string table = prefix_ + "_TBL" + id;
  EXPECT_EQ(DataRows(table), "0");
  EXPECT_EQ(DataRows(prefix_ + "_TBLATT" + id + "COL000000003"), "0");
  Exec("INSERT INTO " + table + " (ID,COL000000002) VALUES ('1','a')");
  const std::string twice = "INSERT INTO " + table + " (ID,COL000000002) VALUES ('2','a')";
  EXPECT_NE(conn_->Execute(twice.c_str(), nullptr, nullptr, nullptr, 0), 0);
}

TEST_P(UserTableAdminTest, CopyNamesAreCutWithoutHalfACharacter) {
  // "あ" is two bytes: after the 10-byte header, 27 of them reach byte 64 exactly, and one
  // byte more ("x" first) leaves a half at byte 64 that must go.
  std::string kana;
  for (int i = 0; i < 30; ++i) kana += "\x82\xa0";
  const struct {
    std::string source;
    std::string copy;
  } cases[] = {
      {"orders", std::string(kHeader) + "orders"},
      {kana, std::string(kHeader) + kana.substr(0, 54)},
      {"x" + kana, std::string(kHeader) + "x" + kana.substr(0, 52)},
      {std::string(70, 'a'), std::string(kHeader) + std::string(54, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CdSysDBCopyName(kHeader, c.source.c_str()), c.copy) << c.source;
  }
  EXPECT_EQ(CdSysDBCopyModeOf("1"), CdSysDBCopyMode::kEveryRight);
  EXPECT_EQ(CdSysDBCopyModeOf("2"), CdSysDBCopyMode::kDefinitionOnly);
  for (const char* other : {"0", "", "12", "x"}) {
    EXPECT_EQ(CdSysDBCopyModeOf(other), CdSysDBCopyMode::kRightsForAll) << other;
  }
  EXPECT_EQ(CdSysDBCopyModeOf(nullptr), CdSysDBCopyMode::kRightsForAll);
}

// A data table name that is already taken stops the copy with its own status.
TEST_P(UserTableAdminTest, CopyWhoseDataTableCannotBeMadeSaysSo) {
  Exec("UPDATE " + Table("TM_LASTID_SYS") + " SET LAST_ID='899999999990' WHERE TABLE_KIND='1'");
  CreateTable(DataTable("899999999991"), "ID char(12)");
  std::string id;
  EXPECT_EQ(CdSysDBCopyUserTable(conn_.get(), prefix_.c_str(), source_.c_str(), kHeader,
                                 CdSysDBCopyMode::kRightsForAll, &id),
            kCdDBErrCopyDataTable);
  EXPECT_EQ(id, "");
}

TEST_P(UserTableAdminTest, ViewConditionsAreCountedWithThoseOfAColumnThatIsGone) {
  const std::string view = QueryOne("SELECT VIEW_ID FROM " + Table("TM_VIEW") +
                                    " WHERE TABLE_ID='" + source_ + "' AND VIEW_KIND=3");
  CdSysDBViewWhere conditions(prefix_.c_str(), conn_->Dialect());
  std::string added;
  ASSERT_EQ(
      conditions.AddCondition(conn_.get(), source_.c_str(), view.c_str(), "99", "2", "y", &added),
      0);
  ASSERT_EQ(conditions.LoadViewConditions(conn_.get(), view.c_str(), nullptr), 0);
  EXPECT_EQ(conditions.GetRowCount(), 1);
  EXPECT_EQ(conditions.CountViewConditions(conn_.get(), view.c_str()), 2);
  EXPECT_EQ(conditions.CountViewConditions(conn_.get(), "1'or'1"), kCdDBErrIdUnsafe);
}

CDDB_INSTANTIATE_BACKENDS(UserTableAdminTest);

}  // namespace
