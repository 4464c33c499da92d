// The column setting page (cdbcolset) of an administrator as a browser drives it from the
// table setting page: columns of each kind added, existing columns changed, and the settings
// it refuses, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdSysTables.h"

namespace qvotest {
namespace {

// The table setting page cut down to its marks. It keeps the two input blocks that the program
// fills, labelled [user] and [fixed], and ends with [tail] so a test can tell that the whole page
// was written.
constexpr const char* kTableSetTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "[user]\n<!--input_s-->\n<!--input_e-->\n[fixed]\n<!--inputd_s-->\n<!--inputd_e-->\n"
    "[tail]\n</body></html>\n";

// A column page that shows its values and form fields on lines of their own, with the
// choice lists between marks for the kinds that have them.
std::string ColumnTemplate(const std::string& kind, bool choices) {
  // page= names the template file that answered, while kind= is the value the program fills in.
  // The customer-module test relies on the two differing, as in "page=[string]" with
  // "kind=[selcsm]".
  std::string text =
      "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
      "page=[" +
      kind +
      "]\nkind=[$h_ctype$]\ncid=[$sv_cid$]\nlocked=[$disabled_type$]\n"
      "<input type=\"text\" name=\"title\" value=\"\">\n"
      "<input type=\"text\" name=\"length\" value=\"\">\n";
  // Only kinds with choices get the two option blocks. The tests read them between the [options],
  // [presets] and [tail] labels.
  if (choices) {
    text +=
        "[options]\n<!--option_s-->\n<!--option_e-->\n[presets]\n<!--preval_option_s-->\n"
        "<!--preval_option_e-->\n";
  }
  return text + "[tail]\n</body></html>\n";
}

// The kinds, with the type a new column of each gets.
const struct {
  // The kind's name serves as the ctype value in the form and as the suffix of its template file,
  // qvocomcolumnset_<kind>.html.
  const char* kind;
  // The column type a new column of this kind is stored with. A string of several rows is checked
  // against a different type.
  int type;
  // Whether the kind's page has choice lists and gets choices added when the kind is chosen.
  bool choices;
} kKinds[] = {
    {"string", 3, false}, {"number", 5, false},   {"dateymd", 6, false},
    {"check", 7, true},   {"radio", 8, true},     {"select", 9, true},
    {"file", 17, false},  {"seluser", 18, false}, {"selcsm", 22, false},
};

// Each test starts with an administrator, a table "orders" with one string column, and the
// customer module switched on. The helpers drive the pages through Get in the administrator's
// session, so the program's form state carries from one request to the next.
class ColumnSetTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // GTEST_SKIP in the base SetUp only returns from that function, so this SetUp must check
    // IsSkipped itself before touching the installation.
    if (IsSkipped()) return;
    const std::string pages = install_->home() + "/qvopage/";
    WriteFile(pages + "qvocdbtableset.html", kTableSetTemplate);
    for (const auto& kind : kKinds) {
      WriteFile(pages + "qvocomcolumnset_" + kind.kind + ".html",
                ColumnTemplate(kind.kind, kind.choices));
    }
    // Level "2" makes this user an administrator. A user added later with the fixture's default
    // level is refused the column page.
    admin_ = AddUser("kanri", "2");
    table_ = AddTable("orders", {{3, "20", "name", "1"}}, nullptr);
    SwitchCustomers(true);
  }

  // The customer module, which an installation starts with off.
  void SwitchCustomers(bool on) {
    // The module row is changed through the generic row helper. Its off column holds "1" for off
    // and "0" for on.
    SetValue(kCdSysModuleTableId, kCdSysModuleCustomer, kCdSysModuleOffColumn, on ? "0" : "1");
  }

  CgiResult Column(const std::string& query) { return Get("pg=cdbcolset&" + query, admin_); }

  // Opens the table setting page and from it the column page of a new column.
  void OpenNewColumn() {
    // The table setting page must be opened with init first, because s_new adds to the edit that
    // page holds. The redirect must lead to the column page with init=1, and a new column always
    // starts as a string.
    ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
    const CgiResult added = Get("pg=cdbtblset&s_new=x", admin_);
    ASSERT_TRUE(Has(added.Header(), "pg=cdbcolset&sv_tid=" + table_ + "&init=1")) << added.Header();
    ASSERT_TRUE(Has(Column("sv_tid=" + table_ + "&init=1").Body(), "kind=[string]"));
  }

