// Values written into pages stay text whatever byte comes before a character that means
// something in HTML: a request value that a page echoes (the login id, the frame set's main
// pane query) and names stored in the database (user, group, organisation, table, view and
// the module table's link columns), through the installed templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgiHarness.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBView.h"
#include "qvodb/QVOdbGroup.h"
#include "qvodb/QVOdbUser.h"

namespace {

using qvotest::CgiResult;
using qvotest::Installation;
using qvotest::UrlEncode;

constexpr const char* kPrefix = "QUVO";

struct Special {
  char c;
  const char* entity;   // as the template renderer writes it
  const char* numeric;  // as HtmlEscape writes it
};
constexpr Special kSpecials[] = {{'"', "&quot;", "&#34;"},
                                 {'<', "&lt;", "&#60;"},
                                 {'>', "&gt;", "&#62;"},
                                 {'&', "&amp;", "&#38;"},
                                 {'\'', "&#39;", "&#39;"}};

// A value that puts one high byte before each of the five characters, between two marks
// that no template holds, and the form in which a page must show it.
struct Probe {
  int byte;
  std::string raw;
  std::string escaped;
};

Probe MakeProbe(int byte, const std::string& open, const std::string& close) {
  Probe probe{byte, open, open};
  for (const Special& special : kSpecials) {
    probe.raw += static_cast<char>(byte);
    probe.raw += special.c;
    probe.escaped += static_cast<char>(byte);
    probe.escaped += special.entity;
  }
  probe.raw += close;
  probe.escaped += close;
  return probe;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One installation per test on the backend of the test parameter, with the installed
// templates, an administrator and an ordinary user in a group of their own.
class EscapingTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    install_ = std::make_unique<Installation>(GetParam());
    if (!install_->skip_reason().empty()) GTEST_SKIP() << install_->skip_reason();
    ASSERT_TRUE(install_->ok()) << install_->error();
    ASSERT_TRUE(std::filesystem::exists(install_->home() + "/qvo.exe"));
    admin_ = install_->AddUser("boss", "2");
    member_ = install_->AddUser("member", "0");
    if (install_->ok()) group_ = install_->AddGroup("group", member_);
    ASSERT_TRUE(install_->ok()) << install_->error();
  }

  void Write(const std::function<int(CdDBConnection*)>& work) {
    std::string error;
    ASSERT_EQ(install_->Write(work, &error), 0) << error;
  }

  // Sets a column of a row of a system table: user "000000000011", group "000000000012",
  // module "000000000014", settings "000000000018".
  static int SetSystemValue(CdDBConnection* connection, const char* table_id,
                            const std::string& row_id, const char* column,
                            const std::string& value) {
    CdSysDBDynamic rows(kPrefix, connection->Dialect(), nullptr, table_id);
    const int rc = rows.SetStrValue(column, value.c_str());
    return rc != 0 ? rc : rows.ModifyRecord(connection, "ID", row_id.c_str());
  }

  // Probes of every high byte 0x80-0xFF. A value stored on PostgreSQL must be Shift_JIS text
  // (the server refuses anything else), so there only the half-width katakana 0xA1-0xDF,
  // which stand alone, are stored.
  std::vector<Probe> Probes(bool stored, const std::string& open, const std::string& close) const {
    std::vector<Probe> probes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      if (stored && GetParam() == "postgresql" && (byte < 0xA1 || byte > 0xDF)) continue;
      probes.push_back(MakeProbe(byte, open, close));
    }
    return probes;
  }

  // A page of qvocdb.exe for the query, in a session of the user.
  std::string Page(const std::string& query, const std::string& user_id) {
    const std::string session = install_->CreateSession(user_id);
    EXPECT_FALSE(session.empty()) << install_->error();
    const CgiResult result = install_->Run("qvocdb.exe",
                                           {{"REQUEST_METHOD", "GET"},
                                            {"QUERY_STRING", query},
                                            {"HTTP_COOKIE", "qvosessin=" + session}},
                                           "");
    EXPECT_EQ(result.exit_code, 0) << query;
    return result.Body();
  }

  std::unique_ptr<Installation> install_;
  std::string admin_;
  std::string member_;
  std::string group_;
};

