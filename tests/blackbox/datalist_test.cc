// The data list of a user table (pages "cdbdatalist" and "cdbsearchlist") as a browser drives
// it: which table, which rows in which order, which page, what a search and a saved view
// narrow, and what its delete and in-list save buttons may change, for whom.
#include <gtest/gtest.h>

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

const Names kIdOrder = {"delta", "alpha", "echo", "bravo", "charlie"};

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
  RemoveRow("000000000061", "000000000061");
  EXPECT_EQ(Numbers(List("&init=1")).size(), 100u) << "no setting row";
}

INSTANTIATE_TEST_SUITE_P(Backends, DataListTest, testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, DataListPagingTest, testing::Values("sqlite", "postgresql"));

}  // namespace