  // Chooses the kind of the new column and adds the choices.
  void ChooseKind(const std::string& kind, const std::vector<std::string>& choices) {
    // The kind change is posted from the string page the new column starts on, which is why
    // h_ctype=string is sent. Each choice is URL-encoded and added with its own s_seladd request,
    // and each request must reload the column page.
    CgiResult result = Column("h_ctype=string&ctype=" + kind + "&s_chgsts=1");
    ASSERT_TRUE(ReloadsTheList(result, "cdbcolset")) << Code(result);
    for (const std::string& choice : choices) {
      result = Column("h_ctype=" + kind + "&newval=" + UrlEncode(choice) + "&s_seladd=x");
      ASSERT_TRUE(ReloadsTheList(result, "cdbcolset")) << Code(result);
    }
  }

  // Presses OK on the column page and then on the table setting page.
  void Save(const std::string& form) {
    // OK on the column page only hands the column back to the table's edit. The dictionary and the
    // data table change only with the table page's OK, which then redirects to the table list.
    const CgiResult kept = Column(form + "&s_ok=x");
    ASSERT_TRUE(Has(kept.Header(), "Location: qvocdb.exe?pg=cdbtblset&sv_tid=" + table_))
        << kept.Header() << Code(kept);
    const CgiResult saved = Get("pg=cdbtblset&s_ok=x", admin_);
    ASSERT_TRUE(ReloadsTheList(saved, "cdbtbllist")) << Code(saved) << saved.Body();
  }

  // The dictionary's column of an id; an empty column when there is none.
  CdColumn Stored(int column_id) {
    // Loads the whole table definition and copies the column with the given id. An unknown id
    // leaves found default-constructed. A failed load fails the test through Write.
    CdColumn found;
    Write([&](CdDBConnection* connection) {
      std::unique_ptr<CdSysDBTableDef> def;
      const int rc = CdSysDBTableDef::Load(connection, kPrefix, table_.c_str(), &def);
      for (size_t i = 0; rc == 0 && i < def->columns.size(); ++i) {
        if (def->columns[i]->ColumnId() == column_id) found = *def->columns[i];
      }
      return rc;
    });
    return found;
  }

  // Counts definition columns whose id is at least 1. The tests expect 1 when only the fixture's
  // column is left.
  int UserColumns() {
    int count = 0;
    Write([&](CdDBConnection* connection) {
      std::unique_ptr<CdSysDBTableDef> def;
      const int rc = CdSysDBTableDef::Load(connection, kPrefix, table_.c_str(), &def);
      for (size_t i = 0; rc == 0 && i < def->columns.size(); ++i) {
        if (def->columns[i]->ColumnId() >= 1) ++count;
      }
      return rc;
    });
    return count;
  }

  // The WHERE 1=0 clause returns no rows, so only whether the table and column exist decides the
  // status. The work returns 0 either way, so a missing table does not fail Write.
  bool TableExists(const std::string& sql_from) {
    bool exists = false;
    Write([&](CdDBConnection* connection) {
      const std::string sql = "SELECT " + sql_from + " WHERE 1=0";
      exists = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0) == 0;
      return 0;
    });
    return exists;
  }

  std::string admin_;
  std::string table_;
};

