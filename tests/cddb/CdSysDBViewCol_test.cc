/*
 * Checks the list-column object on each backend the fixture is instantiated for. The object saves,
 * reads, changes and removes the rows that say which dictionary columns a view shows. An object
 * made with a null or empty user id writes the shared TM_VIEWCOLMN table; one made with any other
 * user id writes TMPR_VIEWCOLMN under that PRIVATE_ID. Each test drives the object through its own
 * calls and then checks the result in two ways: through LoadListColumns, which joins the column
 * dictionary, and through Stored, which reads both tables raw.
 */
#include "cddb/CdSysDBViewCol.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CdSysDBViewTestSupport.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdSysDBViewColTest : public cddbtest::ViewTablesTest {
 protected:
  // The base fixture must have built the dictionary tables first; a skipped backend or failed
  // setup returns before any insert. Column -1 is named ID and the others carry their COL names,
  // so Load output shows which dictionary column each row points at.
  void SetUp() override {
    ViewTablesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddColumn("T1", -1, 3, "ID");
    AddColumn("T1", 1, 3, "COL000000001");
    AddColumn("T1", 2, 5, "COL000000002");
    AddColumn("T1", 3, 6, "COL000000003");
  }

  // Builds a fresh object bound to one view and one user for each call, so a case can pick its own
  // ids, bad ones included.
  std::unique_ptr<CdSysDBViewCol> Columns(const char* view_id, const char* user_id) {
    return std::make_unique<CdSysDBViewCol>(prefix_.c_str(), conn_->Dialect(), view_id, user_id);
  }

  // "NAME_A|COLVIEW|ID|COLSEQNO" of the rows that a list-column object reads.
  std::string Load(CdSysDBViewCol* columns, const char* extra = nullptr) {
    // A failed load returns its status as text, so a mismatch in EXPECT_EQ shows the code rather
    // than an empty list. extra is added as more WHERE text, where a is the alias of the
    // view-column table.
    int rc = columns->LoadListColumns(conn_.get(), extra);
    if (rc != 0) return "error " + std::to_string(rc);
    return Fetched(*columns, {"NAME_A", "COLVIEW", "ID", "COLSEQNO"});
  }

  // Every row of the shared and the personal table: "VIEW_ID|owner|ID|COLUMN_ID".
  std::string Stored() {
    // Reads the tables directly, without the dictionary join, so rows whose column has left
    // TM_COLUMN still appear. ' / ' splits the shared half from the personal half, and an empty
    // table leaves its half blank, as in " / ".
    return Query(
               "SELECT VIEW_ID,ID,COLUMN_ID FROM " + Table("TM_VIEWCOLMN") + " ORDER BY VIEW_ID,ID",
               {"VIEW_ID", "ID", "COLUMN_ID"}) +
           " / " +
           Query("SELECT VIEW_ID,PRIVATE_ID,ID,COLUMN_ID FROM " + Table("TMPR_VIEWCOLMN") +
                     " ORDER BY VIEW_ID,PRIVATE_ID,ID",
                 {"VIEW_ID", "PRIVATE_ID", "ID", "COLUMN_ID"});
  }
};

