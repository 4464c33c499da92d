// The export (cdbexp): the column selection and the download of the rows of the data list the
// user came from, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeColumns.h"
#include "DataListFixture.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewRemove.h"
#include "cddb/CdSysDBViewWhere.h"

namespace qvotest {
namespace {

constexpr const char* kExportTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nbpg=[$sv_bpg$]\nname=[$tblname$]\narea=[$area0$|$area1$|$area2$]\n"
    "charset=[$charset_sjis$|$charset_utf8$]\n"
    "<!--id_s-->\nopt=[$opt_nm$|$selected$]\n<!--id_e-->\n"
    "<!--selid_s-->\nsel=[$opt_nm$|$selected$]\n<!--selid_e-->\n[tail]\n</body></html>\n";
// The catalogue's marks of must and unique columns, in Shift_JIS.
constexpr const char* kMust = "\x81\x69\x95\x4b\x90\x7b\x81\x6a";
constexpr const char* kUnique = "\x81\x69\x8f\x64\x95\xa1\x95\x73\x89\xc2\x81\x6a";
// "あ" in Shift_JIS and in UTF-8.
constexpr const char* kSjisA = "\x82\xa0";
constexpr const char* kUtf8A = "\xe3\x81\x82";

using Names = std::vector<std::string>;

class ExportTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbexp.html", kExportTemplate);
    user_ = AddUser("taro");
    table_ = AddTable("items",
                      {{kCdColumnText, "40", "name", "1", "1"},
                       {kCdColumnNumber, "9", "price", "1", "0", "1"},
                       {kCdColumnDate, "8", "day", "0"},
                       {kCdColumnPassword, "20", "secret", "0"},
                       {kCdColumnUser, "12", "owner", "0"},
                       {kCdColumnAttachmentText, "100", "file", "0"}},
                      &names_);
    Grant(table_, user_, 17);
  }

  // The COLUMN_ID of a fixture column (name, price, day, secret, owner, file).
  std::string Id(int column) const { return std::to_string(std::stol(names_[column].substr(3))); }

  std::string Query(const std::string& rest) const { return "pg=cdbexp&ds_tid=" + table_ + rest; }

  // Presses a button of the export page, which must show the page again; returns that page.
  std::string Press(const std::string& rest) {
    const CgiResult result = Get(Query(rest), user_);
    const std::string target = Between(result.Header(), "Location: qvocdb.exe?", "\n");
    EXPECT_TRUE(Has(target, "pg=cdbexp"))
        << rest << ": " << Code(result) << " " << result.output.substr(0, 400);
    return Page(target, user_);
  }

  // Starts the selection afresh with the columns, in order.
  void Choose(const std::vector<int>& columns) {
    Page(Query("&init=1&sv_bpg=cdbdatalist"), user_);
    std::string add = "&s_seladd=1";
    for (int column : columns) add += "&colid=" + Id(column);
    Press(add);
  }

  // Opens the data list with the request's values (a search, a sort, a page).
  void OpenList(const std::string& rest) {
    Page("pg=cdbdatalist&init=1&sv_c_tid=" + table_ + rest, user_);
  }

  // The downloaded file of an export; fails the test unless it is one.
  std::string Export(const std::string& rest) {
    const CgiResult result = Get(Query("&s_ok=1" + rest), user_);
    EXPECT_TRUE(Has(result.Header(), "Content-Type: application/unknown"))
        << rest << ": " << Code(result) << " " << result.output.substr(0, 400);
    // "datasheet.csv" as an encoded word: the test's request names no browser.
    EXPECT_TRUE(Has(result.Header(), "attachment; filename=\"=?UTF-8?B?ZGF0YXNoZWV0LmNzdg==?=\""))
        << result.Header();
    return result.Body();
  }

