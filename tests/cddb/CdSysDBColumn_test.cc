/*
 * Tests the column dictionary wrapper on each backend. Add derives a column's ID, physical name
 * and sequence number from what is already stored. Unsafe table IDs, numbers and column lists are
 * refused before any statement runs. Columns are then loaded, modified, reordered and removed.
 * Helpers add columns directly and read single cells back through SQL, so the checks do not depend
 * on the loader.
 */
#include "cddb/CdSysDBColumn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBColumnTest : public cddbtest::DictionaryTest {
 protected:
  // Adds a type-3 column to table t1 under an explicit column ID; a null seqno lets Add choose
  // one.
  void AddColumn(const char* column_id, const char* seqno, const char* name = "c") {
    CdSysDBColumn columns(prefix_.c_str(), conn_->Dialect());
    CdSysDBColumnValues values;
    values.column_type = "3";
    values.column_len = "20";
    values.name = name;
    values.seqno = seqno;
    ASSERT_EQ(columns.Add(conn_.get(), "t1", values, column_id, nullptr), 0)
        << conn_->GetErrorMessage();
  }

  std::string Column(const char* column, const char* column_id) {
    return QueryOne(std::string("SELECT ") + column + " FROM " + Table("TM_COLUMN") +
                    " WHERE TABLE_ID='t1' AND COLUMN_ID=" + column_id);
  }

  // Reads one named field from every loaded row in load order. A null value maps to an empty
  // string so the row keeps its position.
  std::vector<std::string> Loaded(const CdSysDBColumn& columns, const char* column) {
    std::vector<std::string> values;
    for (int row = 1; row <= columns.GetRowCount(); ++row) {
      const char* value = nullptr;
      EXPECT_EQ(columns.GetValueByName(row, column, &value), 1);
      values.push_back(value == nullptr ? "" : value);
    }
    return values;
  }
};

TEST_P(CdSysDBColumnTest, ANewColumnFollowsTheHighestColumnIdAndSeqno) {
  AddColumn("4", "9");
  AddColumn("2", nullptr);
  CdSysDBColumn columns(prefix_.c_str(), conn_->Dialect());
  CdSysDBColumnValues values;
  values.column_type = "5";
  values.column_len = "9";
  values.uniq = "1";
  values.selval = "\ta\tb\t";
  std::string id;
  // With no column ID given, the new ID is 10: one past the highest seqno 9, which exceeds the
  // highest ID 4. The seqno and the physical name COL000000010 follow from it.
  ASSERT_EQ(columns.Add(conn_.get(), "t1", values, nullptr, &id), 0);
  EXPECT_EQ(id, "10");
  EXPECT_EQ(Column("NAME_A", "10"), "COL000000010");
  EXPECT_EQ(Column("SEQNO", "10"), "10");
  EXPECT_EQ(Column("COLUMN_TYPE", "10"), "5");
  EXPECT_EQ(Column("SELVAL", "10"), "\ta\tb\t");
  // No name was given, so NAME is NULL, which QueryOne shows as (null).
  EXPECT_EQ(Column("NAME", "10"), "(null)");
  EXPECT_EQ(Column("NAME_A", "2"), "COL000000002");
  // Column 2 was added with no seqno, so its seqno took its own ID.
  EXPECT_EQ(Column("SEQNO", "2"), "2");
  EXPECT_EQ(Column("LENGTH(REGIST_DATE)", "2"), "14");

  // The first column of another table counts from 1; fixed columns keep their names.
  ASSERT_EQ(columns.Add(conn_.get(), "t2", values, nullptr, &id), 0);
  // Table t2 has no columns yet, so numbering starts at 1.
  EXPECT_EQ(id, "1");
  // A negative ID names a fixed column, whose physical name is a fixed word instead of the COL
  // pattern; -5 gives UPDATE_USER_ID.
  ASSERT_EQ(columns.Add(conn_.get(), "t2", values, "-5", &id), 0);
  EXPECT_EQ(QueryOne("SELECT NAME_A FROM " + Table("TM_COLUMN") +
                     " WHERE TABLE_ID='t2' AND COLUMN_ID=-5"),
            "UPDATE_USER_ID");
}