TEST_P(CdSysDBViewColTest, SharedColumnsAreAppendedInOrderAndReadInDisplayOrder) {
  auto shared = Columns("V1", nullptr);
  EXPECT_FALSE(shared->IsPersonal());
  // The fields of an entry are table, column id, COLVIEW and order. The three entries get IDs 1, 2
  // and 3 in list order, and an empty order makes COLSEQNO equal the ID; Load returns rows sorted
  // by COLSEQNO.
  ASSERT_EQ(shared->SaveListColumns(
                conn_.get(), {{"T1", "-1", "1", ""}, {"T1", "3", "2", ""}, {"T1", "1", "1", ""}}),
            0);
  EXPECT_EQ(Load(shared.get()), "ID|1|1|1 COL000000003|2|2|2 COL000000001|1|3|3");
  // More columns follow the highest ID; a given order places them.
  ASSERT_EQ(shared->SaveListColumns(conn_.get(), {{"T1", "2", "1", "0"}}), 0);
  // Saving an empty list appends nothing and still returns 0, so the new row 4 is the only change;
  // with COLSEQNO 0 it sorts first.
  ASSERT_EQ(shared->SaveListColumns(conn_.get(), {}), 0);
  EXPECT_EQ(Load(shared.get()),
            "COL000000002|1|4|0 ID|1|1|1 COL000000003|2|2|2 COL000000001|1|3|3");
  // The extra text narrows the same join: only row 2 has COLVIEW '2'.
  EXPECT_EQ(Load(shared.get(), "a.COLVIEW='2'"), "COL000000003|2|2|2");

  // After the ID come table, column id, COLSEQNO and COLVIEW, and a null leaves that field as
  // stored. Row 4 takes COLSEQNO 9 and COLVIEW 2 and so moves to the end. The next call points row
  // 1 at column 3 and keeps its order and COLVIEW.
  ASSERT_EQ(shared->ModifyListColumn(conn_.get(), "V1", "4", nullptr, nullptr, "9", "2"), 0);
  ASSERT_EQ(shared->ModifyListColumn(conn_.get(), "V1", "1", "T1", "3", nullptr, nullptr), 0);
  EXPECT_EQ(Load(shared.get()),
            "COL000000003|1|1|1 COL000000003|2|2|2 COL000000001|1|3|3 COL000000002|2|4|9");
  // No row has ID 5, so nothing is updated and the call reports kCdDBErrNoRowUpdated instead of 0.
  EXPECT_EQ(shared->ModifyListColumn(conn_.get(), "V1", "5", nullptr, nullptr, "1", nullptr),
            kCdDBErrNoRowUpdated);

  // A column that has left the dictionary is not listed.
  Exec("DELETE FROM " + Table("TM_COLUMN") + " WHERE COLUMN_ID=2");
  // Row 4 still exists in TM_VIEWCOLMN; only the join with TM_COLUMN drops it.
  EXPECT_EQ(Load(shared.get()), "COL000000003|1|1|1 COL000000003|2|2|2 COL000000001|1|3|3");

  // AddListColumn takes the view id as an argument, so this row goes to V2 with the explicit ID 7.
  // RemoveListColumns then deletes only rows of the object's own view V1, the hidden row 4
  // included, and Stored shows V2's row kept.
  ASSERT_EQ(shared->AddListColumn(conn_.get(), "V2", "T1", "7", "1", nullptr, nullptr), 0);
  ASSERT_EQ(shared->RemoveListColumns(conn_.get()), 0);
  EXPECT_EQ(Load(shared.get()), "");
  EXPECT_EQ(Stored(), "V2|7|1 / ");
}

TEST_P(CdSysDBViewColTest, ListedColumnsReplaceTheListedOnesInTheirOrder) {
  auto shared = Columns("V1", nullptr);
  ASSERT_EQ(shared->SaveListColumns(
                conn_.get(), {{"T1", "-1", "0", ""}, {"T1", "1", "1", ""}, {"T1", "2", "2", ""}}),
            0);
  // Another view's rows stay as they are.
  ASSERT_EQ(Columns("V2", nullptr)->SaveListColumns(conn_.get(), {{"T1", "1", "2", ""}}), 0);
  // Column 3 has no row in the view yet: it gets one after the highest ID.
  ASSERT_EQ(shared->WriteListedColumns(conn_.get(), {{"T1", "3", "2", ""}, {"T1", "1", "1", ""}}),
            0);
  // Trace: listed entries take COLSEQNO from their position in the list (1 and 2) and COLVIEW from
  // the entry. Column 1 keeps its row ID 2, and column 3 gets the new ID 4, after the highest ID
  // 3. Column 2 is absent from the new list, so the next line finds it at COLVIEW 0 with its old
  // COLSEQNO 3.
  EXPECT_EQ(Load(shared.get(), "a.COLVIEW IN ('1','2')"), "COL000000003|2|4|1 COL000000001|1|2|2");
  EXPECT_EQ(Load(shared.get(), "a.COLVIEW='0'"), "ID|0|1|1 COL000000002|0|3|3");
  // V2's row keeps COLVIEW 2, so the write touched only view V1.
  EXPECT_EQ(Load(Columns("V2", nullptr).get()), "COL000000001|2|1|1");

  // An empty list lists nothing; a bad entry writes nothing.
  EXPECT_EQ(shared->WriteListedColumns(conn_.get(), {{"T1", "1", "1", ""}, {"T1", "2;", "1", ""}}),
            kCdDBErrIdUnsafe);
  // An empty COLVIEW counts as a missing argument, not as an unsafe one.
  EXPECT_EQ(shared->WriteListedColumns(conn_.get(), {{"T1", "1", "", ""}}), kCdDBErrArgument);
  EXPECT_EQ(Load(shared.get(), "a.COLVIEW IN ('1','2')"), "COL000000003|2|4|1 COL000000001|1|2|2");
  // Unlike SaveListColumns with an empty list, which leaves rows alone, an empty write here takes
  // every row of V1 out of COLVIEW 1 and 2.
  ASSERT_EQ(shared->WriteListedColumns(conn_.get(), {}), 0);
  EXPECT_EQ(Load(shared.get(), "a.COLVIEW IN ('1','2')"), "");
}

