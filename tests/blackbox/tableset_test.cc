// The table setting page (cdbtblset) of an administrator as a browser drives it: the columns
// of a table deleted and moved in the page's work file and written by OK, on SQLite and
// PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBTableDef.h"
#include "nu/NUFileIO.h"
#include "nu/NUioObjList.h"

namespace qvotest {
namespace {

// The page's values on lines of their own, and its two row blocks between marks.
constexpr const char* kTableSetTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$sv_tid$]\nname=[$tablename$]\n[user]\n<!--input_s-->\n<!--input_e-->\n[fixed]\n"
    "<!--inputd_s-->\n<!--inputd_e-->\n[tail]\n</body></html>\n";

class TableSetTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // After a skipped setup the remaining steps are not run, so no template, user or table is
    // written for a backend the fixture skips.
    if (IsSkipped()) return;
    // The template replaces the page's HTML, so each test can find the table id, the escaped table
    // name and the two row blocks by their plain-text marks.
    WriteFile(install_->home() + "/qvopage/qvocdbtableset.html", kTableSetTemplate);
    admin_ = AddUser("kanri", "2");
    // The data column names land in names_ in the order given, so names_[0] is the first column,
    // names_[1] is "amount" and names_[3] is "due"; the tests use them as field names and as data
    // table columns.
    table_ = AddTable("<b>orders</b>",
                      {{3, "20", "name <i>x</i>", "1"},
                       {5, "9", "amount", "1", "1"},
                       {17, "1", "files", "0"},
                       {6, "8", "due", "1", "0", "1"}},
                      &names_);
  }

  // No sv_tid is sent, so the request works on the definition that an earlier init=1 visit opened
  // for admin_; every test makes that visit before pressing a button. The button's value is "x",
  // and extra is appended as given, e.g. "&ds_cid=2".
  CgiResult Button(const std::string& button, const std::string& extra = "") {
    return Get("pg=cdbtblset&" + button + "=x" + extra, admin_);
  }

  // "COLUMN_ID:SEQNO" of the table's user columns in SEQNO order.
  std::string Dictionary() {
    std::string text;
    Write([&](CdDBConnection* connection) {
      std::unique_ptr<CdSysDBTableDef> def;
      int rc = CdSysDBTableDef::Load(connection, kPrefix, table_.c_str(), &def);
      // The loop only runs when Load returned 0; a failed Load is passed out of Write as rc, and
      // the text stays empty.
      for (size_t i = 0; rc == 0 && i < def->columns.size(); ++i) {
        const CdColumn& column = *def->columns[i];
        // Columns whose id is below 1 are skipped, so fixed columns never appear; the untouched
        // table from SetUp gives "1:1 2:2 3:3 4:4".
        if (column.ColumnId() < 1) continue;
        if (!text.empty()) text += ' ';
        text += column.Get(CdColumnField::kColumnId) + ":" + column.Get(CdColumnField::kSeqno);
      }
      return rc;
    });
    return text;
  }

  // Whether the data table has a column.
  bool HasDataColumn(const std::string& name) {
    bool has = false;
    Write([&](CdDBConnection* connection) {
      // WHERE 1=0 matches no rows, so the statement succeeds exactly when the column exists; no
      // data is read.
      const std::string sql = "SELECT " + name + " FROM QUVO_TBL" + table_ + " WHERE 1=0";
      has = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0) == 0;
      return 0;
    });
    return has;
  }

  // Sets the unique flag of a column in the definition the page is editing, as the column
  // setting page does.
  void SetUniqueInWorkFile(const std::string& column_id) {
    std::string path;
    // The whole install home is searched for the work file, and when more than one file matches,
    // the last one found is used. The file exists only after an init=1 visit.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install_->home())) {
      if (entry.path().filename() == "tmpcdbtblset_tbl") path = entry.path().string();
    }
    // A fatal gtest assertion in this void helper returns from the helper only; the calling test
    // keeps running.
    ASSERT_FALSE(path.empty());
    NUioObjList list;
    NUFileIO io;
    ASSERT_EQ(list.SetFilePath(path.c_str()), 0);
    ASSERT_EQ(io.Read(list, false, false, false), 0);
    CdSysDBTableDef def;
    // The work file is read as a whole definition, changed in memory, and saved back through the
    // same list to the same path, so the next OK sees the flag.
    ASSERT_EQ(def.Read(list, kPrefix), 0);
    for (const auto& column : def.columns) {
      if (column->Get(CdColumnField::kColumnId) == column_id) {
        column->Set(CdColumnField::kUniq, "1");
      }
    }
    ASSERT_EQ(def.Save(&list), 0);
    ASSERT_EQ(io.Write(list, false, false), 0);
  }

  std::string admin_;
  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(TableSetTest, ColumnsAreListedWithBoxesLinksMarksAndDesignFields) {
  const CgiResult result = Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_);
  const std::string body = result.Body();
  // The test stops when the page did not render to its end, and the page's code is printed in
  // place of the body.
  ASSERT_TRUE(Has(body, "[tail]\n")) << Code(result);
  EXPECT_TRUE(Has(body, "table=[" + table_ + "]"));
  // The table name is escaped with named entities, while the column name below is escaped with
  // numeric ones.
  EXPECT_TRUE(Has(body, "name=[&lt;b&gt;orders&lt;/b&gt;]")) << body;
  const std::string user = Between(body, "[user]\n", "[fixed]");
  EXPECT_TRUE(Has(user, "<INPUT type=\"checkbox\" name=\"ds_cid\" value=\"1\" >")) << user;
  EXPECT_TRUE(Has(user, "pg=cdbcolset&amp;sv_tid=" + table_ + "&amp;sv_cid=2&amp;init=1"));
  EXPECT_TRUE(Has(user, "name &#60;i&#62;x&#60;/i&#62;</a>")) << user;
  EXPECT_FALSE(Has(user, "<i>x"));
  // The must column and the unique column carry their marks.
  EXPECT_TRUE(Has(user, "amount</a><FONT COLOR=\"#ff0000\">")) << user;
  EXPECT_TRUE(Has(user, "due</a><FONT COLOR=\"#ff0000\">")) << user;
  EXPECT_TRUE(Has(user, "name=\"ds_" + names_[0] + "\"")) << user;
  // Fixed columns can be neither chosen nor opened.
  const std::string fixed = Between(body, "[fixed]\n", "[tail]");
  // Each fixed column renders a hidden h_ds_cid of -1 instead of a checkbox, and it has no link to
  // the column page.
  EXPECT_TRUE(Has(fixed, "name=\"h_ds_cid\" value=\"-1\"><BR>")) << fixed;
  EXPECT_FALSE(Has(fixed, "checkbox"));
  EXPECT_FALSE(Has(fixed, "cdbcolset"));
}