TEST_P(CdSysDBColumnTest, NumbersAndIdsAreCheckedBeforeTheStatement) {
  CdSysDBColumn columns(prefix_.c_str(), conn_->Dialect());
  struct Case {
    const char* what;
    const char* table_id;
    const char* type;
    const char* seqno;
    const char* column_id;
    int status;
  } cases[] = {
      {"type not a number", "t1", "3 or 1=1", nullptr, nullptr, kCdDBErrIdUnsafe},
      {"seqno not a number", "t1", "3", "1)", nullptr, kCdDBErrIdUnsafe},
      {"column id not a number", "t1", "3", nullptr, "1;", kCdDBErrIdUnsafe},
      {"column id zero", "t1", "3", nullptr, "0", kCdDBErrArgument},
      {"table id with a quote", "t'1", "3", nullptr, nullptr, kCdDBErrIdUnsafe},
      {"table id too long", "0123456789abc", "3", nullptr, nullptr, kCdDBErrIdLength},
  };
  // Each case has exactly one bad input, and the expected status shows which check caught it. The
  // row count afterwards proves no statement wrote anything.
  for (const Case& c : cases) {
    CdSysDBColumnValues values;
    values.column_type = c.type;
    values.seqno = c.seqno;
    EXPECT_EQ(columns.Add(conn_.get(), c.table_id, values, c.column_id, nullptr), c.status)
        << c.what;
  }
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_COLUMN")), "0");
  std::string where;
  // BuildColumnWhere accepts only a comma list of signed integers. It writes IN(...) for several,
  // = for one, and only the table test for null. Any other text leaves the output empty.
  EXPECT_EQ(CdSysDBColumn::BuildColumnWhere("t1", "1,2 or 1=1", &where), kCdDBErrIdUnsafe);
  EXPECT_EQ(where, "");
  EXPECT_EQ(CdSysDBColumn::BuildColumnWhere("t1", "1,-2", &where), 0);
  EXPECT_EQ(where, "TABLE_ID='t1' AND COLUMN_ID IN(1,-2)");
  EXPECT_EQ(CdSysDBColumn::BuildColumnWhere("t1", "3", &where), 0);
  EXPECT_EQ(where, "TABLE_ID='t1' AND COLUMN_ID=3");
  EXPECT_EQ(CdSysDBColumn::BuildColumnWhere("t1", nullptr, &where), 0);
  EXPECT_EQ(where, "TABLE_ID='t1'");
}

TEST_P(CdSysDBColumnTest, LoadModifyMoveAndRemove) {
  AddColumn("1", nullptr, "a");
  AddColumn("2", nullptr, "b");
  AddColumn("3", nullptr, "c");
  CdSysDBColumn columns(prefix_.c_str(), conn_->Dialect());
  // Loads only IDs 1 and 3 of t1.
  ASSERT_EQ(columns.LoadByIds(conn_.get(), "t1", "1,3"), 0);
  EXPECT_EQ(Loaded(columns, "NAME"), (std::vector<std::string>{"a", "c"}));

  CdSysDBColumnValues values;
  values.name = "it's";
  values.uniq = "1";
  values.column_len = "40";
  // Modify writes only the fields given: the type stays 3, while name, length and update date
  // change, and the apostrophe is stored as given.
  ASSERT_EQ(columns.Modify(conn_.get(), "t1", "2", values), 0);
  EXPECT_EQ(Column("NAME", "2"), "it's");
  EXPECT_EQ(Column("COLUMN_LEN", "2"), "40");
  EXPECT_EQ(Column("COLUMN_TYPE", "2"), "3");
  EXPECT_EQ(Column("LENGTH(UPDATE_DATE)", "2"), "14");
  // An ID with no row reports that nothing was updated, and a list is refused because Modify takes
  // a single ID.
  EXPECT_EQ(columns.Modify(conn_.get(), "t1", "9", values), kCdDBErrNoRowUpdated);
  EXPECT_EQ(columns.Modify(conn_.get(), "t1", "1,2", values), kCdDBErrIdUnsafe);

  // Moving column 3 with target 2 puts it first, and the load shows seqnos renumbered 1 to 3 with
  // no gap.
  ASSERT_EQ(columns.Move(conn_.get(), "t1", {"3"}, 2), 0);
  ASSERT_EQ(columns.LoadByIds(conn_.get(), "t1", nullptr), 0);
  EXPECT_EQ(Loaded(columns, "NAME"), (std::vector<std::string>{"c", "a", "it's"}));
  EXPECT_EQ(Loaded(columns, "SEQNO"), (std::vector<std::string>{"1", "2", "3"}));

  ASSERT_EQ(columns.Remove(conn_.get(), "t1", "1,3"), 0);
  ASSERT_EQ(columns.LoadByIds(conn_.get(), "t1", nullptr), 0);
  EXPECT_EQ(Loaded(columns, "NAME"), (std::vector<std::string>{"it's"}));
  // A null ID list removes every column of the table.
  ASSERT_EQ(columns.Remove(conn_.get(), "t1", nullptr), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_COLUMN")), "0");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBColumnTest);

}  // namespace
