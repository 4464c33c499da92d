/*
 * Tests reading a data table one page at a time on each backend, by sort column, direction and
 * optional condition. Each page yields a mark recording its boundary values, so the next, previous
 * or same page can be sought from it instead of counting rows from the start. The fixture defines
 * three columns, creates the data table and fills it with thirteen rows whose sort values repeat
 * and include NULLs. Every route to a page is compared with an order worked out in C++. The tests
 * also cover the row counter, count reuse, sort indexes, refused input and the text form of a
 * mark.
 */
#include "cddb/CdSysDBDataPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBRowBatch.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdViewCondition.h"

namespace {

constexpr const char* kTableId = "t1";
// Physical names of columns 1, 2 and 3; the third is long text and is never filled.
constexpr const char* kText = "COL000000001";
constexpr const char* kNumber = "COL000000002";
constexpr const char* kLongText = "COL000000003";

// Rows with duplicate and NULL sort values (null pointer: NULL), IDs not in value order.
struct FixtureRow {
  const char* id;
  const char* text;
  const char* number;
};
// IDs are unique, so the ID settles every tie. The empty text of row 13 is a value, not NULL, and
// sorts before a.
const FixtureRow kRows[] = {
    {"row000000007", nullptr, "5"}, {"row000000002", "b", "10"}, {"row000000011", "a", nullptr},
    {"row000000004", nullptr, "9"}, {"row000000009", "a", "5"},  {"row000000001", "c", "30"},
    {"row000000013", "", "2"},      {"row000000005", "a", "10"}, {"row000000010", nullptr, nullptr},
    {"row000000003", "d", "5"},     {"row000000012", "c", "9"},  {"row000000006", "b", "100"},
    {"row000000008", "a", "3"},
};

class CdSysDBDataPageTest : public cddbtest::DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    // Stops if the base setup skipped this backend or failed, since the connection may then be
    // unusable.
    if (IsSkipped() || HasFatalFailure()) return;
    table_ = DataTable(kTableId);
    def_.prefix = prefix_;
    def_.table_id = kTableId;
    // Column 2 is type 5 and holds numbers, which the expected order sorts by value.
    for (const auto& [id, type, length] :
         {std::tuple{1, "3", "20"}, {2, "5", "9"}, {3, "3", "1000"}}) {
      def_.AppendColumn(Column(id, type, length, kCdColumnUnchanged));
    }
    ASSERT_EQ(def_.CreateDataTable(conn_.get()), 0) << conn_->GetErrorMessage();
    // Rows go in through plain SQL with only ID, text and number set.
    for (const FixtureRow& row : kRows) {
      Exec("INSERT INTO " + table_ + " (ID," + kText + "," + kNumber + ") VALUES ('" + row.id +
           "'," + Literal(row.text, true) + "," + Literal(row.number, false) + ")");
    }
  }

  static CdColumn Column(int id, const char* type, const char* length, int mark) {
    CdColumn column;
    std::string name;
    // Yields COL000000001 for id 1, matching the constants above.
    static_cast<void>(CdColumnPhysicalName(id, &name));
    column.Set(CdColumnField::kTableId, kTableId);
    column.Set(CdColumnField::kColumnId, std::to_string(id).c_str());
    column.Set(CdColumnField::kColumnType, type);
    column.Set(CdColumnField::kColumnLen, length);
    column.Set(CdColumnField::kNameA, name.c_str());
    column.Set(CdColumnField::kSeqno, std::to_string(id).c_str());
    column.set_change_mark(mark);
    return column;
  }

  // Renders a fixture value as SQL: a null pointer becomes NULL, text is quoted and numbers stay
  // bare; fixture values hold no quotes.
  static std::string Literal(const char* value, bool quoted) {
    if (value == nullptr) return "NULL";
    return quoted ? std::string("'") + value + "'" : value;
  }

  CdSysDBDataPage Page() { return CdSysDBDataPage(prefix_.c_str(), conn_->Dialect(), kTableId); }

  // Selects number and text. An empty sort is treated as ID order by the cases below.
  CdDataPageQuery Query(const char* sort, bool descending, const std::string& condition) const {
    CdDataPageQuery query;
    query.table_id = kTableId;
    query.columns = {kNumber, kText};
    query.sort_column = sort;
    query.descending = descending;
    query.condition = condition;
    return query;
  }

  // The IDs of the held page, rows first_row + 1 onwards.
  static std::vector<std::string> PageIds(const CdSysDBDataPage& page, int first_row) {
    std::vector<std::string> ids;
    // Row numbers run from 1, and a page starting after first_row ends at GetFetchedRows:
    // first_row 4 with size 4 reads rows 5 to 8.
    for (int row = first_row + 1; row <= page.GetFetchedRows(); ++row) {
      const char* id = nullptr;
      // A missing ID yields a single marker entry, so the mismatch shows in the comparison
      // message.
      if (page.GetValueByName(row, "ID", &id) != 1) return {"(row " + std::to_string(row) + ")"};
      ids.emplace_back(id);
    }
    return ids;
  }

  // Reads a page and passes its mark through its text, as the list does between requests.
  std::vector<std::string> Read(const CdDataPageQuery& query, int first_row, int page_size,
                                int hits, const CdDataPageMark* previous, CdDataPageMark* shown) {
    CdSysDBDataPage page = Page();
    CdDataPageMark mark;
    int rc = page.SelectPage(conn_.get(), query, first_row, page_size, hits, previous, &mark);
    if (rc != 0) return {"error " + std::to_string(rc) + ": " + conn_->GetErrorMessage()};
    EXPECT_EQ(page.GetRowCount(), hits);
    // Round-tripping the mark through its text means later reads use only what the text keeps, as
    // separate requests would.
    EXPECT_EQ(CdDataPageMark::FromText(mark.ToText().c_str(), shown), 0) << mark.ToText();
    return PageIds(page, first_row);
  }

  // Returns the failing status in place of a count when Count fails.
  int Hits(const CdDataPageQuery& query, const CdDataPageMark* known = nullptr) {
    CdSysDBDataPage page = Page();
    int hits = -1;
    int rc = page.Count(conn_.get(), query, known, &hits);
    return rc == 0 ? hits : rc;
  }

  std::string table_;
  CdSysDBTableDef def_;
};

