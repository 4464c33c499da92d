/*
 * Checks how CdViewAppendCondition turns a column, one or two values, a type code, a like flag and
 * a mode into SQL appended to a string, and how CdViewRestrictToIds narrows a condition to a list
 * of ids. The table-driven test runs every text case against both the sqlite and postgresql
 * dialects. Expand fills each dialect's own pieces into the expected SQL. Each case checks the
 * returned status, the appended text and the recorded last error. The backend fixture builds a
 * table with one column per kind and nine rows, then runs each condition in a real SELECT to prove
 * it picks exactly the expected ids.
 */
#include "cddb/CdViewCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"

namespace {

// A column name in the accepted form: "COL" and nine digits. The cases show that lowercase,
// shortened or hyphenated variants are refused with kCdDBErrIdUnsafe.
constexpr const char* kCol = "COL000000001";

// "{E}" stands for the dialect's LIKE escape clause, "{N}" for its null function, "{R}" for
// what it writes before a column in the bounds of a range.
std::string Expand(const std::string& text, const CdDBDialect& dialect) {
  std::string out;
  // Copies one character at a time. At a three-character placeholder it appends the dialect's text
  // instead, so "a{E}" becomes "a" followed by LikeEscapeClause().
  for (size_t i = 0; i < text.size(); ++i) {
    // Near the end of the text, compare sees fewer than three characters and does not match, so a
    // trailing "{E" is copied literally.
    if (text.compare(i, 3, "{E}") == 0) {
      out += dialect.LikeEscapeClause();
      // Together with the loop's ++i, this moves past all three placeholder characters.
      i += 2;
    } else if (text.compare(i, 3, "{N}") == 0) {
      out += dialect.IsNullFunction();
      i += 2;
    } else if (text.compare(i, 3, "{R}") == 0) {
      out += dialect.RangeColumnPrefix();
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Quotes the text so that null and an empty string print differently in the trace.
std::string Shown(const char* text) {
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

// One expected outcome: type is the column type code as text, value is the lower or only bound,
// value2 the upper bound, status the expected return, and sql the appended text with placeholders.
struct TextCase {
  const char* column;
  const char* value;
  const char* value2;
  const char* type;
  bool like;
  // For type "3" with like set, 1 gives a begins-with pattern, 2 a contains pattern, and 3 is
  // refused with kCdDBErrArgument.
  int mode;
  int status;
  const char* sql;
};

// Lets PrintToString show a case in SCOPED_TRACE; the status and SQL are left out because the
// EXPECT messages already print them.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
  return os << "{" << Shown(c.column) << ", " << Shown(c.value) << ", " << Shown(c.value2) << ", "
            << Shown(c.type) << ", like " << c.like << ", mode " << c.mode << "}";
}

TEST(CdViewConditionTest, BuildsTheConditionOfEveryColumnType) {
  // Worked example: type "6" from "2024" to "202402" gets month 01 and day 01 below, giving
  // '20240101'; above it gets the last day of February in a leap year, giving '20240229'. With no
  // lower value, the upper side wraps the column in the null function with eight blanks. Empty or
  // null values and type "20" append nothing with status 0. Type "12" bounds use six blanks below
  // and "999999" above.
  const TextCase cases[] = {
      // Text: equality, or LIKE that begins with or contains the value taken literally.
      {kCol, "abc", nullptr, "3", false, 2, 0, "COL000000001='abc'"},
      {kCol, "50%", nullptr, "3", false, 2, 0, "COL000000001='50%'"},
      {kCol, "abc", nullptr, "3", true, 1, 0, "COL000000001 like 'abc%'{E}"},
      {kCol, "50%", nullptr, "3", true, 2, 0, "COL000000001 like '%50\\%%'{E}"},
      {kCol, "a_b", nullptr, "3", true, 2, 0, "COL000000001 like '%a\\_b%'{E}"},
      {kCol, "c:\\d", nullptr, "3", true, 2, 0, "COL000000001 like '%c:\\\\d%'{E}"},
      {kCol, "[x]", nullptr, "3", true, 2, 0, "COL000000001 like '%\\[x]%'{E}"},
      {kCol, "it's", nullptr, "3", true, 1, 0, "COL000000001 like 'it''s%'{E}"},
      // A Shift_JIS character whose second byte is the escape character stays whole.
      {kCol, "\x83\x5c", nullptr, "3", true, 2, 0, "COL000000001 like '%\x83\x5c%'{E}"},
      // A lead byte without its second byte matches nothing instead of reaching the database.
      {kCol, "\x83' or 'a'='a", nullptr, "3", true, 2, 0, "1=0"},
      {kCol, "x\x83", nullptr, "3", false, 2, 0, "1=0"},
      {kCol, "\x83", nullptr, "9", false, 2, 0, "1=0"},
      {kCol, "abc", nullptr, "3", true, 3, kCdDBErrArgument, ""},
      {kCol, "", nullptr, "3", true, 2, 0, ""},
      {kCol, nullptr, nullptr, "3", false, 2, 0, ""},
      {kCol, "x%", nullptr, "4", false, 0, 0, "COL000000001 like '%x\\%%'{E}"},
      {kCol, "x", nullptr, "19", false, 0, 0, "COL000000001 like '%x%'{E}"},
      {kCol, "x", nullptr, "22", false, 0, 0, "COL000000001 like '%x%'{E}"},
      {kCol, "x", nullptr, "24", false, 0, 0, "COL000000001 like '%x%'{E}"},
      {kCol, "x_", nullptr, "23", true, 2, 0, "COL000000001 like 'x\\_%'{E}"},
      // Number ranges.
      {kCol, "10", "20", "5", false, 2, 0, "{R}COL000000001>=10 and {R}COL000000001<=20"},
      {kCol, "10", nullptr, "5", false, 2, 0, "{R}COL000000001>=10"},
      {kCol, "", "20", "5", false, 2, 0, "{R}COL000000001<=20"},
      {kCol, "-5.5", "0", "5", false, 2, 0, "{R}COL000000001>=-5.5 and {R}COL000000001<=0"},
      {kCol, "10 \t", "10", "5", false, 2, 0, "{R}COL000000001>=10 and {R}COL000000001<=10"},
      {kCol, "", "", "5", false, 2, 0, ""},
      {kCol, "20", "10", "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "10", "9.99", "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "1e3", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "abc", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "1 OR 1=1", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "", "1;", "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "1.", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, ".5", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "+5", nullptr, "5", false, 2, kCdDBErrIdUnsafe, ""},
      // Date ranges: missing months and days take the first or last of the range.
      {kCol, "2024", "202402", "6", false, 2, 0,
       "({R}COL000000001>='20240101') and "
       "({R}COL000000001<='20240229')"},
      {kCol, "2023    ", "202302  ", "6", false, 2, 0,
       "({R}COL000000001>='20230101') and "
       "({R}COL000000001<='20230228')"},
      {kCol, "2024", "2024", "6", false, 2, 0,
       "({R}COL000000001>='20240101') and "
       "({R}COL000000001<='20241231')"},
      {kCol, "20240115", "", "6", false, 2, 0, "({R}COL000000001>='20240115')"},
      {kCol, nullptr, "20240115", "6", false, 2, 0, "({N}(COL000000001, '        ')<='20240115')"},
      {kCol, "20240229", "20240229", "6", false, 2, 0,
       "({R}COL000000001>='20240229') and "
       "({R}COL000000001<='20240229')"},
      // An invalid month without a day, or an invalid day, takes the default.
      {kCol, "202413", "202413", "6", false, 2, 0,
       "({R}COL000000001>='20240101') and "
       "({R}COL000000001<='20241231')"},
      {kCol, "20240200", "20240200", "6", false, 2, 0,
       "({R}COL000000001>='20240201') and "
       "({R}COL000000001<='20240229')"},
      {kCol, "        ", "        ", "6", false, 2, 0, ""},
      {kCol, "      15", "", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "", "    02  ", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "2024  15", "", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "20241301", "", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "20240231", "", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "", "20230229", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "2 24", "", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "20240301", "20240229", "6", false, 2, kCdDBErrDateRange, ""},
      {kCol, "2024a", "", "6", false, 2, kCdDBErrIdUnsafe, ""},
      {kCol, "", "2024'", "6", false, 2, kCdDBErrIdUnsafe, ""},
      // Date and time: the day's first and last second; a time in the value is not used.
      {"REGIST_DATE", "20240105", "20240105", "12", false, 2, 0,
       "({R}REGIST_DATE>='20240105      ') and "
       "({R}REGIST_DATE<='20240105999999')"},
      {"REGIST_DATE", "20240105123000", "", "12", false, 2, 0,
       "({R}REGIST_DATE>='20240105      ')"},
      {"REGIST_DATE", "              ", "              ", "12", false, 2, 0, ""},
      {"REGIST_DATE", "2024010512300x", "", "12", false, 2, kCdDBErrIdUnsafe, ""},
      // Multiple choice: any of the tab-separated choices, each between its tabs.
      {kCol, "A", nullptr, "7", false, 2, 0, "(COL000000001 like '%\tA\t%'{E})"},
      {kCol, "A\t\t5%\t", nullptr, "7", false, 2, 0,
       "(COL000000001 like '%\tA\t%'{E} or COL000000001 like '%\t5\\%\t%'{E})"},
      {kCol, "\t\t", nullptr, "7", false, 2, 0, ""},
      // Choices, users and attachments compare whole escaped values.
      {kCol, "x'y", nullptr, "8", true, 2, 0, "COL000000001='x''y'"},
      {kCol, "x%", nullptr, "9", true, 2, 0, "COL000000001='x%'"},
      {kCol, "O'Neil", nullptr, "18", false, 2, 0, "COL000000001='O''Neil'"},
      {kCol, "0", nullptr, "16", false, 2, 0, "{N}(COL000000001,'0')='0'"},
      {kCol, "1' OR '1'='1", nullptr, "17", false, 2, 0,
       "{N}(COL000000001,'0')='1'' OR ''1''=''1'"},
      {kCol, "x", nullptr, "20", false, 2, 0, ""},
      // Unknown types.
      {kCol, "x", nullptr, "99", false, 2, kCdDBErrColumnType, ""},
      {kCol, "x", nullptr, "abc", false, 2, kCdDBErrColumnType, ""},
      {kCol, "x", nullptr, "", false, 2, kCdDBErrColumnType, ""},
      // Only the dictionary's column names.
      {"ID", "x", nullptr, "3", false, 2, 0, "ID='x'"},
      {"UPDATE_USER_NM", "x", nullptr, "3", false, 2, 0, "UPDATE_USER_NM='x'"},
      {"COL000000001 OR 1=1", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {"NAME", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {"col000000001", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {"COL1", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {"COL-00000001", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {"", "x", nullptr, "3", false, 2, kCdDBErrIdUnsafe, ""},
      {nullptr, "x", nullptr, "3", false, 2, kCdDBErrArgument, ""},
      {kCol, "x", nullptr, nullptr, false, 2, kCdDBErrArgument, ""},
  };
  // Both dialects share the same expected strings; only the expanded placeholders differ between
  // them.
  for (const char* driver : {"sqlite", "postgresql"}) {
    const CdDBDialect& dialect = *CdDBDialectFor(driver);
    for (const TextCase& c : cases) {
      SCOPED_TRACE(driver + ::testing::PrintToString(c));
      // Cleared first, so the error check sees only what this call recorded; a success must leave
      // it at 0.
      SetLastDBError(0);
      // Starts non-empty to prove the condition is appended after the existing text, with no
      // separator added, and that a failure leaves the text untouched.
      std::string sql = "a and ";
      EXPECT_EQ(
          CdViewAppendCondition(dialect, c.column, c.value, c.value2, c.type, c.like, c.mode, &sql),
          c.status);
      // Appended to what was there; nothing on failure, which is also recorded.
      EXPECT_EQ(sql, "a and " + Expand(c.sql, dialect));
      EXPECT_EQ(GetLastDBError(), c.status);
    }
  }
}

// A null output pointer is refused with kCdDBErrArgument.
TEST(CdViewConditionTest, NullOutputIsRefused) {
  EXPECT_EQ(
      CdViewAppendCondition(*CdDBDialectFor("sqlite"), kCol, "x", nullptr, "3", false, 2, nullptr),
      kCdDBErrArgument);
}

TEST(CdViewConditionTest, RestrictToIdsNarrowsOrRefusesWithoutChange) {
  struct Case {
    std::string condition;
    std::vector<std::string> ids;
    int status;
    std::string result;
  };
  // Thirteen digits is one more than the twelve-character id that the cases accept; it is refused
  // with kCdDBErrIdLength.
  const std::string long_id(13, '1');
  // A non-empty condition is put in parentheses before "and ID in (...)", so its "or" cannot widen
  // the result. An empty condition gives the id list alone. Ids are quoted and joined by commas
  // without spaces. An id containing a quote, an overlong id or an empty list is refused, and the
  // condition stays as it was.
  const Case cases[] = {
      {"", {"000000000001"}, 0, "ID in ('000000000001')"},
      {"COL000000001='a' or COL000000001='b'",
       {"1", "2"},
       0,
       "(COL000000001='a' or COL000000001='b') and ID in ('1','2')"},
      {"x", {"1", "2'--"}, kCdDBErrIdUnsafe, "x"},
      {"x", {long_id}, kCdDBErrIdLength, "x"},
      {"x", {}, kCdDBErrArgument, "x"},
  };
  for (const Case& c : cases) {
    std::string condition = c.condition;
    // On failure, prints the expected condition next to the status mismatch.
    EXPECT_EQ(CdViewRestrictToIds(c.ids, &condition), c.status) << c.result;
    EXPECT_EQ(condition, c.result);
  }
  // A null condition pointer is refused with kCdDBErrArgument.
  EXPECT_EQ(CdViewRestrictToIds({"1"}, nullptr), kCdDBErrArgument);
}

// Rows of every column type; each condition must select exactly its rows on the backend.
class CdViewConditionDBTest : public cddbtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Nothing is created when the base setup skipped the backend or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    // Kept in table_ so that Select queries the same table the rows went into.
    table_ = Table("_TBL1");
    CreateTable(table_,
                "ID char(12) NOT NULL PRIMARY KEY, REGIST_DATE char(14), "
                "COL000000001 varchar(40), COL000000002 varchar(40), COL000000003 decimal(9), "
                "COL000000004 char(8), COL000000005 varchar(12), COL000000006 char(10), "
                "COL000000007 varchar(20)");
    // ID, REGIST_DATE, text, choices, number, date, user, attachment, single choice.
    const std::vector<std::vector<const char*>> rows = {
        {"r01", "20240101000000", "50%", "\tA\t\tB\t", "10", "20240101", "U1", "1", "x"},
        {"r02", "20240105235959", "500", "\tB\t", "20", "20240229", "O'Neil", nullptr, "y"},
        {"r03", "20240106000000", "50 percent", "\tA_\t", "-5", "20240301", "U2", "0", "x'y"},
        {"r04", nullptr, "a_b", "\tAx\t", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"r05", "20231231235959", "axb", "\t5%\t", "15", "20231231", "U1", "2", "x"},
        {"r06", "20240104120000", "c:\\dir", "\t50\t", "0", "20240105", "U3", "1", "y"},
        // Shift_JIS: "soft" in katakana, whose first character ends in the byte 0x5C.
        {"r07", "20240105000000", "\x83\x5c\x83\x74\x83\x67", "\t\x83\x5c\t", "7", "20240104", "U1",
         "0", "x"},
        {"r08", "20240107000000", "it's", "\tA\t", "100", "20240106", "U1", "1", "x"},
        {"r09", "20240105000000", "Ab\\", "\tc\t", "8", "20240105", "U1", "1", "x"},
    };
    for (const std::vector<const char*>& row : rows) {
      CdDB db(prefix_.c_str(), conn_->Dialect());
      db.SetTableName(table_.c_str());
      const char* columns[] = {"ID",           "REGIST_DATE",  "COL000000001",
                               "COL000000002", "COL000000003", "COL000000004",
                               "COL000000005", "COL000000006", "COL000000007"};
      for (size_t i = 0; i < row.size(); ++i) {
        // Index 4 is the decimal(9) column COL000000003; it is set with SetValue, and every other
        // column with SetStrValue.
        int rc = i == 4 ? db.SetValue(columns[i], row[i]) : db.SetStrValue(columns[i], row[i]);
        ASSERT_EQ(rc, 0);
      }
      // An insert failure prints the connection's error message.
      ASSERT_EQ(db.Insert(conn_.get(), nullptr, nullptr), 0) << conn_->GetErrorMessage();
    }
  }

  // The ids of the rows a condition selects, joined by " "; "error" and the status when it
  // cannot be built or run.
  std::string Select(const char* column, const char* value, const char* value2, const char* type,
                     bool like, int mode) {
    // Starts empty, so the appended condition is the whole WHERE clause; an empty condition such
    // as type "20" yields no WHERE and every row.
    std::string where;
    int rc =
        CdViewAppendCondition(conn_->Dialect(), column, value, value2, type, like, mode, &where);
    // A refused condition returns "error" and the status, so the mismatch message shows which
    // status came back.
    if (rc != 0) return "error " + std::to_string(rc);
    CdDB db(prefix_.c_str(), conn_->Dialect());
    // ORDER BY ID gives the ids in a fixed ascending order that the expected strings can match.
    std::string sql =
        "SELECT ID FROM " + table_ + (where.empty() ? "" : " WHERE " + where) + " ORDER BY ID";
    db.SetSQL(sql.c_str());
    rc = db.Select(conn_.get(), 0, 0);
    if (rc != 0) return "error " + std::to_string(rc) + " " + conn_->GetErrorMessage();
    std::string ids;
    // Rows are numbered from 1; column 0 is ID, the only selected column.
    for (int row = 1; row <= db.GetRowCount(); ++row) {
      const char* id = nullptr;
      if (db.GetValue(row, 0, &id) != 0) return "error";
      std::string trimmed(id);
      // ID is char(12), so "r01" may come back padded with blanks. Cutting trailing blanks makes
      // it comparable; an all-blank id becomes empty, because npos + 1 wraps to 0.
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      ids += (row > 1 ? " " : "") + trimmed;
    }
    return ids;
  }

  // The name of the fixture's table, set in SetUp.
  std::string table_;
};

// A condition and the ids it must select: ascending and separated by single spaces, or empty for
// none.
struct DBCase {
  const char* column;
  const char* value;
  const char* value2;
  const char* type;
  bool like;
  int mode;
  const char* ids;
};

// Column and type are printed directly, since every case gives them.
std::ostream& operator<<(std::ostream& os, const DBCase& c) {
  return os << "{" << c.column << ", " << Shown(c.value) << ", " << Shown(c.value2) << ", "
            << c.type << ", like " << c.like << ", mode " << c.mode << "}";
}

// Worked example: the dates "2024" to "202402" become 20240101 to 20240229. That admits r01, r02,
// r06, r07, r08 and r09, but not r03 (20240301), r05 (20231231) or r04 (null).
TEST_P(CdViewConditionDBTest, SelectsExactlyTheMatchingRows) {
  // Worked example: REGIST_DATE from 20240105 to 20240105 compares against '20240105      ' and
  // '20240105999999'. That admits r02 at 235959 and r07 and r09 at 000000. It rejects r06 on the
  // day before and r03 on the day after.
  const DBCase cases[] = {
      // The pattern characters of a value match only themselves.
      {"COL000000001", "50%", nullptr, "3", true, 2, "r01"},
      {"COL000000001", "50", nullptr, "3", true, 1, "r01 r02 r03"},
      {"COL000000001", "_", nullptr, "3", true, 2, "r04"},
      {"COL000000001", "a_", nullptr, "3", true, 1, "r04"},
      {"COL000000001", "\\", nullptr, "3", true, 2, "r06 r09"},
      {"COL000000001", "b\\", nullptr, "3", true, 2, "r09"},
      {"COL000000001", "\\d", nullptr, "3", true, 2, "r06"},
      {"COL000000001", "'", nullptr, "3", true, 2, "r08"},
      {"COL000000001", "\x83\x5c", nullptr, "3", true, 1, "r07"},
      {"COL000000001", "\x83\x74", nullptr, "3", true, 2, "r07"},
      {"COL000000001", "50%", nullptr, "3", false, 2, "r01"},
      {"COL000000001", "x", nullptr, "4", false, 0, "r05"},
      {"COL000000001", "%", nullptr, "23", false, 0, ""},
      // Any of the choices, each matched whole.
      {"COL000000002", "A", nullptr, "7", false, 2, "r01 r08"},
      {"COL000000002", "A\tB", nullptr, "7", false, 2, "r01 r02 r08"},
      {"COL000000002", "A_", nullptr, "7", false, 2, "r03"},
      {"COL000000002", "5%", nullptr, "7", false, 2, "r05"},
      {"COL000000002", "\x83\x5c", nullptr, "7", false, 2, "r07"},
      // Numbers.
      {"COL000000003", "8", "15", "5", false, 2, "r01 r05 r09"},
      {"COL000000003", "-5", "0", "5", false, 2, "r03 r06"},
      {"COL000000003", "9.5", "10.5", "5", false, 2, "r01"},
      {"COL000000003", "", "7", "5", false, 2, "r03 r06 r07"},
      {"COL000000003", "100", "", "5", false, 2, "r08"},
      // Dates: a missing value is blanks, below every date.
      {"COL000000004", "2024", "202402", "6", false, 2, "r01 r02 r06 r07 r08 r09"},
      {"COL000000004", "20240105", "", "6", false, 2, "r02 r03 r06 r08 r09"},
      {"COL000000004", "", "20240104", "6", false, 2, "r01 r04 r05 r07"},
      {"COL000000004", "2023", "2023", "6", false, 2, "r05"},
      // Date and time: the upper day includes every time of that day.
      {"REGIST_DATE", "20240105", "20240105", "12", false, 2, "r02 r07 r09"},
      {"REGIST_DATE", "", "20240104", "12", false, 2, "r01 r04 r05 r06"},
      {"REGIST_DATE", "20240106", "", "12", false, 2, "r03 r08"},
      // Users, attachments and single choices compare whole values.
      {"COL000000005", "O'Neil", nullptr, "18", false, 2, "r02"},
      {"COL000000005", "U1", nullptr, "18", false, 2, "r01 r05 r07 r08 r09"},
      {"COL000000006", "0", nullptr, "17", false, 2, "r02 r03 r04 r07"},
      {"COL000000006", "1", nullptr, "17", false, 2, "r01 r06 r08 r09"},
      {"COL000000007", "x'y", nullptr, "8", false, 2, "r03"},
      {"COL000000007", "y", nullptr, "9", false, 2, "r02 r06"},
      // No condition: every row.
      {"COL000000001", "x", nullptr, "20", false, 2, "r01 r02 r03 r04 r05 r06 r07 r08 r09"},
  };
  for (const DBCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(Select(c.column, c.value, c.value2, c.type, c.like, c.mode), c.ids);
  }
}

// Instantiates the parameterized fixture; without it, SelectsExactlyTheMatchingRows would never
// run.
CDDB_INSTANTIATE_BACKENDS(CdViewConditionDBTest);

}  // namespace
