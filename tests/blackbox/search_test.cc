// The search form of a user table (cdbsearch) and its result list (cdbsearchlist) as a
// browser drives them, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBColumn.h"

namespace qvotest {
namespace {

// Every value of the form on a line of its own, and the form's rows between marks.
constexpr const char* kSearchTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nname=[$tblname$]\n"
    "[form]\n<!--input_s-->\n<!--input_e-->\n[/form]\n[tail]\n</body></html>\n";

constexpr int kAll = 31;

// Columns of the fixture table by index.
enum SearchColumn { kName, kMet, kScore, kRank, kOwner, kPin };

// Shift_JIS texts whose characters have 0x5C ("\") as their second byte.
const std::string kHyouji = "\x95\x5c\x8e\xa6\x83\x65\x83\x58\x83\x67";   // hyouji tesuto
const std::string kSoftNou = "\x83\x5c\x83\x74\x83\x67\x94\x5c\x97\xcd";  // sofuto nouryoku
const std::string kHyou = "\x95\x5c";
const std::string kSo = "\x83\x5c";
const std::string kNou = "\x94\x5c";

using Names = std::vector<std::string>;

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The value of the text input named `field` in a form, or "(none)".
std::string InputValue(const std::string& form, const std::string& field) {
  const size_t at = form.find("name=\"" + field + "\"");
  if (at == std::string::npos) return "(none)";
  return Between(form.substr(at, form.find('>', at) - at + 1), "value=\"", "\"");
}

// A table "contacts" with a text, a date, a number, a single choice, a user and a password
// column, only the text listed, and rows that put the search's edge cases in its way.
class SearchTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (testing::Test::IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbsearch.html", kSearchTemplate);
    user_ = AddUser("taro");
    other_ = AddUser("hanako");
    table_ = AddTable("contacts",
                      {{kCdColumnText, "40", "name", "1"},
                       {kCdColumnDate, "8", "met", "0"},
                       {kCdColumnNumber, "10", "score", "0"},
                       {kCdColumnSingleChoice, "4", "rank", "0"},
                       {kCdColumnUser, "12", "owner", "0"},
                       {kCdColumnPassword, "8", "pin", "0"}},
                      &names_);
    ASSERT_EQ(names_.size(), 6U);
    Write([&](CdDBConnection* connection) {
      CdSysDBColumn columns(kPrefix, connection->Dialect());
      CdSysDBColumnValues values;
      values.selval = "\tA\tB\tC\t";
      return columns.Modify(connection, table_.c_str(), names_[kRank].substr(3).c_str(), values);
    });
    // Nobody but the user sees the table.
    Grant(table_, "", 0);
    Grant(table_, user_, kAll);
    const struct {
      std::string name, met, score, rank, owner;
    } rows[] = {
        {"alpha 100%", "20240105", "10", "A", user_}, {"beta_x", "20240210", "250", "B", other_},
        {"[gamma]", "20240315", "3000", "A", ""},     {kHyouji, "20240420", "-5", "C", user_},
        {kSoftNou, "20240525", "42", "B", ""},        {"C:\\tmp", "20240630", "7", "", other_},
    };
    std::vector<std::map<std::string, std::string>> values;
    for (const auto& row : rows) {
      values.push_back({{names_[kName], row.name},
                        {names_[kMet], row.met},
                        {names_[kScore], row.score},
                        {names_[kRank], row.rank},
                        {names_[kOwner], row.owner}});
    }
    AddRows(table_, values);
  }

  std::string Field(SearchColumn column, const char* prefix = "sv_") const {
    return prefix + names_[column];
  }