// The order the list must show, worked out here: NULL first, then the value (numbers by
// value), then ID; all reversed when descending.
std::vector<std::string> ExpectedOrder(const char* sort, bool descending, bool three_to_twenty) {
  std::vector<const FixtureRow*> rows;
  for (const FixtureRow& row : kRows) {
    // Keeps only numbers from 3 to 20 inclusive, the range the condition in the first test
    // selects; NULL numbers are dropped.
    if (three_to_twenty &&
        (row.number == nullptr || atoi(row.number) < 3 || atoi(row.number) > 20)) {
      continue;
    }
    rows.push_back(&row);
  }
  auto key = [sort](const FixtureRow* row) -> const char* {
    if (strcmp(sort, kText) == 0) return row->text;
    if (strcmp(sort, kNumber) == 0) return row->number;
    return row->id;
  };
  std::sort(rows.begin(), rows.end(), [&](const FixtureRow* a, const FixtureRow* b) {
    const char* x = key(a);
    const char* y = key(b);
    int order = 0;
    if (x == nullptr || y == nullptr) {
      // NULL before any value: x NULL and y set gives -1, so x comes first, while both NULL gives
      // 0 and falls to the ID.
      order = static_cast<int>(y == nullptr) - static_cast<int>(x == nullptr);
    } else if (strcmp(sort, kNumber) == 0) {
      // Compared as integers, so 10 follows 9 instead of sitting next to 1 as text order would put
      // it.
      order = atoi(x) - atoi(y);
    } else {
      order = strcmp(x, y);
    }
    if (order == 0) order = strcmp(a->id, b->id);
    // Descending reverses the whole order, NULLs and ID ties included.
    return descending ? order > 0 : order < 0;
  });
  std::vector<std::string> ids;
  for (const FixtureRow* row : rows) ids.emplace_back(row->id);
  return ids;
}

std::vector<std::string> Slice(const std::vector<std::string>& ids, int first, int size) {
  // Both ends are clamped to the size, so a short last page gives what exists: 13 IDs from 12 with
  // size 4 gives one ID.
  auto begin = ids.begin() + std::min<size_t>(static_cast<size_t>(first), ids.size());
  auto end = ids.begin() + std::min<size_t>(static_cast<size_t>(first + size), ids.size());
  return std::vector<std::string>(begin, end);
}

