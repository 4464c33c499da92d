// The table administration (cdbtbllist, cdbsystbllist, cdbtbledit) as a browser drives it, on
// SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"

namespace qvotest {
namespace {

// Each table row of a list page comes out as one "row=[...]" line whose second field is the name
// that ListedNames reads, and the pager's current page lands in "page=[...]", which the offset
// test checks.
constexpr const char* kListTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "hitnum=[$hitnum$]\npage=[$curpage$]\nsystem=[$system_s$yes$system_e$]\n<!--title_s-->\n<!--"
    "title_e-->\n"
    "<!--row_open_s-->\nrow=[$ID$|$tablename$|$status$|$ds_ID$|open]\n<!--row_open_e-->\n"
    "<!--row_close_s-->\nrow=[$ID$|$tablename$|$status$|$ds_ID$]\n<!--row_close_e-->\n"
    "[tail]\n</body></html>\n";
// The copy's header, 【コピー】 in Shift_JIS.
constexpr char kCopyHeader[] = "\x81\x79\x83\x52\x83\x73\x81\x5b\x81\x7a";
// The edit page shows only the table id and stored name, enough to check how a name is escaped on
// output.
constexpr const char* kEditTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nname=[$tablename$]\n[tail]\n</body></html>\n";

// Every test runs against a fresh install from DataListFixture, with admin_ as the administrator
// who drives the pages; OnlyAdministratorsGetIn shows that a user added without the extra "1" is
// refused.
class TablesTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // A run skipped by the base SetUp writes no templates and adds no user.
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbtablelist.html", kListTemplate);
    WriteFile(install_->home() + "/qvopage/qvocdbtableedit.html", kEditTemplate);
    // Copy and delete requests without confirm=1 render this confirmation page instead of acting,
    // which StartStopDeleteAndCopyFromTheList checks by the template name in the body.
    WriteFile(install_->home() + "/qvopage/qvocdbmsgconfirm.html",
              MessageTemplate("qvocdbmsgconfirm.html"));
    admin_ = AddUser("hanako", "1");
  }

  // NAME and STATUS of every user table by id.
  std::map<std::string, std::string> Tables() {
    std::map<std::string, std::string> tables;
    // If LoadUserTables fails, rc is nonzero, the loop never runs and the map comes back empty.
    // Write gets that code back as the lambda's result.
    Write([&](CdDBConnection* connection) {
      CdSysDBTable rows(kPrefix, connection->Dialect());
      const int rc = rows.LoadUserTables(connection);
      // Rows are numbered from 1 through GetRowCount inclusive; each map value is NAME and STATUS
      // joined by "|", for example "orders|0".
      for (int row = 1; rc == 0 && row <= rows.GetRowCount(); ++row) {
        tables[QueryText(rows, row, "TABLE_ID")] =
            QueryText(rows, row, "NAME") + "|" + QueryText(rows, row, "STATUS");
      }
      return rc;
    });
    return tables;
  }

  // The first column of every row a query answers, joined by " ".
  std::string Query(const std::string& sql) {
    std::string values;
    Write([&](CdDBConnection* connection) {
      // Only column 0 of each row is read. A failing GetFieldValue ends the walk at once and keeps
      // the values gathered so far. Rows "a", "b", "c" give "a b c", and no rows give "".
      int rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
      while (rc == 0 && !connection->IsEOF()) {
        const char* value = nullptr;
        size_t length = 0;
        rc = connection->GetFieldValue(&value, &length, 0);
        if (rc != 0) return rc;
        values += (values.empty() ? "" : " ") + std::string(value, length);
        rc = connection->MoveNext();
      }
      return rc;
    });
    return values;
  }

  // The table names of a list page, in the order shown.
  static std::vector<std::string> ListedNames(const std::string& page) {
    // Captures the second "|"-separated field of each row line, so "row=[1|a|0|...]" yields "a"; a
    // field cannot itself hold "|" or "]".
    static const std::regex kRow(R"(row=\[[^|\]]*\|([^|\]]*)\|)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(page.begin(), page.end(), kRow), end; it != end; ++it) {
      names.push_back((*it)[1]);
    }
    return names;
  }

  // The id of the one user table that is none of the known ones.
  std::string NewTable(const std::vector<std::string>& known) {
    // Returns "" when no unknown id exists, so callers assert the result is non-empty; a second
    // unknown id fails the test but the last one found is still returned.
    std::string found;
    for (const auto& [id, text] : Tables()) {
      bool old = false;
      for (const std::string& other : known) old = old || other == id;
      if (!old) {
        EXPECT_EQ(found, "") << "more than one new table";
        found = id;
      }
    }
    return found;
  }