  // The entries of one list of the page ("opt" or "sel"): "name" or "name|selected".
  static Names Listed(const std::string& page, const std::string& list) {
    Names names;
    const std::string open = list + "=[";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
      std::string entry = Between(page.substr(at), open, "]\n");
      if (entry.back() == '|') entry.pop_back();
      names.push_back(entry);
    }
    return names;
  }

  std::string user_;
  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(ExportTest, SelectionButtonsChangeTheChosenColumns) {
  const std::string page = Page(Query("&init=1&sv_bpg=cdbsearchlist"), user_);
  EXPECT_EQ(Between(page, "table=[", "]"), table_);
  EXPECT_EQ(Between(page, "bpg=[", "]"), "cdbsearchlist");
  EXPECT_EQ(Between(page, "name=[", "]"), "items");
  EXPECT_EQ(Listed(page, "sel"), Names{});
  // No registration or update date, no order and no attachments; must and unique marked.
  EXPECT_EQ(Listed(page, "opt"),
            (Names{"user id", "user", std::string("id") + kMust, std::string("name") + kMust,
                   std::string("price") + kUnique, "day", "secret", "owner"}));

  // Back saves nothing and returns to the page the export came from.
  EXPECT_TRUE(ReloadsTheList(Get(Query("&s_back=1"), user_), "cdbsearchlist"));

  const std::string kId = std::string("id") + kMust;
  struct Case {
    const char* label;
    std::string request;
    Names selected;
  };
  const Case cases[] = {
      {"add in the order given",
       "&s_seladd=1&colid=" + Id(1) + "&colid=" + Id(0) + "&colid=-1",
       {std::string("price") + kUnique, std::string("name") + kMust, kId}},
      {"remove", "&s_seldel=1&ds_cdbselid=" + Id(0), {std::string("price") + kUnique, kId}},
      {"up",
       "&s_up.x=2&ds_cdbselid=-1",
       {std::string("price") + kUnique, kId + "|selected", std::string("name") + kMust}},
      {"down",
       "&s_down.x=2&ds_cdbselid=" + Id(1),
       {std::string("name") + kMust, std::string("price") + kUnique + "|selected", kId}},
      {"down at the end stays",
       "&s_down.x=2&ds_cdbselid=-1",
       {std::string("price") + kUnique, std::string("name") + kMust, kId + "|selected"}},
  };
  for (const Case& c : cases) {
    Page(Query("&init=1"), user_);
    if (std::string(c.label) != "add in the order given") {
      Press("&s_seladd=1&colid=" + Id(1) + "&colid=" + Id(0) + "&colid=-1");
    }
    EXPECT_EQ(Listed(Press(c.request), "sel"), c.selected) << c.label;
  }
  // A column the page does not offer, or of no column at all, changes nothing.
  for (const std::string& bad : {Id(5), std::string("-2"), std::string("x'1"), Id(0) + "0"}) {
    const CgiResult refused = Get(Query("&s_seladd=1&colid=" + UrlEncode(bad)), user_);
    EXPECT_EQ(Code(refused), "-1109") << bad;
  }
  EXPECT_EQ(Listed(Page(Query(""), user_), "sel").size(), 3u);
}

TEST_P(ExportTest, WritesTheHeaderLineAndOneLinePerRowInTheListsOrder) {
  AddRows(table_, {{{names_[0], "plain"}, {names_[1], "-5"}, {names_[2], "20240315"}},
                   {{names_[0], "a,b \"c\"\nd"}, {names_[1], "7"}},
                   {{names_[0], "=SUM(A1)"}, {names_[1], "12"}, {names_[3], "$y$hash"}},
                   {{names_[0], "@x"}, {names_[4], user_}},
                   {{names_[0], "gone"}, {names_[4], "999999"}}});
  Choose({0, 1, 2, 3, 4});
  OpenList("&sv_fldsort=" + names_[1] + "&sv_order=-1");
  EXPECT_EQ(Export(""),
            "name,price,day,secret,owner\n"
            "'=SUM(A1),12,,***************,\n"
            "\"a,b \"\"c\"\"\nd\",7,,***************,\n"
            "plain,-5,2024/03/15,***************,\n"
            // A user deleted since leaves the field empty; rows without a price come last.
            "gone,,,***************,\n"
            "'@x,,,***************,taro\n");
  // The selection used becomes the table's export columns for the next session.
  sessions_.clear();
  EXPECT_EQ(Listed(Page(Query("&init=1"), user_), "sel"),
            (Names{std::string("name") + kMust, std::string("price") + kUnique, "day", "secret",
                   "owner"}));
}