TEST_P(ColumnSetTest, AColumnOfEachKindIsAddedThroughThePages) {
  const struct {
    const char* kind;
    std::string form;
    const char* length;
    const char* attrs;
    const char* preval;
  } cases[] = {
      {"string", "&length=40&rowcnt=3&preval=abc&uniq=1", "40", "ROW=3\t", "abc"},
      {"number", "&length=12&unit_label=yen&unit_pos=left&preval=-5", "12", "UNIT_L=yen\t", "-5"},
      {"dateymd", "&yeartype=year2&preval_y=2024&preval_m=02&preval_d=29", "8", "TYPE=2\t",
       "20240229"},
      {"check", "&seltype=2&preval=B", "255", "SELTYPE=2\t", "\tB\t"},
      {"radio", "&preval=B", "255", "", "B"},
      {"select", "&preval=", "255", "", ""},
      {"file", "&thumbnail=1", "9", "THUMBNAIL=1\t", ""},
      {"seluser", "&mustchk=1", "12", "", ""},
      {"selcsm", "", "12", "", ""},
  };
  // The fixture's column has id 1 and each case adds the next column to the same table. The first
  // case therefore gets id 2, the second id 3, and so on.
  int column_id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The kKinds entry is read before the increment, so entry n matches case n. The STREQ check
    // stops the two lists from drifting out of order.
    const auto& kind = kKinds[column_id - 1];
    ASSERT_STREQ(kind.kind, c.kind);
    OpenNewColumn();
    ChooseKind(c.kind,
               kind.choices ? std::vector<std::string>{"A", "B"} : std::vector<std::string>{});
    Save(std::string("h_ctype=") + c.kind + "&title=" + c.kind + c.form);
    ++column_id;
    const CdColumn column = Stored(column_id);
    const std::string name_a = column.Get(CdColumnField::kNameA);
    const std::string digits = std::to_string(column_id);
    // The name is COL followed by the id zero-padded to nine digits. For id 2, digits is "2" and
    // 9-1=8 zeros are added, giving "COL000000002".
    EXPECT_EQ(name_a, "COL" + std::string(9 - digits.size(), '0') + digits);
    // A string of several rows is a text area.
    EXPECT_EQ(column.ColumnType(), column_id == 2 ? 4 : kind.type);
    EXPECT_EQ(column.Get(CdColumnField::kName), c.kind);
    EXPECT_EQ(column.Get(CdColumnField::kColumnLen), c.length);
    EXPECT_EQ(column.Get(CdColumnField::kColumnAttr), c.attrs);
    EXPECT_EQ(column.Get(CdColumnField::kPreVal), c.preval);
    EXPECT_EQ(column.Get(CdColumnField::kSelVal), kind.choices ? "\tA\tB\t" : "");
    // The new column must exist in the table's data table, QUVO_TBL<id>.
    EXPECT_TRUE(TableExists(name_a + " FROM QUVO_TBL" + table_));
  }
  // By the order of the cases, column 2 is the string with uniq=1, column 8 the file and column 9
  // the seluser with mustchk=1. Only the file column also gets an attachment table.
  EXPECT_TRUE(Stored(2).IsUnique());
  EXPECT_TRUE(Stored(9).IsMust());
  EXPECT_FALSE(Stored(8).IsUnique());
  EXPECT_TRUE(TableExists("ID FROM " + CdColumnAttachmentTable(kPrefix, table_.c_str(), 8)));
}

TEST_P(ColumnSetTest, ChoicesAreEditedAndShownEscapedButStoredAsTyped) {
  OpenNewColumn();
  ChooseKind("select", {"<b>a,b</b>", "x:y", "c"});
  // ds_selval=1 picks the first entry. The option list must mark it selected and show its angle
  // brackets as character references.
  const std::string page = Column("ds_selval=1").Body();
  const std::string options = Between(page, "[options]\n", "[presets]");
  EXPECT_TRUE(Has(options, "<option value=\"1\" selected>")) << options;
  EXPECT_TRUE(Has(options, "&#60;b&#62;a,b&#60;/b&#62;</option>")) << options;
  EXPECT_FALSE(Has(page, "<b>a")) << page;
  // The code of "x:y" is "x", shown with its label.
  EXPECT_TRUE(Has(Between(page, "[presets]\n", "[tail]"), "<option value=\"x\">y</option>"));

  // Each edit reloads the page with the entry it left chosen.
  const struct {
    std::string request;
    const char* chosen;
  } edits[] = {
      {"ds_selval=3&s_up=x", "&ds_selval=2"},    // c, x:y
      {"ds_selval=1&s_down=x", "&ds_selval=2"},  // <b>a,b</b> moves down
      {"ds_selval=3&newval=z&s_selchg=x", "&ds_selval=3"},
      {"ds_selval=1&s_seldel=x", ""},
      {"ds_selval=9&s_seldel=x", ""},            // no such entry
      {"ds_selval=2&s_down=x", "&ds_selval=2"},  // already last
      {"newval=w&s_seladd=x", "&ds_selval=3"},
  };
  // Traced from [<b>a,b</b>, x:y, c]. Moving 3 up gives [<b>, c, x:y] with 2 chosen. Moving 1 down
  // gives [c, <b>, x:y] with 2 chosen. Changing 3 to z gives [c, <b>, z] with 3 chosen. Deleting 1
  // gives [<b>, z] with nothing chosen. Entry 9 does not exist, so deleting it changes nothing.
  // Moving 2 down leaves it last with 2 still chosen. Adding w gives [<b>, z, w] with 3 chosen.
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.request);
    const CgiResult result = Column("h_ctype=select&" + edit.request);
    ASSERT_TRUE(ReloadsTheList(result, "cdbcolset")) << Code(result);
    // The chosen entry is the rest of the redirect's query after pg=cdbcolset, and it is empty
    // when nothing is chosen.
    EXPECT_EQ(Between(result.Header(), "pg=cdbcolset", "\n"), edit.chosen);
  }
  Save("h_ctype=select&title=list");
  // The choices are stored as typed, tab-separated, with a tab at each end.
  EXPECT_EQ(Stored(2).Get(CdColumnField::kSelVal), "\t<b>a,b</b>\tz\tw\t");
}

