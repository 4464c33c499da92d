// The saved view list (cdbviewlist) as a browser drives it, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"

namespace qvotest {
namespace {

// Each listed view renders as row=[id|name|checked], which Rows and ShownNames parse. The ppage
// and npage pairs render prev and next as HTML comments when they are off.
constexpr const char* kViewListTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$sv_tid$]\nreload=[$menureload$]\nhitnum=[$hitnum$]\ncurpage=[$curpage$]\n"
    "prev=[$ppage_s$prev$ppage_e$]\nnext=[$npage_s$next$npage_e$]\n"
    "<!--title_s-->\n[title]\n<!--title_e-->\n"
    "<!--list_s-->\nrow=[$sv_vid$|$viewname$|$ds_ID$]\n<!--list_e-->\n[tail]\n</body></html>\n";

using Names = std::vector<std::string>;

class ViewListTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbviewlist.html", kViewListTemplate);
    reader_ = AddUser("taro");
    table_ = AddTable("items", {{kCdColumnText, "20", "name", "1"}}, nullptr);
    // reader_ is granted rights value 1 on "items", a table with one text column.
    Grant(table_, reader_, 1);
  }

  // Saved search views of the table, each with a condition and a view column, in this order.
  std::vector<std::string> AddViews(const std::string& table_id, const Names& names,
                                    const char* kind = "3") {
    std::vector<std::string> ids;
    Write([&](CdDBConnection* connection) {
      CdSysDBView views(kPrefix, connection->Dialect());
      CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
      for (const std::string& name : names) {
        std::string id;
        std::string condition;
        // Each view gets one condition on column "1" with flag "2" and value "x", plus one list
        // column, so ViewsWithRowsIn finds it in both view tables.
        int rc = views.AddView(connection, table_id.c_str(), nullptr, kind, nullptr, nullptr,
                               name.c_str(), &id);
        if (rc == 0) {
          rc = conditions.AddCondition(connection, table_id.c_str(), id.c_str(), "1", "2", "x",
                                       &condition);
        }
        // The column helper is built even after a failed step; the rc check then skips its use.
        CdSysDBViewCol columns(kPrefix, connection->Dialect(), id.c_str(), nullptr);
        if (rc == 0)
          rc = columns.AddListColumn(connection, id.c_str(), table_id.c_str(), "1", "1", "1", "1");
        // The first failed step ends the loop, and ids then holds only the views added before it.
        if (rc != 0) return rc;
        ids.push_back(id);
      }
      return 0;
    });
    return ids;
  }

  // The names of the table's saved search views, in their order.
  Names StoredViews(const std::string& table_id) {
    Names names;
    Write([&](CdDBConnection* connection) {
      CdSysDBView views(kPrefix, connection->Dialect());
      // Only views of kind kCdViewKindSearch are loaded, and rows are numbered from 1.
      const int rc = views.LoadTableViews(connection, table_id.c_str(), kCdViewKindSearch);
      for (int row = 1; rc == 0 && row <= views.GetRowCount(); ++row) {
        const char* note = nullptr;
        if (views.GetValueByName(row, "NOTE", &note) != 1) return -1;
        names.push_back(note != nullptr ? note : "");
      }
      return rc;
    });
    return names;
  }

  // The views that have rows in a view table ("TM_VIEWWHERE", "TM_VIEWCOLMN").
  std::set<std::string> ViewsWithRowsIn(const std::string& table) {
    std::set<std::string> ids;
    Write([&](CdDBConnection* connection) {
      CdDB rows(kPrefix, connection->Dialect());
      // The table name is joined to kPrefix, and every row is read, whatever the view's table.
      rows.SetSQL(("SELECT VIEW_ID FROM " + std::string(kPrefix) + table).c_str());
      const int rc = rows.Select(connection, 0, 0);
      for (int row = 1; rc == 0 && row <= rows.GetRowCount(); ++row) {
        const char* id = nullptr;
        // A missing or null VIEW_ID fails the whole read.
        if (rows.GetValueByName(row, "VIEW_ID", &id) != 1 || id == nullptr) return -1;
        ids.insert(id);
      }
      return rc;
    });
    return ids;
  }

  // The rows of a list page as "id|name|checked".
  static Names Rows(const std::string& page) {
    static const std::regex kRow(R"(row=\[([^\]]*)\])");
    Names rows;
    for (std::sregex_iterator it(page.begin(), page.end(), kRow), end; it != end; ++it) {
      rows.push_back((*it)[1]);
    }
    return rows;
  }

  // The view names a list page shows, in order.
  static Names ShownNames(const std::string& page) {
    Names names;
    for (const std::string& row : Rows(page)) {
      const size_t first = row.find('|');
      // The name is taken between the first and the last '|', so "12|a|b|0" yields "a|b".
      names.push_back(row.substr(first + 1, row.rfind('|') - first - 1));
    }
    return names;
  }

  std::string List(const std::string& extra = "") {
    // Every List call is made as reader_ for the current table_.
    return Page("pg=cdbviewlist&sv_c_tid=" + table_ + extra, reader_);
  }

  std::string reader_;
  std::string table_;
};