TEST_P(ExportTest, ExportsTheAreaOfTheListThatWasChosen) {
  const std::string admin = AddUser("hanako", "2");
  EXPECT_EQ(Code(Get("pg=cdbsysdispset&cdbmaxrow=2&s_ok=OK", admin)), "(none)");
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "r1"}},
                                                        {{names_[0], "r2"}},
                                                        {{names_[0], "r3"}},
                                                        {{names_[0], "r4"}},
                                                        {{names_[0], "r5"}}});
  Choose({0});
  struct Case {
    const char* label;
    std::string list;
    std::string area;
    std::string file;
  };
  const Case cases[] = {
      {"all", "", "&sv_selarea=0", "name\nr1\nr2\nr3\nr4\nr5\n"},
      {"checked", "", "&sv_selarea=1&ds_cdbchkid=" + ids[3] + "&ds_cdbchkid=" + ids[1],
       "name\nr2\nr4\n"},
      {"nothing checked", "", "&sv_selarea=1", "name\n"},
      {"the page shown", "&sv_row=2", "&sv_selarea=2", "name\nr3\nr4\n"},
      {"the last page", "&sv_row=4", "&sv_selarea=2", "name\nr5\n"},
      {"checked within a search", "&sv_" + names_[0] + "=4",
       "&sv_selarea=1&ds_cdbchkid=" + ids[3] + "&ds_cdbchkid=" + ids[1], "name\nr4\n"},
      {"a search, descending", "&sv_" + names_[0] + "=r&sv_fldsort=" + names_[0] + "&sv_order=-1",
       "&sv_selarea=0", "name\nr5\nr4\nr3\nr2\nr1\n"},
  };
  for (const Case& c : cases) {
    OpenList(c.list);
    EXPECT_EQ(Export(c.area), c.file) << c.label;
  }
}

TEST_P(ExportTest, RowsCheckedInTheListReachTheExportItsButtonOpens) {
  const std::vector<std::string> ids =
      AddRows(table_, {{{names_[0], "r1"}}, {{names_[0], "r2"}}, {{names_[0], "r3"}}});
  OpenList("");
  // The export button of the list posts "delay", so that the list keeps its checked rows.
  const CgiResult pressed = Get("pg=cdbdatalist&sv_c_tid=" + table_ + "&ds_cdbchkid=" + ids[0] +
                                    "&ds_cdbchkid=" + ids[2] + "&delay=1&s_export=x",
                                user_);
  const std::string target = Between(pressed.Header(), "Location: qvocdb.exe?", "\n");
  ASSERT_TRUE(Has(target, "pg=cdbexp")) << pressed.output.substr(0, 400);
  Page(target, user_);
  Press("&s_seladd=1&colid=" + Id(0));
  EXPECT_EQ(Export("&sv_selarea=1"), "name\nr1\nr3\n");
}

TEST_P(ExportTest, FollowsTheListsSavedView) {
  AddRows(table_, {{{names_[0], "alpha"}}, {{names_[0], "beta"}}, {{names_[0], "gamma"}}});
  std::string view;
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    int rc =
        views.AddView(connection, table_.c_str(), nullptr, "3", nullptr, nullptr, "with ta", &view);
    CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
    std::string condition;
    if (rc == 0) {
      rc = conditions.AddCondition(connection, table_.c_str(), view.c_str(), Id(0).c_str(), "2",
                                   "ta", &condition);
    }
    return rc;
  });
  Choose({0});
  Page("pg=cdbdatalist&sv_c_tid=" + table_ + "&sv_vid_whe=" + view, user_);
  EXPECT_EQ(Export(""), "name\nbeta\n");
}

TEST_P(ExportTest, ACodeNameColumnWritesTheNameOfTheCodeBeforeIt) {
  AddRows(kCodeTableId, CodeRows({{"X1", "Acme"}, {"X2", "Beta, Inc."}}));
  std::vector<std::string> names;
  table_ = AddTable("companies", CodeTableColumns(), &names);
  Grant(table_, user_, 17);
  // The name kept in the row is not written: the code table's name for the code is.
  AddRows(table_, {{{names[0], "a"}, {names[1], "X1"}, {names[2], "old name"}},
                   {{names[0], "b"}, {names[1], "X2"}},
                   {{names[0], "c"}, {names[1], "gone"}, {names[2], "kept"}},
                   {{names[0], "d"}, {names[2], "no code"}}});
  const auto id = [&](int column) { return std::to_string(std::stol(names[column].substr(3))); };
  // Each case adds its columns to the selection of the case before.
  const struct {
    const char* label;
    std::vector<int> columns;
    std::string file;
  } cases[] = {
      {"the name without its code", {0, 2}, "who,company\na,Acme\nb,\"Beta, Inc.\"\nc,\nd,\n"},
      {"the name and its code",
       {1},
       "who,company,code\na,Acme,X1\nb,\"Beta, Inc.\",X2\nc,,gone\nd,,\n"},
  };
  Page(Query("&init=1&sv_bpg=cdbdatalist"), user_);
  for (const auto& c : cases) {
    std::string add = "&s_seladd=1";
    for (int column : c.columns) add += "&colid=" + id(column);
    Press(add);
    OpenList("");
    EXPECT_EQ(Export(""), c.file) << c.label;
  }
}