TEST_P(ColumnSetTest, AnExistingColumnKeepsItsKindAndGetsItsFieldsChanged) {
  OpenNewColumn();
  ChooseKind("radio", {"A", "B"});
  Save("h_ctype=radio&title=rank");

  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  std::string page = Column("sv_tid=" + table_ + "&sv_cid=2&init=1").Body();
  // A saved column's page shows its kind and id, with the kind selector locked.
  EXPECT_TRUE(Has(page, "kind=[radio]\ncid=[2]\nlocked=[disabled=true]")) << page;
  EXPECT_EQ(Code(Column("h_ctype=radio&ctype=number&s_chgsts=1")), "-20137");
  ASSERT_TRUE(ReloadsTheList(Column("h_ctype=radio&newval=C&s_seladd=x"), "cdbcolset"));
  // The ctype posted with OK has no effect on a saved column. It stays type 8 and keeps the added
  // choice C.
  Save("h_ctype=radio&ctype=number&title=grade");
  CdColumn column = Stored(2);
  EXPECT_EQ(column.ColumnType(), 8);
  EXPECT_EQ(column.Get(CdColumnField::kName), "grade");
  EXPECT_EQ(column.Get(CdColumnField::kSelVal), "\tA\tB\tC\t");

  // The fixture's column: its caption changes, its length stays with its data column.
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  page = Column("sv_tid=" + table_ + "&sv_cid=1&init=1").Body();
  EXPECT_TRUE(Has(page, "VALUE=\"name\"")) << page;
  Save("h_ctype=string&title=" + UrlEncode("full name") + "&length=99");
  column = Stored(1);
  EXPECT_EQ(column.Get(CdColumnField::kName), "full name");
  EXPECT_EQ(column.Get(CdColumnField::kColumnLen), "20");
}

TEST_P(ColumnSetTest, AColumnAddedButNotYetSavedKeepsItsKind) {
  OpenNewColumn();
  // OK on the column page alone keeps the column only in the table's edit. It reopens as id 2 with
  // its title, its kind is locked, and the dictionary still has just the fixture's column.
  const CgiResult kept = Column("h_ctype=string&title=memo&s_ok=x");
  ASSERT_TRUE(Has(kept.Header(), "pg=cdbtblset")) << Code(kept);
  const std::string page = Column("sv_tid=" + table_ + "&sv_cid=2&init=1").Body();
  EXPECT_TRUE(Has(page, "VALUE=\"memo\"")) << page;
  EXPECT_EQ(Code(Column("h_ctype=string&ctype=number&s_chgsts=1")), "-20137");
  EXPECT_EQ(UserColumns(), 1);
}

