/*
 * Checks the HTML screens of qvocdb.exe (frame set, head bar, main pane, table index and message
 * pages) by running it against a fresh installation per backend, with fixture templates written
 * over the installed ones. Each template puts every placeholder and block on a labelled line of
 * its own, so Between can cut out one value and the tests compare exact text. The fixture adds
 * users of each level and a group, and writes tables, views, rights and system settings through
 * the library classes on a committed write connection before each request. Get starts a new
 * session on every call, so any state that lasts between requests is kept by the installation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgiHarness.h"
#include "TempDir.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBView.h"
#include "qvodb/QVOdbGroup.h"
#include "qvodb/QVOdbUser.h"

namespace {

namespace fs = std::filesystem;
using qvotest::CgiResult;
using qvotest::Installation;

// Table-name prefix passed to every library class; Grant builds the access table names
// QUVOTM_..._DB from it.
constexpr const char* kPrefix = "QUVO";

// Fixture templates: every mark of the screens in its order, and each value on a line of
// text of its own, so that a test sees exactly which pieces were written.
constexpr const char* kFrameTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n</head>\norg=[$oname$]\n"
    "head=[$frmhd$]\nmenu=[$frmmenu$]\nscroll=[$hscroll$]\nmain=[$frmmain$]\n</html>\n";

// Each block the program may fill or drop is wrapped in its markers and bracketed labels: the menu
// and common tabs, the $sysmenu$ pair, and the level-one and level-two blocks, whose presence is
// checked per user level.
constexpr const char* kHeadTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "org=[$oname$]\ngroup=[$gname$]\nuser=[$uname$]\ncno=[$cno$]\ntday=[$tday$]\n"
    "lout=[$lout$]\n[menu]\n<!--menu_s-->\nmenu placeholder\n<!--menu_e-->\n[/menu]\n"
    "[common]\n<!--menucom_s-->\ncommon placeholder\n<!--menucom_e-->\n[/common]\n"
    "$sysmenu_s$[system menu]$sysmenu_e$\n"
    "<!--sysmgmtmn_s-->\n[level one]\n<!--sysmgmtmn_e-->\n"
    "<!--sysmn_s-->\n[level two]\n<!--sysmn_e-->\n[tail]\n</body></html>\n";

// The sysmn block sits inside the admin block, so the full-administrator part can only appear
// within the administration part.
constexpr const char* kMainTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "reload=[$menureload$]\nlpg=[$lpg$]\n<!--admin_s-->\n[admin]\n<!--sysmn_s-->\n[full]\n"
    "<!--sysmn_e-->\n[/admin]\n<!--admin_e-->\n[tail]\n"
    "</body></html>\n";

// One "[row ...]" line per table, with its started or stopped block, and for an expanded table an
// open block holding one view line per saved search.
constexpr const char* kIndexTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "[head]\n<!--row_close_s-->\n"
    "[row $sv_c_tid$ name=$tablename$ $class$ img=$folderimg$ expand=$sv_cdbtidxexpand$ "
    "over=$overcol$$current$]\n"
    "<!--row_sv_start_s-->\n[started]\n<!--row_sv_start_e-->\n"
    "<!--row_sv_stop_s-->\n[stopped]\n<!--row_sv_stop_e-->\n"
    "<!--row_open_s-->\n[open $form$ $sv_c_tid$ sel=$sv_vid_sel$]\n"
    "<!--row_view_s-->\n[view $sv_vid_whe$ name=$viewname$ $lineimg$ $folderimg$ "
    "$sv_c_tid$ sel=$sv_vid_sel$]\n<!--row_view_e-->\n"
    "[/open]\n<!--row_open_e-->\n[/row]\n<!--row_close_e-->\n[tail]\n</body></html>\n";

// The template name is written into the page, so a test can tell whether the warning or the error
// template was used.
std::string MessageTemplate(const char* name) {
  return std::string("<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n") +
         "</head><body>\ntemplate=[" + name + "]\nmsg=[$msg$]\ncode=[$msgcode$]\n" +
         "time=[$msgtime$]\n[detail]\n<!--dmsg_s-->\n<!--dmsg_e-->\n[/detail]\n</body></html>\n";
}

// The header of every HTML page: framing and sniffing refused, nothing kept in a cache.
constexpr const char* kPageHeader =
    "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\nCache-Control: no-store\n"
    "Content-Type: text/html; charset=Shift_JIS\n";

// A time as the error pages show it: "YYYY/MM/DD hh:mm:ss".
bool IsErrorTime(const std::string& text) {
  // Each 'd' stands for one digit, and every other character must match exactly; a 19-character
  // text with '-' in place of '/' fails at position 4.
  const std::string form = "dddd/dd/dd dd:dd:dd";
  if (text.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    // The cast to unsigned char keeps isdigit defined for bytes above 127.
    if (form[i] == 'd' ? isdigit(static_cast<unsigned char>(text[i])) == 0 : text[i] != form[i]) {
      return false;
    }
  }
  return true;
}

// The text between two markers of a page, or "(none)".
std::string Between(const std::string& page, const std::string& open, const std::string& close) {
  // The search for close starts after open, so both markers may share characters, and the first
  // occurrence of open wins; for example, "a=[x]\n" with open "a=[" and close "]\n" gives "x".
  const size_t start = page.find(open);
  if (start == std::string::npos) return "(none)";
  const size_t end = page.find(close, start + open.size());
  if (end == std::string::npos) return "(none)";
  return page.substr(start + open.size(), end - start - open.size());
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One installation per test on the backend of the test parameter, with the fixture's
// templates, an ordinary user, a member of the group "east", an administrator of each level
// and, for the tests, ways to add tables, views and rights through the library classes.
class ScreensTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    install_ = std::make_unique<Installation>(GetParam());
    if (!install_->skip_reason().empty()) GTEST_SKIP() << install_->skip_reason();
    ASSERT_TRUE(install_->ok()) << install_->error();
    plain_ = install_->AddUser("plain", "0");
    member_ = install_->AddUser("member", "0");
    table_admin_ = install_->AddUser("tables", "1");
    admin_ = install_->AddUser("boss", "2");
    ASSERT_TRUE(install_->ok()) << install_->error();
    // The group name holds < and > to test escaping in the head bar; member_ is placed in it.
    group_ = install_->AddGroup("east <1>", member_);
    ASSERT_TRUE(install_->ok()) << install_->error();
    const std::map<std::string, std::string> templates = {
        {"qvoframe.html", kFrameTemplate},
        {"qvocdbhead.html", kHeadTemplate},
        {"qvocdbmain.html", kMainTemplate},
        {"qvocdbtidx.html", kIndexTemplate},
        {"qvomsgwarn.html", MessageTemplate("qvomsgwarn.html")},
        {"qvomsgerr.html", MessageTemplate("qvomsgerr.html")},
    };
    // Files are written into qvopage over the installed ones, so a test that removes one leaves
    // the program without that template.
    for (const auto& [name, text] : templates) {
      qvotest::WriteFile(install_->home() + "/qvopage/" + name, text);
    }
  }

  // Runs fixture work on a write connection of the installation and commits it.
  void Write(const std::function<int(CdDBConnection*)>& work) {
    std::string error;
    // ASSERT in a helper ends only the helper; the calling test goes on, with any id left empty.
    ASSERT_EQ(install_->Write(work, &error), 0) << error;
  }

  // A user table; returns its id.
  std::string AddTable(const std::string& name, const char* status = "1", const char* kind = "01") {
    std::string id;
    Write([&](CdDBConnection* connection) {
      CdSysDBTable tables(kPrefix, connection->Dialect());
      // id receives the new table's id; status "1" is the default started table and "01" the
      // default kind.
      return tables.Add(connection, status, name.c_str(), "", kind, &id);
    });
    return id;
  }

  // A view of a table; returns its id.
  std::string AddView(const std::string& table_id, const char* kind, const std::string& note) {
    std::string id;
    Write([&](CdDBConnection* connection) {
      CdSysDBView views(kPrefix, connection->Dialect());
      return views.AddView(connection, table_id.c_str(), nullptr, kind, nullptr, nullptr,
                           note.c_str(), &id);
    });
    return id;
  }

  // A right on a table in one of the three access tables ("ACCA", "ACCG", "ACCU").
  void Grant(const std::string& table_id, const std::string& which, const std::string& assign_id,
             int kind) {
    Write([&](CdDBConnection* connection) {
      CdDBAcc access(kPrefix, connection->Dialect());
      // which picks QUVOTM_ACCA_DB for all users (with an empty assign_id), ACCG for a group or
      // ACCU for a single user, as the tests use them.
      const std::string table = "QUVOTM_" + which + "_DB";
      return access.AddAccess(connection, table.c_str(), kind, assign_id.c_str(), table_id.c_str());
    });
  }

  // Sets a column of a row of a system table (modules "000000000014", settings
  // "000000000018") through the dynamic record class.
  void SetSystemValue(const char* table_id, const char* row_id, const char* column,
                      const char* value) {
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamic rows(kPrefix, connection->Dialect(), nullptr, table_id);
      const int rc = rows.SetStrValue(column, value);
      // A failed SetStrValue skips the modify, and its code becomes the result that Write asserts
      // on.
      return rc != 0 ? rc : rows.ModifyRecord(connection, "ID", row_id);
    });
  }

  // A GET request of qvocdb.exe in a new session of the user (none when empty).
  CgiResult Get(const std::string& query, const std::string& user_id) {
    std::map<std::string, std::string> env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}};
    if (!user_id.empty()) {
      // Each request gets a fresh session; what the index keeps between requests of one user
      // survives anyway, as the expansion tests show.
      const std::string session = install_->CreateSession(user_id);
      EXPECT_FALSE(session.empty()) << install_->error();
      env["HTTP_COOKIE"] = "qvosessin=" + session;
    }
    return install_->Run("qvocdb.exe", env, "");
  }

  // The page of a request that must answer with HTML; fails the test otherwise.
  std::string Page(const std::string& query, const std::string& user_id) {
    const CgiResult result = Get(query, user_id);
    EXPECT_EQ(result.exit_code, 0) << query;
    // Any answer other than an HTML page, a redirect for example, fails here, but its body is
    // still returned to the test.
    EXPECT_EQ(result.Header(), kPageHeader) << query << ": " << result.output.substr(0, 300);
    return result.Body();
  }

  // The table rows of an index page: "[row ...]" lines in order.
  static std::vector<std::string> IndexRows(const std::string& page) {
    std::vector<std::string> rows;
    // The search restarts at at + 1 to move past the current match; if no newline followed, npos -
    // at would make substr take the rest of the page.
    for (size_t at = page.find("[row "); at != std::string::npos; at = page.find("[row ", at + 1)) {
      rows.push_back(page.substr(at, page.find('\n', at) - at));
    }
    return rows;
  }

  // The ids of the table rows of an index page, in order.
  static std::vector<std::string> IndexIds(const std::string& page) {
    std::vector<std::string> ids;
    // Skips the 5 characters of "[row " and reads up to the next space, which is the table id.
    for (const std::string& row : IndexRows(page))
      ids.push_back(row.substr(5, row.find(' ', 5) - 5));
    return ids;
  }

  std::unique_ptr<Installation> install_;
  std::string plain_;
  std::string member_;
  std::string table_admin_;
  std::string admin_;
  std::string group_;
};

TEST_P(ScreensTest, FrameSetWithoutAPageName) {
  // Row 000000000018 of the settings table holds the organisation name in COL000000001; the & and
  // < > in it test escaping.
  SetSystemValue("000000000018", "000000000018", "COL000000001", "A&B <Co>");
  const std::string page = Page("", plain_);
  EXPECT_EQ(Between(page, "org=[", "]\n"), "A&amp;B &lt;Co&gt;");
  EXPECT_EQ(Between(page, "head=[", "]\n"), "qvocdb.exe?pg=cdbhd");
  EXPECT_EQ(Between(page, "menu=[", "]\n"), "qvocdb.exe?pg=cdbtidx&init=1");
  EXPECT_EQ(Between(page, "scroll=[", "]\n"), "");
  EXPECT_EQ(Between(page, "main=[", "]\n"), "qvocdb.exe?pg=cdbmain&init=1");
  // The frame template has no css markers, and no style block may be added anywhere else.
  EXPECT_FALSE(Has(page, "<style")) << page;
}

TEST_P(ScreensTest, MainPaneQueryOfTheFrameSet) {
  struct Case {
    const char* frmmain;  // URL-encoded
    const char* main;
  };
  const Case cases[] = {
      {"pg%3Dcdbdatalist%26sv_c_tid%3D000000000001",
       "qvocdb.exe?pg=cdbdatalist&amp;sv_c_tid=000000000001"},
      // Whatever it holds stays a query of this program.
      {"http%3A%2F%2Fevil.example%2Fx", "qvocdb.exe?http://evil.example/x"},
      {"%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E",
       "qvocdb.exe?&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
      // Control characters: the default main page.
      {"pg%3Dx%0D%0ALocation%3A%20http%3A%2F%2Fevil.example", "qvocdb.exe?pg=cdbmain&init=1"},
      {"pg%3Dx%0Ay", "qvocdb.exe?pg=cdbmain&init=1"},
      {"pg%3D%09x", "qvocdb.exe?pg=cdbmain&init=1"},
      {"", "qvocdb.exe?pg=cdbmain&init=1"},
  };
  for (const Case& c : cases) {
    const std::string page = Page(std::string("frmmain=") + c.frmmain, plain_);
    EXPECT_EQ(Between(page, "main=[", "]\n"), c.main) << c.frmmain;
    EXPECT_EQ(Between(page, "head=[", "]\n"), "qvocdb.exe?pg=cdbhd") << c.frmmain;
  }
}

TEST_P(ScreensTest, HeadBarSystemMenuByLevel) {
  struct Case {
    std::string user_id;
    const char* login;
    const char* system_menu;
    bool level_one;
    bool level_two;
  };
  // Ordinary users and group members get the system menu line wrapped in an HTML comment; a table
  // administrator keeps the level-one block, a full administrator the level-two block.
  const Case cases[] = {
      {plain_, "plain", "<!--[system menu]-->", false, false},
      {member_, "member", "<!--[system menu]-->", false, false},
      {table_admin_, "tables", "[system menu]", true, false},
      {admin_, "boss", "[system menu]", false, true},
  };
  for (const Case& c : cases) {
    const std::string page = Page("pg=cdbhd", c.user_id);
    EXPECT_TRUE(Has(page, std::string("\n") + c.system_menu + "\n")) << c.login << ": " << page;
    EXPECT_EQ(Has(page, "[level one]"), c.level_one) << c.login;
    EXPECT_EQ(Has(page, "[level two]"), c.level_two) << c.login;
    EXPECT_EQ(Between(page, "user=[", "]\n"), c.login);
    EXPECT_TRUE(Has(page, "[tail]")) << c.login;
  }
}

TEST_P(ScreensTest, HeadBarValues) {
  SetSystemValue("000000000018", "000000000018", "COL000000001", "A&B");
  const std::string page = Page("pg=cdbhd", member_);
  EXPECT_EQ(Between(page, "org=[", "]\n"), "A&amp;B");
  EXPECT_EQ(Between(page, "group=[", "]\n"), "east &lt;1&gt;");
  EXPECT_TRUE(Has(Between(page, "lout=[", "]\n"), "qvo.exe?cmd=logout")) << page;
  const std::string today = Between(page, "tday=[", "]\n");
  // Only the shape of today's date is checked, slashes at positions 4 and 7, since its value
  // changes from day to day.
  ASSERT_GE(today.size(), 10u) << page;
  EXPECT_EQ(today[4], '/') << today;
  EXPECT_EQ(today[7], '/') << today;
  // A user of no group shows none.
  EXPECT_EQ(Between(Page("pg=cdbhd", plain_), "group=[", "]\n"), "");
}

TEST_P(ScreensTest, HeadBarTabsAndColours) {
  struct Case {
    const char* colour;  // module row COL000000002 of the custom database
    const char* cno;
    const char* normal;  // td.n background
  };
  // The colour comes from COL000000002 of module row 000000000003: a non-number or 13 falls back
  // to 09 with #408080, 5 is padded to 05, and 12 stays 12.
  const Case cases[] = {
      {"abc", "09", "#408080"},
      {"5", "05", "#ffcc33"},
      {"13", "09", "#408080"},
      {"12", "12", "#ccccff"},
  };
  for (const Case& c : cases) {
    SetSystemValue("000000000014", "000000000003", "COL000000002", c.colour);
    const std::string page = Page("pg=cdbhd", plain_);
    EXPECT_EQ(Between(page, "cno=[", "]\n"), c.cno) << c.colour;
    EXPECT_TRUE(Has(page, std::string("td.n {background-color:") + c.normal + ";}\n")) << c.colour;
    const std::string menu = Between(page, "[menu]\n", "[/menu]");
    EXPECT_TRUE(Has(menu, std::string("/qvoimg/common/") + c.cno + "/top_menu_1.gif")) << menu;
  }
  // The seed switches every module but the custom database off; switch the mail module on.
  SetSystemValue("000000000014", "000000000001", "COL000000001", "");
  SetSystemValue("000000000014", "000000000006", "COL000000001", "0");
  const std::string page = Page("pg=cdbhd", plain_);
  const std::string menu = Between(page, "[menu]\n", "[/menu]");
  EXPECT_FALSE(Has(menu, "menu placeholder")) << menu;
  // The current module is the one the page name selects: the custom database.
  const size_t mail = menu.find("qvoeml.exe?");
  const size_t cdb = menu.find("qvocdb.exe?");
  ASSERT_NE(mail, std::string::npos) << menu;
  ASSERT_NE(cdb, std::string::npos) << menu;
  EXPECT_LT(mail, cdb) << menu;
  // Colour 12 is left over from the last case of the loop; tabs before the current module use
  // top_menu_5, and the current module's top_menu_2 appears exactly once, since its first and last
  // positions agree.
  EXPECT_TRUE(Has(menu.substr(0, mail), "/qvoimg/common/12/top_menu_5.gif")) << menu;
  EXPECT_TRUE(Has(menu.substr(mail), "/qvoimg/common/12/top_menu_2.gif")) << menu;
  EXPECT_EQ(menu.find("top_menu_2.gif"), menu.rfind("top_menu_2.gif")) << menu;
  EXPECT_FALSE(Has(menu, "qvo.exe")) << menu;
  // Personal settings sit with the common tabs, switched off modules nowhere.
  const std::string common = Between(page, "[common]\n", "[/common]");
  EXPECT_TRUE(Has(common, "qvo.exe?pg=ustframe")) << common;
  EXPECT_TRUE(Has(common, "bgcolor=\"ffffff\"")) << common;
  EXPECT_FALSE(Has(common, "infframe")) << common;
  EXPECT_FALSE(Has(common, "common placeholder")) << common;
}

TEST_P(ScreensTest, MainPaneAdministrationBlockAndIndexReload) {
  // The block of full administrators (display settings) lies inside the administration block.
  struct Level {
    std::string user_id;
    const char* block;
  };
  for (const Level& level : {Level{plain_, ""}, Level{table_admin_, "[admin]\n[/admin]\n"},
                             Level{admin_, "[admin]\n[full]\n[/admin]\n"}}) {
    const std::string page = Page("pg=cdbmain", level.user_id);
    EXPECT_EQ(Between(page, "lpg=[]\n", "[tail]"), level.block) << level.user_id << ": " << page;
    EXPECT_FALSE(Has(page, "sysmn")) << page;
  }
  struct Case {
    const char* query;
    const char* reload;
    const char* lpg;
  };
  // Only init=1 together with a table id such as 000000000007 turns reload on and points lpg at
  // the index with a #jmp anchor; an expanded id that is not an id is emptied, while any other
  // table id empties both values.
  const Case cases[] = {
      {"pg=cdbmain&init=1&sv_c_tid=000000000007&sv_cdbtidxexpand=000000000007", "on",
       "qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=000000000007&init=1#jmp000000000007"},
      {"pg=cdbmain&init=1&sv_c_tid=000000000007", "on",
       "qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=&init=1#jmp000000000007"},
      // An expanded id that is not an id is left out, one of the table is required.
      {"pg=cdbmain&init=1&sv_c_tid=000000000007&sv_cdbtidxexpand=%22%3E%3Cb%3E", "on",
       "qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=&init=1#jmp000000000007"},
      // No reload: both values empty, no placeholder left.
      {"pg=cdbmain&init=1&sv_c_tid=%22%3E%3Cscript%3E", "", ""},
      {"pg=cdbmain&init=1&sv_c_tid=1%27", "", ""},
      {"pg=cdbmain&init=1", "", ""},
      {"pg=cdbmain&sv_c_tid=000000000007", "", ""},
      {"pg=cdbmain&init=&sv_c_tid=000000000007", "", ""},
  };
  for (const Case& c : cases) {
    const std::string page = Page(c.query, plain_);
    EXPECT_EQ(Between(page, "reload=[", "]\n"), c.reload) << c.query;
    EXPECT_EQ(Between(page, "lpg=[", "]\n"), c.lpg) << c.query;
  }
}

TEST_P(ScreensTest, IndexListsTheTablesEachUserMayRead) {
  const std::string open = AddTable("open to all");
  const std::string export_only = AddTable("export only");
  const std::string closed = AddTable("no entry");
  const std::string grouped = AddTable("east only");
  const std::string denied = AddTable("not for plain");
  const std::string group_denied = AddTable("not for east");
  const std::string stopped = AddTable("stopped", "0");
  const std::string other_kind = AddTable("other kind", "1", "02");
  const std::string west_only = AddTable("west only");
  const std::string mixed = AddTable("east none, west some");
  // "both" is in the groups east and west.
  const std::string both = install_->AddUser("both", "0");
  const std::string outsider = install_->AddUser("outsider", "0");
  ASSERT_TRUE(install_->ok()) << install_->error();
  std::string west;
  Write([&](CdDBConnection* connection) {
    QVOdbGroup groups(kPrefix, connection->Dialect());
    // Each step runs only if the one before returned 0, so Write asserts on the first failure
    // code.
    int rc = groups.SetStrValue("COL000000001", "west");
    if (rc == 0) rc = groups.AddRecord(connection, QVOdbGroup::kTableId, true, &west, nullptr);
    CdSysDBGroupUser members(kPrefix, connection->Dialect());
    if (rc == 0) rc = members.AddMember(connection, both.c_str(), group_.c_str());
    if (rc == 0) rc = members.AddMember(connection, both.c_str(), west.c_str());
    return rc;
  });
  Grant(open, "ACCA", "", 31);
  Grant(export_only, "ACCA", "", 16);
  Grant(grouped, "ACCG", group_, 1);
  Grant(denied, "ACCA", "", 15);
  // The user entry overrides the all-users entry: denied gives everyone 15 but plain 0, so it is
  // missing only from plain's list.
  Grant(denied, "ACCU", plain_, 0);
  Grant(group_denied, "ACCA", "", 8);
  // For members of east, the group entry 16 replaces the all-users 8, so group_denied vanishes
  // from their lists.
  Grant(group_denied, "ACCG", group_, 16);
  Grant(stopped, "ACCA", "", 2);
  Grant(other_kind, "ACCA", "", 15);
  Grant(west_only, "ACCG", west, 4);
  // Of several group entries the highest counts.
  Grant(mixed, "ACCG", group_, 0);
  Grant(mixed, "ACCG", west, 2);
  struct Case {
    std::string user_id;
    const char* login;
    std::vector<std::string> ids;
  };
  // other_kind is missing even for administrators, who see every other table; closed, with no
  // grant at all, shows only to them.
  const std::vector<std::string> all = {open,         export_only, closed,    grouped, denied,
                                        group_denied, stopped,     west_only, mixed};
  const Case cases[] = {
      {admin_, "boss", all},
      {table_admin_, "tables", all},
      {plain_, "plain", {open, group_denied, stopped}},
      {member_, "member", {open, grouped, denied, stopped}},
      {outsider, "outsider", {open, denied, group_denied, stopped}},
      {both, "both", {open, grouped, denied, stopped, west_only, mixed}},
  };
  for (const Case& c : cases) {
    const std::string page = Page("pg=cdbtidx", c.user_id);
    EXPECT_EQ(IndexIds(page), c.ids) << c.login << ": " << page;
    EXPECT_TRUE(Has(page, "[head]\n")) << c.login;
    EXPECT_TRUE(Has(page, "[tail]\n")) << c.login;
  }
  // A closed table cannot be expanded by naming it either.
  const std::string page = Page("pg=cdbtidx&sv_cdbtidxexpand=" + closed, plain_);
  EXPECT_FALSE(Has(page, "[open")) << page;
  EXPECT_FALSE(Has(page, closed)) << page;
}

// The readable tables once went into the statement as an id list, which passed the length
// limit at a few hundred tables.
TEST_P(ScreensTest, IndexOfAThousandReadableTables) {
  constexpr int kTables = 1000;
  std::vector<std::string> ids;
  Write([&](CdDBConnection* connection) {
    CdSysDBTable tables(kPrefix, connection->Dialect());
    CdDBAcc access(kPrefix, connection->Dialect());
    for (int i = 0; i < kTables; ++i) {
      std::string id;
      // Each table is granted to the east group with kind 1; on a failure the lambda returns its
      // code at once.
      int rc = tables.Add(connection, "1", ("t" + std::to_string(i)).c_str(), "", "01", &id);
      if (rc == 0)
        rc = access.AddAccess(connection, "QUVOTM_ACCG_DB", 1, group_.c_str(), id.c_str());
      if (rc != 0) return rc;
      ids.push_back(id);
    }
    return 0;
  });
  // member_ reads all 1000 tables through the group, listed in creation order.
  EXPECT_EQ(IndexIds(Page("pg=cdbtidx", member_)), ids);
}

TEST_P(ScreensTest, IndexRowsOfStartedAndStoppedTables) {
  const std::string first = AddTable("first");
  const std::string second = AddTable("second", "0");
  const std::string third = AddTable("third", "2");
  // Statuses "0" and "2" both show as stopped, and colour 5 gives the hover colour #ffffcc; the
  // class "l" falls on every second row, leaving a double space where it is empty.
  SetSystemValue("000000000014", "000000000003", "COL000000002", "5");
  const std::string page = Page("pg=cdbtidx", admin_);
  EXPECT_EQ(Between(page, "[head]\n", "[tail]\n"),
            "[row " + first + " name=first  img=folder.gif expand=" + first +
                " over=#ffffcc]\n[started]\n[/row]\n"
                "[row " +
                second + " name=second class=\"l\" img=folder.gif expand=" + second +
                " over=#ffffcc]\n[stopped]\n[/row]\n"
                "[row " +
                third + " name=third  img=folder.gif expand=" + third +
                " over=#ffffcc]\n[stopped]\n[/row]\n");
}

TEST_P(ScreensTest, IndexWithNoVisibleTable) {
  AddTable("no entry");
  const std::string page = Page("pg=cdbtidx", plain_);
  // With no table listed, nothing but the head and tail lines remains of the index.
  EXPECT_EQ(Between(page, "<BODY>\n", "</BODY>"), "[head]\n[tail]\n") << page;
}

TEST_P(ScreensTest, IndexCutsLongNames) {
  // "\x82\xa0" is one two-byte character.
  struct Case {
    std::string name;
    std::string shown;
  };
  // Names over 22 bytes are cut to 22 and followed by "..."; a two-byte character that would cross
  // the limit is dropped whole, so 21 n plus the character (23 bytes) shows 21 n, while 20 n plus
  // it (22 bytes) fits.
  const Case cases[] = {
      {std::string(22, 'n'), std::string(22, 'n')},
      {std::string(23, 'n'), std::string(22, 'n') + "..."},
      {std::string(21, 'n') + "\x82\xa0", std::string(21, 'n') + "..."},
      {std::string(20, 'n') + "\x82\xa0", std::string(20, 'n') + "\x82\xa0"},
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
  };
  std::vector<std::string> ids;
  for (const Case& c : cases) {
    ids.push_back(AddTable(c.name));
    Grant(ids.back(), "ACCA", "", 1);
  }
  const std::vector<std::string> rows = IndexRows(Page("pg=cdbtidx", plain_));
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Between(rows[i] + "\n", " name=", " "), cases[i].shown) << cases[i].name;
  }
}

TEST_P(ScreensTest, ExpandedTableListsItsSavedSearchViews) {
  const std::string table = AddTable("orders");
  const std::string other = AddTable("other");
  Grant(table, "ACCA", "", 1);
  Grant(other, "ACCA", "", 1);
  // The kind-2 view and the kind-4 default are not listed as lines; the default's id becomes sel=
  // on every line, and kind-3 searches are listed in creation order.
  AddView(table, "2", "base view");
  const std::string first = AddView(table, "3", "first search");
  const std::string fallback = AddView(table, "4", "default");
  const std::string second = AddView(table, "3", "a<b>");
  // A 19-character search name is cut to 18 characters plus "..." (a shorter limit than for table
  // names), and the last line gets ic_L.gif instead of ic_T.gif.
  const std::string last = AddView(table, "3", std::string(19, 'v'));
  AddView(other, "3", "of another table");
  const std::string page = Page("pg=cdbtidx&sv_cdbtidxexpand=" + table, plain_);
  const std::vector<std::string> rows = IndexRows(page);
  ASSERT_EQ(rows.size(), 2u) << page;
  // The expanded table is the current one.
  EXPECT_EQ(rows[0],
            "[row " + table +
                " name=orders  img=folder_open.gif expand= over=#f0fff0aria-current=\"true\"]");
  EXPECT_EQ(rows[1], "[row " + other + " name=other class=\"l\" img=folder.gif expand=" + other +
                         " over=#f0fff0]");
  const std::string sel = " sel=" + fallback + "]\n";
  EXPECT_EQ(Between(page, "[started]\n", "[/row]"),
            "[open qvocdb.exe " + table + sel +                                           //
                "[view " + first + " name=first search ic_T.gif ic_search_folder.gif " +  //
                table + sel +                                                             //
                "[view " + second + " name=a&lt;b&gt; ic_T.gif ic_search_folder.gif " +   //
                table + sel +                                                             //
                "[view " + last + " name=" + std::string(18, 'v') +
                "... ic_L.gif ic_search_folder.gif " + table + sel + "[/open]\n")
      << page;

  // One view: the last line only; none: the head and tail of the open table.
  AddView(other, "4", "");
  // other now has one search, so its open block holds only the ic_L line.
  const std::string one = Page("pg=cdbtidx&sv_cdbtidxexpand=" + other, plain_);
  EXPECT_EQ(Between(one, "[open ", "[/open]").find("ic_T.gif"), std::string::npos) << one;
  EXPECT_TRUE(Has(one, "ic_L.gif")) << one;
  const std::string bare = AddTable("bare");
  Grant(bare, "ACCA", "", 1);
  const std::string none = Page("pg=cdbtidx&sv_cdbtidxexpand=" + bare, plain_);
  // A table with no views gives an empty sel= and an open block with no lines.
  EXPECT_TRUE(Has(none, "[open qvocdb.exe " + bare + " sel=]\n[/open]\n")) << none;
}

TEST_P(ScreensTest, ExpandedTableIsKeptInTheDataListStore) {
  const std::string table = AddTable("orders");
  Grant(table, "ACCA", "", 1);
  AddView(table, "3", "search");
  EXPECT_TRUE(Has(Page("pg=cdbtidx&sv_cdbtidxexpand=" + table, plain_), "[open"));
  // The expansion is stored per user, so a later request without the parameter, in a new session,
  // still shows the table open.
  EXPECT_TRUE(Has(Page("pg=cdbtidx", plain_), "[open"));
  // Another user has a store of their own.
  EXPECT_FALSE(Has(Page("pg=cdbtidx", member_), "[open"));
  // Following the open folder's link collapses it.
  EXPECT_FALSE(Has(Page("pg=cdbtidx&sv_cdbtidxexpand=", plain_), "[open"));
  EXPECT_FALSE(Has(Page("pg=cdbtidx", plain_), "[open"));
  // A first display starts from nothing expanded.
  EXPECT_TRUE(Has(Page("pg=cdbtidx&sv_cdbtidxexpand=" + table, plain_), "[open"));
  // init=1 ignores the stored expansion.
  EXPECT_FALSE(Has(Page("pg=cdbtidx&init=1", plain_), "[open"));
}

TEST_P(ScreensTest, ExpandedIdsThatAreNoVisibleTable) {
  const std::string table = AddTable("orders");
  Grant(table, "ACCA", "", 1);
  // None of these is the id of a visible table: an unknown id, 13 digits, query and tag
  // characters, and a valid id with a trailing x; each is ignored and the table stays listed.
  for (const std::string& expand : {std::string("999999999999"), std::string("1234567890123"),
                                    std::string("%27%3B--"), std::string("%3Cb%3E"), table + "x"}) {
    const std::string page = Page("pg=cdbtidx&sv_cdbtidxexpand=" + expand, plain_);
    EXPECT_FALSE(Has(page, "[open")) << expand << ": " << page;
    EXPECT_EQ(IndexIds(page), std::vector<std::string>{table}) << expand;
  }
}

TEST_P(ScreensTest, StoppedExpandedTableIsAnError) {
  const std::string table = AddTable("halted", "0");
  Grant(table, "ACCA", "", 1);
  const std::string text = install_->MessageText(-24004);
  ASSERT_FALSE(text.empty());
  const CgiResult result = Get("pg=cdbtidx&sv_cdbtidxexpand=" + table, plain_);
  // A stopped table that is expanded answers with the warning template and -24004 instead of an
  // index.
  EXPECT_EQ(Between(result.Body(), "template=[", "]\n"), "qvomsgwarn.html") << result.output;
  EXPECT_EQ(Between(result.Body(), "msg=[", "]\n"), text);
  EXPECT_FALSE(Has(result.output, "[row")) << result.output;
  // The expansion was kept, so the index answers so until a first display forgets it; there
  // the table is listed as stopped.
  EXPECT_EQ(Between(Get("pg=cdbtidx", plain_).Body(), "msg=[", "]\n"), text);
  // init=1 drops the stored expansion, so the table is listed; the plain request after it lists
  // the table as stopped.
  EXPECT_TRUE(Has(Page("pg=cdbtidx&init=1", plain_), "[row " + table + " "));
  EXPECT_TRUE(Has(Page("pg=cdbtidx", plain_), "[stopped]"));
}

// The run's log names database hosts, users and source files: only administrators see it.
// Everyone gets the message, the code and the time.
TEST_P(ScreensTest, ErrorDetailOnlyForAdministrators) {
  struct Case {
    const char* label;
    std::string user_id;  // empty: no session
    int status;
    bool detail;
  };
  // Without a session the status is -10011, otherwise -10110; only the two administrator levels
  // see the log detail.
  const Case cases[] = {
      {"anonymous", "", -10011, false},
      {"ordinary user", plain_, -10110, false},
      {"group member", member_, -10110, false},
      {"table administrator", table_admin_, -10110, true},
      {"system administrator", admin_, -10110, true},
  };
  for (const Case& c : cases) {
    const std::string page = Page("pg=nosuchpage", c.user_id);
    EXPECT_EQ(Between(page, "template=[", "]\n"), "qvomsgwarn.html") << c.label << ": " << page;
    EXPECT_EQ(Between(page, "msg=[", "]\n"), install_->MessageText(c.status)) << c.label;
    EXPECT_EQ(Between(page, "code=[", "]\n"), std::to_string(c.status)) << c.label;
    EXPECT_TRUE(IsErrorTime(Between(page, "time=[", "]\n"))) << c.label << ": " << page;
    const std::string detail = Between(page, "[detail]\n", "[/detail]");
    if (c.detail) {
      EXPECT_TRUE(Has(detail, qvotest::LogHex("] cmd=[nosuchpage]"))) << c.label << ": " << page;
    } else {
      EXPECT_EQ(detail, "") << c.label;
    }
  }
  // A request that fails before its user is known (a body without a length) shows none
  // either, whoever's session it carries.
  const CgiResult refused =
      install_->Run("qvocdb.exe",
                    {{"REQUEST_METHOD", "POST"},
                     {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                     {"HTTP_COOKIE", "qvosessin=" + install_->CreateSession(admin_)}},
                    "");
  // A POST with no CONTENT_LENGTH fails with -10112 before its session is read, so even an
  // administrator's session shows no detail.
  EXPECT_EQ(refused.Header(), kPageHeader) << refused.output.substr(0, 300);
  EXPECT_EQ(Between(refused.Body(), "msg=[", "]\n"), install_->MessageText(-10112));
  EXPECT_EQ(Between(refused.Body(), "[detail]\n", "[/detail]"), "") << refused.output;
}

TEST_P(ScreensTest, PlainAnswerShowsTheDetailOnlyToAdministrators) {
  // Without the warning template, the program falls back to a text/plain answer that has no
  // Cache-Control line.
  fs::remove(install_->home() + "/qvopage/qvomsgwarn.html");
  const std::string header =
      "X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\nContent-Type: text/plain\n";
  for (const std::string& user_id : {table_admin_, admin_}) {
    const CgiResult result = Get("pg=nosuchpage", user_id);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.Header(), header) << result.output.substr(0, 300);
    // rfind with position 0 tests whether the body begins with a newline followed by error
    // [-10110].
    EXPECT_EQ(result.Body().rfind("\nerror [-10110]\n", 0), 0u) << result.output.substr(0, 300);
    EXPECT_TRUE(Has(result.DetailText(), "] cmd=[nosuchpage]")) << result.DetailText();
    // The detail includes the log line of the failed template load, naming qvomsgwarn.html.
    EXPECT_TRUE(Has(result.DetailText(), "ret=[-53] tmpl=[qvomsgwarn.html]"))
        << result.DetailText();
  }
  for (const std::string& user_id : {std::string(), plain_}) {
    const CgiResult result = Get("pg=nosuchpage", user_id);
    const int status = user_id.empty() ? -10011 : -10110;
    EXPECT_EQ(result.Header(), header) << result.output.substr(0, 300);
    const std::string first = "\nerror [" + std::to_string(status) + "]\n";
    ASSERT_EQ(result.Body().rfind(first, 0), 0u) << result.output.substr(0, 300);
    EXPECT_TRUE(IsErrorTime(Between(result.Body(), first, "\r\n"))) << result.Body();
    // For everyone else, the body is only the first line, the 19-character time and a CRLF: 16 +
    // 19 + 2 = 37 bytes, for both -10011 and -10110.
    EXPECT_EQ(result.Body().size(), first.size() + 19 + 2) << result.Body();
  }
}

TEST_P(ScreensTest, MissingScreenTemplateIsReported) {
  for (const char* name :
       {"qvoframe.html", "qvocdbhead.html", "qvocdbmain.html", "qvocdbtidx.html"}) {
    // All four screen templates are removed while the message templates remain, so every screen
    // must answer with the error template and -20023 rather than a partial page.
    fs::remove(install_->home() + "/qvopage/" + name);
  }
  for (const char* query : {"", "pg=cdbhd", "pg=cdbmain", "pg=cdbtidx"}) {
    const std::string page = Page(query, plain_);
    EXPECT_EQ(Between(page, "template=[", "]\n"), "qvomsgerr.html") << query << ": " << page;
    EXPECT_EQ(Between(page, "msg=[", "]\n"), install_->MessageText(-20023)) << query;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreensTest, testing::Values("sqlite", "postgresql"));

}  // namespace