TEST_P(ViewListTest, ListsTheTablesSearchViewsEscaped) {
  const std::vector<std::string> ids = AddViews(table_, {"a<b&\"c\"", "second"});
  AddViews(table_, {"base"}, "2");
  const std::string other = AddTable("other", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  AddViews(other, {"elsewhere"});
  // ds_ID marks the second view checked, so its row ends in 1 and the first row ends in 0; the
  // first name is escaped.
  const std::string page = List("&ds_ID=" + ids[1]);
  EXPECT_EQ(Rows(page), (Names{ids[0] + "|a&lt;b&amp;&quot;c&quot;|0", ids[1] + "|second|1"}))
      << page;
  EXPECT_EQ(Between(page, "table=[", "]"), table_);
  // hitnum counts only table_'s two views; neither the kind "2" view nor the other table's view is
  // counted.
  EXPECT_EQ(Between(page, "hitnum=[", "]"), "2");
  EXPECT_TRUE(Has(page, "[title]")) << page;
  // Without views the caption row is left out.
  const std::string empty = Page("pg=cdbviewlist&sv_c_tid=" + other + "&ds_ID=", reader_);
  // A table with no columns and no views lists no rows.
  EXPECT_EQ(Rows(Page("pg=cdbviewlist&sv_c_tid=" + AddTable("none", {}, nullptr), reader_)),
            Names{});
  // The other table's page shows only its own view.
  EXPECT_EQ(ShownNames(empty), Names{"elsewhere"});
}

TEST_P(ViewListTest, PageOffsetsPastTheEndShowTheLastPage) {
  // With this value set, the list shows five views per page, as the cases below expect.
  SetValue("000000000061", "000000000061", "COL000000099", "5");
  Names names;
  for (int i = 1; i <= 12; ++i) names.push_back("v" + std::to_string(i));
  const std::vector<std::string> ids = AddViews(table_, names);
  const struct {
    const char* row;
    Names shown;
  } cases[] = {
      {"0", {"v1", "v2", "v3", "v4", "v5"}},
      {"3", {"v4", "v5", "v6", "v7", "v8"}},
      {"10", {"v11", "v12"}},
      {"12", {"v11", "v12"}},
      {"500", {"v11", "v12"}},
      {"-3", {"v1", "v2", "v3", "v4", "v5"}},
  };
  for (const auto& c : cases) {
    // sv_row is a start offset, not a page number: 3 starts at v4, and 10 shows the last two
    // views. 12 and 500 are past the end and show the last page, v11 and v12; -3 shows the first
    // page.
    EXPECT_EQ(ShownNames(List(std::string("&sv_row=") + c.row)), c.shown) << c.row;
  }
  // The page kept in the store follows a list that has shrunk to exactly two pages.
  EXPECT_EQ(ShownNames(List("&sv_row=10")), (Names{"v11", "v12"}));
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    // Removing v11 and v12 leaves ten views, so the kept offset 10 is past the end. The list falls
    // back to the last full page, v6 to v10, page 2, with only prev shown.
    return views.RemoveViews(connection, ("'" + ids[10] + "','" + ids[11] + "'").c_str());
  });
  const std::string page = List();
  EXPECT_EQ(ShownNames(page), (Names{"v6", "v7", "v8", "v9", "v10"}));
  EXPECT_EQ(Between(page, "curpage=[", "]"), "2");
  EXPECT_EQ(Between(page, "prev=[", "]"), "prev");
  EXPECT_EQ(Between(page, "next=[", "]"), "<!--next-->");
}