TEST_P(ColumnSetTest, BadSettingsAreRefusedWithTheFormKeptAndNothingWritten) {
  const struct {
    const char* kind;
    std::string form;
    const char* code;
  } cases[] = {
      {"string", "title=", "-20130"},
      {"string", "title=t&length=0", "-20131"},
      {"string", "title=t&length=-1", "-20131"},
      {"string", "title=t&length=abc", "-20131"},
      {"string", "title=t&length=8001", "-20131"},
      {"number", "title=t&length=39", "-20131"},
      {"string", "title=t&rowcnt=100", "-20132"},
      {"string", "title=t&rowcnt=x", "-20132"},
      {"select", "title=t", "-20134"},
      {"radio", "title=t&newval=a%09b&s_seladd=x", "-20133"},
      {"number", "title=t&preval=ten", "-20136"},
      {"dateymd", "title=t&preval_y=2023&preval_m=02&preval_d=29", "-20136"},
      {"string", "title=t&length=2&preval=abc", "-20136"},
  };
  // Each case is a new column on the same table. A tab (%09) in a choice is refused because tabs
  // separate the stored choices. 2023-02-29 is not a date, and "abc" does not fit a length of 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    OpenNewColumn();
    ChooseKind(c.kind, {});
    const std::string form = std::string("h_ctype=") + c.kind + "&" + c.form;
    // A case that names its own button, such as s_seladd, is posted as is. Every other case is
    // submitted with OK.
    const bool button = Has(c.form, "&s_");
    EXPECT_EQ(Code(Column(button ? form : form + "&s_ok=x")), c.code);
    // The page shows the form as it was posted.
    const std::string page = Column("").Body();
    EXPECT_TRUE(Has(page, "kind=[" + std::string(c.kind) + "]")) << page;
    // With an empty title there is no title value to find on the form.
    if (c.form != "title=") {
      EXPECT_TRUE(Has(page, "NAME=\"title\" VALUE=\"t\"")) << page;
    }
    // The table's OK must still succeed after the refusal, and the count staying at 1 shows
    // nothing of the refused column was written.
    ASSERT_TRUE(ReloadsTheList(Get("pg=cdbtblset&s_ok=x", admin_), "cdbtbllist"));
    EXPECT_EQ(UserColumns(), 1);
  }
}

TEST_P(ColumnSetTest, ColumnIdsAndUsersThatMayNotReachTheColumn) {
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  const std::string user = AddUser("ippan");
  const struct {
    std::string query;
    std::string user;
    const char* code;
  } cases[] = {
      {"sv_tid=" + table_ + "&sv_cid=1&init=1", user, "-20025"},
      {"sv_tid=" + table_ + "&sv_cid=99&init=1", admin_, "-20013"},
      {"sv_tid=" + table_ + "&sv_cid=-1&init=1", admin_, "-20013"},
      {"sv_tid=" + table_ + "&sv_cid=" + UrlEncode("1' OR '1'='1") + "&init=1", admin_, "-20013"},
      {"sv_tid=" + table_ + "&sv_cid=99&s_ok=x&h_ctype=string&title=t", admin_, "-20013"},
      {"sv_tid=" + UrlEncode("a'b") + "&init=1", admin_, "-1109"},
      {"sv_tid=zzzz&init=1", admin_, "-20034"},
  };
  // The plain user is refused even for the existing column 1. Out-of-range, negative and
  // non-numeric column ids are all refused alike. Afterwards the fixture column's caption must be
  // unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(Code(Get("pg=cdbcolset&" + c.query, c.user)), c.code) << c.query;
  }
  EXPECT_EQ(Stored(1).Get(CdColumnField::kName), "name");
}

TEST_P(ColumnSetTest, BackDiscardsTheColumnAndKeepsTheTablesEdit) {
  OpenNewColumn();
  Save("h_ctype=string&title=kept");
  // The table's edit goes on: a second column is opened and left by back.
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  // The s_del request changes the table's edit. Together with the column left by back adding
  // nothing, only column 2, named "kept", is left after the table's OK.
  ASSERT_TRUE(ReloadsTheList(Get("pg=cdbtblset&s_del=x&ds_cid=1", admin_), "cdbtblset"));
  ASSERT_TRUE(Has(Get("pg=cdbtblset&s_new=x", admin_).Header(), "pg=cdbcolset"));
  ASSERT_TRUE(Has(Column("sv_tid=" + table_ + "&init=1").Body(), "kind=[string]"));
  const CgiResult back = Column("h_ctype=string&title=dropped&s_back=x");
  // The redirect ends right after the table id, with no column to reopen.
  EXPECT_TRUE(Has(back.Header(), "Location: qvocdb.exe?pg=cdbtblset&sv_tid=" + table_ + "\n"))
      << back.Header();
  // The column's form is gone, the table's edit stays for its OK.
  EXPECT_EQ(Code(Column("")), "-20034");
  ASSERT_TRUE(ReloadsTheList(Get("pg=cdbtblset&s_ok=x", admin_), "cdbtbllist"));
  EXPECT_EQ(UserColumns(), 1);
  EXPECT_EQ(Stored(2).Get(CdColumnField::kName), "kept");
}