  static std::string QueryText(const CdDB& rows, int row, const char* column) {
    const char* value = nullptr;
    // Any result other than 1, or a null value, gives "".
    return rows.GetValueByName(row, column, &value) == 1 && value != nullptr ? value : "";
  }

  // Creates a table through the edit page; returns the id the redirect names.
  std::string Create(const std::string& name) {
    // s_ok without ds_tid creates a table; its id is read from the redirect header between
    // "sv_tid=" and the next "&", and every id is 12 characters.
    const CgiResult result =
        Get("pg=cdbtbledit&sv_bpg=cdbtbllist&s_ok=1&tablename=" + name, admin_);
    std::string id = Between(result.Header(), "sv_tid=", "&");
    EXPECT_EQ(id.size(), 12u) << result.Header() << Code(result);
    return id;
  }

  std::string admin_;
};

TEST_P(TablesTest, CreateAndRenameCheckTheName) {
  const std::string id = Create("orders");
  // A newly created table has STATUS "0", which StartStopDeleteAndCopyFromTheList shows to be a
  // stopped table.
  EXPECT_EQ(Tables()[id], "orders|0");
  const struct {
    std::string name;
    std::string code;  // "(none)": accepted
  } cases[] = {
      {std::string(128, 'a'), "(none)"},
      {std::string(129, 'a'), "-24006"},
      {"", "-24005"},
      {"%3Cb%3E%22x%22%26%27", "(none)"},
  };
  // Each rename targets the same id: 128 bytes is the longest accepted name, 129 gives -24006 and
  // an empty name -24005. The last, URL-encoded case is accepted and stays as the name.
  for (const auto& c : cases) {
    const CgiResult result =
        Get("pg=cdbtbledit&sv_bpg=cdbtbllist&s_ok=1&ds_tid=" + id + "&tablename=" + c.name, admin_);
    EXPECT_EQ(Code(result), c.code) << c.name;
  }
  // The name is stored raw; the escapes appear only when the list and edit pages render it.
  EXPECT_EQ(Tables()[id], "<b>\"x\"&'|0");
  const std::string list = Page("pg=cdbtbllist", admin_);
  EXPECT_TRUE(Has(list, "&lt;b&gt;&quot;x&quot;&amp;&#39;")) << list;
  EXPECT_FALSE(Has(list, "<b>"));
  const std::string edit = Page("pg=cdbtbledit&ds_tid=" + id, admin_);
  EXPECT_TRUE(Has(edit, "name=[&lt;b&gt;&quot;x&quot;&amp;&#39;]")) << edit;
}

TEST_P(TablesTest, OnlyAdministratorsGetIn) {
  // A user added without the administrator flag gets -20025 on every page and button.
  const std::string user = AddUser("taro");
  for (const char* query : {"pg=cdbtbllist", "pg=cdbsystbllist", "pg=cdbtbledit",
                            "pg=cdbtbledit&s_ok=1&tablename=x", "pg=cdbtbllist&s_new=1"}) {
    EXPECT_EQ(Code(Get(query, user)), "-20025") << query;
  }
  // No table exists afterwards, so the refused s_ok with a tablename created nothing.
  EXPECT_TRUE(Tables().empty());
}

TEST_P(TablesTest, StartStopDeleteAndCopyFromTheList) {
  const std::string first = Create("first");
  const std::string second = Create("second");
  Get("pg=cdbtbllist&s_start=1&ds_ID=" + first, admin_);
  EXPECT_EQ(Tables()[first], "first|1");
  EXPECT_EQ(Tables()[second], "second|0");
  // A stopped table's data list refuses.
  EXPECT_EQ(Code(Get("pg=cdbdatalist&sv_c_tid=" + second, admin_)), "-24004");

  // Without confirm=1, delete answers 20000 and copy shows the confirmation page; the count of two
  // below shows neither changed anything.
  EXPECT_EQ(Code(Get("pg=cdbtbllist&s_del=1&ds_ID=" + first, admin_)), "20000");
  CgiResult copy = Get("pg=cdbtbllist&s_copy=1&ds_ID=" + first, admin_);
  EXPECT_TRUE(Has(copy.Body(), "template=[qvocdbmsgconfirm.html]")) << copy.Body();
  EXPECT_EQ(Tables().size(), 2u);

  copy = Get("pg=cdbtbllist&s_copy=1&confirm=1&rctype=2&ds_ID=" + first, admin_);
  EXPECT_TRUE(Has(copy.Header(), "Location: qvocdb.exe?pg=cdbtbllist&menureload=on"))
      << copy.Header() << Code(copy);
  std::map<std::string, std::string> tables = Tables();
  ASSERT_EQ(tables.size(), 3u);
  std::string copied;
  for (const auto& [id, text] : tables) {
    if (id != first && id != second) copied = id;
  }
  // The copy is stopped even though its source was started, and its name is the header followed by
  // the source's name.
  EXPECT_EQ(tables[copied], std::string(kCopyHeader) + "first|0");

  // Both checked ids are deleted in one request.
  Get("pg=cdbtbllist&s_del=1&confirm=1&ds_ID=" + first + "&ds_ID=" + copied, admin_);
  tables = Tables();
  EXPECT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables.count(second), 1u);
  // A deleted table's data list answers -20018.
  EXPECT_EQ(Code(Get("pg=cdbdatalist&sv_c_tid=" + first, admin_)), "-20018");
}

