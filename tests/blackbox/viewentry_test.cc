// The saved search view entry (cdbviewentry) as a browser drives it, on SQLite and PostgreSQL:
// the condition rows it writes, the form it fills from them, and the data list they narrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"

namespace qvotest {
namespace {

// The ifmod and ifdrop pairs wrap "del" and "lost". A hidden section renders as an HTML comment,
// so tests look for "mod=[<!--del-->]" or "drop=[<!--lost-->]".
constexpr const char* kViewEntryTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$sv_tid$]\nview=[$sv_vid$]\nnote=[$sv_NOTE$]\nmod=[$ifmod_s$del$ifmod_e$]\n"
    "drop=[$ifdrop_s$lost$ifdrop_e$]\n[form]\n<!--input_s-->\n<!--input_e-->\n[/form]\n"
    "[tail]\n</body></html>\n";

// This is the rights value given to Grant for the two extra tables in RefusedTablesViewsAndUsers.
constexpr int kAll = 31;

// Columns of the fixture table by index.
enum ViewColumn { kName, kMet, kScore, kRank, kOwner };

using Names = std::vector<std::string>;
// A condition row as (column index, COMPFLG, COMPVAL).
using Row = std::tuple<int, std::string, std::string>;
using Rows = std::set<Row>;

// The value of the input named `field` in a form, or "(none)".
std::string InputValue(const std::string& form, const std::string& field) {
  // The search includes the closing quote, so "sv_sX" does not match "sv_sX.1". Only the first tag
  // with that name is read, from the name up to the next '>'; for example, name="sv_a" value="ph">
  // gives "ph".
  const size_t at = form.find("name=\"" + field + "\"");
  if (at == std::string::npos) return "(none)";
  return Between(form.substr(at, form.find('>', at) - at + 1), "value=\"", "\"");
}

// A table "contacts" with a text, a date, a number, a single choice and a user column (the
// text listed), rows to narrow, and a user who may read it.
class ViewEntryTest : public DataListFixture {
 protected:
  // Rows are owned by user_, by other_ or by nobody, and user_ is granted on table_, so the user
  // column can narrow on another user's id.
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbviewentry.html", kViewEntryTemplate);
    user_ = AddUser("taro");
    other_ = AddUser("hanako");
    table_ = AddTable("contacts",
                      {{kCdColumnText, "40", "name", "1"},
                       {kCdColumnDate, "8", "met", "0"},
                       {kCdColumnNumber, "10", "score", "0"},
                       {kCdColumnSingleChoice, "4", "rank", "0"},
                       {kCdColumnUser, "12", "owner", "0"}},
                      &names_);
    // Every later index into names_ relies on exactly five columns, one per ViewColumn value.
    ASSERT_EQ(names_.size(), 5U);
    Write([&](CdDBConnection* connection) {
      CdSysDBColumn columns(kPrefix, connection->Dialect());
      CdSysDBColumnValues values;
      // The choice list is tab-separated with leading and trailing tabs, giving A, B and C.
      // substr(3) drops the first three characters of the column name, and Modify gets the rest.
      values.selval = "\tA\tB\tC\t";
      return columns.Modify(connection, table_.c_str(), names_[kRank].substr(3).c_str(), values);
    });
    // Grant is called for "" and for user_, each with its own rights value.
    Grant(table_, "", 0);
    Grant(table_, user_, 1);
    // The four names are distinct, so the sorted lists from Narrowed name the matches. alpha is
    // 2024-01-05, score 10, rank A, owned by user_. beta is 2024-02-10, 250, B, other_. gamma is
    // 2024-03-15, 3000, A, no owner. delta is 2024-04-20, -5, C, user_.
    const struct {
      std::string name, met, score, rank, owner;
    } rows[] = {
        {"alpha", "20240105", "10", "A", user_},
        {"beta", "20240210", "250", "B", other_},
        {"gamma", "20240315", "3000", "A", ""},
        {"delta", "20240420", "-5", "C", user_},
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

  // Text, choice and user fields use "sv_". The lower and upper fields of a date or number use
  // "sv_s" and "sv_e".
  std::string Field(ViewColumn column, const char* prefix = "sv_") const {
    return prefix + names_[column];
  }

  // The form as a browser posts it for the view `view_id` ("" new): every field (empty
  // unless given), then the button. A date is given as 8 digits and posted as its parts.
  std::string Form(const std::string& view_id, const std::string& name,
                   const std::map<std::string, std::string>& given,
                   const std::string& button = "s_ok") const {
    // Every field starts empty, so the post is complete as a browser sends it. Given values
    // overwrite these, and any other given field is added as is.
    std::map<std::string, std::string> fields = {
        {Field(kName), ""},          {Field(kMet, "sv_s"), ""},   {Field(kMet, "sv_e"), ""},
        {Field(kScore, "sv_s"), ""}, {Field(kScore, "sv_e"), ""}, {Field(kRank), ""},
        {Field(kOwner), ""}};
    for (const auto& [field, value] : given) fields[field] = value;
    std::string query = "pg=cdbviewentry&sv_tid=" + table_ + "&sv_vid=" + UrlEncode(view_id) +
                        "&sv_NOTE=" + UrlEncode(name);
    for (const auto& [field, value] : fields) {
      // Date fields are recognised because they contain the date column's name; every other field
      // goes out as one URL-encoded pair.
      if (field.find(names_[kMet]) == std::string::npos) {
        query += "&" + field + "=" + UrlEncode(value);
        continue;
      }
      // An empty date becomes eight spaces, so all three parts are sent blank. "20240210" goes out
      // as .1=2024, .2=02 and .3=10.
      const std::string date = value.empty() ? std::string(8, ' ') : value;
      query += "&" + field + ".1=" + UrlEncode(date.substr(0, 4)) + "&" + field +
               ".2=" + UrlEncode(date.substr(4, 2)) + "&" + field +
               ".3=" + UrlEncode(date.substr(6));
    }
    return query + "&" + button + "=1";
  }

  // True when the answer opens the table's view list and reloads the index pane.
  bool OpensTheViewList(const CgiResult& result) const {
    // The Location line must match up to its newline, so a redirect without menureload=on fails.
    return Has(result.Header(),
               "Location: qvocdb.exe?pg=cdbviewlist&sv_c_tid=" + table_ + "&menureload=on\n");
  }

  // Saves a view with OK; returns its id (the table's only view of that name).
  std::string Save(const std::string& view_id, const std::string& name,
                   const std::map<std::string, std::string>& given) {
    // Only user_ posts here. Failures are EXPECTs, so the test goes on, and a view that was not
    // saved yields "(not saved)".
    const CgiResult result = Get(Form(view_id, name, given), user_);
    EXPECT_TRUE(OpensTheViewList(result)) << Code(result) << " " << result.output;
    const std::map<std::string, std::string> views = StoredViews();
    // The map orders views by id, so if two views shared a name, the lowest id would be returned.
    for (const auto& [id, note] : views) {
      if (note == name) return id;
    }
    return "(not saved)";
  }

  // The table's saved search views: id to name.
  std::map<std::string, std::string> StoredViews() {
    std::map<std::string, std::string> names;
    Write([&](CdDBConnection* connection) {
      CdSysDBView views(kPrefix, connection->Dialect());
      const int rc = views.LoadTableViews(connection, table_.c_str(), kCdViewKindSearch);
      // Rows are numbered from 1. The loop stops after a failed load, and a field that cannot be
      // read ends the lambda with -1.
      for (int row = 1; rc == 0 && row <= views.GetRowCount(); ++row) {
        const char* id = nullptr;
        const char* note = nullptr;
        if (views.GetValueByName(row, "VIEW_ID", &id) != 1) return -1;
        if (views.GetValueByName(row, "NOTE", &note) != 1) return -1;
        // A null id or name is stored as an empty string.
        names[id != nullptr ? id : ""] = note != nullptr ? note : "";
      }
      return rc;
    });
    return names;
  }

  // The condition rows of a view whose column is still there.
  Rows StoredRows(const std::string& view_id) {
    Rows rows;
    Write([&](CdDBConnection* connection) {
      CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
      const int rc = conditions.LoadViewConditions(connection, view_id.c_str(), nullptr);
      for (int row = 1; rc == 0 && row <= conditions.GetRowCount(); ++row) {
        const char* name_a = nullptr;
        const char* flag = nullptr;
        const char* value = nullptr;
        if (conditions.GetValueByName(row, "NAME_A", &name_a) != 1 ||
            conditions.GetValueByName(row, "COMPFLG", &flag) != 1 ||
            conditions.GetValueByName(row, "COMPVAL", &value) != 1) {
          return -1;
        }
        // The column index is the position of NAME_A in names_, so rows compare directly with
        // ViewColumn values such as kName.
        const auto column = std::find(names_.begin(), names_.end(), name_a);
        rows.emplace(static_cast<int>(column - names_.begin()), flag != nullptr ? flag : "",
                     value != nullptr ? value : "");
      }
      return rc;
    });
    return rows;
  }

  std::string Statement(const std::string& view_id) {
    std::string sql;
    Write([&](CdDBConnection* connection) {
      CdSysDBView views(kPrefix, connection->Dialect());
      // The stored SQL keeps %s marks; the tests expect the same text for every view, whatever its
      // conditions.
      return views.GetViewSQL(connection, view_id.c_str(), &sql);
    });
    return sql;
  }

  // The page of the view entry opened for the view, as the view list links it.
  std::string Reopen(const std::string& view_id) {
    // The request carries init=1 with both the table and view ids, and the check requires it to
    // render up to [tail].
    const CgiResult result =
        Get("pg=cdbviewentry&sv_tid=" + table_ + "&sv_vid=" + view_id + "&init=1", user_);
    EXPECT_TRUE(Has(result.Body(), "[tail]\n")) << Code(result) << " " << result.output;
    return result.Body();
  }

  // The names the data list shows narrowed by the view, sorted.
  Names Narrowed(const std::string& view_id) {
    // sv_vid_sel is empty and sv_vid_whe carries the view, so only the view's conditions narrow
    // the list. Sorting makes the comparison ignore list order.
    Names names = FirstCells(
        Page("pg=cdbdatalist&sv_c_tid=" + table_ + "&sv_vid_sel=&sv_vid_whe=" + view_id + "&init=1",
             user_));
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string user_;
  std::string other_;
  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(ViewEntryTest, ANewViewKeepsARowPerConditionWithTheFlagOfItsType) {
  struct Case {
    const char* label;
    std::map<std::string, std::string> given;
    Rows rows;
    Names narrowed;
  };
  // Flags are checked as stored: text "2", a date or number lower bound "6", an upper bound "4",
  // choice "7" and user "1". An empty field stores no row, as "nothing" and the one-sided number
  // cases show.
  const Case cases[] = {
      {"nothing", {}, {}, {"alpha", "beta", "delta", "gamma"}},
      {"text", {{Field(kName), "ph"}}, {{kName, "2", "ph"}}, {"alpha"}},
      {"date range",
       {{Field(kMet, "sv_s"), "20240210"}, {Field(kMet, "sv_e"), "20240420"}},
       {{kMet, "6", "20240210"}, {kMet, "4", "20240420"}},
       {"beta", "delta", "gamma"}},
      {"number upper only",
       {{Field(kScore, "sv_e"), "100"}},
       {{kScore, "4", "100"}},
       {"alpha", "delta"}},
      {"number lower only",
       {{Field(kScore, "sv_s"), "250"}},
       {{kScore, "6", "250"}},
       {"beta", "gamma"}},
      {"choice", {{Field(kRank), "A"}}, {{kRank, "7", "A"}}, {"alpha", "gamma"}},
      {"user", {{Field(kOwner), "(other)"}}, {{kOwner, "1", "(other)"}}, {"beta"}},
      {"all together",
       {{Field(kName), "a"}, {Field(kMet, "sv_s"), "20240101"}, {Field(kRank), "A"}},
       {{kName, "2", "a"}, {kMet, "6", "20240101"}, {kRank, "7", "A"}},
       {"alpha", "gamma"}},
  };
  // Each case saves a new view under its own label, so Save finds it among the views of earlier
  // cases.
  for (const Case& one : cases) {
    std::map<std::string, std::string> given = one.given;
    Rows rows;
    for (auto [column, flag, value] : one.rows) {
      rows.emplace(column, flag, value == "(other)" ? other_ : value);
    }
    for (auto& [field, value] : given) {
      if (value == "(other)") value = other_;
    }
    const std::string view_id = Save("", one.label, given);
    EXPECT_EQ(StoredRows(view_id), rows) << one.label;
    // Every view stores the same statement text, whatever its conditions.
    EXPECT_EQ(Statement(view_id), "SELECT * FROM QUVO_TBL" + table_ + " %s ORDER BY %s")
        << one.label;
    // Bounds are inclusive: the date range keeps beta on 20240210 and delta on 20240420, and lower
    // 250 keeps beta at exactly 250. Text "ph" keeps only alpha.
    EXPECT_EQ(Narrowed(view_id), one.narrowed) << one.label;
  }
}

TEST_P(ViewEntryTest, AReopenedViewShowsEachValueInItsInput) {
  const std::string view_id = Save("", "mine",
                                   {{Field(kName), "ph"},
                                    {Field(kMet, "sv_s"), "20240210"},
                                    {Field(kScore, "sv_e"), "100"},
                                    {Field(kRank), "B"}});
  const std::string page = Reopen(view_id);
  EXPECT_TRUE(Has(page, "note=[mine]\n")) << page;
  EXPECT_TRUE(Has(page, "view=[" + view_id + "]\n")) << page;
  EXPECT_TRUE(Has(page, "mod=[del]\n")) << page;
  // An existing view shows the delete section, and with no lost condition the drop section renders
  // as a comment.
  EXPECT_TRUE(Has(page, "drop=[<!--lost-->]\n")) << page;
  const std::string form = Between(page, "[form]\n", "[/form]");
  EXPECT_EQ(InputValue(form, Field(kName)), "ph") << form;
  // The date lower bound comes back split, its year in ".1", while the unset upper bound leaves
  // its part empty.
  EXPECT_EQ(InputValue(form, Field(kMet, "sv_s") + ".1"), "2024") << form;
  EXPECT_EQ(InputValue(form, Field(kMet, "sv_e") + ".1"), "") << form;
  // Only an upper value: the upper input has it, the lower one stays empty.
  EXPECT_EQ(InputValue(form, Field(kScore, "sv_s")), "") << form;
  EXPECT_EQ(InputValue(form, Field(kScore, "sv_e")), "100") << form;
  // The choice input for B is rendered checked.
  EXPECT_TRUE(Has(form, "value=\"B\" checked")) << form;

  // A new view starts empty, without the delete button.
  const std::string fresh = Page("pg=cdbviewentry&init=1&sv_tid=" + table_, user_);
  // Without sv_vid the page opens for a new view, with the delete section hidden and the name and
  // text empty.
  EXPECT_TRUE(Has(fresh, "mod=[<!--del-->]\n")) << fresh;
  EXPECT_TRUE(Has(fresh, "note=[]\n")) << fresh;
  EXPECT_EQ(InputValue(Between(fresh, "[form]\n", "[/form]"), Field(kName)), "");
}

TEST_P(ViewEntryTest, SavingAgainReplacesEveryConditionOfTheView) {
  const std::string view_id = Save("", "mine", {{Field(kName), "a"}, {Field(kScore, "sv_s"), "5"}});
  ASSERT_EQ(StoredRows(view_id), (Rows{{kName, "2", "a"}, {kScore, "6", "5"}}));
  // The text is cleared, the number changed: the old rows go, the name follows.
  EXPECT_EQ(Save(view_id, "renamed", {{Field(kScore, "sv_e"), "100"}}), view_id);
  EXPECT_EQ(StoredRows(view_id), (Rows{{kScore, "4", "100"}}));
  EXPECT_EQ(StoredViews(), (std::map<std::string, std::string>{{view_id, "renamed"}}));
  // Score at most 100 keeps alpha (10) and delta (-5).
  EXPECT_EQ(Narrowed(view_id), (Names{"alpha", "delta"}));
}

TEST_P(ViewEntryTest, TheNameMustBeThereAndFitItsColumn) {
  // A 255-character name is saved whole. One more character is refused with -24008, an empty name
  // with -24007, and neither refused post adds a view.
  const std::string longest(255, 'n');
  const std::string saved = Save("", longest, {});
  ASSERT_EQ(StoredViews(), (std::map<std::string, std::string>{{saved, longest}}));
  EXPECT_EQ(Code(Get(Form("", longest + "n", {}), user_)), "-24008");
  EXPECT_EQ(Code(Get(Form("", "", {{Field(kName), "a"}}), user_)), "-24007");
  EXPECT_EQ(StoredViews().size(), 1U);

  // Markup in a name is shown as text.
  const std::string view_id = Save("", "<b>\"x\"&", {});
  const std::string page = Reopen(view_id);
  // Every markup character in the name, quotes and the ampersand included, is escaped on the
  // reopened page.
  EXPECT_TRUE(Has(page, "note=[&lt;b&gt;&quot;x&quot;&amp;]\n")) << page;
}

TEST_P(ViewEntryTest, ARefusedValueStoresNothing) {
  const std::string view_id = Save("", "kept", {{Field(kName), "a"}});
  // The message gives the condition builder's reason and names the column.
  const struct {
    const char* label;
    std::map<std::string, std::string> given;
    const char* code;
    const char* column;
  } cases[] = {
      {"no such day", {{Field(kMet, "sv_s"), "20240230"}}, "-1703", "met"},
      {"huge number", {{Field(kScore, "sv_e"), "1e9999"}}, "-1109", "score"},
      {"letters", {{Field(kScore, "sv_s"), "abc"}}, "-1109", "score"},
      {"lower above upper",
       {{Field(kScore, "sv_s"), "9"}, {Field(kScore, "sv_e"), "1"}},
       "-1109",
       "score"},
  };
  // Each case also sets the text field to "b", which would pass on its own, so the refusal comes
  // from the range field.
  for (const auto& one : cases) {
    std::map<std::string, std::string> given = one.given;
    given[Field(kName)] = "b";
    // The text before the refused value passes, but nothing reaches the tables.
    for (const std::string& target : {std::string(), view_id}) {
      const CgiResult result = Get(Form(target, "changed", given), user_);
      EXPECT_EQ(Code(result), one.code) << one.label;
      // add=[...] carries the refused column's name in brackets; "20240230" fails because February
      // has no 30th.
      EXPECT_EQ(Between(result.Body(), "add=[", "]\n"), std::string("[") + one.column + "]")
          << one.label;
    }
  }
  // After all eight refused posts, the kept view still has its name and its one row.
  EXPECT_EQ(StoredViews(), (std::map<std::string, std::string>{{view_id, "kept"}}));
  EXPECT_EQ(StoredRows(view_id), (Rows{{kName, "2", "a"}}));
}

TEST_P(ViewEntryTest, FieldsOfOtherColumnsAreIgnored) {
  // Fields for an unknown column, for sv_ID and for a name with a quote are posted along; only the
  // real text field becomes a row.
  const std::string view_id = Save("", "mine",
                                   {{Field(kName), "a"},
                                    {"sv_COL000000099", "zzz"},
                                    {"sv_ID", "x' or '1'='1"},
                                    {"sv_COL000000001'--", "q"}});
  EXPECT_EQ(StoredRows(view_id), (Rows{{kName, "2", "a"}}));
}

TEST_P(ViewEntryTest, AConditionOfADroppedColumnIsLeftOutAndNoted) {
  const std::string view_id = Save("", "mine", {{Field(kName), "a"}, {Field(kScore, "sv_s"), "5"}});
  // A column that is gone from the table's dictionary.
  Write([&](CdDBConnection* connection) {
    CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
    std::string id;
    // The condition names column "98", which is not among table_'s columns, with flag "2" and
    // value "x".
    return conditions.AddCondition(connection, table_.c_str(), view_id.c_str(), "98", "2", "x",
                                   &id);
  });
  const std::string page = Reopen(view_id);
  // The lost condition shows the drop notice, while the remaining text condition still fills its
  // input.
  EXPECT_TRUE(Has(page, "drop=[lost]\n")) << page;
  EXPECT_EQ(InputValue(Between(page, "[form]\n", "[/form]"), Field(kName)), "a");
  // The lost condition does not narrow. Score at least 5 drops delta (-5) and keeps alpha, beta
  // and gamma, which all contain "a".
  EXPECT_EQ(Narrowed(view_id), (Names{"alpha", "beta", "gamma"}));
  // Saving it again writes only what the form shows.
  Save(view_id, "mine", {{Field(kName), "a"}});
  // The second save writes only the text row, so the lost row is gone and the notice is hidden
  // again.
  EXPECT_TRUE(Has(Reopen(view_id), "drop=[<!--lost-->]\n"));
}

TEST_P(ViewEntryTest, DeleteRemovesTheViewAndBackOpensTheList) {
  const std::string view_id = Save("", "gone", {{Field(kName), "a"}});
  const std::string kept = Save("", "kept", {{Field(kName), "b"}});
  // s_back answers with a Location without menureload=on and deletes nothing.
  const CgiResult back = Get(Form(view_id, "gone", {}, "s_back"), user_);
  EXPECT_TRUE(Has(back.Header(), "Location: qvocdb.exe?pg=cdbviewlist&sv_c_tid=" + table_ + "\n"))
      << back.output;
  EXPECT_EQ(StoredViews().size(), 2U);

  // s_del removes the view and its condition rows, and it leaves the other view.
  const CgiResult deleted = Get(Form(view_id, "gone", {}, "s_del"), user_);
  EXPECT_TRUE(OpensTheViewList(deleted)) << Code(deleted) << " " << deleted.output;
  EXPECT_EQ(StoredViews(), (std::map<std::string, std::string>{{kept, "kept"}}));
  EXPECT_TRUE(StoredRows(view_id).empty());
  // s_del without a view id is refused with -20013.
  EXPECT_EQ(Code(Get(Form("", "new", {}, "s_del"), user_)), "-20013");
}

TEST_P(ViewEntryTest, TheUserButtonOpensTheSelectionAndItsChoiceComesBack) {
  const std::string view_id = Save("", "mine", {{Field(kName), "a"}});
  const CgiResult pressed =
      Get(Form(view_id, "mine", {{Field(kName), "b"}}, "s_" + Field(kOwner)), user_);
  const std::string popup = "pg=cdbviewentryusersel&ds_usertid=" + table_ +
                            "&ds_usercolnm=" + names_[kOwner] + "&delay=1";
  ASSERT_TRUE(Has(pressed.Header(), "Location: qvocdb.exe?" + popup + "\n")) << pressed.output;
  ASSERT_EQ(Get(popup, user_).exit_code, 0);
  // other_ is added to the selection, and its OK redirects back with only the page name.
  Get("pg=cdbviewentryusersel&delay=1&uid=" + other_ + "&s_seladd=1", user_);
  const CgiResult chosen = Get("pg=cdbviewentryusersel&delay=1&s_ok=1", user_);
  ASSERT_TRUE(Has(chosen.Header(), "Location: qvocdb.exe?pg=cdbviewentry\n")) << chosen.output;

  // Back with the page name alone: the table, the view and what was typed are kept.
  const std::string page = Page("pg=cdbviewentry", user_);
  EXPECT_TRUE(Has(page, "view=[" + view_id + "]\n")) << page;
  const std::string form = Between(page, "[form]\n", "[/form]");
  // The chosen user fills the owner input, while the text field keeps the typed "b" and not the
  // saved "a".
  EXPECT_EQ(InputValue(form, Field(kOwner)), other_) << form;
  EXPECT_EQ(InputValue(form, Field(kName)), "b") << form;
}

TEST_P(ViewEntryTest, RefusedTablesViewsAndUsers) {
  const std::string view_id = Save("", "mine", {{Field(kName), "a"}});
  // "stopped" is added with an extra "0" argument, and the last case expects -24004 for it.
  const std::string stopped =
      AddTable("stopped", {{kCdColumnText, "10", "name", "1"}}, nullptr, "0");
  Grant(stopped, user_, kAll);
  const std::string elsewhere = AddTable("other", {{kCdColumnText, "10", "name", "1"}}, nullptr);
  Grant(elsewhere, user_, kAll);
  std::string foreign;
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    // The view belongs to the table "elsewhere"; opening, saving or deleting it through table_ is
    // refused with -20031.
    return views.AddView(connection, elsewhere.c_str(), nullptr, "3", nullptr, nullptr, "theirs",
                         &foreign);
  });
  const std::string outsider = AddUser("outsider");
  // This is the prefix of an init visit to table_ that names a view; cases append a view id to it.
  const std::string open = "pg=cdbviewentry&init=1&sv_tid=" + table_ + "&sv_vid=";
  const struct {
    std::string query;
    std::string user;
    const char* code;
  } cases[] = {
      {"pg=cdbviewentry&init=1", user_, "-20013"},
      {"pg=cdbviewentry&init=1&sv_tid=0000000000001", user_, "-1108"},
      {"pg=cdbviewentry&init=1&sv_tid=" + UrlEncode("1'--"), user_, "-1109"},
      {open + "0000000000001", user_, "-1108"},
      {open + UrlEncode("1' or '1'='1"), user_, "-1109"},
      {open + foreign, user_, "-20031"},
      {Form(foreign, "stolen", {{Field(kName), "a"}}), user_, "-20031"},
      {Form(foreign, "theirs", {}, "s_del"), user_, "-20031"},
      {Form("1'--", "x", {}, "s_del"), user_, "-1109"},
      {open + view_id, outsider, "-20025"},
      {Form(view_id, "mine", {}, "s_del"), outsider, "-20025"},
      {"pg=cdbviewentry&init=1&sv_tid=" + stopped, user_, "-24004"},
  };
  for (const auto& one : cases) {
    // Each case checks only the page's code; afterwards table_ must still have exactly its one
    // view and its one row.
    EXPECT_EQ(Code(Get(one.query, one.user)), one.code) << one.query;
  }
  EXPECT_EQ(StoredViews(), (std::map<std::string, std::string>{{view_id, "mine"}}));
  EXPECT_EQ(StoredRows(view_id), (Rows{{kName, "2", "a"}}));
}

// Each test runs once per backend name.
INSTANTIATE_TEST_SUITE_P(Backends, ViewEntryTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
