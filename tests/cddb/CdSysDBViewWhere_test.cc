/*
 * Checks the view-condition object on each backend. AddCondition stores one condition per call and
 * reports its number, and LoadViewConditions reads a view's conditions joined with the column
 * dictionary. LoadConditions reads by free WHERE text and by page, and RemoveConditions deletes
 * one or all of a view's conditions. One object serves every call in a test; the seeded columns 1,
 * 2 and -2 of T1 let conditions come back with NAME_A and COLUMN_TYPE.
 */
#include "cddb/CdSysDBViewWhere.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CdSysDBViewTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBViewWhereTest : public cddbtest::ViewTablesTest {
 protected:
  void SetUp() override {
    ViewTablesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    where_ = std::make_unique<CdSysDBViewWhere>(prefix_.c_str(), conn_->Dialect());
    AddColumn("T1", 1, 3, "COL000000001");
    AddColumn("T1", 2, 6, "COL000000002");
    AddColumn("T1", -2, 12, "REGIST_DATE");
  }

  // Returns the new condition number as text. A failed add is reported with the connection's
  // message; the refusal test shows that the number stays empty on failure.
  std::string Add(const char* view_id, const char* column_id, const char* flag, const char* value) {
    std::string id;
    EXPECT_EQ(where_->AddCondition(conn_.get(), "T1", view_id, column_id, flag, value, &id), 0)
        << conn_->GetErrorMessage();
    return id;
  }

  std::string Load(const char* view_id, const char* id) {
    int rc = where_->LoadViewConditions(conn_.get(), view_id, id);
    if (rc != 0) return "error " + std::to_string(rc);
    return Fetched(*where_,
                   {"VIEW_ID", "ID", "COLUMN_ID", "COMPFLG", "COMPVAL", "NAME_A", "COLUMN_TYPE"});
  }

  std::unique_ptr<CdSysDBViewWhere> where_;
};

TEST_P(CdSysDBViewWhereTest, ConditionsAreNumberedPerViewAndReadBackWithTheirColumns) {
  // A quote, a backslash before a line break, a tab and a Shift_JIS character whose second
  // byte is a backslash come back as they were stored.
  const std::string value = "it's\\\n\t\x95\x5c";
  // Numbers count per view: V1 gets 1, 2, 3 and 4, while V2 starts again at 1.
  EXPECT_EQ(Add("V1", "1", "2", value.c_str()), "1");
  EXPECT_EQ(Add("V1", "2", "6", "2024"), "2");
  EXPECT_EQ(Add("V2", "1", "2", "x"), "1");
  EXPECT_EQ(Add("V1", "2", "4", "202402"), "3");
  // A null flag and a null value read back as empty fields.
  EXPECT_EQ(Add("V1", "-2", nullptr, nullptr), "4");
  EXPECT_EQ(Load("V1", nullptr), "V1|1|1|2|" + value +
                                     "|COL000000001|3 V1|2|2|6|2024|COL000000002|6 "
                                     "V1|3|2|4|202402|COL000000002|6 V1|4|-2|||REGIST_DATE|12");
  // A condition number selects that single row of the view.
  EXPECT_EQ(Load("V1", "3"), "V1|3|2|4|202402|COL000000002|6");
  EXPECT_EQ(Load("V2", nullptr), "V2|1|1|2|x|COL000000001|3");
  EXPECT_EQ(Load("V3", nullptr), "");

  // A condition whose column has left the dictionary is not read.
  Exec("DELETE FROM " + Table("TM_COLUMN") + " WHERE COLUMN_ID=-2");
  // Condition 4 is still stored; only the join with TM_COLUMN hides it.
  EXPECT_EQ(Load("V1", "4"), "");

  // After this V1 holds 1, 3 and the hidden 4, which is why the next add below gets 5 and not 4.
  ASSERT_EQ(where_->RemoveConditions(conn_.get(), "V1", "2"), 0);
  EXPECT_EQ(Load("V1", nullptr),
            "V1|1|1|2|" + value + "|COL000000001|3 V1|3|2|4|202402|COL000000002|6");
  // The next number follows the highest left.
  EXPECT_EQ(Add("V1", "1", "2", "y"), "5");
  ASSERT_EQ(where_->RemoveConditions(conn_.get(), "V1", nullptr), 0);
  EXPECT_EQ(Load("V1", nullptr), "");
  EXPECT_EQ(Load("V2", nullptr), "V2|1|1|2|x|COL000000001|3");
  // With no V1 rows left, numbering starts again at 1.
  EXPECT_EQ(Add("V1", "1", "2", "z"), "1");
}

