// The table administration (cdbtbllist, cdbsystbllist, cdbtbledit) as a browser drives it, on
// SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DataListFixture.h"
#include "cddb/CdSysDBTable.h"

namespace qvotest {
namespace {

constexpr const char* kListTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "hitnum=[$hitnum$]\nsystem=[$system_s$yes$system_e$]\n<!--title_s-->\n<!--title_e-->\n"
    "<!--row_open_s-->\nrow=[$ID$|$tablename$|$status$|$ds_ID$|open]\n<!--row_open_e-->\n"
    "<!--row_close_s-->\nrow=[$ID$|$tablename$|$status$|$ds_ID$]\n<!--row_close_e-->\n"
    "[tail]\n</body></html>\n";
constexpr const char* kEditTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nname=[$tablename$]\n[tail]\n</body></html>\n";

class TablesTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbtablelist.html", kListTemplate);
    WriteFile(install_->home() + "/qvopage/qvocdbtableedit.html", kEditTemplate);
    WriteFile(install_->home() + "/qvopage/qvocdbmsgconfirm.html",
              MessageTemplate("qvocdbmsgconfirm.html"));
    admin_ = AddUser("hanako", "1");
  }

  // NAME and STATUS of every user table by id.
  std::map<std::string, std::string> Tables() {
    std::map<std::string, std::string> tables;
    Write([&](CdDBConnection* connection) {
      CdSysDBTable rows(kPrefix, connection->Dialect());
      const int rc = rows.LoadUserTables(connection);
      for (int row = 1; rc == 0 && row <= rows.GetRowCount(); ++row) {
        tables[QueryText(rows, row, "TABLE_ID")] =
            QueryText(rows, row, "NAME") + "|" + QueryText(rows, row, "STATUS");
      }
      return rc;
    });
    return tables;
  }

  static std::string QueryText(const CdDB& rows, int row, const char* column) {
    const char* value = nullptr;
    return rows.GetValueByName(row, column, &value) == 1 && value != nullptr ? value : "";
  }

  // Creates a table through the edit page; returns the id the redirect names.
  std::string Create(const std::string& name) {
    const CgiResult result =
        Get("pg=cdbtbledit&sv_bpg=cdbtbllist&s_ok=1&tablename=" + name, admin_);
    const std::string id = Between(result.Header(), "sv_tid=", "&");
    EXPECT_EQ(id.size(), 12u) << result.Header() << Code(result);
    return id;
  }

  std::string admin_;
};

TEST_P(TablesTest, CreateAndRenameCheckTheName) {
  const std::string id = Create("orders");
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
  for (const auto& c : cases) {
    const CgiResult result =
        Get("pg=cdbtbledit&sv_bpg=cdbtbllist&s_ok=1&ds_tid=" + id + "&tablename=" + c.name, admin_);
    EXPECT_EQ(Code(result), c.code) << c.name;
  }
  EXPECT_EQ(Tables()[id], "<b>\"x\"&'|0");
  const std::string list = Page("pg=cdbtbllist", admin_);
  EXPECT_TRUE(Has(list, "&lt;b&gt;&quot;x&quot;&amp;&#39;")) << list;
  EXPECT_FALSE(Has(list, "<b>"));
  const std::string edit = Page("pg=cdbtbledit&ds_tid=" + id, admin_);
  EXPECT_TRUE(Has(edit, "name=[&lt;b&gt;&quot;x&quot;&amp;&#39;]")) << edit;
}

TEST_P(TablesTest, OnlyAdministratorsGetIn) {
  const std::string user = AddUser("taro");
  for (const char* query : {"pg=cdbtbllist", "pg=cdbsystbllist", "pg=cdbtbledit",
                            "pg=cdbtbledit&s_ok=1&tablename=x", "pg=cdbtbllist&s_new=1"}) {
    EXPECT_EQ(Code(Get(query, user)), "-20025") << query;
  }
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
  EXPECT_EQ(tables[copied],
            "\x81\x79\x83\x52\x83\x73\x81\x5b\x81\x7a"
            "first|0");

  Get("pg=cdbtbllist&s_del=1&confirm=1&ds_ID=" + first + "&ds_ID=" + copied, admin_);
  tables = Tables();
  EXPECT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables.count(second), 1u);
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

INSTANTIATE_TEST_SUITE_P(Backends, TablesTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