TEST_P(TablesTest, CheckedIdsAreCheckedBeforeAnything) {
  const std::string id = Create("orders");
  const struct {
    std::string ids;
    std::string code;
  } cases[] = {
      {"1234567890123", "-1108"},
      {"12%27%20OR%201", "-1109"},
      {"999999999999", "-20018"},
      {"000000000011", "-20018"},  // the suite's user table is no user table here
  };
  // Each bad id is sent together with a valid one under every button. The code expected is the bad
  // id's, and the checks after the loop show the valid table was neither started, deleted, copied
  // nor moved.
  for (const auto& c : cases) {
    for (const char* button : {"s_start", "s_del", "s_copy", "s_up"}) {
      const CgiResult result = Get(
          std::string("pg=cdbtbllist&confirm=1&") + button + "=1&ds_ID=" + id + "&ds_ID=" + c.ids,
          admin_);
      EXPECT_EQ(Code(result), c.code) << button << " " << c.ids;
    }
  }
  EXPECT_EQ(Tables()[id], "orders|0");
  EXPECT_EQ(Tables().size(), 1u);
}

// A DDL statement that fails after the dictionary rows were written leaves none of them.
TEST_P(TablesTest, AFailedCreateLeavesNoDictionaryRows) {
  const std::string id = Create("first");
  Write([](CdDBConnection* connection) {
    // LAST_ID is set one below the number in the name of a physical table made here, 899999999990
    // against 899999999991, so the next create reaches a CREATE TABLE for a table that already
    // exists.
    int rc = connection->Execute(
        "UPDATE QUVOTM_LASTID_SYS SET LAST_ID='899999999990' WHERE TABLE_KIND='1'", nullptr,
        nullptr, nullptr, 0);
    if (rc == 0) {
      rc = connection->Execute("CREATE TABLE QUVO_TBL899999999991 (ID char(12))", nullptr, nullptr,
                               nullptr, 0);
    }
    return rc;
  });
  const CgiResult result = Get("pg=cdbtbledit&sv_bpg=cdbtbllist&s_ok=1&tablename=late", admin_);
  EXPECT_EQ(Code(result), "-20019");
  EXPECT_EQ(Tables().size(), 1u);
  EXPECT_EQ(Tables()[id], "first|0");
}

