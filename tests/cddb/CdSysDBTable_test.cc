/*
 * Checks CdSysDBTable, the dictionary of tables, against a live backend. It covers adding rows
 * with generated ids, selecting them by a quoted id list or a condition, and modifying, removing
 * and reordering them. Each test builds its own rows through AddTable on the fixture's connection
 * and prefix. It then reads results back through the class's own row accessors or with raw SQL
 * through QueryOne. Malformed id lists are expected to give the same status from LoadByIds and
 * Remove and to leave every row in place.
 */
#include "cddb/CdSysDBTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBTableTest : public cddbtest::DictionaryTest {
 protected:
  // Adds a row named name with note "note" and the given kind, and returns its generated id. A
  // failure is reported with the connection's error message, but the test goes on with an empty
  // id.
  std::string AddTable(const char* name, const char* kind = "01") {
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    std::string id;
    EXPECT_EQ(tables.Add(conn_.get(), "0", name, "note", kind, &id), 0) << conn_->GetErrorMessage();
    return id;
  }

  // The NAME values of a selection, in its order.
  static std::vector<std::string> Names(const CdSysDBTable& tables) {
    std::vector<std::string> names;
    // Rows are numbered from 1 through GetRowCount inclusive. A NULL NAME is kept as an empty
    // string, so the vector has one entry per row.
    for (int row = 1; row <= tables.GetRowCount(); ++row) {
      const char* name = nullptr;
      EXPECT_EQ(tables.GetValueByName(row, "NAME", &name), 1);
      names.push_back(name == nullptr ? "" : name);
    }
    return names;
  }
};

TEST_P(CdSysDBTableTest, NewTablesGetTheTimeIdAndOnePlusTheLastWithinOneSecond) {
  std::string before;
  ASSERT_EQ(CdDB::MakeTimeId(&before), 0);
  std::string first = AddTable("first");
  std::string after;
  ASSERT_EQ(CdDB::MakeTimeId(&after), 0);
  EXPECT_GE(first, before);
  EXPECT_LE(first, after);
  std::string second = AddTable("second");
  std::string now;
  ASSERT_EQ(CdDB::MakeTimeId(&now), 0);
  std::string next;
  CdDB::NextId(first.c_str(), &next);
  // If the clock is still in the same second as after the first add, the second id must be exactly
  // NextId of the first. Otherwise it may be any later id.
  if (now == after) {
    EXPECT_EQ(second, next);  // the same second
  } else {
    EXPECT_GE(second, next);
  }
  // The last id issued for kind '1' is stored in TM_LASTID_SYS, so it must equal the newest table
  // id.
  EXPECT_EQ(QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID_SYS") + " WHERE TABLE_KIND='1'"),
            second);

  CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
  ASSERT_EQ(tables.LoadByIds(conn_.get(), first.c_str()), 0);
  ASSERT_EQ(tables.GetRowCount(), 1);
  const char* value = nullptr;
  ASSERT_EQ(tables.GetValueByName(1, "SEQNO", &value), 1);
  EXPECT_EQ(std::string(value), first);
  ASSERT_EQ(tables.GetValueByName(1, "NAME_A", &value), 1);
  EXPECT_EQ(std::string(value), prefix_ + "_TBL" + first);
  ASSERT_EQ(tables.GetValueByName(1, "REGIST_DATE", &value), 1);
  EXPECT_EQ(strlen(value), 14u);
  EXPECT_EQ(QueryOne("SELECT KIND FROM " + Table("TM_TABLE") + " WHERE TABLE_ID='" + first + "'"),
            "01");
}

TEST_P(CdSysDBTableTest, AnIdThatWouldPassTwelveCharactersIsRefused) {
  // A 12-character last id leaves no next id that fits the 12-character columns. Add must fail,
  // clear the output id and insert nothing.
  Exec("INSERT INTO " + Table("TM_LASTID_SYS") +
       " (TABLE_KIND, LAST_ID) VALUES ('1', 'zzzzzzzzzzzz')");
  CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
  std::string id = "old";
  EXPECT_EQ(tables.Add(conn_.get(), "0", "x", nullptr, "01", &id), kCdDBErrIdTooLong);
  EXPECT_EQ(id, "");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_TABLE")), "0");
}