TEST_P(ViewListTest, MovesReorderTheCheckedViewsOnly) {
  const std::string other = AddTable("other", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  const std::vector<std::string> foreign = AddViews(other, {"x", "y"});
  const struct {
    const char* button;
    Names checked;
    const char* order;
  } cases[] = {
      {"s_up", {"c"}, "a c b d e f g"},      {"s_up", {"a"}, "a b c d e f g"},
      {"s_up", {"b", "d"}, "b a d c e f g"}, {"s_down", {"c"}, "a b d c e f g"},
      {"s_down", {"g"}, "a b c d e f g"},    {"s_up_d", {"g"}, "a g b c d e f"},
      {"s_up_d", {"c"}, "c a b d e f g"},    {"s_down_d", {"b"}, "a c d e f g b"},
      {"s_up", {}, "a b c d e f g"},
  };
  for (const auto& c : cases) {
    // Each case makes a new table "moves" with views a to g, so every order starts from "a b c d e
    // f g"; table_ is reassigned each time.
    table_ = AddTable("moves", {{kCdColumnText, "20", "name", "1"}}, nullptr);
    Grant(table_, reader_, 1);
    const Names names = {"a", "b", "c", "d", "e", "f", "g"};
    const std::vector<std::string> ids = AddViews(table_, names);
    std::string query = "pg=cdbviewlist&sv_c_tid=" + table_ + "&" + c.button + "=1";
    for (const std::string& name : c.checked) {
      // A checked letter maps to its view by position, so 'c' - 'a' gives index 2.
      query += "&ds_ID=" + ids[static_cast<size_t>(name[0] - 'a')];
    }
    // Another table's view checked with them neither moves nor counts.
    query += "&ds_ID=" + foreign[1];
    const CgiResult result = Get(query, reader_);
    // Every move answers with a redirect that carries ud=1 and menureload=on.
    EXPECT_TRUE(Has(result.Header(), "Location: qvocdb.exe?pg=cdbviewlist&ud=1&menureload=on"))
        << c.button << " " << result.output;
    std::string order;
    for (const std::string& name : StoredViews(table_)) order += (order.empty() ? "" : " ") + name;
    // s_up and s_down shift each checked view by one and stop at the ends, so a up and g down
    // stay. s_up_d and s_down_d send the view to the top or bottom. b and d moving up together
    // give "b a d c".
    EXPECT_EQ(order, c.order) << c.button << " " << c.checked.size();
  }
  // The other table's two views keep their order, though y was checked in every case.
  EXPECT_EQ(StoredViews(other), (Names{"x", "y"}));
}

TEST_P(ViewListTest, DeleteAsksFirstThenRemovesViewsWithTheirRows) {
  const std::vector<std::string> ids = AddViews(table_, {"a", "b", "c"});
  const std::string other = AddTable("other", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  const std::vector<std::string> foreign = AddViews(other, {"x"});
  const std::string checked = "&ds_ID=" + ids[0] + "&ds_ID=" + ids[2] + "&ds_ID=" + foreign[0];
  // Without confirm=1 the answer's code is 20000, and no view is removed.
  EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + table_ + "&s_del=1" + checked, reader_)),
            "20000");
  EXPECT_EQ(StoredViews(table_), (Names{"a", "b", "c"}));

  const CgiResult result =
      Get("pg=cdbviewlist&sv_c_tid=" + table_ + "&s_del=1&confirm=1" + checked, reader_);
  EXPECT_TRUE(Has(result.Header(), "Location: qvocdb.exe?pg=cdbviewlist&menureload=on"))
      << result.output;
  // With confirm=1, a and c go, and x, checked with them, stays because it belongs to the other
  // table.
  EXPECT_EQ(StoredViews(table_), Names{"b"});
  EXPECT_EQ(StoredViews(other), Names{"x"});
  // Both view tables lose the deleted views' rows and keep the rows of b and x.
  for (const char* rows : {"TM_VIEWWHERE", "TM_VIEWCOLMN"}) {
    const std::set<std::string> left = ViewsWithRowsIn(rows);
    EXPECT_EQ(left.count(ids[0]) + left.count(ids[2]), 0u) << rows;
    EXPECT_EQ(left.count(ids[1]) + left.count(foreign[0]), 2u) << rows;
  }
  // The page the redirect opens tells the index pane to list the views again.
  EXPECT_EQ(Between(Page("pg=cdbviewlist&menureload=on", reader_), "reload=[", "]"), "on");
  // A list opened without menureload shows reload empty.
  EXPECT_EQ(Between(List(), "reload=[", "]"), "");
  // Without checked views there is nothing to confirm.
  EXPECT_TRUE(Has(Get("pg=cdbviewlist&s_del=1", reader_).Header(), "menureload=on"));
}