TEST_P(EscapingTest, LoginPageEchoesTheLoginIdAsText) {
  for (const Probe& probe : Probes(false, "[", "]")) {
    const std::string body = "loginid=" + UrlEncode(probe.raw) + "&password=x&s_login=1";
    const CgiResult result = install_->Run("qvo.exe",
                                           {{"REQUEST_METHOD", "POST"},
                                            {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                                            {"CONTENT_LENGTH", std::to_string(body.size())},
                                            {"HTTP_HOST", "127.0.0.1:8080"},
                                            {"HTTP_ORIGIN", "http://127.0.0.1:8080"}},
                                           body);
    EXPECT_TRUE(Has(result.Body(), "VALUE=\"" + probe.escaped + "\""))
        << "byte " << probe.byte << ": " << result.output.substr(0, 300);
    EXPECT_FALSE(Has(result.output, probe.raw)) << "byte " << probe.byte;
  }
}

TEST_P(EscapingTest, FrameSetEchoesTheMainPaneQueryAsText) {
  for (const Probe& probe : Probes(false, "[", "]")) {
    const std::string page = Page("frmmain=" + UrlEncode(probe.raw), member_);
    EXPECT_TRUE(Has(page, "SRC=\"qvocdb.exe?" + probe.escaped + "\"")) << "byte " << probe.byte;
    EXPECT_FALSE(Has(page, probe.raw)) << "byte " << probe.byte;
  }
}

TEST_P(EscapingTest, HeadBarShowsStoredNamesAsText) {
  const std::vector<Probe> probes = Probes(true, "[", "]");
  // Ten probes a name keep every name within the columns' 128 characters.
  for (size_t first = 0; first < probes.size(); first += 10) {
    std::string raw;
    std::string escaped;
    for (size_t i = first; i < probes.size() && i < first + 10; ++i) {
      raw += probes[i].raw;
      escaped += probes[i].escaped;
    }
    Write([&](CdDBConnection* connection) {
      int rc = SetSystemValue(connection, QVOdbUser::kTableId, member_, "COL000000004", raw);
      if (rc == 0)
        rc = SetSystemValue(connection, QVOdbGroup::kTableId, group_, "COL000000001", raw);
      if (rc == 0)
        rc = SetSystemValue(connection, "000000000018", "000000000018", "COL000000001", raw);
      return rc;
    });
    const std::string page = Page("pg=cdbhd", member_);
    const std::string bytes = "bytes from " + std::to_string(probes[first].byte);
    EXPECT_TRUE(Has(page, "<SPAN ID=\"uname\">" + escaped + "</SPAN>")) << bytes << ": " << page;
    EXPECT_TRUE(Has(page, "<SPAN ID=\"gname\">" + escaped + "</SPAN>")) << bytes;
    EXPECT_TRUE(Has(page, "<SPAN CLASS=\"oname\">" + escaped + "</SPAN>")) << bytes;
    EXPECT_FALSE(Has(page, probes[first].raw)) << bytes;
  }
}

TEST_P(EscapingTest, HeadBarWritesTheModuleLinkColumnsAsText) {
  // The custom database's own row, with a high byte before markup in each link column.
  const int byte = GetParam() == "postgresql" ? 0xB1 : 0x81;
  const std::string high(1, static_cast<char>(byte));
  Write([&](CdDBConnection* connection) {
    int rc =
        SetSystemValue(connection, "000000000014", "000000000003", "COL000000003", high + "<b>'x'");
    if (rc == 0) {
      rc = SetSystemValue(connection, "000000000014", "000000000003", "COL000000004",
                          high + "\"onmouseover=\"x");
    }
    if (rc == 0) {
      rc = SetSystemValue(connection, "000000000014", "000000000003", "COL000000005",
                          high + "&y><img src=z>");
    }
    return rc;
  });
  const std::string page = Page("pg=cdbhd", member_);
  EXPECT_TRUE(Has(
      page, high + "&#34;onmouseover=&#34;x.exe?pg=" + high + "&#38;y&#62;&#60;img src=z&#62;\""))
      << page;
  EXPECT_TRUE(Has(page, high + "&#60;b&#62;&#39;x&#39;</")) << page;
  EXPECT_FALSE(Has(page, "<img src=z>")) << page;
  EXPECT_FALSE(Has(page, "\"onmouseover")) << page;
}

TEST_P(EscapingTest, TableIndexShowsStoredTableAndViewNamesAsText) {
  const std::vector<Probe> tables = Probes(true, "[", "]");
  const std::vector<Probe> views = Probes(true, "{", "}");
  std::string views_table;
  Write([&](CdDBConnection* connection) {
    CdSysDBTable table_rows(kPrefix, connection->Dialect());
    int rc = table_rows.Add(connection, "1", "views", "", "01", &views_table);
    for (size_t i = 0; rc == 0 && i < tables.size(); ++i) {
      std::string id;
      rc = table_rows.Add(connection, "1", tables[i].raw.c_str(), "", "01", &id);
    }
    CdSysDBView view_rows(kPrefix, connection->Dialect());
    for (size_t i = 0; rc == 0 && i < views.size(); ++i) {
      std::string id;
      rc = view_rows.AddView(connection, views_table.c_str(), nullptr, "3", nullptr, nullptr,
                             views[i].raw.c_str(), &id);
    }
    return rc;
  });
  const std::string page = Page("pg=cdbtidx&sv_cdbtidxexpand=" + views_table, admin_);
  for (const Probe& probe : tables) {
    EXPECT_TRUE(Has(page, ">" + probe.escaped + "</A>")) << "table, byte " << probe.byte;
    EXPECT_FALSE(Has(page, probe.raw)) << "table, byte " << probe.byte;
  }
  for (const Probe& probe : views) {
    EXPECT_TRUE(Has(page, ">" + probe.escaped + "</A>")) << "view, byte " << probe.byte;
    EXPECT_FALSE(Has(page, probe.raw)) << "view, byte " << probe.byte;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, EscapingTest, testing::Values("sqlite", "postgresql"));

}  // namespace