TEST_P(CdSysDBTableTest, IdListsSelectModifyAndRemove) {
  std::string a = AddTable("a");
  std::string b = AddTable("b");
  std::string c = AddTable("c");
  CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
  std::string two = "'" + a + "','" + c + "'";
  ASSERT_EQ(tables.LoadByIds(conn_.get(), two.c_str()), 0);
  EXPECT_EQ(Names(tables), (std::vector<std::string>{"a", "c"}));

  // Null arguments leave those columns as they were: NOTE stays "note", and b, which is not in the
  // list, keeps a NULL UPDATE_DATE.
  ASSERT_EQ(tables.Modify(conn_.get(), two.c_str(), "1", "renamed", nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(tables.Load(conn_.get(), "STATUS='1'", 0, 0), 0);
  EXPECT_EQ(Names(tables), (std::vector<std::string>{"renamed", "renamed"}));
  EXPECT_EQ(QueryOne("SELECT NOTE FROM " + Table("TM_TABLE") + " WHERE TABLE_ID='" + a + "'"),
            "note");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_TABLE") + " WHERE UPDATE_DATE IS NULL"),
            "1");

  ASSERT_EQ(tables.Remove(conn_.get(), b.c_str()), 0);
  ASSERT_EQ(tables.Load(conn_.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(tables.GetRowCount(), 2);

  struct Case {
    const char* ids;
    int status;
  } cases[] = {
      {"a'b", kCdDBErrIdUnsafe},
      {"0123456789abc", kCdDBErrIdLength},
      {"'a',b", kCdDBErrIdUnsafe},
      {"'a','b' OR 1=1", kCdDBErrIdUnsafe},
      {"'a','b'' OR ''1'", kCdDBErrIdUnsafe},
      {"'a',''", kCdDBOk},
      {nullptr, kCdDBErrArgument},
  };
  // LoadByIds and Remove must each refuse a malformed list with the same status. "'a',''" is well
  // formed and returns Ok, but it names no existing table, so two rows remain afterwards.
  for (const Case& c : cases) {
    const char* shown = c.ids == nullptr ? "(null)" : c.ids;
    EXPECT_EQ(tables.LoadByIds(conn_.get(), c.ids), c.status) << shown;
    EXPECT_EQ(tables.Remove(conn_.get(), c.ids), c.status) << shown;
  }
  ASSERT_EQ(tables.Load(conn_.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(tables.GetRowCount(), 2);
}

TEST_P(CdSysDBTableTest, MoveShiftsTheSelectedTablesInSeqnoOrder) {
  std::string a = AddTable("a");
  std::string b = AddTable("b");
  std::string c = AddTable("c", "02");
  CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
  // Values of an earlier change must not reach the moved rows.
  ASSERT_EQ(tables.Modify(conn_.get(), a.c_str(), nullptr, nullptr, "changed", nullptr, nullptr),
            0);
  // Starting from a, b, c in SEQNO order, moving c with 1 gives a, c, b. Moving b with 5 then
  // gives b, a, c.
  ASSERT_EQ(tables.Move(conn_.get(), {c}, 1), 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + Table("TM_TABLE") + " WHERE NOTE='note'"), "2");
  ASSERT_EQ(tables.Load(conn_.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(Names(tables), (std::vector<std::string>{"a", "c", "b"}));
  ASSERT_EQ(tables.Move(conn_.get(), {b}, 5), 0);
  ASSERT_EQ(tables.Load(conn_.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(Names(tables), (std::vector<std::string>{"b", "a", "c"}));
  // The two numeric arguments do not shorten this selection: all three rows still come back.
  ASSERT_EQ(tables.Load(conn_.get(), nullptr, 2, 2), 0);
  EXPECT_EQ(tables.GetRowCount(), 3);
  // An id that holds a quote is refused with the same status as in the id lists.
  EXPECT_EQ(tables.Move(conn_.get(), {"x'"}, 1), kCdDBErrIdUnsafe);
}

// Runs every test above once for each backend parameter that this macro instantiates.
CDDB_INSTANTIATE_BACKENDS(CdSysDBTableTest);

}  // namespace