TEST_P(TableSetTest, DeletedAndMovedColumnsAreWrittenByOk) {
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  CgiResult result = Button("s_del", "&ds_cid=2");
  EXPECT_TRUE(ReloadsTheList(result, "cdbtblset")) << result.Header() << Code(result);
  // Deleting 2 leaves the work order 1 3 4, and moving 4 up gives 1 4 3.
  result = Button("s_up", "&ds_cid=4");
  EXPECT_TRUE(ReloadsTheList(result, "cdbtblset")) << result.Header();
  // Nothing reaches the database before OK; the page shows the edited definition.
  EXPECT_EQ(Dictionary(), "1:1 2:2 3:3 4:4");
  const std::string page = Get("pg=cdbtblset", admin_).Body();
  EXPECT_FALSE(Has(Between(page, "[user]\n", "[fixed]"), "value=\"2\"")) << page;
  // Column 4 must render before column 3; if value="4" were missing, find would return npos and
  // the check would fail.
  EXPECT_LT(page.find("value=\"4\""), page.find("value=\"3\"")) << page;

  result = Button("s_ok");
  EXPECT_TRUE(ReloadsTheList(result, "cdbtbllist")) << result.Header() << Code(result);
  // OK renumbers SEQNO without gaps in the edited order: column 4 takes 2, and the deleted column
  // 2 is gone from both the dictionary and the data table.
  EXPECT_EQ(Dictionary(), "1:1 4:2 3:3");
  EXPECT_FALSE(HasDataColumn(names_[1]));
  EXPECT_TRUE(HasDataColumn(names_[3]));
}

TEST_P(TableSetTest, MovesStopAtTheEndsAndKeepTheChosenTogether) {
  struct Case {
    const char* button;
    const char* chosen;
    const char* order;  // after OK, from the order the case before left
  } cases[] = {
      {"s_up", "&ds_cid=1", "1:1 2:2 3:3 4:4"},
      {"s_down", "&ds_cid=1&ds_cid=2", "3:1 1:2 2:3 4:4"},
      {"s_down_d", "&ds_cid=3", "1:1 2:2 4:3 3:4"},
      {"s_up_d", "&ds_cid=4&ds_cid=3", "4:1 3:2 1:3 2:4"},
  };
  // Each case opens a new work file from the order the previous OK wrote. s_up on 1, already
  // first, changes nothing. s_down on 1 and 2 puts 3 above both. s_down_d sends 3 from the top to
  // the bottom (1 2 4 3). s_up_d lifts 4 and 3 together to the top, 4 still before 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
    EXPECT_TRUE(ReloadsTheList(Button(c.button, c.chosen), "cdbtblset"));
    EXPECT_TRUE(ReloadsTheList(Button("s_ok"), "cdbtbllist"));
    EXPECT_EQ(Dictionary(), c.order);
  }
}