// Each case starts from the tables a to g in this order, with a table of another kind between
// b and c that the list does not show and a move must not count; no move goes past an end.
TEST_P(TablesTest, ReorderMovesTheCheckedTables) {
  std::map<std::string, std::string> ids;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
    ids[name] = AddTable(name, {}, nullptr, "0");
  }
  // After each reset below, this table's SEQNO 900000000025 sits between b (…020) and c (…030), so
  // a move of c past b must step over it without changing it, as the final query checks.
  Write([](CdDBConnection* connection) {
    return connection->Execute(
        "INSERT INTO QUVOTM_TABLE (TABLE_ID,STATUS,SEQNO,NAME_A,NAME,KIND) "
        "VALUES ('800000000001','1','900000000025','QUVO_TBL800000000001','other','02')",
        nullptr, nullptr, nullptr, 0);
  });
  const struct {
    const char* button;
    std::vector<std::string> checked;
    const char* order;
  } cases[] = {
      {"s_up", {"c"}, "a c b d e f g"},      {"s_up", {"a"}, "a b c d e f g"},
      {"s_up", {"b", "d"}, "b a d c e f g"}, {"s_down", {"c"}, "a b d c e f g"},
      {"s_down", {"g"}, "a b c d e f g"},    {"s_up_d", {"g"}, "a g b c d e f"},
      {"s_up_d", {"c"}, "c a b d e f g"},    {"s_down_d", {"b"}, "a c d e f g b"},
      {"s_down_d", {"e"}, "a b c d f g e"},
  };
  for (const auto& c : cases) {
    // Resetting SEQNO to 900000000010, …020, up to …070 for a to g before each case keeps the
    // cases independent of one another.
    Write([&](CdDBConnection* connection) {
      int rc = 0;
      int position = 0;
      for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        position += 10;
        const std::string sql = "UPDATE QUVOTM_TABLE SET SEQNO='" +
                                std::to_string(900000000000 + position) + "' WHERE TABLE_ID='" +
                                ids[name] + "'";
        if (rc == 0) rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
      }
      return rc;
    });
    // s_up and s_down move one step and leave a table at an end in place; s_up_d and s_down_d move
    // it to the top or bottom. With b and d checked, each moves up one.
    std::string query = std::string("pg=cdbsystbllist&") + c.button + "=1";
    for (const std::string& name : c.checked) query += "&ds_ID=" + ids[name];
    const CgiResult result = Get(query, admin_);
    EXPECT_TRUE(ReloadsTheList(result, "cdbsystbllist")) << query << Code(result);
    std::string order;
    for (const std::string& name : ListedNames(Page("pg=cdbsystbllist", admin_))) {
      order += (order.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(order, c.order) << query;
  }
  EXPECT_EQ(Query("SELECT SEQNO FROM QUVOTM_TABLE WHERE KIND='02'"), "900000000025");
}

// A saved search view with a condition, rights for all users, a group and a user: mode "0"
// keeps the rights for all, mode "1" every right; both keep every view with its condition.
TEST_P(TablesTest, CopyModesTakeTheirRightsAndEveryView) {
  const std::string user = AddUser("taro");
  const std::string source = AddTable("orders", {{3, "20", "name", "1"}}, nullptr, "0");
  GrantGroup(source, AddGroup("sales", user), 2);
  Grant(source, user, 3);
  // The source gets a saved search view of kind "3" with one condition whose compared value is
  // "x"; every copy must carry both.
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    const std::string statement = "select * from QUVO_TBL" + source + " %s order by %s";
    std::string view;
    int rc = views.AddView(connection, source.c_str(), nullptr, "3", nullptr, statement.c_str(),
                           "mine", &view);
    CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
    std::string condition;
    if (rc == 0) {
      rc = conditions.AddCondition(connection, source.c_str(), view.c_str(), "1", "2", "x",
                                   &condition);
    }
    return rc;
  });
  // Each string counts the copy's rows for all users, groups and users: mode "0" copies only the
  // rights for all, mode "1" all three.
  const struct {
    const char* mode;
    const char* rights;  // rows for all, groups, users
  } cases[] = {{"0", "1 0 0"}, {"1", "1 1 1"}};
  // The column rows and the view columns, as the source has them (an empty flag is NULL).
  const std::string kColumnRows =
      "SELECT COLUMN_ID||'|'||NAME_A||'|'||COLUMN_TYPE||'|'||COLUMN_LEN||'|'||NAME||'|'||"
      "COALESCE(NOCHG,'')||'/'||COALESCE(MUSTCHK,'')||'/'||COALESCE(PKEY,'')||'/'||"
      "COALESCE(UNIQ,'')||'|'"
      "||SEQNO FROM QUVOTM_COLUMN";
  // The subquery's parenthesis stays open so that each caller can append its WHERE clause before
  // closing it; a NULL COLSEQNO shows as -1.
  const std::string kViewColumns =
      "SELECT V.VIEW_KIND||':'||C.ID||'/'||C.COLUMN_ID||'/'||COALESCE(C.COLSEQNO,-1)||'/'||"
      "C.COLVIEW FROM QUVOTM_VIEWCOLMN C JOIN QUVOTM_VIEW V ON V.VIEW_ID=C.VIEW_ID"
      " WHERE C.VIEW_ID IN (SELECT VIEW_ID FROM QUVOTM_VIEW";
  const std::string of_source = " WHERE TABLE_ID='" + source + "'";
  const std::string source_columns = Query(kColumnRows + of_source + " ORDER BY SEQNO");
  const std::string source_view_columns =
      Query(kViewColumns + of_source + ") ORDER BY V.VIEW_KIND, C.ID");
  // Each copy joins known, so NewTable in the next round finds only that round's copy.
  std::vector<std::string> known = {source};
  for (const auto& c : cases) {
    const CgiResult result = Get(
        std::string("pg=cdbsystbllist&s_copy=1&confirm=1&rctype=") + c.mode + "&ds_ID=" + source,
        admin_);
    EXPECT_TRUE(ReloadsTheList(result, "cdbsystbllist")) << c.mode << Code(result);
    const std::string copy = NewTable(known);
    ASSERT_FALSE(copy.empty()) << c.mode;
    known.push_back(copy);
    const std::string of_copy = " WHERE ID='" + copy + "'";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM QUVOTM_ACCA_DB" + of_copy) + " " +
                  Query("SELECT COUNT(*) FROM QUVOTM_ACCG_DB" + of_copy) + " " +
                  Query("SELECT COUNT(*) FROM QUVOTM_ACCU_DB" + of_copy),
              c.rights)
        << c.mode;
    const std::string of_table = " WHERE TABLE_ID='" + copy + "'";
    EXPECT_EQ(Query("SELECT VIEW_KIND FROM QUVOTM_VIEW" + of_table + " ORDER BY VIEW_KIND"),
              "0 1 3 4")
        << c.mode;
    EXPECT_EQ(Query("SELECT COMPVAL FROM QUVOTM_VIEWWHERE" + of_table), "x") << c.mode;
    EXPECT_EQ(Query(kColumnRows + of_table + " ORDER BY SEQNO"), source_columns) << c.mode;
    // Every copied column row must carry a REGIST_DATE.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM QUVOTM_COLUMN" + of_table + " AND REGIST_DATE IS NULL"),
              "0");
    EXPECT_EQ(Query(kViewColumns + of_table + ") ORDER BY V.VIEW_KIND, C.ID"), source_view_columns)
        << c.mode;
    EXPECT_EQ(Tables()[copy], std::string(kCopyHeader) + "orders|0");
  }
}