TEST_P(CdSysDBDataPageTest, EveryWayToAPageGivesTheSameRowsInTheSameOrder) {
  std::string range;
  // Builds the condition for numbers from 3 to 20.
  ASSERT_EQ(CdViewAppendCondition(conn_->Dialect(), kNumber, "3", "20", "5", false, 0, &range), 0);
  struct Case {
    const char* sort;
    bool descending;
    bool condition;
    int page_size;
  } cases[] = {
      {"", false, false, 4},   {"", true, false, 5},       {kText, false, false, 2},
      {kText, true, false, 3}, {kNumber, false, false, 4}, {kNumber, true, false, 3},
      {kText, false, true, 2}, {kText, true, true, 3},     {kNumber, false, true, 5},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.sort[0] == '\0' ? "ID" : c.sort) +
                       (c.descending ? " desc" : " asc") + (c.condition ? " where " + range : "") +
                       " by " + std::to_string(c.page_size);
    CdDataPageQuery query = Query(c.sort, c.descending, c.condition ? range : "");
    std::vector<std::string> expected =
        ExpectedOrder(c.sort[0] == '\0' ? "ID" : c.sort, c.descending, c.condition);
    int hits = Hits(query);
    ASSERT_EQ(hits, static_cast<int>(expected.size())) << what;
    // Start of the last page: 13 hits with page size 4 gives (12 / 4) * 4 = 12.
    int last_page = (hits - 1) / c.page_size * c.page_size;

    // Forwards, each page sought from the one before; each equals the page read on its own
    // (skipping rows, or from the end past the middle); the same page again from its own mark.
    CdDataPageMark mark;
    const CdDataPageMark* previous = nullptr;
    // Each page is read three ways, from the previous page's mark, with no mark and from its own
    // mark, and all must match the expected slice.
    for (int first = 0; first < hits; first += c.page_size) {
      CdDataPageMark shown;
      std::vector<std::string> page = Read(query, first, c.page_size, hits, previous, &shown);
      EXPECT_EQ(page, Slice(expected, first, c.page_size)) << what << ", next to " << first;
      CdDataPageMark alone;
      EXPECT_EQ(Read(query, first, c.page_size, hits, nullptr, &alone), page)
          << what << ", jump to " << first;
      CdDataPageMark again;
      EXPECT_EQ(Read(query, first, c.page_size, hits, &shown, &again), page)
          << what << ", again " << first;
      // Copied out so that previous stays valid after shown leaves scope.
      mark = shown;
      previous = &mark;
    }
    // The loop ends on the last page, so the kept mark must start there.
    EXPECT_EQ(mark.first_row, last_page) << what;

    // Backwards from the last page.
    for (int first = last_page - c.page_size; first >= 0; first -= c.page_size) {
      CdDataPageMark shown;
      EXPECT_EQ(Read(query, first, c.page_size, hits, &mark, &shown),
                Slice(expected, first, c.page_size))
          << what << ", back to " << first;
      mark = shown;
    }
    EXPECT_EQ(mark.first_row, 0) << what;
  }
}

