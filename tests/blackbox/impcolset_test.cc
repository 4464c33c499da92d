// The default export and import columns of a table (cdbimpcolset) as an administrator's
// browser drives them, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColumnOrderPage.h"
#include "DataListFixture.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"

namespace qvotest {
namespace {

// The marks of must and unique columns, as the catalogue has them in Shift_JIS.
constexpr const char* kMust = "\x81\x69\x95\x4b\x90\x7b\x81\x6a";
constexpr const char* kUnique = "\x81\x69\x8f\x64\x95\xa1\x95\x73\x89\xc2\x81\x6a";
constexpr const char* kPage = "cdbimpcolset";
constexpr const char* kListedOnly = "a.COLVIEW IN ('1','2')";

using Names = std::vector<std::string>;

// Each test gets a fresh installation of the parameter's backend. It has an administrator at level
// "1", an ordinary user given right 31 on a five-column table, and an import view that SetUp fills
// with four entries. Two of those entries, "-2" and the attachment column, must never reach the
// page.
class ImpColSetTest : public DataListFixture {
 protected:
  // SetUp returns early when the fixture skips the backend, so no test body touches a missing
  // installation.
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    // The page renders from this file, so its output has the fixed "table=[", "bpg=[", "sel=" and
    // "opt=" lines that Between and ListedColumns parse.
    WriteFile(install_->home() + "/qvopage/qvocdbsysimpcol.html", kColumnOrderTemplate);
    admin_ = AddUser("hanako", "1");
    user_ = AddUser("taro");
    table_ = AddTable("items",
                      {{kCdColumnText, "20", "name", "1", "1"},
                       {kCdColumnText, "20", "code", "1", "0", "1"},
                       {kCdColumnNumber, "9", "price", "0"},
                       {kCdColumnAttachmentText, "100", "file", "0"},
                       {kCdColumnText, "20", "note", "0"}},
                      &names_);
    // A column name such as "COL000000004" loses its three-letter head and its leading zeros,
    // giving "4", the form the page posts back as an id.
    for (const std::string& name : names_)
      ids_.push_back(std::to_string(std::stol(name.substr(3))));
    Grant(table_, user_, 31);
    // A system and an attachment column in the view are never offered.
    SetViewColumns(kCdViewKindImport, {{Id(2), "1"}, {"-2", "1"}, {Id(0), "2"}, {Id(3), "1"}});
  }

  // The id of a column by its position in the fixture (name, code, price, file, note).
  std::string Id(int column) const { return ids_[column]; }

  std::string Query(const std::string& rest) const {
    return std::string("pg=") + kPage + "&ds_tid=" + table_ + rest;
  }

  // Replaces the listed columns of the table's view of one kind with the given pairs, in the given
  // order. A failed view lookup returns its code to Write without writing anything.
  void SetViewColumns(const char* kind,
                      const std::vector<std::pair<std::string, std::string>>& list) {
    Write([&](CdDBConnection* connection) {
      std::string view_id;
      int rc = ViewId(connection, kind, &view_id);
      std::vector<CdViewListColumn> columns;
      for (const auto& [column_id, colview] : list)
        columns.push_back({table_, column_id, colview, ""});
      CdSysDBViewCol view_columns(kPrefix, connection->Dialect(), view_id.c_str(), nullptr);
      return rc != 0 ? rc : view_columns.WriteListedColumns(connection, columns);
    });
  }

  // The listed columns of the table's view of a kind, in order: "COLUMN_ID:COLVIEW".
  Names ViewColumns(const char* kind) {
    Names listed;
    Write([&](CdDBConnection* connection) {
      std::string view_id;
      int rc = ViewId(connection, kind, &view_id);
      CdSysDBViewCol view_columns(kPrefix, connection->Dialect(), view_id.c_str(), nullptr);
      if (rc == 0) rc = view_columns.LoadListColumns(connection, kListedOnly);
      for (int row = 1; rc == 0 && row <= view_columns.GetRowCount(); ++row) {
        const char* column_id = nullptr;
        const char* colview = nullptr;
        if (view_columns.GetValueByName(row, "COLUMN_ID", &column_id) != 1 ||
            view_columns.GetValueByName(row, "COLVIEW", &colview) != 1) {
          return -1;
        }
        listed.push_back(std::string(column_id) + ":" + colview);
      }
      return rc;
    });
    return listed;
  }

