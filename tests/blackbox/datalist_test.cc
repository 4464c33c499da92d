// The data list of a user table (pages "cdbdatalist" and "cdbsearchlist") as a browser drives
// it: which table, which rows in which order, which page, what a search and a saved view
// narrow, and what its delete and in-list save buttons may change, for whom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"

namespace {

using qvotest::CgiResult;
using qvotest::FirstCells;
using qvotest::Has;
using qvotest::ListedRows;
using qvotest::UrlEncode;

using Names = std::vector<std::string>;

// The names of the fixture rows in ID order.
const Names kIdOrder = {"delta", "alpha", "echo", "bravo", "charlie"};

// A table "items" whose names are out of ID order, with a number, a date, a short text and a
// note that is not listed; the number and the short text are edited in the list. A reader
// (the "see" right every new table gives all users), an editor (every right) and an
// administrator.
class DataListTest : public qvotest::DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    admin_ = AddUser("boss", "2");
    editor_ = AddUser("editor");
    reader_ = AddUser("reader");
    items_ = AddTable("items",
                      {{kCdColumnText, "20", "name", "1"},
                       {kCdColumnNumber, "6", "amount", "2"},
                       {kCdColumnDate, "8", "due", "1"},
                       {kCdColumnText, "5", "code", "2"},
                       {kCdColumnTextArea, "100", "note", "0"}},
                      &columns_);
    ASSERT_EQ(columns_.size(), 5u);
    name_ = columns_[0];
    amount_ = columns_[1];
    code_ = columns_[3];
    note_ = columns_[4];
    const char* rows[][4] = {{"delta", "9", "20240420", "D4"},
                             {"alpha", "100", "20240105", "A1"},
                             {"echo", "25", "20240525", "E5"},
                             {"bravo", "1000", "20240210", "B2"},
                             {"charlie", "3", "20240315", "C3"}};
    std::vector<std::map<std::string, std::string>> values;
    for (const auto& row : rows) {
      values.push_back({{name_, row[0]},
                        {amount_, row[1]},
                        {columns_[2], row[2]},
                        {code_, row[3]},
                        {note_, std::string("note of ") + row[0]}});
    }
    ids_ = AddRows(items_, values);
    ASSERT_EQ(ids_.size(), 5u);
    Grant(items_, editor_, 31);
  }

  // The list of items for a user from a first display, with more parameters.
  std::string List(const std::string& more, const std::string& user_id) {
    return Page("pg=cdbdatalist&init=1&sv_c_tid=" + items_ + more, user_id);
  }

  // The names of the rows the table holds, in ID order.
  Names StoredNames() {
    Names names;
    for (const auto& [id, name] : Column(items_, name_)) names.push_back(name);
    return names;
  }

  // The row ID of a name given in the set-up.
  std::string Id(const std::string& name) const {
    for (size_t i = 0; i < kIdOrder.size(); ++i) {
      if (kIdOrder[i] == name) return ids_[i];
    }
    return "(no row " + name + ")";
  }

  // A command of the list for the user, in the session's stores.
  CgiResult Command(const std::string& parameters, const std::string& user_id) {
    return Get("pg=cdbdatalist&sv_c_tid=" + items_ + parameters, user_id);
  }

  std::string admin_;
  std::string editor_;
  std::string reader_;
  std::string items_;
  std::vector<std::string> columns_;
  std::string name_;
  std::string amount_;
  std::string code_;
  std::string note_;
  std::vector<std::string> ids_;  // delta, alpha, echo, bravo, charlie
};

TEST_P(DataListTest, ListsTheRowsOfTheTable) {
  const std::string page = List("", editor_);
  EXPECT_EQ(qvotest::Between(page, "table=[", "]\n"), items_);
  EXPECT_EQ(qvotest::Between(page, "hitnum=[", "]\n"), "5");
  EXPECT_EQ(FirstCells(page), kIdOrder) << page;
  const std::vector<qvotest::ListedRow> rows = ListedRows(page);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].id, ids_[0]);
  // Four listed columns; the note is not listed.
  EXPECT_EQ(rows[0].cells.size(), 4u) << page;
  EXPECT_FALSE(Has(page, "note of")) << page;
  // The editor gets a field for each column edited in the list.
  EXPECT_TRUE(Has(page, "name=\"ds_" + amount_ + "_" + ids_[0] + "\"")) << page;
  EXPECT_EQ(qvotest::Between(page, "inp_list=[", "]\n"), "shown");
}