TEST_P(CdSysDBViewColTest, PersonalColumnsBelongToTheirUserOnly) {
  // The empty user id writes the shared table, as the first half of Stored below shows.
  auto shared = Columns("V1", "");
  auto mine = Columns("V1", "U1");
  auto yours = Columns("V1", "U2");
  EXPECT_TRUE(mine->IsPersonal());
  EXPECT_EQ(mine->GetUserId(), "U1");
  EXPECT_EQ(mine->GetViewId(), "V1");
  ASSERT_EQ(shared->SaveListColumns(conn_.get(), {{"T1", "-1", "1", ""}}), 0);
  ASSERT_EQ(mine->SaveListColumns(conn_.get(), {{"T1", "1", "1", ""}, {"T1", "2", "2", ""}}), 0);
  // IDs count per view and user: U2's first row gets ID 1 while U1 already holds 1 and 2.
  ASSERT_EQ(yours->SaveListColumns(conn_.get(), {{"T1", "3", "1", ""}}), 0);
  // Adds ID 3 for U1, pointing at column 3, with COLSEQNO 3 and COLVIEW 1.
  ASSERT_EQ(mine->AddListColumn(conn_.get(), "V1", "T1", "3", "3", "3", "1"), 0);
  EXPECT_EQ(Stored(), "V1|1|-1 / V1|U1|1|1 V1|U1|2|2 V1|U1|3|3 V1|U2|1|3");

  // Each personal load sees only rows of its own PRIVATE_ID, and the shared load sees none of
  // them.
  EXPECT_EQ(Load(mine.get()), "COL000000001|1|1|1 COL000000002|2|2|2 COL000000003|1|3|3");
  EXPECT_EQ(Load(yours.get()), "COL000000003|1|1|1");
  EXPECT_EQ(Load(shared.get()), "ID|1|1|1");

  // Changing and removing one user's columns leaves the others' alone.
  ASSERT_EQ(mine->ModifyListColumn(conn_.get(), "V1", "1", nullptr, "2", nullptr, nullptr), 0);
  EXPECT_EQ(Load(yours.get()), "COL000000003|1|1|1");
  EXPECT_EQ(Load(shared.get()), "ID|1|1|1");
  ASSERT_EQ(mine->RemoveListColumns(conn_.get()), 0);
  EXPECT_EQ(Stored(), "V1|1|-1 / V1|U2|1|3");
  // Removing through the shared object clears V1 in TM_VIEWCOLMN but not in the personal table, so
  // U2's row survives.
  ASSERT_EQ(shared->RemoveListColumns(conn_.get()), 0);
  EXPECT_EQ(Stored(), " / V1|U2|1|3");
}