  // The form as a browser posts it: every field (empty unless given), then the button. A
  // date is given as 8 digits (or blanks) and posted as its year, month and day fields.
  std::string Form(const std::map<std::string, std::string>& given,
                   const std::string& button = "s_ok") const {
    std::map<std::string, std::string> fields = {
        {Field(kName), ""},          {Field(kMet, "sv_s"), ""},   {Field(kMet, "sv_e"), ""},
        {Field(kScore, "sv_s"), ""}, {Field(kScore, "sv_e"), ""}, {Field(kRank), "  "},
        {Field(kOwner), ""}};
    for (const auto& [name, value] : given) fields[name] = value;
    std::string query = "pg=cdbsearch&ds_tid=" + table_;
    for (const auto& [name, value] : fields) {
      if (name.find(names_[kMet]) == std::string::npos) {
        query += "&" + name + "=" + UrlEncode(value);
        continue;
      }
      const std::string date = value.empty() ? std::string(8, ' ') : value;
      query += "&" + name + ".1=" + UrlEncode(date.substr(0, 4)) + "&" + name +
               ".2=" + UrlEncode(date.substr(4, 2)) + "&" + name +
               ".3=" + UrlEncode(date.substr(6));
    }
    return query + "&" + button + "=1";
  }

  // Posts the form with OK; true when the browser is sent to the result list.
  bool Search(const std::map<std::string, std::string>& given) {
    const CgiResult result = Get(Form(given), user_);
    const bool sent = Has(result.Header(),
                          "Location: qvocdb.exe?pg=cdbsearchlist&sv_c_tid=" + table_ + "&init=1\n");
    EXPECT_TRUE(sent) << Code(result) << " " << result.output;
    return sent;
  }

  // The names the result list shows, sorted, and its hit count.
  Names Result(std::string* hits = nullptr) {
    const std::string page = Page("pg=cdbsearchlist&sv_c_tid=" + table_ + "&init=1", user_);
    if (hits != nullptr) *hits = Between(page, "hitnum=[", "]\n");
    return Sorted(FirstCells(page));
  }

  Names Found(const std::map<std::string, std::string>& given) {
    return Search(given) ? Result() : Names{"(not sent)"};
  }

  std::string FormPage(const std::string& query, const std::string& user_id) {
    const CgiResult result = Get(query, user_id);
    EXPECT_TRUE(Has(result.Body(), "[tail]\n")) << query << ": " << Code(result);
    return Between(result.Body(), "[form]\n", "[/form]");
  }