TEST_P(DataListTest, TableIdsThatCannotBeListed) {
  const std::string stopped =
      AddTable("halted", {{kCdColumnText, "20", "name", "1"}}, nullptr, "0");
  const std::string closed = AddTable("closed", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  Grant(stopped, editor_, 31);
  Grant(closed, editor_, 0);
  struct Case {
    std::string table_id;  // URL-encoded
    std::string user_id;
    int status;
  };
  const Case cases[] = {
      {"", editor_, -20017},
      {"0000000000001", editor_, -1108},
      {"00000000001%27", editor_, -1109},
      {"999999999999", editor_, -20018},
      // The suite's own tables hold logins and passwords: not even an administrator lists them.
      {"000000000011", admin_, -20018},
      {"000000000061", admin_, -20018},
      {stopped, editor_, -24004},
      {closed, editor_, -20025},
  };
  for (const Case& c : cases) {
    const CgiResult result = Get("pg=cdbdatalist&init=1&sv_c_tid=" + c.table_id, c.user_id);
    EXPECT_EQ(Code(result), std::to_string(c.status)) << c.table_id << ": " << result.output;
    EXPECT_FALSE(Has(result.output, "[rows]")) << c.table_id;
    EXPECT_FALSE(Has(result.output, "boss")) << c.table_id;
  }
}

// Only a listed column with a data column may sort, and only "1" or "-1" set the direction;
// anything else leaves the default order (ID ascending) without an error.
TEST_P(DataListTest, SortColumnAndOrder) {
  const Names by_name = {"alpha", "bravo", "charlie", "delta", "echo"};
  const Names by_name_desc = {"echo", "delta", "charlie", "bravo", "alpha"};
  const Names by_amount = {"charlie", "delta", "echo", "alpha", "bravo"};
  const Names by_id_desc = {"charlie", "bravo", "echo", "alpha", "delta"};
  struct Case {
    std::string column;
    std::string order;
    Names names;
  };
  const Case cases[] = {
      {name_, "1", by_name},
      {name_, "-1", by_name_desc},
      {amount_, "1", by_amount},
      {name_, "2", by_name},
      {name_, "-1;DROP", by_name},
      {name_, "desc", by_name},
      {"", "-1", by_id_desc},
      {name_ + ";DROP", "1", kIdOrder},
      {name_ + " desc", "1", kIdOrder},
      {"ID desc", "1", kIdOrder},
      {"sv_" + name_, "1", kIdOrder},
      // A column of the table that is not listed, a fixed one, and one of another table.
      {note_, "1", kIdOrder},
      {"REGIST_DATE", "1", kIdOrder},
      {"COL000000099", "1", kIdOrder},
  };
  for (const Case& c : cases) {
    const std::string query =
        "&sv_fldsort=" + UrlEncode(c.column) + "&sv_order=" + UrlEncode(c.order);
    const std::string page = List(query, editor_);
    EXPECT_EQ(FirstCells(page), c.names) << c.column << " " << c.order << ": " << page;
    // The stored values sort the next display the same way.
    EXPECT_EQ(FirstCells(Page("pg=cdbdatalist", editor_)), c.names) << c.column << " " << c.order;
  }
}

// "s_del" asks first (20001, or 20002 for every row of the list) and deletes nothing; sent
// again with "confirm" it deletes exactly the rows of the chosen area.
TEST_P(DataListTest, DeleteAsksFirstThenDeletesTheChosenRows) {
  struct Case {
    const char* label;
    const char* search;  // a search of the names made before
    const char* area;
    const char* question;  // "" when there is nothing to ask
    Names checked;         // "ds_cdbchkid"
    Names remaining;
  };
  const Case cases[] = {
      {"checked rows", "", "2", "20001", {"alpha", "bravo"}, {"delta", "echo", "charlie"}},
      {"rows of the page", "", "1", "20001", {"alpha", "bravo"}, {"alpha", "bravo", "charlie"}},
      {"every row of the list", "ha", "3", "20002", {"alpha", "bravo"}, {"delta", "echo", "bravo"}},
      {"nothing checked", "", "2", "", {}, kIdOrder},
  };
  for (const Case& c : cases) {
    // Each case starts from the five rows.
    RemoveRows(items_, ids_);
    std::vector<std::map<std::string, std::string>> rows;
    for (const std::string& name : kIdOrder) rows.push_back({{name_, name}});
    ids_ = AddRows(items_, rows);
    List(std::string("&sv_") + name_ + "=" + c.search, editor_);
    // The rows of the page are "ds_hID".
    std::string parameters =
        std::string("&sv_selarea=") + c.area + "&ds_hID=" + Id("delta") + "&ds_hID=" + Id("echo");
    for (const std::string& name : c.checked) parameters += "&ds_cdbchkid=" + Id(name);
    const CgiResult asked = Command(parameters + "&s_del=x", editor_);
    if (c.question[0] != '\0') {
      EXPECT_EQ(Code(asked), c.question) << c.label << ": " << asked.output;
      EXPECT_EQ(qvotest::Between(asked.Body(), "template=[", "]"), "qvomsgconfirm.html") << c.label;
      // The confirmation sends the request again.
      EXPECT_TRUE(Has(asked.Body(), "name=\"ds_hID\" value=\"" + Id("echo") + "\""))
          << c.label << ": " << asked.output;
      EXPECT_EQ(StoredNames(), kIdOrder) << c.label;
    }
    const CgiResult done = Command(parameters + "&s_del=x&confirm=1", editor_);
    EXPECT_TRUE(ReloadsTheList(done)) << c.label << ": " << done.output.substr(0, 600);
    EXPECT_EQ(StoredNames(), c.remaining) << c.label;
  }
}

// Row keys of the request that are no row of this table: a row of another table is not
// touched, and keys that are SQL change nothing anywhere.
TEST_P(DataListTest, RowKeysThatAreNoRowsOfTheTable) {
  std::vector<std::string> other_columns;
  const std::string other =
      AddTable("other", {{kCdColumnText, "20", "name", "1"}, {kCdColumnNumber, "6", "amount", "2"}},
               &other_columns);
  std::vector<std::map<std::string, std::string>> rows(8, {{other_columns[0], "kept"}});
  const std::string foreign = AddRows(other, rows).back();
  ASSERT_EQ(std::count(ids_.begin(), ids_.end(), foreign), 0) << foreign;
  const std::map<std::string, std::string> other_names = Column(other, other_columns[0]);
  const std::map<std::string, std::string> amounts = Column(items_, amount_);
  for (const std::string& key :
       {foreign, std::string("1' or '1'='1"), std::string("' or ''='"), std::string("1 or 1=1"),
        std::string("%"), std::string("00000000000%"), Id("alpha") + "' or 'a'='a"}) {
    const std::string row = "&ds_hID=" + UrlEncode(key) + "&ds_cdbchkid=" + UrlEncode(key);
    for (const char* area : {"1", "2", "3x"}) {
      const CgiResult deleted =
          Command(row + "&sv_selarea=" + area + "&s_del=x&confirm=1", editor_);
      EXPECT_EQ(deleted.exit_code, 0) << key;
    }
    const std::string fields = "&ds_" + name_ + "_" + UrlEncode(key) + "=changed&ds_" + amount_ +
                               "_" + UrlEncode(key) + "=7&ds_" + other_columns[1] + "_" +
                               UrlEncode(key) + "=7";
    const CgiResult saved = Command(row + fields + "&s_mod=x", editor_);
    EXPECT_EQ(saved.exit_code, 0) << key;
    EXPECT_EQ(StoredNames(), kIdOrder) << key;
    EXPECT_EQ(Column(items_, amount_), amounts) << key;
    EXPECT_EQ(Column(other, other_columns[0]), other_names) << key;
  }
}

// "s_mod" saves the fields of the columns edited in the list, row by row; a value too long
// for its column is refused with that rule's message, names its column and keeps the rows
// saved before it.
TEST_P(DataListTest, InListSave) {
  const auto fields = [&](const std::string& name, const std::string& amount,
                          const std::string& code) {
    const std::string id = Id(name);
    return "&ds_hID=" + id + "&ds_" + amount_ + "_" + id + "=" + amount + "&ds_" + code_ + "_" +
           id + "=" + code;
  };
  // Columns that are not edited in the list keep their values whatever the request holds.
  const std::string fixed = "&ds_" + name_ + "_" + Id("alpha") + "=renamed&ds_" + note_ + "_" +
                            Id("alpha") + "=renamed&ds_ID_" + Id("alpha") + "=999999999999";
  const CgiResult refused =
      Command(fields("alpha", "11", "a11") + fixed + fields("echo", "22", "toolong") +
                  fields("bravo", "33", "b33") + "&s_mod=x",
              editor_);
  EXPECT_EQ(Code(refused), "-1704") << refused.output;
  EXPECT_EQ(qvotest::Between(refused.Body(), "add=[", "]\n"), "[code]") << refused.output;
  EXPECT_EQ(Column(items_, amount_)[Id("alpha")], "11");
  EXPECT_EQ(Column(items_, code_)[Id("alpha")], "a11");
  EXPECT_EQ(Column(items_, name_)[Id("alpha")], "alpha");
  EXPECT_EQ(Column(items_, note_)[Id("alpha")], "note of alpha");
  EXPECT_EQ(Column(items_, "ID").count(Id("alpha")), 1u);
  EXPECT_EQ(Column(items_, amount_)[Id("echo")], "25");
  EXPECT_EQ(Column(items_, code_)[Id("echo")], "E5");
  EXPECT_EQ(Column(items_, amount_)[Id("bravo")], "1000");

  const CgiResult saved =
      Command(fields("echo", "22", "e22") + fields("bravo", "", "") + "&s_mod=x", editor_);
  EXPECT_TRUE(ReloadsTheList(saved)) << saved.output;
  EXPECT_EQ(Column(items_, amount_)[Id("echo")], "22");
  EXPECT_EQ(Column(items_, code_)[Id("echo")], "e22");
  EXPECT_EQ(Column(items_, amount_)[Id("bravo")], "");
  EXPECT_EQ(Column(items_, code_)[Id("bravo")], "");
}

// The buttons follow the user's access kind; the server checks delete and save again.
TEST_P(DataListTest, RightsOfTheUser) {
  struct Case {
    int kind;  // -1: an administrator without an entry
    std::string rights;
    bool editor;  // gets the fields of the columns edited in the list
    bool may_delete;
  };
  const Case cases[] = {
      {1, "disabled=true|disabled=true|disabled=true|disabled=true", false, false},
      {3, "|disabled=true|disabled=true|disabled=true", false, false},
      {5, "disabled=true||disabled=true|disabled=true", true, false},
      {9, "disabled=true|disabled=true||disabled=true", false, true},
      {15, "|||disabled=true", true, true},
      {17, "disabled=true|disabled=true|disabled=true|", false, false},
      {31, "|||", true, true},
      {-1, "|||", true, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string user = c.kind < 0 ? admin_ : AddUser("kind" + std::to_string(++number));
    if (c.kind >= 0) Grant(items_, user, c.kind);
    const std::string page = List("", user);
    const std::string label = "kind " + std::to_string(c.kind);
    EXPECT_EQ(qvotest::Between(page, "rights=[", "]\n"), c.rights) << label;
    EXPECT_EQ(Has(page, "name=\"ds_" + amount_ + "_"), c.editor) << label << ": " << page;
    // Forced commands of a user who may not do them change nothing.
    const std::string id = Id("alpha");
    if (!c.may_delete) {
      const CgiResult deleted =
          Command("&sv_selarea=2&ds_cdbchkid=" + id + "&s_del=x&confirm=1", user);
      EXPECT_EQ(Code(deleted), "-20025") << label << ": " << deleted.output;
    }
    if (!c.editor) {
      const CgiResult saved = Command("&ds_hID=" + id + "&ds_" + amount_ + "_" + id + "=1&ds_" +
                                          code_ + "_" + id + "=x&s_mod=x",
                                      user);
      EXPECT_EQ(Code(saved), "-20025") << label << ": " << saved.output;
    }
    if (c.editor || c.may_delete) continue;
    EXPECT_EQ(StoredNames(), kIdOrder) << label;
    EXPECT_EQ(Column(items_, amount_)[id], "100") << label;
  }
  // Without the read right the list is refused.
  for (int kind : {0, 16}) {
    const std::string user = AddUser("kind" + std::to_string(++number));
    Grant(items_, user, kind);
    const CgiResult result = Get("pg=cdbdatalist&init=1&sv_c_tid=" + items_, user);
    EXPECT_EQ(Code(result), "-20025") << kind << ": " << result.output;
  }
}

// Without an entry of her own, a user has what any of her groups' entries grants.
TEST_P(DataListTest, RightsThroughTheUsersGroups) {
  Grant(items_, "", 0);
  const std::string reader = AddUser("member1");
  GrantGroup(items_, AddGroup("sales", reader), 1);
  const std::string editor = AddUser("member2");
  GrantGroup(items_, AddGroup("east", editor), 3);  // see and add
  GrantGroup(items_, AddGroup("west", editor), 5);  // see and modify
  const std::string outsider = AddUser("member3");
  const std::pair<std::string, std::string> cases[] = {
      {reader, "disabled=true|disabled=true|disabled=true|disabled=true"},
      {editor, "||disabled=true|disabled=true"},
  };
  for (const auto& [user, rights] : cases) {
    EXPECT_EQ(qvotest::Between(List("", user), "rights=[", "]\n"), rights) << user;
  }
  const CgiResult refused = Get("pg=cdbdatalist&init=1&sv_c_tid=" + items_, outsider);
  EXPECT_EQ(Code(refused), "-20025") << refused.output;
}

// Search values match literally: quotes, "%", "_", "[" and Shift_JIS characters whose second
// byte is a backslash find the rows that hold exactly them.
TEST_P(DataListTest, SearchValuesMatchLiterally) {
  const std::string so = "\x83\x5c";  // a character whose second byte is "\"
  std::vector<std::map<std::string, std::string>> rows;
  const Names names = {"100%", "1000x",  "a_c",      "abc",    "[x]",
                       "x",    so + "%", so + "abc", so + "'", "it's"};
  for (const std::string& name : names) rows.push_back({{name_, name}});
  AddRows(items_, rows);
  struct Case {
    std::string value;
    Names found;
  };
  const Case cases[] = {
      {"0%", {"100%"}},
      {"%", {"100%", so + "%"}},
      {"a_c", {"a_c"}},
      {"_", {"a_c"}},
      {"[x]", {"[x]"}},
      {"[", {"[x]"}},
      {so + "%", {so + "%"}},
      // Cells show a quote as "&#39;".
      {so + "'", {so + "&#39;"}},
      {so, {so + "%", so + "abc", so + "&#39;"}},
      {"t's", {"it&#39;s"}},
      {"x' or 'a'='a", {}},
      // A lead byte before a quote must not swallow it.
      {"\x83' or 'a'='a", {}},
  };
  for (const Case& c : cases) {
    const std::string page = List("&sv_" + name_ + "=" + UrlEncode(c.value), editor_);
    EXPECT_EQ(FirstCells(page), c.found) << qvotest::LogHex(c.value) << ": " << page;
  }
}

// A saved search view narrows the list and forgets the search values of the session.
TEST_P(DataListTest, SavedViewNarrowsTheListAndClearsTheSearch) {
  std::string view;
  std::string other_view;
  const std::string other = AddTable("other", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  Write([&](CdDBConnection* connection) {
    CdSysDBView views(kPrefix, connection->Dialect());
    int rc =
        views.AddView(connection, items_.c_str(), nullptr, "3", nullptr, nullptr, "with ha", &view);
    CdSysDBViewWhere conditions(kPrefix, connection->Dialect());
    std::string condition;
    // Column 1 is the name.
    if (rc == 0) {
      rc = conditions.AddCondition(connection, items_.c_str(), view.c_str(), "1", "2", "ha",
                                   &condition);
    }
    if (rc == 0) {
      rc = views.AddView(connection, other.c_str(), nullptr, "3", nullptr, nullptr, "other",
                         &other_view);
    }
    return rc;
  });
  EXPECT_EQ(FirstCells(List("&sv_" + name_ + "=e", editor_)), (Names{"delta", "echo", "charlie"}));
  const std::string page = Page("pg=cdbdatalist&sv_vid_whe=" + view, editor_);
  EXPECT_EQ(FirstCells(page), (Names{"alpha", "charlie"})) << page;
  EXPECT_EQ(qvotest::Between(page, "view=[", "]\n"), "with ha");
  // Leaving the view lists every row: the search of before is gone.
  EXPECT_EQ(FirstCells(Page("pg=cdbdatalist&sv_vid_whe=", editor_)), kIdOrder);
  // A view of another table is no view of this one.
  const CgiResult result = Command("&sv_vid_whe=" + other_view, editor_);
  EXPECT_EQ(Code(result), "-20031") << result.output;
}

// The hit count follows every change made between two displays, with and without a search.
TEST_P(DataListTest, HitCountFollowsChanges) {
  const auto hits = [&]() {
    return qvotest::Between(Page("pg=cdbdatalist", editor_), "hitnum=[", "]\n");
  };
  EXPECT_EQ(qvotest::Between(List("", editor_), "hitnum=[", "]\n"), "5");
  const std::string kappa = AddRows(items_, {{{name_, "kappa"}}}).front();
  EXPECT_EQ(hits(), "6");
  RemoveRows(items_, {Id("delta"), Id("echo")});
  EXPECT_EQ(hits(), "4");
  // With a search: names holding "a".
  EXPECT_EQ(qvotest::Between(List("&sv_" + name_ + "=a", editor_), "hitnum=[", "]\n"), "4");
  AddRows(items_, {{{name_, "lima"}}, {{name_, "mike"}}});
  EXPECT_EQ(hits(), "5");
  SetValue(items_, kappa, name_, "kilo");
  EXPECT_EQ(hits(), "4");
  SetValue(items_, Id("bravo"), name_, "bravo");
  EXPECT_EQ(hits(), "4");
  const CgiResult deleted =
      Command("&sv_selarea=2&ds_cdbchkid=" + Id("alpha") + "&s_del=x&confirm=1", editor_);
  EXPECT_TRUE(ReloadsTheList(deleted)) << deleted.output;
  EXPECT_EQ(hits(), "3");
}

// The other buttons lead to their screens; of several buttons the first in the request counts.
TEST_P(DataListTest, ButtonsLeadToTheirScreens) {
  struct Case {
    std::string query;
    std::string location;
  };
  const std::string table = "&ds_tid=" + items_;
  const Case cases[] = {
      {"pg=cdbdatalist&s_new=x", "pg=cdbdataentry&init=1" + table + "&sv_bpg=cdbdatalist"},
      {"pg=cdbdatalist&s_search=x", "pg=cdbsearch&init=1" + table},
      {"pg=cdbdatalist&s_export=x", "pg=cdbexp&init=1" + table + "&ds_vid_whe=&sv_bpg=cdbdatalist"},
      {"pg=cdbdatalist&s_import=x", "pg=cdbimp&init=1" + table + "&sv_bpg=cdbdatalist"},
      {"pg=cdbdatalist&s_listcolset=x",
       "pg=cdbhlistcolsettmp&init=1" + table + "&sv_bpg=cdbdatalist"},
      {"pg=cdbsearchlist&s_back=x", "pg=cdbsearch" + table},
      {"pg=cdbdatalist&s_new=x&sv_selarea=2&ds_cdbchkid=" + Id("alpha") + "&s_del=x&confirm=1",
       "pg=cdbdataentry&init=1" + table + "&sv_bpg=cdbdatalist"},
  };
  for (const Case& c : cases) {
    const CgiResult result = Get(c.query + "&sv_c_tid=" + items_, editor_);
    EXPECT_TRUE(Has(result.Header(), "Location: qvocdb.exe?" + c.location + "\n"))
        << c.query << ": " << result.output.substr(0, 600);
  }
  EXPECT_EQ(StoredNames(), kIdOrder);
}

// Pages of 100 rows of a table of 250 rows added in one batch.
class DataListPagingTest : public qvotest::DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    user_ = AddUser("user");
    std::vector<std::string> columns;
    table_ = AddTable("numbers", {{kCdColumnNumber, "6", "n", "1"}}, &columns);
    ASSERT_EQ(columns.size(), 1u);
    std::vector<std::map<std::string, std::string>> rows;
    for (int n = 1; n <= 250; ++n) rows.push_back({{columns[0], std::to_string(n)}});
    ids_ = AddRows(table_, rows);
    ASSERT_EQ(ids_.size(), 250u);
  }

  std::string List(const std::string& more) {
    return Page("pg=cdbdatalist&sv_c_tid=" + table_ + more, user_);
  }

  // The numbers of the listed rows.
  static std::vector<int> Numbers(const std::string& page) {
    std::vector<int> numbers;
    for (const std::string& cell : FirstCells(page)) numbers.push_back(std::atoi(cell.c_str()));
    return numbers;
  }

  static std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }

  std::string user_;
  std::string table_;
  std::vector<std::string> ids_;
};