TEST_P(CdSysDBViewColTest, RefusesIdsAndNumbersThatAreNotSafeBeforeWriting) {
  struct Case {
    const char* name;
    const char* view_id;
    const char* user_id;
    std::function<int(CdSysDBViewCol*, CdDBConnection*)> call;
    int status;
  };
  auto save = [](CdSysDBViewCol* v, CdDBConnection* c) {
    return v->SaveListColumns(c, {{"T1", "1", "1", ""}});
  };
  auto load = [](CdSysDBViewCol* v, CdDBConnection* c) { return v->LoadListColumns(c, nullptr); };
  auto remove = [](CdSysDBViewCol* v, CdDBConnection* c) { return v->RemoveListColumns(c); };
  // A 13-character id is refused for length, since the id columns hold 12. Column ids, IDs and
  // orders must be bare numbers, so a trailing ')', ';' or space is refused as unsafe.
  const Case cases[] = {
      {"save: long view id", "ABCDEFGHIJKLM", nullptr, save, kCdDBErrIdLength},
      {"save: quote in view id", "V1'--", nullptr, save, kCdDBErrIdUnsafe},
      {"save: quote in user id", "V1", "U1' OR ''='", save, kCdDBErrIdUnsafe},
      {"save: long user id", "V1", "ABCDEFGHIJKLM", save, kCdDBErrIdLength},
      {"save: second column id not a number", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         // The first entry is valid; the check of the second fails, and the final Stored shows
         // that the first was not written either.
         return v->SaveListColumns(c, {{"T1", "1", "1", ""}, {"T1", "1)", "1", ""}});
       },
       kCdDBErrIdUnsafe},
      {"save: order not a number", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->SaveListColumns(c, {{"T1", "1", "1", "1;"}});
       },
       kCdDBErrIdUnsafe},
      {"load: no view id", "", nullptr, load, kCdDBErrArgument},
      {"load: quote in user id", "V1", "U'", load, kCdDBErrIdUnsafe},
      {"remove: quote in view id", "' OR ''='", nullptr, remove, kCdDBErrIdUnsafe},
      {"remove: quote in user id", "V1", "' OR ''='", remove, kCdDBErrIdUnsafe},
      {"add: ID not a number", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->AddListColumn(c, "V1", "T1", "1 ", "1", nullptr, nullptr);
       },
       kCdDBErrIdUnsafe},
      {"add: no column id", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         // A null column id is a missing argument, not an unsafe one.
         return v->AddListColumn(c, "V1", "T1", "1", nullptr, nullptr, nullptr);
       },
       kCdDBErrArgument},
      {"add: long view id", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->AddListColumn(c, "ABCDEFGHIJKLM", "T1", "1", "1", nullptr, nullptr);
       },
       kCdDBErrIdLength},
      {"modify: ID not a number", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->ModifyListColumn(c, "V1", "1 OR 1=1", nullptr, nullptr, "1", nullptr);
       },
       kCdDBErrIdUnsafe},
      {"modify: order not a number", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->ModifyListColumn(c, "V1", "1", nullptr, nullptr, "x", nullptr);
       },
       kCdDBErrIdUnsafe},
      {"modify: quote in view id", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->ModifyListColumn(c, "V'", "1", nullptr, nullptr, "1", nullptr);
       },
       kCdDBErrIdUnsafe},
      {"modify: quote in user id", "V1", "U'",
       [](CdSysDBViewCol* v, CdDBConnection* c) {
         return v->ModifyListColumn(c, "V1", "1", nullptr, nullptr, "1", nullptr);
       },
       kCdDBErrIdUnsafe},
      {"no connection", "V1", nullptr,
       [](CdSysDBViewCol* v, CdDBConnection*) { return v->RemoveListColumns(nullptr); },
       kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ids go in through the constructor, so bad ids are checked when the call runs, not when
    // the object is built.
    auto columns = Columns(c.view_id, c.user_id);
    EXPECT_EQ(c.call(columns.get(), conn_.get()), c.status);
  }
  // No case wrote a row to either table, including the valid entries that came before a bad one.
  EXPECT_EQ(Stored(), " / ");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBViewColTest);

}  // namespace