// After the 10-byte header, "x" and 30 two-byte kana put half a character at byte 64: the
// copy keeps 26 of them, 63 bytes in all.
TEST_P(TablesTest, ACopyOfALongNameIsCutWithoutHalfACharacter) {
  // The name is 61 bytes. After the 10-byte header and "x", the kana start at byte 12, and byte 64
  // is the first half of the 27th kana. Keeping 26 kana gives 10 + 1 + 52 = 63 bytes.
  std::string kana;
  for (int i = 0; i < 30; ++i) kana += "\x82\xa0";
  const std::string source = AddTable("x" + kana, {}, nullptr, "0");
  const CgiResult result =
      Get("pg=cdbsystbllist&s_copy=1&confirm=1&rctype=0&ds_ID=" + source, admin_);
  EXPECT_TRUE(ReloadsTheList(result, "cdbsystbllist")) << Code(result);
  const std::string copy = NewTable({source});
  const std::string name = Tables()[copy];
  EXPECT_EQ(name, std::string(kCopyHeader) + "x" + kana.substr(0, 52) + "|0");
}

// With three tables the last page is the first: an offset at or past the end goes back to it,
// a negative one becomes 0, one inside the list is kept.
TEST_P(TablesTest, AnOffsetPastTheEndShowsTheLastPage) {
  // All three tables fit on one page. An offset of 1 is inside the list and keeps "b c", while 3,
  // equal to the count, and anything beyond it fall back to the last page at offset 0.
  for (const char* name : {"a", "b", "c"}) AddTable(name, {}, nullptr, "0");
  const struct {
    const char* row;
    const char* names;
  } cases[] = {
      {"0", "a b c"},   {"1", "b c"},     {"3", "a b c"},
      {"100", "a b c"}, {"250", "a b c"}, {"-5", "a b c"},
  };
  for (const auto& c : cases) {
    const std::string page = Page(std::string("pg=cdbsystbllist&sv_row=") + c.row, admin_);
    std::string names;
    for (const std::string& name : ListedNames(page)) names += (names.empty() ? "" : " ") + name;
    EXPECT_EQ(names, c.names) << c.row;
    // Every case, including offset 1, reports page 1.
    EXPECT_TRUE(Has(page, "page=[1]")) << c.row << page;
  }
}

// Runs every TablesTest once with "sqlite" and once with "postgresql" as its parameter.
INSTANTIATE_TEST_SUITE_P(Backends, TablesTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
