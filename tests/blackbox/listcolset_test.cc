// The list column setting (cdbhlistcolsettmp for the session, cdbhlistcolset for the table's
// default) as a browser drives it, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColumnOrderPage.h"
#include "DataListFixture.h"

namespace qvotest {
namespace {

// The mark of a column that is an input in the list, as the catalogue has it in Shift_JIS.
constexpr const char* kInput = "\x81\x69\x88\xea\x97\x97\x82\xc5\x93\xfc\x97\xcd\x89\xc2\x81\x6a";
// The tmp page changes the session's working list, the default page the table's base view, as the
// tests below check.
constexpr const char* kTmpPage = "cdbhlistcolsettmp";
constexpr const char* kDefaultPage = "cdbhlistcolset";

using Names = std::vector<std::string>;

// Fixture: a table whose base view lists name and price, plus a text, an attachment and a user
// column, one row, a reader granted rights on the table, and a second user whom the default-page
// tests treat as administrator.
class ListColSetTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdblistcolset.html", kColumnOrderTemplate);
    reader_ = AddUser("taro");
    admin_ = AddUser("hanako", "1");
    table_ = AddTable("items",
                      {{kCdColumnText, "20", "name", "1"},
                       {kCdColumnNumber, "9", "price", "1"},
                       {kCdColumnText, "20", "note", "0"},
                       {kCdColumnAttachmentText, "100", "file", "0"},
                       {kCdColumnUser, "12", "owner", "0"}},
                      &names_);
    // A column id is the column name's text after its first three characters, read as a number so
    // that leading zeros drop; ids_ keeps the fixture order that Id() indexes.
    for (const std::string& name : names_)
      ids_.push_back(std::to_string(std::stol(name.substr(3))));
    AddRows(table_, {{{names_[0], "alpha"}, {names_[1], "5"}, {names_[2], "n1"}}});
    Grant(table_, reader_, 15);
  }

  // The id of a column by its position in the fixture (name, price, note, file, owner).
  std::string Id(int column) const { return ids_[column]; }

  std::string Query(const char* page, const std::string& rest) const {
    return std::string("pg=") + page + "&ds_tid=" + table_ + rest;
  }

  // Presses a button on the page, which must show the page again; returns the page the
  // browser is sent to.
  std::string Press(const char* page, const std::string& rest, const std::string& user) {
    // The button request answers with a redirect; the helper checks that the redirect targets the
    // same page, then fetches it, so the returned page shows the state kept between requests.
    const CgiResult result = Get(Query(page, rest), user);
    const std::string target = Between(result.Header(), "Location: qvocdb.exe?", "\n");
    EXPECT_TRUE(Has(target, std::string("pg=") + page))
        << rest << ": " << Code(result) << " " << result.output.substr(0, 400);
    return Page(target, user);
  }

  // The cells of the first row of the user's data list of the table.
  std::vector<std::string> ListCells(const std::string& user) {
    const std::vector<ListedRow> rows =
        ListedRows(Page("pg=cdbdatalist&init=1&sv_c_tid=" + table_, user));
    // An empty list yields a one-cell marker, so a comparison fails with readable output instead
    // of reading rows[0].
    return rows.empty() ? std::vector<std::string>{"(no row)"} : rows[0].cells;
  }

  std::string reader_;
  std::string admin_;
  std::string table_;
  std::vector<std::string> names_;
  std::vector<std::string> ids_;
};

TEST_P(ListColSetTest, StartsFromTheBaseViewThenFromTheSessionsChoice) {
  // sv_bpg names the page to return to; it shows on the page as bpg and is where s_ok later sends
  // the browser.
  const std::string page = Page(Query(kTmpPage, "&init=1&sv_bpg=cdbsearchlist"), reader_);
  EXPECT_EQ(Between(page, "table=[", "]"), table_);
  EXPECT_EQ(Between(page, "bpg=[", "]"), "cdbsearchlist");
  EXPECT_EQ(Between(page, "name=[", "]"), "items");
  EXPECT_EQ(ListedColumns(page, "sel"), (Names{"name", "price"}));
  // Every column of the table that is not listed, the user column too; no system column.
  EXPECT_EQ(ListedColumns(page, "opt"), (Names{"note", "file", "owner"}));

  Press(kTmpPage, "&s_seldel=1&ds_cdbselid=" + Id(0), reader_);
  // s_ok stores the working list for the session; a later init then starts from that stored
  // choice, not from the base view.
  const CgiResult saved = Get(Query(kTmpPage, "&s_ok=OK"), reader_);
  EXPECT_TRUE(ReloadsTheList(saved, "cdbsearchlist")) << saved.output.substr(0, 400);
  EXPECT_EQ(ListedColumns(Page(Query(kTmpPage, "&init=1"), reader_), "sel"), (Names{"price"}));
  // The table's default page always starts from the base view.
  EXPECT_EQ(ListedColumns(Page(Query(kDefaultPage, "&init=1"), admin_), "sel"),
            (Names{"name", "price"}));
}