TEST_P(DataListPagingTest, FirstRowOfThePage) {
  struct Case {
    const char* row;
    int first;
    int last;
    const char* curpage;
  };
  const Case cases[] = {
      {"0", 1, 100, "1"},     {"-5", 1, 100, "1"},     {"abc", 1, 100, "1"},
      {"", 1, 100, "1"},      {"150", 101, 200, "2"},  {"200", 201, 250, "3"},
      {"250", 201, 250, "3"}, {"1000", 201, 250, "3"}, {"99999999999", 1, 100, "1"},
  };
  for (const Case& c : cases) {
    const std::string page = List(std::string("&init=1&sv_row=") + c.row);
    EXPECT_EQ(Numbers(page), Range(c.first, c.last)) << c.row;
    EXPECT_EQ(qvotest::Between(page, "curpage=[", "]\n"), c.curpage) << c.row;
    EXPECT_EQ(qvotest::Between(page, "hitnum=[", "]\n"), "250") << c.row;
    EXPECT_EQ(qvotest::Between(page, "lrow=[", "]\n"), "200") << c.row;
  }
}

TEST_P(DataListPagingTest, LastPage) {
  const std::string page = List("&init=1&sv_row=200");
  EXPECT_EQ(Numbers(page), Range(201, 250));
  EXPECT_EQ(qvotest::Between(page, "lrow=[", "]\n"), "200");
  EXPECT_EQ(qvotest::Between(page, "prev=[", "]\n"), "prev");
  EXPECT_EQ(qvotest::Between(page, "next=[", "]\n"), "<!--next-->");
  const std::string selector = qvotest::Between(page, "[pages]\n", "[/pages]");
  EXPECT_TRUE(Has(selector, "<OPTION value=\"200\" selected>3 / 3</OPTION>")) << selector;
  EXPECT_TRUE(Has(selector, "<OPTION value=\"0\">1 / 3</OPTION>")) << selector;
  EXPECT_TRUE(Has(selector, "<OPTION value=\"100\">2 / 3</OPTION>")) << selector;
  const std::string first = List("&init=1&sv_row=0");
  EXPECT_EQ(qvotest::Between(first, "prev=[", "]\n"), "<!--prev-->");
  EXPECT_EQ(qvotest::Between(first, "next=[", "]\n"), "next");
}