TEST_P(CdSysDBViewWhereTest, ExtraConditionIsTakenAsWritten) {
  Add("V1", "1", "2", "50%s");
  Add("V1", "1", "2", "other");
  Add("V2", "1", "2", "50%s");
  // The extra text is used as written and its %s is not filled in, so it matches both stored
  // '50%s' values, V1's and V2's.
  ASSERT_EQ(where_->LoadConditions(conn_.get(), "COMPVAL='50%s'", 0, 0), 0);
  EXPECT_EQ(Fetched(*where_, {"VIEW_ID", "ID"}), "V1|1 V2|1");
  // Arguments 2 and 3 with no extra text: the count is 3, but row 1 has no value, which Fetched
  // prints as ?COMPVAL. Rows 2 and 3 hold V1's "other" and V2's "50%s".
  ASSERT_EQ(where_->LoadConditions(conn_.get(), nullptr, 2, 3), 0);
  EXPECT_EQ(where_->GetRowCount(), 3);
  EXPECT_EQ(Fetched(*where_, {"COMPVAL"}), "?COMPVAL other 50%s");
}

TEST_P(CdSysDBViewWhereTest, RefusesIdsAndNumbersThatAreNotSafe) {
  Add("V1", "1", "2", "x");
  struct Case {
    const char* name;
    std::function<int(CdSysDBViewWhere*, CdDBConnection*)> call;
    int status;
  };
  // Shared by the add cases; every add is refused, so it must still be empty at the end.
  std::string id;
  const Case cases[] = {
      {"load: long view id",
       [](auto* w, auto* c) { return w->LoadViewConditions(c, "ABCDEFGHIJKLM", nullptr); },
       kCdDBErrIdLength},
      {"load: quote in view id",
       [](auto* w, auto* c) { return w->LoadViewConditions(c, "V1' OR ''='", nullptr); },
       kCdDBErrIdUnsafe},
      {"load: long ID",
       [](auto* w, auto* c) { return w->LoadViewConditions(c, "V1", "1234567890123"); },
       kCdDBErrIdLength},
      {"load: quote in ID", [](auto* w, auto* c) { return w->LoadViewConditions(c, "V1", "1'"); },
       kCdDBErrIdUnsafe},
      {"load: ID not a number",
       [](auto* w, auto* c) { return w->LoadViewConditions(c, "V1", "1 OR 1=1"); },
       kCdDBErrIdUnsafe},
      {"load: no view id",
       [](auto* w, auto* c) { return w->LoadViewConditions(c, nullptr, nullptr); },
       kCdDBErrArgument},
      {"add: long view id",
       [&id](auto* w, auto* c) {
         return w->AddCondition(c, "T1", "ABCDEFGHIJKLM", "1", "2", "x", &id);
       },
       kCdDBErrIdLength},
      {"add: quote in view id",
       [&id](auto* w, auto* c) { return w->AddCondition(c, "T1", "V'", "1", "2", "x", &id); },
       kCdDBErrIdUnsafe},
      {"add: column id not a number",
       [&id](auto* w, auto* c) { return w->AddCondition(c, "T1", "V1", "1)", "2", "x", &id); },
       kCdDBErrIdUnsafe},
      {"add: no column id",
       [&id](auto* w, auto* c) { return w->AddCondition(c, "T1", "V1", nullptr, "2", "x", &id); },
       kCdDBErrArgument},
      {"add: no output",
       [](auto* w, auto* c) { return w->AddCondition(c, "T1", "V1", "1", "2", "x", nullptr); },
       kCdDBErrArgument},
      {"remove: quote in view id",
       [](auto* w, auto* c) { return w->RemoveConditions(c, "' OR ''='", nullptr); },
       kCdDBErrIdUnsafe},
      {"remove: ID not a number",
       [](auto* w, auto* c) { return w->RemoveConditions(c, "V1", "1 OR 1=1"); }, kCdDBErrIdUnsafe},
      {"remove: no connection",
       [](auto* w, auto*) { return w->RemoveConditions(nullptr, "V1", nullptr); },
       kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(where_.get(), conn_.get()), c.status);
  }
  EXPECT_EQ(id, "");
  // The condition added before the cases is the only row left, so no refused call wrote or removed
  // a row.
  EXPECT_EQ(Load("V1", nullptr), "V1|1|1|2|x|COL000000001|3");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBViewWhereTest);

}  // namespace