TEST_P(ListColSetTest, ButtonsChangeTheWorkingList) {
  const std::string input = std::string("price") + kInput;
  struct Case {
    const char* label;
    std::string request;
    Names selected;
    Names offered;
  };
  // Each case starts from the base view through init=1 at the loop's head. "|selected" marks a
  // column still chosen after the move. Moving up at the top or down at the end leaves the order
  // unchanged.
  const Case cases[] = {
      {"add two",
       "&s_seladd=1&ds_cdboptid=" + Id(4) + "&ds_cdboptid=" + Id(2),
       {"name", "price", "owner", "note"},
       {"file"}},
      {"remove", "&s_seldel=1&ds_cdbselid=" + Id(0), {"price"}, {"name", "note", "file", "owner"}},
      {"down",
       "&s_down.x=3&s_down.y=4&ds_cdbselid=" + Id(0),
       {"price", "name|selected"},
       {"note", "file", "owner"}},
      {"up",
       "&s_up.x=3&s_up.y=4&ds_cdbselid=" + Id(1),
       {"price|selected", "name"},
       {"note", "file", "owner"}},
      {"up at the top",
       "&s_up.x=3&ds_cdbselid=" + Id(0),
       {"name|selected", "price"},
       {"note", "file", "owner"}},
      {"both down at the end",
       "&s_down.x=3&ds_cdbselid=" + Id(0) + "&ds_cdbselid=" + Id(1),
       {"name|selected", "price|selected"},
       {"note", "file", "owner"}},
      {"editable",
       "&s_chgsts=1&ds_cdbselid=" + Id(1),
       {"name", input + "|selected"},
       {"note", "file", "owner"}},
  };
  for (const Case& c : cases) {
    Page(Query(kTmpPage, "&init=1"), reader_);
    const std::string page = Press(kTmpPage, c.request, reader_);
    EXPECT_EQ(ListedColumns(page, "sel"), c.selected) << c.label;
    EXPECT_EQ(ListedColumns(page, "opt"), c.offered) << c.label;
  }
  // A second toggle makes the column a plain listed one again.
  Press(kTmpPage, "&s_chgsts=1&ds_cdbselid=" + Id(1), reader_);
  EXPECT_EQ(ListedColumns(Page(Query(kTmpPage, ""), reader_), "sel"), (Names{"name", "price"}));
}

TEST_P(ListColSetTest, AttachmentAndUserColumnsCannotBeMadeEditable) {
  Page(Query(kTmpPage, "&init=1"), reader_);
  // Both columns are added first so that the toggle request below can name them among the selected
  // ids.
  Press(kTmpPage, "&s_seladd=1&ds_cdboptid=" + Id(3) + "&ds_cdboptid=" + Id(4), reader_);
  for (int column : {3, 4}) {
    const CgiResult refused =
        Get(Query(kTmpPage, "&s_chgsts=1&ds_cdbselid=" + Id(1) + "&ds_cdbselid=" + Id(column)),
            reader_);
    // The request names price too, yet the list afterwards shows price unmarked: a refused toggle
    // changes no column.
    EXPECT_EQ(Code(refused), "-24010") << column;
    EXPECT_EQ(Between(refused.Body(), "add=[", "]\n"), column == 3 ? "[file]" : "[owner]")
        << refused.output;
    EXPECT_EQ(ListedColumns(Page(Query(kTmpPage, ""), reader_), "sel"),
              (Names{"name", "price", "file", "owner"}))
        << column;
  }
}

// Each session keeps its own working list; saving it for the reader leaves the other user's list
// on the base view.
TEST_P(ListColSetTest, SessionChoiceChangesOnlyThisUsersList) {
  const std::string other = AddUser("jiro");
  Grant(table_, other, 15);
  EXPECT_EQ(ListCells(reader_), (std::vector<std::string>{"alpha", "5"}));
  Page(Query(kTmpPage, "&init=1&sv_bpg=cdbdatalist"), reader_);
  Press(kTmpPage, "&s_seladd=1&ds_cdboptid=" + Id(2), reader_);
  Press(kTmpPage, "&s_seldel=1&ds_cdbselid=" + Id(0), reader_);
  EXPECT_TRUE(ReloadsTheList(Get(Query(kTmpPage, "&s_ok=OK"), reader_)));
  EXPECT_EQ(ListCells(reader_), (std::vector<std::string>{"5", "n1"}));
  EXPECT_EQ(ListCells(other), (std::vector<std::string>{"alpha", "5"}));
}