TEST_P(ViewListTest, BadIdsNeverReachTheDatabase) {
  const std::vector<std::string> ids = AddViews(table_, {"a", "b"});
  const struct {
    std::string query;
    const char* code;
  } cases[] = {
      {"&s_del=1&confirm=1&ds_ID=" + ids[0] + "&ds_ID=1234567890123", "-1108"},
      {"&s_del=1&confirm=1&ds_ID=" + ids[0] + "&ds_ID=" + UrlEncode("1' OR '1'='1"), "-1109"},
      {"&s_up=1&ds_ID=" + ids[1] + UrlEncode("'"), "(none)"},
  };
  // One bad id fails the whole request, so ids[0], valid and listed first, is not deleted either.
  // A move with a quote added to the id leaves the order as it was.
  for (const auto& c : cases) {
    EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + table_ + c.query, reader_)), c.code) << c.query;
    EXPECT_EQ(StoredViews(table_), (Names{"a", "b"})) << c.query;
  }
  // The table id cases are 13 digits, an id with a quote, and an empty id.
  for (const auto& [table, code] : {std::pair<std::string, const char*>{"1234567890123", "-1108"},
                                    {UrlEncode("1'--"), "-1109"},
                                    {"", "-20013"}}) {
    EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + table, reader_)), code) << table;
  }
  // The suite's own tables are no user tables, even for an administrator.
  EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=000000000018", AddUser("hanako", "1"))), "-20018");
}

TEST_P(ViewListTest, ReadRightAndStartedTableAreRequired) {
  const std::vector<std::string> ids = AddViews(table_, {"a"});
  const std::string stranger = AddUser("jiro");
  Grant(table_, stranger, 0);
  const std::string stopped =
      AddTable("stopped", {{kCdColumnText, "20", "name", "1"}}, nullptr, "0");
  Grant(stopped, reader_, 31);
  // jiro holds rights value 0 on table_, and he is refused both the list and the delete, so view a
  // stays.
  EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + table_, stranger)), "-20025");
  EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + table_ + "&s_del=1&confirm=1&ds_ID=" + ids[0],
                     stranger)),
            "-20025");
  EXPECT_EQ(StoredViews(table_), Names{"a"});
  // reader_ holds rights value 31 on "stopped" and is still refused.
  EXPECT_EQ(Code(Get("pg=cdbviewlist&sv_c_tid=" + stopped, reader_)), "-24004");
}

TEST_P(ViewListTest, NewOpensTheViewEntryForTheTable) {
  const CgiResult result = Get("pg=cdbviewlist&sv_c_tid=" + table_ + "&s_new=1", reader_);
  // s_new answers with a redirect to the view entry with init=1 and table_'s id.
  EXPECT_TRUE(
      Has(result.Header(),
          "Location: qvocdb.exe?pg=cdbviewlist&pg=cdbviewentry&init=1&sv_tid=" + table_ + "\n"))
      << result.output;
}

// Each test runs once per backend name.
INSTANTIATE_TEST_SUITE_P(Backends, ViewListTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