TEST_P(ExportTest, WritesShiftJisAsStoredOrUtf8WithAByteOrderMark) {
  const std::string column = std::string("n") + kSjisA;
  std::vector<std::string> names;
  table_ = AddTable("sjis", {{kCdColumnText, "20", column.c_str(), "1"}}, &names);
  Grant(table_, user_, 17);
  const std::string name = std::string(kSjisA) + "=1";
  AddRows(table_, {{{names[0], name}}});
  Page(Query("&init=1&sv_bpg=cdbdatalist"), user_);
  Press("&s_seladd=1&colid=" + std::to_string(std::stol(names[0].substr(3))));
  OpenList("");
  EXPECT_EQ(Export("&sv_charset=sjis"), column + "\n" + name + "\n");
  EXPECT_EQ(Export("&sv_charset=utf8"),
            std::string("\xef\xbb\xbfn") + kUtf8A + "\n" + kUtf8A + "=1\n");
  // The page shows the choice last made.
  EXPECT_EQ(Between(Page(Query(""), user_), "charset=[", "]"), "|checked");
}

TEST_P(ExportTest, AFailureAfterTheHeaderEndsTheFileWithItsMessage) {
  AddRows(table_, {{{names_[0], "r1"}}});
  Choose({0});
  OpenList("");
  // Without its import view the table cannot keep the columns once the rows are written.
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    int rc = views.LoadTableViews(connection, table_.c_str(), "1");
    const char* view_id = nullptr;
    if (rc == 0) rc = views.GetValueByName(1, "VIEW_ID", &view_id) == 1 ? 0 : -1;
    return rc == 0 ? CdSysDBRemoveView(connection, kPrefix, view_id) : rc;
  });
  EXPECT_EQ(Export(""), "name\nr1\n\n" + install_->MessageText(-20018) + "\n");
}

TEST_P(ExportTest, RefusesWithoutTheExportRightAStoppedTableAndBadIds) {
  AddRows(table_, {{{names_[0], "kept"}}});
  const std::string reader = AddUser("jiro");
  Grant(table_, reader, 1);
  for (const std::string& request : {Query("&init=1"), Query("&s_ok=1")}) {
    EXPECT_EQ(Code(Get(request, reader)), "-20025") << request;
  }
  const std::string stopped =
      AddTable("stopped", {{kCdColumnText, "10", "name", "1"}}, nullptr, "0");
  Grant(stopped, user_, 17);
  EXPECT_EQ(Code(Get("pg=cdbexp&init=1&ds_tid=" + stopped, user_)), "-24004");
  const struct {
    std::string query;
    const char* code;
  } bad[] = {
      {"pg=cdbexp&init=1", "-20017"},
      {"pg=cdbexp&init=1&ds_tid=" + UrlEncode("1' or '1'='1"), "-1109"},
      {"pg=cdbexp&init=1&ds_tid=0000000000001", "-1108"},
      {Query("&init=1&sv_bpg=" + UrlEncode("x&pg=y")), "-20013"},
  };
  for (const auto& b : bad) EXPECT_EQ(Code(Get(b.query, user_)), b.code) << b.query;
  // The list page of another table exports nothing of it.
  const std::string other = AddTable("other", {{kCdColumnText, "10", "name", "1"}}, nullptr);
  Grant(other, user_, 17);
  Choose({0});
  Page("pg=cdbdatalist&init=1&sv_c_tid=" + other, user_);
  EXPECT_EQ(Code(Get(Query("&s_ok=1"), user_)), "-20017");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