  std::string user_;
  std::string other_;
  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(SearchTest, TheFormHasAFieldPerSearchableColumnAndRangesSideBySide) {
  const std::string form = FormPage("pg=cdbsearch&init=1&ds_tid=" + table_, user_);
  EXPECT_TRUE(Has(form, "name=\"" + Field(kName) + "\"")) << form;
  for (SearchColumn range : {kMet, kScore}) {
    const std::string start = Field(range, "sv_s");
    const std::string end = Field(range, "sv_e");
    const size_t at_start = form.find("name=\"" + start);
    const size_t at_end = form.find("name=\"" + end);
    ASSERT_NE(at_start, std::string::npos) << form;
    ASSERT_NE(at_end, std::string::npos) << form;
    // The separator stands between the two, in the same cell.
    const std::string between = form.substr(at_start, at_end - at_start);
    EXPECT_TRUE(Has(between, "\x81\x60")) << between;
    EXPECT_FALSE(Has(between, "</TD>")) << between;
  }
  EXPECT_TRUE(Has(form, "name=\"s_" + Field(kOwner) + "\"")) << form;
  // Passwords are never searched; the fixed columns are not fields.
  EXPECT_FALSE(Has(form, names_[kPin])) << form;
  EXPECT_FALSE(Has(form, "sv_ID")) << form;
}

TEST_P(SearchTest, ConditionsFindTheirRows) {
  const std::string b = "beta_x";
  const std::string a = "alpha 100%";
  const std::string g = "[gamma]";
  const std::string c = "C:\\tmp";
  struct Case {
    const char* label;
    std::map<std::string, std::string> given;
    Names found;
  };
  const Case cases[] = {
      {"nothing", {}, {"C:\\tmp", "[gamma]", a, b, kHyouji, kSoftNou}},
      {"text", {{Field(kName), "ph"}}, {a}},
      {"date from", {{Field(kMet, "sv_s"), "20240420"}}, {c, kHyouji, kSoftNou}},
      {"date to", {{Field(kMet, "sv_e"), "20240210"}}, {a, b}},
      {"date both",
       {{Field(kMet, "sv_s"), "20240210"}, {Field(kMet, "sv_e"), "20240420"}},
       {g, b, kHyouji}},
      {"number both",
       {{Field(kScore, "sv_s"), "10"}, {Field(kScore, "sv_e"), "300"}},
       {a, b, kSoftNou}},
      {"number from", {{Field(kScore, "sv_s"), "250"}}, {g, b}},
      {"number to", {{Field(kScore, "sv_e"), "0"}}, {kHyouji}},
      {"choice", {{Field(kRank), "B"}}, {b, kSoftNou}},
      {"three",
       {{Field(kName), "a"}, {Field(kMet, "sv_s"), "20240101"}, {Field(kScore, "sv_e"), "100"}},
       {a}},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(Found(one.given), Sorted(one.found)) << one.label;
  }
  std::string hits;
  ASSERT_TRUE(Search({{Field(kOwner), user_}}));
  EXPECT_EQ(Result(&hits), Sorted({a, kHyouji}));
  EXPECT_EQ(hits, "2");
}

// A partial match finds exactly the typed characters: LIKE's own characters and the second
// byte of a Shift_JIS character are never taken for something else.
TEST_P(SearchTest, PartialTextMatchesExactlyWhatWasTyped) {
  const struct {
    std::string typed;
    Names found;
  } cases[] = {
      {"%", {"alpha 100%"}},
      {"_", {"beta_x"}},
      {"[", {"[gamma]"}},
      {"[g", {"[gamma]"}},
      {"\\", {"C:\\tmp"}},
      {kHyou, {kHyouji}},
      {kSo, {kSoftNou}},
      {kNou, {kSoftNou}},
      {kHyou + "\x8e\xa6", {kHyouji}},
      {"\x5c\x8e\xa6", {}},  // the second byte of a character and the next one
      {"x%", {}},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(Found({{Field(kName), one.typed}}), one.found) << UrlEncode(one.typed);
  }
}

TEST_P(SearchTest, TheFormShowsTheSearchAgain) {
  ASSERT_TRUE(Search({{Field(kName), "<b>&"},
                      {Field(kMet, "sv_s"), "20240315"},
                      {Field(kScore, "sv_e"), "99"},
                      {Field(kRank), "C"}}));
  // The back button of the list, and the search button of the data list.
  for (const std::string& query :
       {"pg=cdbsearch&ds_tid=" + table_, "pg=cdbsearch&init=1&ds_tid=" + table_}) {
    const std::string form = FormPage(query, user_);
    EXPECT_EQ(InputValue(form, Field(kName)), "&#60;b&#62;&#38;") << form;
    EXPECT_EQ(InputValue(form, Field(kMet, "sv_s") + ".1"), "2024") << form;
    EXPECT_TRUE(Has(form, "<option value=\"15\" selected>")) << form;
    EXPECT_EQ(InputValue(form, Field(kScore, "sv_s")), "") << form;
    EXPECT_EQ(InputValue(form, Field(kScore, "sv_e")), "99") << form;
    EXPECT_TRUE(Has(form, "value=\"C\" checked>")) << form;
  }
  // Another table's form does not take the values of columns of the same names.
  const std::string other = AddTable("other", {{kCdColumnText, "40", "name", "1"}}, nullptr);
  Grant(other, user_, kAll);
  const std::string form = FormPage("pg=cdbsearch&init=1&ds_tid=" + other, user_);
  EXPECT_EQ(InputValue(form, Field(kName)), "") << form;
}

TEST_P(SearchTest, RefusedValuesKeepTheLastSearch) {
  ASSERT_TRUE(Search({{Field(kName), "gamma"}}));
  // The message gives the condition builder's reason and names the column.
  const struct {
    const char* label;
    std::map<std::string, std::string> given;
    const char* code;
    const char* column;
  } cases[] = {
      {"no such day", {{Field(kMet, "sv_s"), "20240230"}}, "-1703", "met"},
      {"no such month", {{Field(kMet, "sv_e"), "20241301"}}, "-1703", "met"},
      {"number too large", {{Field(kScore, "sv_s"), "1e9999"}}, "-1109", "score"},
      {"not a number", {{Field(kScore, "sv_e"), "abc"}}, "-1109", "score"},
      {"lower above upper",
       {{Field(kScore, "sv_s"), "5"}, {Field(kScore, "sv_e"), "1"}},
       "-1109",
       "score"},
  };
  for (const auto& one : cases) {
    std::map<std::string, std::string> given = one.given;
    given[Field(kName)] = "alpha";
    const CgiResult result = Get(Form(given), user_);
    EXPECT_EQ(Code(result), one.code) << one.label;
    EXPECT_EQ(Between(result.Body(), "add=[", "]\n"), std::string("[") + one.column + "]")
        << one.label;
    EXPECT_EQ(Result(), Names{"[gamma]"}) << one.label;
  }
}

// Only the table's own search columns are read: other names of the request never reach SQL.
TEST_P(SearchTest, FieldsOfOtherColumnsAreIgnored) {
  const std::string other = AddTable("wide",
                                     {{3, "10", "a", "1"},
                                      {3, "10", "b", "1"},
                                      {3, "10", "c", "1"},
                                      {3, "10", "d", "1"},
                                      {3, "10", "e", "1"},
                                      {3, "10", "f", "1"},
                                      {3, "10", "g", "1"},
                                      {3, "10", "h", "1"}},
                                     nullptr);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(Found({{"sv_COL000000008", "zzz"},
                   {"sv_ID", "x' or '1'='1"},
                   {"sv_" + names_[kPin], "secret"},
                   {"sv_COL000000001'--", "q"}}),
            Sorted({"C:\\tmp", "[gamma]", "alpha 100%", "beta_x", kHyouji, kSoftNou}));
}

TEST_P(SearchTest, TheUserButtonOpensTheSelectionAndItsChoiceComesBack) {
  const CgiResult pressed = Get(Form({{Field(kName), "a"}}, "s_" + Field(kOwner)), user_);
  const std::string popup =
      "pg=cdbsearchusersel&ds_usertid=" + table_ + "&ds_usercolnm=" + names_[kOwner] + "&delay=1";
  ASSERT_TRUE(Has(pressed.Header(), "Location: qvocdb.exe?" + popup + "\n")) << pressed.output;
  ASSERT_EQ(Get(popup, user_).exit_code, 0);
  Get("pg=cdbsearchusersel&delay=1&uid=" + other_ + "&s_seladd=1", user_);
  const CgiResult chosen = Get("pg=cdbsearchusersel&delay=1&s_ok=1", user_);
  ASSERT_TRUE(Has(chosen.Header(), "Location: qvocdb.exe?pg=cdbsearch\n")) << chosen.output;

  // The pop-up sends the browser back with the page name alone.
  const std::string form = FormPage("pg=cdbsearch", user_);
  EXPECT_TRUE(Has(form, "value=\"" + other_ + "\"")) << form;
  EXPECT_TRUE(Has(form, "hanako")) << form;
  EXPECT_EQ(InputValue(form, Field(kName)), "a") << form;
  EXPECT_EQ(Found({{Field(kName), "a"}, {Field(kOwner), other_}}), Names{"beta_x"});
}

TEST_P(SearchTest, BackReturnsToTheDataList) {
  const CgiResult back = Get(Form({}, "s_back"), user_);
  EXPECT_TRUE(Has(back.Header(), "Location: qvocdb.exe?pg=cdbdatalist&sv_c_tid=" + table_))
      << back.output;
}

TEST_P(SearchTest, RefusedTablesAndUsers) {
  const std::string stopped =
      AddTable("stopped", {{kCdColumnText, "10", "name", "1"}}, nullptr, "0");
  Grant(stopped, user_, kAll);
  const std::string outsider = AddUser("outsider");
  const struct {
    std::string query;
    std::string user;
    const char* code;
  } cases[] = {
      {"pg=cdbsearch&init=1", user_, "-20017"},
      {"pg=cdbsearch&ds_tid=0000000000001", user_, "-1108"},
      {"pg=cdbsearch&ds_tid=" + UrlEncode("1'--"), user_, "-1109"},
      {"pg=cdbsearch&ds_tid=" + table_, outsider, "-20025"},
      {Form({{Field(kName), "a"}}), outsider, "-20025"},
      {"pg=cdbsearch&ds_tid=" + stopped, user_, "-24004"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(Code(Get(one.query, one.user)), one.code) << one.query;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