TEST_P(TableSetTest, UniqueOverRepeatedValuesIsRefusedWithThemListedEscaped) {
  // Only column 1 gets values: "<b>twice</b>" twice, "thrice" three times and "once" once. Column
  // 2 is left without values, so it holds nothing repeated.
  AddRows(table_, {{{names_[0], "<b>twice</b>"}},
                   {{names_[0], "<b>twice</b>"}},
                   {{names_[0], "once"}},
                   {{names_[0], "thrice"}},
                   {{names_[0], "thrice"}},
                   {{names_[0], "thrice"}}});
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  SetUniqueInWorkFile("1");
  const CgiResult refused = Button("s_ok");
  // The refused OK answers with -1111, and the dictionary check below shows nothing was written.
  EXPECT_EQ(Code(refused), "-1111");
  const std::string added = Between(refused.Body(), "add=[", "]\n");
  // "thrice", repeated three times, comes before "<b>twice</b>", repeated twice; "once" is not
  // repeated and is left out.
  EXPECT_EQ(added.find("thrice"), 0u) << added;  // the most frequent first
  EXPECT_TRUE(Has(added, "&lt;b&gt;twice&lt;/b&gt;")) << added;
  EXPECT_FALSE(Has(added, "once"));
  EXPECT_FALSE(Has(added, "<b>"));
  EXPECT_EQ(Dictionary(), "1:1 2:2 3:3 4:4");

  // Distinct values take the constraint.
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  SetUniqueInWorkFile("2");
  const CgiResult accepted = Button("s_ok");
  EXPECT_TRUE(ReloadsTheList(accepted, "cdbtbllist")) << Code(accepted) << accepted.Body();
  const std::string page = Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body();
  // The "amount" link must be followed directly by its mark.
  EXPECT_EQ(Between(page, "amount</a>", "</TD>").find("<FONT"), 0u) << page;
}

TEST_P(TableSetTest, BackDiscardsTheEditedDefinition) {
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  // All four user columns are deleted in the work file before Back.
  Button("s_del", "&ds_cid=1&ds_cid=2&ds_cid=3&ds_cid=4");
  const CgiResult result = Button("s_back");
  EXPECT_TRUE(ReloadsTheList(result, "cdbtbllist")) << result.Header();
  EXPECT_EQ(Dictionary(), "1:1 2:2 3:3 4:4");
  // The next visit starts from the dictionary again.
  const std::string page = Get("pg=cdbtblset", admin_).Body();
  EXPECT_TRUE(Has(page, "value=\"2\"")) << page;
}

TEST_P(TableSetTest, TableIdsAndUsersThatMayNotReachTheTable) {
  // The cases cover a user other than admin_, a missing id, a 13-digit id, ids with quotes, an
  // unknown id, and OK with a semicolon in the id sent without any init visit.
  const std::string user = AddUser("ippan");
  struct Case {
    std::string query;
    std::string user;
    const char* code;
  } cases[] = {
      {"pg=cdbtblset&init=1&sv_tid=" + table_, user, "-20025"},
      {"pg=cdbtblset&init=1", admin_, "-20013"},
      {"pg=cdbtblset&init=1&sv_tid=1234567890123", admin_, "-1108"},
      {"pg=cdbtblset&init=1&sv_tid=" + UrlEncode("1' OR '1'='1"), admin_, "-1109"},
      {"pg=cdbtblset&init=1&sv_tid=" + UrlEncode("a'b"), admin_, "-1109"},
      {"pg=cdbtblset&init=1&sv_tid=zzzz", admin_, "-20018"},
      {"pg=cdbtblset&s_ok=x&sv_tid=" + UrlEncode("a;b"), admin_, "-1109"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Code(Get(c.query, c.user)), c.code) << c.query;
  }
  // None of the refused requests changed the table's columns or their order.
  EXPECT_EQ(Dictionary(), "1:1 2:2 3:3 4:4");
}

// Every TEST_P runs twice, with its parameter naming the backend.
INSTANTIATE_TEST_SUITE_P(Backends, TableSetTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