// The installed pages of the kinds, as the program fills them.
class ColumnPagesTest : public DataListFixture {
 protected:
  // This suite uses the pages the installation was made with, not the suite's column templates. It
  // only switches the customer module on, so the selcsm page can be reached.
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    SetValue(kCdSysModuleTableId, kCdSysModuleCustomer, kCdSysModuleOffColumn, "0");
  }
};

TEST_P(ColumnPagesTest, EachKindsPageShowsItsSettingsFilledAndEscaped) {
  const std::string admin = AddUser("kanri", "2");
  // The table name holds angle brackets so its escaping can be checked on every page.
  const std::string table = AddTable("<orders>", {{3, "20", "name", "1"}}, nullptr);
  const auto column = [&](const std::string& query) { return Get("pg=cdbcolset&" + query, admin); };
  ASSERT_EQ(Code(Get("pg=cdbtblset&init=1&sv_tid=" + table, admin)), "(none)");
  int place = 0;
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    ++place;
    ASSERT_EQ(Code(column("sv_tid=" + table + "&init=1")), "(none)");
    // Each kind is chosen on a fresh new column, which starts as a string.
    ASSERT_TRUE(ReloadsTheList(
        column(std::string("h_ctype=string&ctype=") + kind.kind + "&s_chgsts=1"), "cdbcolset"));
    if (kind.choices) {
      // %3Ci%3E is "<i>", which must never appear raw on the page.
      column(std::string("h_ctype=") + kind.kind + "&newval=%3Ci%3E&s_seladd=x");
    }
    // The title is "<b>" followed by a double quote, which must come back as "&lt;b&gt;&quot;".
    // The answer must reload the column page so the next request reads the filled form.
    ASSERT_TRUE(ReloadsTheList(
        column(std::string("h_ctype=") + kind.kind + "&title=%3Cb%3E%22&mustchk=1&s_x=x"),
        "cdbcolset"));
    const CgiResult page = column("");
    const std::string body = page.Body();
    ASSERT_EQ(Code(page), "(none)") << body;
    EXPECT_TRUE(Has(body, "NAME=\"h_ctype\" VALUE=\"" + std::string(kind.kind) + "\"")) << body;
    EXPECT_TRUE(Has(body, "<OPTION SELECTED VALUE=\"" + std::string(kind.kind) + "\">")) << body;
    EXPECT_TRUE(Has(body, "VALUE=\"&lt;b&gt;&quot;\"")) << body;
    EXPECT_TRUE(Has(body, "<INPUT CHECKED TYPE=\"checkbox\" NAME=\"mustchk\"")) << body;
    EXPECT_TRUE(Has(body, "<SPAN ID=\"tblname\">&lt;orders&gt;</SPAN>")) << body;
    EXPECT_FALSE(Has(body, "<b>\"")) << body;
    EXPECT_FALSE(Has(body, "<i>")) << body;
    // Every $name$ placeholder of the page must have been filled in.
    EXPECT_FALSE(Has(body, "$")) << body;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ColumnPagesTest, testing::Values("sqlite", "postgresql"));

TEST_P(ColumnSetTest, CustomerColumnsNeedTheCustomerModule) {
  OpenNewColumn();
  ChooseKind("selcsm", {});
  Save("h_ctype=selcsm&title=client");
  // The module is switched off after the customer column has been saved.
  SwitchCustomers(false);
  // A customer column is then shown as a string; no new one can be made.
  ASSERT_TRUE(Has(Get("pg=cdbtblset&init=1&sv_tid=" + table_, admin_).Body(), "[tail]\n"));
  const std::string page = Column("sv_tid=" + table_ + "&sv_cid=2&init=1").Body();
  EXPECT_TRUE(Has(page, "page=[string]\nkind=[selcsm]")) << page;
  OpenNewColumn();
  EXPECT_EQ(Code(Column("h_ctype=string&ctype=selcsm&s_chgsts=1")), "-20138");
  // After the refusal, the new column's page still shows the string kind on the string template.
  EXPECT_TRUE(Has(Column("").Body(), "page=[string]\nkind=[string]"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ColumnSetTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