TEST_P(ListColSetTest, DefaultChoiceWritesTheBaseViewForNewSessions) {
  // Trace: adding note gives name, price, note; removing price gives name, note; toggling makes
  // note an input; moving it up gives note, name, which the reader's new session then lists.
  Page(Query(kDefaultPage, "&init=1"), admin_);
  Press(kDefaultPage, "&s_seladd=1&ds_cdboptid=" + Id(2), admin_);
  Press(kDefaultPage, "&s_seldel=1&ds_cdbselid=" + Id(1), admin_);
  Press(kDefaultPage, "&s_chgsts=1&ds_cdbselid=" + Id(2), admin_);
  Press(kDefaultPage, "&s_up.x=1&ds_cdbselid=" + Id(2), admin_);
  EXPECT_TRUE(ReloadsTheList(Get(Query(kDefaultPage, "&s_ok=OK"), admin_)));

  const std::string page = Page("pg=cdbdatalist&init=1&sv_c_tid=" + table_, reader_);
  const std::vector<ListedRow> rows = ListedRows(page);
  ASSERT_EQ(rows.size(), 1u) << page;
  ASSERT_EQ(rows[0].cells.size(), 2u) << page;
  // The editable column shows as an input field named by its column name and the row's id.
  EXPECT_TRUE(Has(rows[0].cells[0], "name=\"ds_" + names_[2] + "_" + rows[0].id + "\""))
      << rows[0].cells[0];
  EXPECT_EQ(rows[0].cells[1], "alpha");
  EXPECT_EQ(Between(page, "inp_list=[", "]\n"), "shown");
}

TEST_P(ListColSetTest, BackSavesNothing) {
  for (const char* page : {kTmpPage, kDefaultPage}) {
    // For both pages, s_back returns to the list after a removal but stores nothing.
    Page(Query(page, "&init=1&sv_bpg=cdbdatalist"), admin_);
    Press(page, "&s_seldel=1&ds_cdbselid=" + Id(0), admin_);
    EXPECT_TRUE(ReloadsTheList(Get(Query(page, "&s_back=1"), admin_))) << page;
    EXPECT_EQ(ListCells(admin_), (std::vector<std::string>{"alpha", "5"})) << page;
  }
}

TEST_P(ListColSetTest, WorkingListBelongsToOneTable) {
  const std::string other = AddTable("other", {{kCdColumnText, "20", "x", "1"}}, nullptr);
  Page(Query(kTmpPage, "&init=1"), reader_);
  Press(kTmpPage, "&s_seldel=1&ds_cdbselid=" + Id(1), reader_);
  // Another table's page without "init" starts from that table's columns.
  EXPECT_EQ(ListedColumns(Page("pg=cdbhlistcolsettmp&ds_tid=" + other, reader_), "sel"),
            (Names{"x"}));
  // Back on this table without init, the base view is shown again: the removal of price was
  // dropped when the working list moved to the other table.
  EXPECT_EQ(ListedColumns(Page(Query(kTmpPage, ""), reader_), "sel"), (Names{"name", "price"}));
}

TEST_P(ListColSetTest, RefusesIdsAndUsersBeforeAnythingChanges) {
  const std::string other = AddTable("other", {{kCdColumnText, "20", "x", "1"}}, nullptr);
  const std::string stopped = AddTable("stopped", {{kCdColumnText, "20", "x", "1"}}, nullptr, "0");
  Grant(stopped, reader_, 15);
  const std::string outsider = AddUser("saburo");
  // Every user may read a new table until the rights say otherwise.
  Grant(table_, outsider, 0);
  Grant(other, reader_, 0);
  // The working list is started before the cases so that the check after the loop shows the
  // refused requests left it on the base view.
  Page(Query(kTmpPage, "&init=1"), reader_);
  struct Case {
    const char* label;
    std::string query;
    std::string user;
    const char* status;
  };
  // Malformed or unknown ids are refused with -1108 or -1109, a back page naming a host with
  // -20013, missing rights with -20025, and the table added with a trailing "0" argument with
  // -24004.
  const Case cases[] = {
      {"no table", "pg=cdbhlistcolsettmp&init=1", reader_, "-20017"},
      {"long table id", "pg=cdbhlistcolsettmp&ds_tid=1234567890123", reader_, "-1108"},
      {"quote in table id", "pg=cdbhlistcolsettmp&ds_tid=1%27--", reader_, "-1109"},
      {"column id not a number", Query(kTmpPage, "&s_seladd=1&ds_cdboptid=1%3B"), reader_, "-1109"},
      {"column of no column", Query(kTmpPage, "&s_seladd=1&ds_cdboptid=999"), reader_, "-1109"},
      {"system column", Query(kTmpPage, "&s_seldel=1&ds_cdbselid=-1"), reader_, "-1109"},
      {"back page with a host", Query(kTmpPage, "&sv_bpg=%2F%2Fevil.example"), reader_, "-20013"},
      {"no read right", Query(kTmpPage, "&init=1"), outsider, "-20025"},
      {"no read right, default", Query(kDefaultPage, "&init=1"), outsider, "-20025"},
      {"not an administrator", Query(kDefaultPage, "&init=1"), reader_, "-20025"},
      {"no read right on another table", "pg=cdbhlistcolsettmp&init=1&ds_tid=" + other, reader_,
       "-20025"},
      {"stopped table", "pg=cdbhlistcolsettmp&init=1&ds_tid=" + stopped, reader_, "-24004"},
  };
  for (const Case& c : cases) {
    const CgiResult result = Get(c.query, c.user);
    EXPECT_EQ(Code(result), c.status) << c.label << ": " << result.output.substr(0, 400);
  }
  EXPECT_EQ(ListedColumns(Page(Query(kTmpPage, ""), reader_), "sel"), (Names{"name", "price"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ListColSetTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