  // Uses the first view row of the kind; no row, or a null VIEW_ID, gives -1.
  int ViewId(CdDBConnection* connection, const char* kind, std::string* view_id) {
    CdSysDBView views(kPrefix, connection->Dialect());
    const int rc = views.LoadTableViews(connection, table_.c_str(), kind);
    const char* id = nullptr;
    if (rc != 0) return rc;
    if (views.GetValueByName(1, "VIEW_ID", &id) != 1 || id == nullptr) return -1;
    *view_id = id;
    return 0;
  }

  // Presses a button that must show the page again; returns the page the browser is sent to.
  std::string Press(const std::string& rest) {
    const CgiResult result = Get(Query(rest), admin_);
    const std::string target = Between(result.Header(), "Location: qvocdb.exe?", "\n");
    EXPECT_TRUE(Has(target, std::string("pg=") + kPage))
        << rest << ": " << Code(result) << " " << result.output.substr(0, 400);
    return Page(target, admin_);
  }

  std::string admin_;
  std::string user_;
  std::string table_;
  Names names_;
  Names ids_;
};

// The view held price, -2, name and the attachment column; only price and name survive, in view
// order. The offered list leaves out the columns already chosen.
TEST_P(ImpColSetTest, StartsFromTheImportViewWithMarksAndWithoutSystemOrAttachmentColumns) {
  const std::string page = Page(Query("&init=1&sv_bpg=cdbsystbllist"), admin_);
  EXPECT_EQ(Between(page, "table=[", "]"), table_);
  EXPECT_EQ(Between(page, "bpg=[", "]"), "cdbsystbllist");
  EXPECT_EQ(Between(page, "name=[", "]"), "items");
  EXPECT_EQ(ListedColumns(page, "sel"), (Names{"price", std::string("name") + kMust}));
  // The row id (a must column) names the row an import updates; the stamps, the order and
  // attachments are never offered.
  EXPECT_EQ(ListedColumns(page, "opt"),
            (Names{std::string("id") + kMust, std::string("code") + kUnique, "note"}));
}

// Every case starts from price, name. For example, "down" on price swaps it below name. In "both
// down at the end", name is already last and blocks price, so nothing moves.
TEST_P(ImpColSetTest, ButtonsChangeTheWorkingList) {
  const std::string name = std::string("name") + kMust;
  struct Case {
    const char* label;
    std::string request;
    Names selected;
  };
  const Case cases[] = {
      {"add two",
       "&s_seladd=1&ds_cdboptid=" + Id(4) + "&ds_cdboptid=-1",
       {"price", name, "note", std::string("id") + kMust}},
      {"remove", "&s_seldel=1&ds_cdbselid=" + Id(2), {name}},
      {"down", "&s_down.x=3&s_down.y=4&ds_cdbselid=" + Id(2), {name, "price|selected"}},
      {"up", "&s_up.x=3&s_up.y=4&ds_cdbselid=" + Id(0), {name + "|selected", "price"}},
      {"up at the top", "&s_up.x=3&ds_cdbselid=" + Id(2), {"price|selected", name}},
      {"both down at the end",
       "&s_down.x=3&ds_cdbselid=" + Id(0) + "&ds_cdbselid=" + Id(2),
       {"price|selected", name + "|selected"}},
  };
  for (const Case& c : cases) {
    // init=1 reloads the working list from the import view, so no case inherits the previous
    // case's changes.
    Page(Query("&init=1"), admin_);
    EXPECT_EQ(ListedColumns(Press(c.request), "sel"), c.selected) << c.label;
  }
}

// Traced: adding code gives price, name, code; removing price gives name, code; moving code up
// gives code, name. Name keeps the COLVIEW "2" that SetUp gave it. The base view is snapshotted
// first to show OK leaves it alone.
TEST_P(ImpColSetTest, OkWritesOnlyTheImportView) {
  const Names base = ViewColumns(kCdViewKindBase);
  Page(Query("&init=1&sv_bpg=cdbsystbllist"), admin_);
  Press("&s_seladd=1&ds_cdboptid=" + Id(1));
  Press("&s_seldel=1&ds_cdbselid=" + Id(2));
  Press("&s_up.x=1&ds_cdbselid=" + Id(1));
  const CgiResult saved = Get(Query("&s_ok=OK"), admin_);
  EXPECT_TRUE(ReloadsTheList(saved, "cdbsystbllist")) << saved.output.substr(0, 400);
  EXPECT_EQ(ViewColumns(kCdViewKindImport), (Names{Id(1) + ":1", Id(0) + ":2"}));
  EXPECT_EQ(ViewColumns(kCdViewKindBase), base);
  EXPECT_EQ(ListedColumns(Page(Query("&init=1"), admin_), "sel"),
            (Names{std::string("code") + kUnique, std::string("name") + kMust}));
}

// Back returns to the page named by sv_bpg at init, here cdbtbllist, after a removal that must not
// be saved.
TEST_P(ImpColSetTest, BackWritesNothing) {
  const Names before = ViewColumns(kCdViewKindImport);
  Page(Query("&init=1&sv_bpg=cdbtbllist"), admin_);
  Press("&s_seldel=1&ds_cdbselid=" + Id(2));
  EXPECT_TRUE(ReloadsTheList(Get(Query("&s_back=1"), admin_), "cdbtbllist"));
  EXPECT_EQ(ViewColumns(kCdViewKindImport), before);
}

// The working list is opened once before the refusals. The final page, requested without init,
// must still show price, name, proving that no refused request changed the session's list or the
// stored view.
TEST_P(ImpColSetTest, RefusesUsersAndIdsBeforeAnythingChanges) {
  const Names before = ViewColumns(kCdViewKindImport);
  Page(Query("&init=1"), admin_);
  struct Case {
    const char* label;
    std::string query;
    std::string user;
    const char* status;
  };
  // The long table id is one digit longer than the twelve-digit ids the other requests use.
  const Case cases[] = {
      {"not an administrator", Query("&init=1"), user_, "-20025"},
      {"not an administrator, OK", Query("&s_ok=OK"), user_, "-20025"},
      {"no table", std::string("pg=") + kPage + "&init=1", admin_, "-20017"},
      {"long table id", std::string("pg=") + kPage + "&ds_tid=1234567890123", admin_, "-1108"},
      {"quote in table id", std::string("pg=") + kPage + "&ds_tid=1%27--", admin_, "-1109"},
      {"a system table", std::string("pg=") + kPage + "&init=1&ds_tid=000000000061", admin_,
       "-20018"},
      {"column id not a number", Query("&s_seladd=1&ds_cdboptid=1%3B"), admin_, "-1109"},
      {"attachment column", Query("&s_seladd=1&ds_cdboptid=" + Id(3)), admin_, "-1109"},
      {"system column", Query("&s_seladd=1&ds_cdboptid=-2"), admin_, "-1109"},
      {"back page with a host", Query("&sv_bpg=%2F%2Fevil.example"), admin_, "-20013"},
  };
  for (const Case& c : cases) {
    const CgiResult result = Get(c.query, c.user);
    EXPECT_EQ(Code(result), c.status) << c.label << ": " << result.output.substr(0, 400);
  }
  EXPECT_EQ(ListedColumns(Page(Query("&sv_bpg=cdbsystbllist"), admin_), "sel"),
            (Names{"price", std::string("name") + kMust}));
  EXPECT_EQ(ViewColumns(kCdViewKindImport), before);
}

// With the import view removed, the page has nothing to start from and must refuse at init.
TEST_P(ImpColSetTest, TableWithoutAnImportView) {
  Write([&](CdDBConnection* connection) {
    std::string view_id;
    const int rc = ViewId(connection, kCdViewKindImport, &view_id);
    CdSysDBView views(kPrefix, connection->Dialect());
    return rc != 0 ? rc : views.RemoveViews(connection, view_id.c_str());
  });
  EXPECT_EQ(Code(Get(Query("&init=1"), admin_)), "-24002");
}

// Every test runs once on SQLite and once on PostgreSQL; a backend the fixture cannot reach is
// skipped.
INSTANTIATE_TEST_SUITE_P(Backends, ImpColSetTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