TEST_P(CdSysDBDataPageTest, TheRowCounterFollowsEveryChange) {
  CdDataPageQuery all = Query("", false, "");
  std::string counter = "SELECT ROW_COUNT FROM " + Table("TM_ROWCOUNT") + " WHERE TABLE_ID='t1'";
  std::string changes = "SELECT CHANGE_COUNT FROM " + Table("TM_ROWCOUNT") + " WHERE TABLE_ID='t1'";
  // The counter reads 13 although the fixture inserted the rows with plain SQL.
  EXPECT_EQ(QueryOne(counter), "13");
  EXPECT_EQ(Hits(all), 13);

  CdSysDBDataPage page = Page();
  ASSERT_EQ(page.RemoveRecord(conn_.get(), nullptr, "row000000007"), 0);
  EXPECT_EQ(Hits(all), 12);
  std::string before = QueryOne(changes);
  // A modification keeps the count but must change CHANGE_COUNT, so a changed table can be told
  // from an unchanged one.
  ASSERT_EQ(page.SetStrValue(kText, "z"), 0);
  ASSERT_EQ(page.ModifyRecord(conn_.get(), nullptr, "row000000002"), 0);
  EXPECT_EQ(Hits(all), 12);
  EXPECT_NE(QueryOne(changes), before);

  // Adds 50 rows with text x through the batch helper: 12 + 50 = 62.
  ASSERT_EQ(CdSysDBAddRows(conn_.get(), prefix_.c_str(), kTableId, {kText}, 50,
                           [](const std::string&, const char** values) { values[0] = "x"; }),
            0)
      << conn_->GetErrorMessage();
  EXPECT_EQ(Hits(all), 62);
  EXPECT_EQ(QueryOne(counter), "62");

  // The counter row goes with the table.
  ASSERT_EQ(def_.DropTables(conn_.get()), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(QueryOne(counter), "(none)");
}

TEST_P(CdSysDBDataPageTest, ACountIsReusedOnlyForTheSameQueryOfAnUnchangedTable) {
  std::string contains;
  ASSERT_EQ(CdViewAppendCondition(conn_->Dialect(), kText, "a", nullptr, "3", true,
                                  kCdViewMatchContains, &contains),
            0);
  CdDataPageQuery query = Query(kText, false, contains);
  // Four rows have text a, and the condition matches exactly those.
  ASSERT_EQ(Hits(query), 4);
  CdSysDBDataPage page = Page();
  int hits = 0;
  ASSERT_EQ(page.Count(conn_.get(), query, nullptr, &hits), 0);
  CdDataPageMark shown;
  ASSERT_EQ(page.SelectPage(conn_.get(), query, 0, 2, hits, nullptr, &shown), 0);
  // A page read records a stamp of the table's state in the mark.
  ASSERT_GE(shown.stamp, 0);
  // A mark that says 99 is believed while nothing changed, and only for its own query.
  CdDataPageMark known = shown;
  known.hits = 99;
  // While nothing changed, a mark for the same query is believed, so its false 99 comes back.
  EXPECT_EQ(Hits(query, &known), 99);
  // A different direction or sort column makes a different query key, so a real count of 4 is
  // taken.
  EXPECT_EQ(Hits(Query(kText, true, contains), &known), 4);
  EXPECT_EQ(Hits(Query(kNumber, false, contains), &known), 4);
  Exec("UPDATE " + table_ + " SET " + kNumber + "=1 WHERE ID='row000000001'");
  // The update changes the table's state, so the stamp no longer matches and the count is taken
  // again.
  EXPECT_EQ(Hits(query, &known), 4);
  // Without a condition the counter answers, whatever the mark says.
  known.query_key = CdSysDBDataPage::QueryKey(Query("", false, ""));
  EXPECT_EQ(Hits(Query("", false, ""), &known), 13);
}

TEST_P(CdSysDBDataPageTest, SortIndexesComeAndGoWithTheirColumns) {
  auto indexed = [this](const char* column) {
    // Index names are the table, the column and _sx; the catalog query differs between PostgreSQL
    // and SQLite.
    std::string name = table_ + "_" + column + "_sx";
    std::string sql = IsPg()
                          ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname=lower('" + name + "')"
                          : "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND "
                            "name='" +
                                name + "'";
    return QueryOne(sql);
  };
  EXPECT_EQ(indexed(kText), "1");
  EXPECT_EQ(indexed(kNumber), "1");
  EXPECT_EQ(indexed("UPDATE_DATE"), "1");
  // Text of length 20, numbers and UPDATE_DATE get a sort index, but column 3, of length 1000,
  // does not.
  EXPECT_EQ(indexed(kLongText), "0");

  // All marks are reset first, so ApplyChanges drops only column 1 and adds only column 4.
  for (auto& column : def_.columns) column->set_change_mark(kCdColumnUnchanged);
  def_.columns[0]->set_change_mark(kCdColumnToDrop);
  def_.AppendColumn(Column(4, "3", "10", kCdColumnToAdd));
  ASSERT_EQ(def_.ApplyChanges(conn_.get()), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(indexed(kText), "0");
  EXPECT_EQ(indexed("COL000000004"), "1");
}

TEST_P(CdSysDBDataPageTest, RefusesWhatCannotStandInTheStatement) {
  struct Case {
    const char* what;
    const char* table_id;
    const char* column;
    const char* sort;
  } cases[] = {
      {"table id", "t1;x", kText, ""},
      {"column", kTableId, "COL1", ""},
      {"column with more", kTableId, "COL000000001,1", ""},
      {"sort column", kTableId, kText, "COL000000001 DESC"},
  };
  // Each case is refused by both Count and SelectPage, and each call also resets its output: hits
  // to 0, first_row to 0.
  for (const Case& c : cases) {
    CdDataPageQuery query = Query(c.sort, false, "");
    query.table_id = c.table_id;
    query.columns = {c.column};
    CdSysDBDataPage page = Page();
    int hits = 5;
    EXPECT_EQ(page.Count(conn_.get(), query, nullptr, &hits), kCdDBErrIdUnsafe) << c.what;
    EXPECT_EQ(hits, 0) << c.what;
    CdDataPageMark shown;
    shown.first_row = 3;
    EXPECT_EQ(page.SelectPage(conn_.get(), query, 0, 10, 13, nullptr, &shown), kCdDBErrIdUnsafe)
        << c.what;
    EXPECT_EQ(shown.first_row, 0) << c.what;
  }
  CdSysDBDataPage page = Page();
  CdDataPageMark shown;
  // A page size of 0 or a negative first row is an argument error.
  EXPECT_EQ(page.SelectPage(conn_.get(), Query("", false, ""), 0, 0, 13, nullptr, &shown),
            kCdDBErrArgument);
  EXPECT_EQ(page.SelectPage(conn_.get(), Query("", false, ""), -1, 5, 13, nullptr, &shown),
            kCdDBErrArgument);
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBDataPageTest);

TEST(CdDataPageMarkTest, TextKeepsEveryFieldAndRefusesAnythingElse) {
  CdDataPageMark mark;
  mark.first_row = 200;
  mark.page_size = 100;
  mark.shown = 100;
  mark.query_key = 0xfedcba9876543210ULL;
  mark.hits = 1000000;
  mark.stamp = 42;
  mark.first = {true, true, "", "row000000001"};
  mark.last = {true, false, "O'Neil & \x83\x5C\t\"x\"", "row000000002"};
  std::string text = mark.ToText();
  // The text uses only lowercase letters, digits and . _ -, while quotes, ampersand, tab and high
  // bytes in a value still survive the round trip.
  EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz._-"), std::string::npos)
      << text;
  CdDataPageMark read;
  ASSERT_EQ(CdDataPageMark::FromText(text.c_str(), &read), 0) << text;
  EXPECT_EQ(read.ToText(), text);
  EXPECT_EQ(read.last.value, mark.last.value);
  EXPECT_TRUE(read.first.is_null);

  // A value too long to keep leaves a boundary that is not sought from.
  mark.last.value.assign(CdDataPageMark::kMaxValueLength + 1, 'v');
  text = mark.ToText();
  EXPECT_LT(text.size(), 2048u);
  ASSERT_EQ(CdDataPageMark::FromText(text.c_str(), &read), 0);
  EXPECT_FALSE(read.last.usable);
  EXPECT_TRUE(read.first.usable);

  // At exactly the limit, even 0xff bytes are kept and usable, and the text still stays under
  // 2048.
  mark.last.value.assign(CdDataPageMark::kMaxValueLength, '\xff');
  text = mark.ToText();
  EXPECT_LT(text.size(), 2048u);
  ASSERT_EQ(CdDataPageMark::FromText(text.c_str(), &read), 0);
  EXPECT_TRUE(read.last.usable);

  const char* garbage[] = {
      "",
      "m1",
      "m2.0.10.10.0000000000000000.5.1.x.x",
      "m1.0.10.10.0000000000000000.5.1.x",
      "m1.0.10.10.0000000000000000.5.1.x.x.x",
      "m1.-1.10.10.0000000000000000.5.1.x.x",
      "m1.0.10.11.0000000000000000.5.1.x.x",
      "m1.0.10.10.000000000000000g.5.1.x.x",
      "m1.0.10.10.0000000000000000.-2.1.x.x",
      "m1.0.10.10.0000000000000000.5.1.v6_.x",
      "m1.0.10.10.0000000000000000.5.1.v6_7.x",
      "m1.0.10.10.0000000000000000.5.1.n61_72.x",
      "m1.0.10.10.0000000000000000.5.1.q61_72.x",
      "m1.0.10.10.0000000000000000.5.1.v61_72727272727272727272727272.x",
      "m1.0.99999999999.10.0000000000000000.5.1.x.x",
      "m1.0.10.10.0000000000000000.5.1.x.x\n",
  };
  // Each text is refused and first_row reset to 0: empty, cut short, a field missing or extra, a
  // bad number, key or value, or a trailing newline.
  for (const char* text : garbage) {
    read.first_row = 9;
    EXPECT_EQ(CdDataPageMark::FromText(text, &read), kCdDBErrArgument) << text;
    EXPECT_EQ(read.first_row, 0) << text;
  }
  // A value field of 100000 characters is refused, as is a null text.
  std::string huge = "m1.0.10.10.0000000000000000.5.1.v" + std::string(100000, '6') + "_72.x";
  EXPECT_EQ(CdDataPageMark::FromText(huge.c_str(), &read), kCdDBErrArgument);
  EXPECT_EQ(CdDataPageMark::FromText(nullptr, &read), kCdDBErrArgument);
}

}  // namespace
