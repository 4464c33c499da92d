// The user selection pop-up of a form's user column (cdbdataentryusersel) as a browser drives
// it from the data entry, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataListFixture.h"

namespace qvotest {
namespace {

// The values and the three option blocks, one option on a line of its own.
constexpr const char* kSelUserTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "group=[$selgrp$]\ncolumn=[$colnm$]\n[groups]\n<!--gid_s-->\ng=[$opt_id$|$opt_nm$|$selected$]\n"
    "<!--gid_e-->\n[chosen]\n<!--selid_s-->\nc=[$opt_id$|$opt_nm$]\n<!--selid_e-->\n"
    "[users]\n<!--uid_s-->\nu=[$opt_id$|$opt_nm$]\n<!--uid_e-->\n[tail]\n</body></html>\n";

constexpr const char* kEntryTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "[form]\n<!--input_s-->\n<!--input_e-->\n[/form]\n[tail]\n</body></html>\n";

constexpr int kAll = 31;  // see, add, modify, delete, export
constexpr const char* kPopup = "cdbdataentryusersel";

// The option lines of one block of a pop-up page, in order.
std::vector<std::string> Options(const std::string& page, const std::string& block,
                                 const std::string& next) {
  const std::string lines = Between(page, "[" + block + "]\n", "[" + next + "]");
  std::vector<std::string> options;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    options.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  return options;
}

class SelUserTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (testing::Test::IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocomseluser.html", kSelUserTemplate);
    WriteFile(install_->home() + "/qvopage/qvocdbdataentry.html", kEntryTemplate);
    taro_ = AddUser("taro");
    hanako_ = AddUser("hanako");
    jiro_ = AddUser("jiro");
    sales_ = AddGroup("sales", hanako_);
    std::vector<std::string> names;
    table_ = AddTable("tasks", {{18, "12", "owner", "1"}, {3, "40", "owner name", "1"}}, &names);
    owner_ = names[0];
    owner_name_ = names[1];
    Grant(table_, taro_, kAll);
  }

  // Presses the user column's button on the entry form whose field holds `current`, follows
  // the redirect and gives the pop-up page.
  std::string OpenFromForm(const std::string& current) {
    const CgiResult pressed =
        Get("pg=cdbdataentry&ds_tid=" + table_ + "&sv_bpg=cdbdatalist&sv_cdbid=&sv_" + owner_ +
                "=" + current + "&s_sv_" + owner_ + "=1",
            taro_);
    const std::string target = std::string("qvocdb.exe?pg=") + kPopup + "&ds_usertid=" + table_ +
                               "&ds_usercolnm=" + owner_ + "&delay=1";
    EXPECT_TRUE(Has(pressed.Header(), "Location: " + target)) << pressed.output;
    return Popup(target.substr(target.find('?') + 1));
  }

  // A pop-up page that must be shown.
  std::string Popup(const std::string& query) {
    const CgiResult result = Get(query, taro_);
    EXPECT_TRUE(Has(result.Body(), "[tail]\n"))
        << query << ": " << Code(result) << " " << Between(result.Body(), "msg=[", "]\n");
    return result.Body();
  }

  // The redisplay of the pop-up as its own redirects ask for it, with more parameters.
  std::string Again(const std::string& extra = "") {
    return Popup(std::string("pg=") + kPopup + "&delay=1" + (extra.empty() ? "" : "&" + extra));
  }

  // A button of the pop-up with its parameters.
  CgiResult Press(const std::string& button, const std::string& extra = "") {
    return Get(std::string("pg=") + kPopup + "&delay=1&" + button + "=1" +
                   (extra.empty() ? "" : "&" + extra),
               taro_);
  }

  static bool ShowsThePopupAgain(const CgiResult& result) {
    return Has(result.Header(), std::string("Location: qvocdb.exe?pg=") + kPopup + "&delay=1\n");
  }

  // The field of the entry form after the pop-up sent the browser back.
  std::string FormField() {
    const CgiResult result = Get("pg=cdbdataentry&ds_tid=" + table_, taro_);
    EXPECT_TRUE(Has(result.Body(), "[tail]\n")) << Code(result);
    return Between(result.Body(), "<INPUT name=\"sv_" + owner_ + "\" type=\"hidden\" value=\"",
                   "\">");
  }

  static std::string User(const std::string& id, const char* name) { return id + "|" + name; }