TEST_P(DataListPagingTest, RowsPerPageSetting) {
  struct Case {
    const char* value;  // null: NULL
    size_t rows;
  };
  std::vector<Case> cases = {{"7", 7}, {"0", 100}, {nullptr, 100}};
  // A number column of PostgreSQL cannot hold it.
  if (!IsPostgres()) cases.push_back({"abc", 100});
  for (const Case& c : cases) {
    SetValue("000000000061", "000000000061", "COL000000099", c.value);
    EXPECT_EQ(Numbers(List("&init=1")).size(), c.rows) << (c.value ? c.value : "NULL");
  }
  RemoveRows("000000000061", {"000000000061"});
  EXPECT_EQ(Numbers(List("&init=1")).size(), 100u) << "no setting row";
}

// The rows of a page follow rows deleted between two displays: page n is always the rows
// from (n - 1) x 100 + 1 of those the table holds then.
TEST_P(DataListPagingTest, PagesFollowRowsDeletedBetweenDisplays) {
  EXPECT_EQ(Numbers(List("&init=1&sv_row=100")), Range(101, 200));
  RemoveRows(table_, std::vector<std::string>(ids_.begin(), ids_.begin() + 50));
  std::string page = List("");
  EXPECT_EQ(qvotest::Between(page, "hitnum=[", "]\n"), "200");
  EXPECT_EQ(Numbers(page), Range(151, 250));
  EXPECT_EQ(Numbers(List("&sv_row=0")), Range(51, 150));
  // The next page after rows went from the page shown.
  RemoveRows(table_, std::vector<std::string>(ids_.begin() + 50, ids_.begin() + 60));
  EXPECT_EQ(Numbers(List("&sv_row=100")), Range(161, 250));
  // Past the end after a delete: the last page.
  RemoveRows(table_, std::vector<std::string>(ids_.begin() + 160, ids_.end()));
  page = List("");
  EXPECT_EQ(Numbers(page), Range(61, 160));
  EXPECT_EQ(qvotest::Between(page, "curpage=[", "]\n"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, DataListTest, testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, DataListPagingTest, testing::Values("sqlite", "postgresql"));

}  // namespace