  std::string taro_;
  std::string hanako_;
  std::string jiro_;
  std::string sales_;
  std::string table_;
  std::string owner_;
  std::string owner_name_;
};

TEST_P(SelUserTest, TheFormsUserIsChosenAndLeftOutOfTheList) {
  const std::string opened = OpenFromForm(hanako_);
  EXPECT_EQ(Between(opened, "column=[", "]"), "owner");
  EXPECT_EQ(Options(opened, "chosen", "users"),
            std::vector<std::string>{"c=[" + User(hanako_, "hanako") + "]"});
  // No group chosen yet: every group is offered, nobody is listed.
  EXPECT_TRUE(Has(opened, "g=[" + sales_ + "|sales|]")) << opened;
  EXPECT_TRUE(Options(opened, "users", "tail").empty()) << opened;

  const std::string everyone = Again("ds_gid=all");
  EXPECT_EQ(Options(everyone, "users", "tail"),
            (std::vector<std::string>{"u=[" + User(taro_, "taro") + "]",
                                      "u=[" + User(jiro_, "jiro") + "]"}));
  EXPECT_EQ(Options(everyone, "chosen", "users").size(), 1U);

  const std::string sales = Again("ds_gid=" + sales_);
  EXPECT_EQ(Between(sales, "group=[", "]"), "sales");
  EXPECT_TRUE(Has(sales, "g=[" + sales_ + "|sales|selected]")) << sales;
  // Its only member is the one chosen already.
  EXPECT_TRUE(Options(sales, "users", "tail").empty()) << sales;
}

TEST_P(SelUserTest, TwoAddedUsersStayChosenButOkStoresTheFirst) {
  OpenFromForm("");
  Again("ds_gid=all");
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_seladd", "uid=" + jiro_ + "&uid=" + taro_)));
  const std::string page = Again();
  EXPECT_EQ(Options(page, "chosen", "users"),
            std::vector<std::string>{"c=[" + User(jiro_, "jiro") + "]"});
  EXPECT_EQ(Options(page, "users", "tail"),
            std::vector<std::string>{"u=[" + User(hanako_, "hanako") + "]"});

  const CgiResult ok = Press("s_ok");
  EXPECT_TRUE(Has(ok.Header(), "Location: qvocdb.exe?pg=cdbdataentry\n")) << ok.output;
  EXPECT_EQ(FormField(), jiro_);
}

TEST_P(SelUserTest, AnotherAddReplacesTheChoiceAndRemovingItLetsOkClearTheField) {
  OpenFromForm(hanako_);
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_seladd", "uid=" + taro_)));
  EXPECT_EQ(Options(Again(), "chosen", "users"),
            std::vector<std::string>{"c=[" + User(taro_, "taro") + "]"});

  ASSERT_TRUE(ShowsThePopupAgain(Press("s_seldel", "selid=" + taro_)));
  EXPECT_TRUE(Options(Again(), "chosen", "users").empty());
  ASSERT_TRUE(Has(Press("s_ok").Header(), "Location: qvocdb.exe?pg=cdbdataentry\n"));
  EXPECT_EQ(FormField(), "");
}

TEST_P(SelUserTest, BackLeavesTheFormsValue) {
  OpenFromForm(hanako_);
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_seladd", "uid=" + taro_)));
  EXPECT_TRUE(Has(Press("s_back").Header(), "Location: qvocdb.exe?pg=cdbdataentry\n"));
  EXPECT_EQ(FormField(), hanako_);
}

TEST_P(SelUserTest, AGroupThatIsGoneIsDropped) {
  OpenFromForm("");
  RemoveRows("000000000012", {sales_});
  const std::string page = Again("ds_gid=" + sales_);
  EXPECT_FALSE(Has(page, "g=[" + sales_)) << page;
  EXPECT_NE(Between(page, "group=[", "]"), "sales");
  EXPECT_TRUE(Options(page, "users", "tail").empty()) << page;
}

TEST_P(SelUserTest, AChosenUserWhoWasDeletedIsCleared) {
  OpenFromForm(jiro_);
  RemoveRows("000000000011", {jiro_});
  EXPECT_TRUE(Options(Again(), "chosen", "users").empty());
  // The choice is gone for good: OK clears the field.
  ASSERT_TRUE(Has(Press("s_ok").Header(), "Location: qvocdb.exe?pg=cdbdataentry\n"));
  EXPECT_EQ(FormField(), "");
}

TEST_P(SelUserTest, IdsThatAreNoPlainIdsAreRefusedOrNameNothing) {
  OpenFromForm("");
  const std::string quote = "1%27or%271";
  const std::string long_id(13, '1');
  struct {
    const char* button;
    std::string extra;
    const char* code;
  } refused[] = {
      {"s_seladd", "uid=" + quote, "-1109"},
      {"s_seladd", "uid=" + long_id, "-1108"},
      {"s_seldel", "selid=" + quote, "-1109"},
  };
  for (const auto& c : refused) {
    const CgiResult result = Press(c.button, c.extra);
    EXPECT_EQ(Code(result), c.code) << c.button << " " << c.extra << ": " << result.output;
  }
  // Nothing was chosen by the refused requests.
  EXPECT_TRUE(Options(Again(), "chosen", "users").empty());

  // A group id that is no id names no group; a user id of nobody shows nobody.
  for (const std::string& group : {quote, long_id, std::string("999999999999")}) {
    const std::string page = Again("ds_gid=" + group);
    EXPECT_TRUE(Options(page, "users", "tail").empty()) << group << ": " << page;
  }
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_seladd", "uid=999999999999")));
  EXPECT_TRUE(Options(Again(), "chosen", "users").empty());

  // A table id or field that is no id, or no user column, refuses the pop-up.
  const struct {
    std::string query;
    const char* code;
  } opened[] = {
      {"ds_usertid=" + quote + "&ds_usercolnm=" + owner_, "-1109"},
      {"ds_usertid=" + table_ + "&ds_usercolnm=" + owner_name_, "-20013"},
      {"ds_usertid=" + table_ + "&ds_usercolnm=" + quote, "-20013"},
      {"ds_usertid=&ds_usercolnm=" + owner_, "-20013"},
  };
  for (const auto& c : opened) {
    const CgiResult result = Get(std::string("pg=") + kPopup + "&" + c.query + "&delay=1", taro_);
    EXPECT_EQ(Code(result), c.code) << c.query << ": " << result.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SelUserTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
