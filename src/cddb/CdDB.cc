/*
 * CdDB builds SQL from a template whose %s markers take parameters, or from column and literal
 * pairs for insert, update and delete, and runs it on a CdDBConnection. A select leaves a header
 * list of column names and the held rows as NUNVLists, numbered from first_held_, which the Get,
 * Set, Find and Sort methods then read or reorder. Select fetches one page, skipped either by the
 * dialect or here, and calls Count when the size of the result is still open. Certain failure
 * statuses are also kept in one process-wide last error. Ids are twelve-character base-36 texts
 * made from the local time and stepped past the LAST_ID kept in the prefixed last-id system table.
 */
#include "cddb/CdDB.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"
#include "nu/NUSjis.h"
#include "nu/NUStatus.h"

namespace {

constexpr size_t kMaxPrefix = 63;
constexpr size_t kMaxTableName = 255;
constexpr size_t kMaxTemplate = 4095;
constexpr size_t kCountHead = 16;  // the blanks BuildSelect leaves for Count's select list
// Column ids may have at most this many characters; generated ids are padded to it and refused
// when longer.
constexpr size_t kIdLength = 12;
constexpr const char* kDigits36 = "0123456789abcdefghijklmnopqrstuvwxyz";

// Shared by every CdDB in the process and written only through SetLastDBError.
int g_last_db_error = 0;

// Keeps at most limit bytes, and strnlen reads no further than that; for example Cut("abcdef", 3)
// gives "abc", and null gives an empty text.
std::string Cut(const char* text, size_t limit) {
  if (text == nullptr) return std::string();
  return std::string(text, strnlen(text, limit));
}

// Position of the first `word` (ASCII letters without regard to case) at or after `from`,
// stepping over two-byte characters; npos when there is none.
size_t FindWord(const std::string& text, const char* word, size_t from) {
  size_t length = strlen(word);
  // Stepping by whole characters keeps a match from starting on the second byte of a two-byte
  // character.
  for (size_t i = from; i + length <= text.size(); i += NUSjisCharLength(text.c_str() + i)) {
    if (strncasecmp(text.c_str() + i, word, length) == 0) return i;
  }
  return std::string::npos;
}

// A column id stands bare in SQL: it must be an integer.
int CheckNumberId(const char* id) {
  if (id == nullptr) return kCdDBErrArgument;
  // Length is checked first and counts the minus sign, so a thirteen-character id reports
  // kCdDBErrIdLength even when it is all digits.
  if (strlen(id) > kIdLength) return kCdDBErrIdLength;
  const char* digits = id[0] == '-' ? id + 1 : id;
  // "-12" passes, while "", "-" and "12a" are refused as unsafe.
  if (digits[0] == '\0' || strspn(digits, "0123456789") != strlen(digits)) return kCdDBErrIdUnsafe;
  return kCdDBOk;
}

// The leading integer of a value; empty values sort before every number.
int CompareNumbers(const char* a, const char* b) {
  bool a_empty = CdDBIsEmptyText(a);
  bool b_empty = CdDBIsEmptyText(b);
  // Both empty gives 0; only a empty gives 0 - 1 = -1, so a sorts first; only b empty gives 1.
  if (a_empty || b_empty) return static_cast<int>(b_empty) - static_cast<int>(a_empty);
  // strtoll reads the leading integer, so "12abc" compares as 12 and a text with no digits as 0.
  long long x = strtoll(a, nullptr, 10);
  long long y = strtoll(b, nullptr, 10);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareTexts(const char* a, const char* b) {
  // Null compares as an empty text, and the result is brought to -1, 0 or 1 so CompareByKey can
  // negate it.
  int order = strcmp(a == nullptr ? "" : a, b == nullptr ? "" : b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Any status other than kNUOk, such as a column beyond the row, yields null, which both
// comparisons treat as empty.
const char* ValueOf(const NUNVList& row, int column) {
  const char* value = nullptr;
  if (row.GetValue(column, &value) != kNUOk) return nullptr;
  return value;
}

int CompareByKey(const NUNVList& a, const NUNVList& b, const CdDBSortKey& key) {
  const char* x = ValueOf(a, key.column);
  const char* y = ValueOf(b, key.column);
  // Kind 2 or -2 compares numbers and 1 or -1 compares texts, as Sort checks; a negative kind
  // reverses the order.
  int order = (key.kind == 2 || key.kind == -2) ? CompareNumbers(x, y) : CompareTexts(x, y);
  return key.kind < 0 ? -order : order;
}

// Only these write statuses update the last error; any other status leaves it unchanged.
bool RecordedOnWrite(int status) {
  return status == kCdDBErrConstraint || status == kCdDBErrTimeout ||
         status == kCdDBErrDuplicateKey || status == kCdDBErrTooLong ||
         status == kCdDBErrDeadlock || status == kCdDBErrNoRowUpdated;
}

}  // namespace

void SetLastDBError(int status) { g_last_db_error = status; }

int GetLastDBError() { return g_last_db_error; }

// The prefix is cut to kMaxPrefix bytes; it names the system tables used by the id methods.
CdDB::CdDB(const char* prefix, const CdDBDialect& dialect)
    : dialect_(dialect), prefix_(Cut(prefix, kMaxPrefix)) {}

CdDB::~CdDB() = default;

void CdDB::SetTableName(const char* name) { table_name_ = Cut(name, kMaxTableName); }

void CdDB::SetSQL(const char* sql) { sql_ = Cut(sql, kMaxTemplate); }

// A negative index sets every flag. An index at or past kQuoteFlags is ignored, so values at those
// positions are never escaped.
void CdDB::SetQuoteFlag(int index, bool quote) {
  if (index < 0) {
    std::fill(std::begin(quote_flags_), std::end(quote_flags_), quote);
  } else if (index < kQuoteFlags) {
    quote_flags_[index] = quote;
  }
}

// Values are appended after any held ones, and each flag is looked up by the value's position in
// the whole list, not in this call. Quoted values are escaped but not wrapped in quotes; the
// others go into the SQL exactly as given. If an add fails, the values added before it stay.
int CdDB::SetParams(std::initializer_list<const char*> values) {
  return CdDBGuarded([&] {
    // Values kept from earlier calls stay until ClearParams.
    if (params_ == nullptr) params_ = std::make_unique<NUNVList>();
    for (const char* value : values) {
      int index = params_->Count();
      std::string text;
      if (index < kQuoteFlags && quote_flags_[index]) {
        CdDBEscape(dialect_, value, &text);
      } else {
        text = value == nullptr ? "" : value;
      }
      int rc = params_->AddString(nullptr, text.c_str());
      if (rc != 0) return kCdDBErrNoMemory;
    }
    return kCdDBOk;
  });
}

// An empty text is handed to Execute as null by Select and Count.
void CdDB::SetBoundText(const char* text) { bound_text_ = text == nullptr ? "" : text; }

// The literal is stored as SQL text. Setting a column again replaces its literal in place, keeping
// the order the columns were first set. A null or empty literal becomes NULL in BuildInsert and
// BuildUpdate.
int CdDB::SetValue(const char* column, const char* literal) {
  if (column == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    if (values_ == nullptr) values_ = std::make_unique<NUNVList>();
    const char* old = nullptr;
    int length = literal == nullptr ? 0 : static_cast<int>(strlen(literal));
    // Find returns 1 when the column is already held.
    if (values_->Find(column, &old) == 1) {
      return values_->SetValueByName(column, literal, length) < 0 ? kCdDBErrNoMemory : kCdDBOk;
    }
    return values_->Add(column, literal, length) != 0 ? kCdDBErrNoMemory : kCdDBOk;
  });
}

// Null stays null and so becomes NULL, but "" turns into the literal '', which is not empty and
// therefore stores an empty text.
int CdDB::SetStrValue(const char* column, const char* text) {
  if (text == nullptr) return SetValue(column, nullptr);
  return CdDBGuarded([&] {
    std::string literal = "'";
    CdDBEscape(dialect_, text, &literal);
    literal += '\'';
    return SetValue(column, literal.c_str());
  });
}

void CdDB::ClearParams() { params_.reset(); }

void CdDB::ClearValues() { values_.reset(); }

// Each %s takes the next parameter in order; once the parameters run out, any further %s is copied
// literally, as is every other percent sign. The result starts with kCountHead blanks, so for the
// template "SELECT a FROM t WHERE b=%s" and the parameter 'x' it is sixteen blanks, then "SELECT a
// FROM t WHERE b='x'".
int CdDB::BuildSelect(std::string* sql) const {
  if (sql == nullptr) return kCdDBErrArgument;
  sql->clear();
  if (sql_.empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    sql->assign(kCountHead, ' ');
    int next = 0;
    int count = params_ == nullptr ? 0 : params_->Count();
    for (size_t i = 0; i < sql_.size(); ++i) {
      if (sql_[i] == '%' && i + 1 < sql_.size() && sql_[i + 1] == 's' && next < count) {
        const char* value = nullptr;
        static_cast<void>(params_->GetValue(next++, &value));
        *sql += value == nullptr ? "" : value;
        ++i;
      } else {
        *sql += sql_[i];
      }
    }
    return kCdDBOk;
  });
}

// Columns appear in the order they were set. For A='1' and B empty it gives INSERT INTO T (A,B)
// VALUES ('1',NULL).
int CdDB::BuildInsert(std::string* sql) const {
  if (sql == nullptr) return kCdDBErrArgument;
  sql->clear();
  if (table_name_.empty() || values_ == nullptr || values_->Count() == 0) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    std::string literals;
    *sql = "INSERT INTO " + table_name_ + " (";
    for (int i = 0; i < values_->Count(); ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      static_cast<void>(values_->GetName(i, &name));
      static_cast<void>(values_->GetValue(i, &value));
      if (i > 0) {
        *sql += ',';
        literals += ',';
      }
      *sql += name;
      literals += CdDBIsEmptyText(value) ? "NULL" : value;
    }
    *sql += ") VALUES (" + literals + ")";
    return kCdDBOk;
  });
}

// The where text is added as raw SQL, and an empty one updates every row of the table.
int CdDB::BuildUpdate(std::string* sql, const char* where) const {
  if (sql == nullptr) return kCdDBErrArgument;
  sql->clear();
  if (table_name_.empty() || values_ == nullptr || values_->Count() == 0) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    *sql = "UPDATE " + table_name_ + " SET ";
    for (int i = 0; i < values_->Count(); ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      static_cast<void>(values_->GetName(i, &name));
      static_cast<void>(values_->GetValue(i, &value));
      if (i > 0) *sql += ',';
      *sql += name;
      *sql += '=';
      *sql += CdDBIsEmptyText(value) ? "null" : value;
    }
    if (!CdDBIsEmptyText(where)) *sql += std::string(" WHERE ") + where;
    return kCdDBOk;
  });
}

// Needs only a table name, not values; without a where every row is deleted.
int CdDB::BuildDelete(std::string* sql, const char* where) const {
  if (sql == nullptr) return kCdDBErrArgument;
  sql->clear();
  if (table_name_.empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    *sql = "DELETE FROM " + table_name_;
    if (!CdDBIsEmptyText(where)) *sql += std::string(" WHERE ") + where;
    return kCdDBOk;
  });
}

// Turns the select into a count and returns the count, or a status, which callers such as Select
// tell apart by its sign. The count is cast to int.
int CdDB::Count(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBGuarded([&] {
    std::string sql;
    int rc = BuildSelect(&sql);
    if (rc != 0) return rc;
    size_t from = FindWord(sql, "FROM", kCountHead);
    if (from == std::string::npos) return kCdDBErrNothing;
    // "SELECT COUNT(*) " is exactly kCountHead characters, so the rest of the text keeps its
    // positions.
    sql.replace(0, kCountHead, "SELECT COUNT(*) ");
    // Blanks the original select list between the head and the first FROM.
    std::fill(sql.begin() + kCountHead, sql.begin() + static_cast<std::ptrdiff_t>(from), ' ');
    // ORDER BY is cut off together with everything after it.
    size_t order = FindWord(sql, "ORDER BY", kCountHead);
    if (order != std::string::npos) sql.resize(order);
    int64_t count = 0;
    rc = ReadCount(connection, sql, bound_text_.empty() ? nullptr : bound_text_.c_str(), &count);
    return rc != 0 ? rc : static_cast<int>(count);
  });
  return rc;
}

// Reads the first column of the first row as an integer. Timeouts and deadlocks during execution
// are recorded; once execution succeeds, the recordset is closed whether or not a value was read.
int CdDB::ReadCount(CdDBConnection* connection, const std::string& sql, const char* bound_text,
                    int64_t* count) {
  *count = 0;
  int rc = connection->Execute(sql.c_str(), bound_text, nullptr, nullptr, 0);
  if (rc != 0) {
    if (rc == kCdDBErrTimeout || rc == kCdDBErrDeadlock) SetLastDBError(rc);
    return rc;
  }
  const char* value = nullptr;
  size_t length = 0;
  // An empty result gives kCdDBErrNothing and leaves the count at 0.
  rc = connection->IsEOF() ? kCdDBErrNothing : connection->GetFieldValue(&value, &length, 0);
  if (rc == 0 && value != nullptr) *count = strtoll(value, nullptr, 10);
  static_cast<void>(connection->CloseRecordset());
  return rc;
}

// The header holds each field name as both its name and its value, which is what GetColumnIndex
// reads. rows_ is appended to, not cleared, so callers call FreeRows first. passed counts the rows
// skipped as well as those read. A page_size of 0 reads every row, and page_end tells whether a
// row was left after a full page.
int CdDB::ReadRows(CdDBConnection* connection, int skip, int page_size, int* passed, bool* page_end,
                   int null_column, std::vector<bool>* nulls) {
  int columns = connection->GetFieldCount();
  header_ = std::make_unique<NUNVList>(columns);
  for (int column = 0; column < columns; ++column) {
    const char* name = nullptr;
    int rc = connection->GetFieldName(&name, column);
    if (rc != 0) return rc;
    if (header_->AddString(name, name) != 0) return kCdDBErrNoMemory;
  }
  // The rows before the page are passed without reading their values.
  *passed = 0;
  for (; *passed < skip && !connection->IsEOF(); ++*passed) {
    int rc = connection->MoveNext();
    if (rc != 0) return rc;
  }
  if (page_size > 0) rows_.reserve(static_cast<size_t>(page_size));
  *page_end = false;
  while (!connection->IsEOF()) {
    // Stops before reading the row beyond the page, so rows_ never holds more than page_size rows.
    if (page_size > 0 && static_cast<int>(rows_.size()) == page_size) {
      *page_end = true;
      break;
    }
    auto row = std::make_unique<NUNVList>(columns);
    for (int column = 0; column < columns; ++column) {
      const char* value = nullptr;
      size_t length = 0;
      int rc = connection->GetFieldValue(&value, &length, column);
      if (rc != 0) return rc;
      // The null flag is taken before NULL becomes an empty text, since it cannot be told apart
      // afterwards. nulls gets one entry for each row read.
      if (nulls != nullptr && column == null_column) nulls->push_back(value == nullptr);
      // A NULL reads as an empty text.
      rc = row->Add(nullptr, value == nullptr ? "" : value, static_cast<int>(length));
      if (rc != 0) return kCdDBErrNoMemory;
    }
    rows_.push_back(std::move(row));
    ++*passed;
    int rc = connection->MoveNext();
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

// first_row and last_row are 1-based and inclusive; paging applies only when 1 <= first_row <=
// last_row, and otherwise every row is read and held from row 1.
int CdDB::Select(CdDBConnection* connection, int first_row, int last_row) {
  FreeRows();
  if (connection == nullptr) return kCdDBErrArgument;
  bool paging = first_row >= 1 && first_row <= last_row;
  int rc = CdDBGuarded([&] {
    std::string sql;
    int rc = BuildSelect(&sql);
    if (rc != 0) return rc;
    // Where the database skips the rows before the page, one row more than the page tells
    // whether more follow; elsewhere the rows are passed here.
    bool skipped_by_database =
        paging && dialect_.AppendPaging(first_row - 1, last_row - first_row + 2, &sql);
    rc = connection->Execute(sql.c_str(), bound_text_.empty() ? nullptr : bound_text_.c_str(),
                             nullptr, nullptr, 0);
    if (rc != 0) {
      if (rc == kCdDBErrTimeout || rc == kCdDBErrDeadlock) SetLastDBError(rc);
      return rc;
    }
    // Rows are skipped here only when the dialect did not skip them.
    int skip = paging && !skipped_by_database ? first_row - 1 : 0;
    int page_size = paging ? last_row - first_row + 1 : 0;
    int passed = 0;
    bool page_end = false;
    rc = ReadRows(connection, skip, page_size, &passed, &page_end);
    static_cast<void>(connection->CloseRecordset());
    if (rc != 0) return rc;
    first_held_ = paging ? first_row : 1;
    // passed then equals the number of the last row reached; if the database returns 7 rows for
    // rows 11 to 20, passed becomes 17 and fetched and total rows are 17.
    if (skipped_by_database) passed += first_row - 1;
    // Rows skipped by the database are not known to exist when none came after them.
    bool size_unknown = skipped_by_database && rows_.empty() && first_row > 1;
    if (!page_end && !size_unknown) {
      fetched_rows_ = total_rows_ = passed;
      return kCdDBOk;
    }
    // A full page, or a page beyond the end: the size of the result needs a count.
    int count = Count(connection);
    if (count < 0) return count;
    // With a count of 35 for rows 11 to 20, fetched_rows_ is 20 and total_rows_ is 35; a count of
    // 5 for a page starting at 11 leaves 5 and 5 with no rows held.
    fetched_rows_ = std::min(count, last_row);
    total_rows_ = std::max(count, fetched_rows_);
    return kCdDBOk;
  });
  // On any failure nothing stays held.
  if (rc != 0) FreeRows();
  return rc;
}

// Runs sql with params bound by the connection and holds every row it returns. first_row is the
// 0-based position of the first of them in the whole result, so 10 rows at first_row 20 are
// numbered 21 to 30, and total_rows_ becomes the larger of total and 30.
int CdDB::HoldPage(CdDBConnection* connection, const std::string& sql,
                   const std::vector<const char*>& params, int first_row, int total, bool reversed,
                   int null_column, std::vector<bool>* nulls) {
  FreeRows();
  if (nulls != nullptr) nulls->clear();
  if (connection == nullptr || first_row < 0) return kCdDBErrArgument;
  int rc = CdDBGuarded([&] {
    int rc =
        connection->Execute(sql.c_str(), nullptr, nullptr, params.empty() ? nullptr : params.data(),
                            static_cast<int>(params.size()));
    if (rc != 0) {
      if (rc == kCdDBErrTimeout || rc == kCdDBErrDeadlock) SetLastDBError(rc);
      return rc;
    }
    int passed = 0;
    bool page_end = false;
    rc = ReadRows(connection, 0, 0, &passed, &page_end, null_column, nulls);
    static_cast<void>(connection->CloseRecordset());
    if (rc != 0) return rc;
    if (reversed) {
      std::reverse(rows_.begin(), rows_.end());
      // Reversing both together keeps each null flag with its row.
      if (nulls != nullptr) std::reverse(nulls->begin(), nulls->end());
    }
    first_held_ = first_row + 1;
    fetched_rows_ = first_row + passed;
    total_rows_ = std::max(total, fetched_rows_);
    return kCdDBOk;
  });
  if (rc != 0) {
    FreeRows();
    if (nulls != nullptr) nulls->clear();
  }
  return rc;
}

// Passes a binary path and at most one long text to Execute; only statuses in RecordedOnWrite are
// recorded.
int CdDB::ExecuteWrite(CdDBConnection* connection, const std::string& sql, const char* binary_path,
                       const char* long_text) {
  const char* long_texts[] = {long_text};
  int rc = connection->Execute(sql.c_str(), nullptr, binary_path,
                               long_text == nullptr ? nullptr : long_texts,
                               long_text == nullptr ? 0 : 1);
  if (RecordedOnWrite(rc)) SetLastDBError(rc);
  return rc;
}

// Uses the values set so far; they stay set afterwards, so a different statement needs ClearValues
// first.
int CdDB::Insert(CdDBConnection* connection, const char* binary_path, const char* long_text) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql;
    int rc = BuildInsert(&sql);
    if (rc != 0) return rc;
    return ExecuteWrite(connection, sql, binary_path, long_text);
  });
}

// The where text goes in as raw SQL.
int CdDB::Update(CdDBConnection* connection, const char* where) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql;
    int rc = BuildUpdate(&sql, where);
    if (rc != 0) return rc;
    return ExecuteWrite(connection, sql, nullptr, nullptr);
  });
}

int CdDB::Delete(CdDBConnection* connection, const char* where) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql;
    int rc = BuildDelete(&sql, where);
    if (rc != 0) return rc;
    return ExecuteWrite(connection, sql, nullptr, nullptr);
  });
}

// Replaces the held template through SetSQL, so the earlier template is gone. The maximum is read
// as row 1, column 0.
int CdDB::SelectMax(CdDBConnection* connection, const char* column, const char* where) {
  if (connection == nullptr || CdDBIsEmptyText(column)) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql = std::string("SELECT MAX(") + column + ") FROM " + table_name_;
    if (!CdDBIsEmptyText(where)) sql += std::string(" WHERE ") + where;
    SetSQL(sql.c_str());
    return Select(connection, 0, 0);
  });
}

// The name of each entry in rows is a raw WHERE condition for its row, and its value is the row's
// order value; selected is looked up by the same names. A positive shift moves the selected rows
// toward earlier places. The order values stay at their places and the rows are reassigned to
// them. Any values set before the call go into every update it makes.
int CdDB::MoveRows(CdDBConnection* connection, const char* order_column, const NUNVList& rows,
                   const NUNVList& selected, int shift, bool numeric) {
  if (connection == nullptr || CdDBIsEmptyText(order_column) || shift == 0 || rows.Count() == 0) {
    return kCdDBErrArgument;
  }
  return CdDBGuarded([&] {
    int n = rows.Count();
    std::vector<bool> is_selected(static_cast<size_t>(n), false);
    int first = -1;
    int last = -1;
    for (int i = 0; i < n; ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      static_cast<void>(rows.GetName(i, &name));
      if (name == nullptr || selected.Find(name, &value) != 1) continue;
      is_selected[static_cast<size_t>(i)] = true;
      if (first < 0) first = i;
      last = i;
    }
    if (first < 0) return kCdDBErrArgument;
    // The first selected row stops at the first place, the last at the last place.
    int step = shift > 0 ? std::min(shift, first) : -std::min(-shift, n - 1 - last);
    if (step == 0) return kCdDBOk;
    // New order: each selected row at its place minus the step, the others filling the
    // remaining places in their order.
    std::vector<int> order(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      // With 4 rows, row 2 selected and step 1, row 2 takes place 1; the others then fill places
      // 0, 2 and 3 as rows 0, 1 and 3.
      if (is_selected[static_cast<size_t>(i)]) order[static_cast<size_t>(i - step)] = i;
    }
    int next_other = 0;
    for (int place = 0; place < n; ++place) {
      if (order[static_cast<size_t>(place)] >= 0) continue;
      while (is_selected[static_cast<size_t>(next_other)]) ++next_other;
      order[static_cast<size_t>(place)] = next_other++;
    }
    for (int place = 0; place < n; ++place) {
      int row = order[static_cast<size_t>(place)];
      // Rows that keep their place are not updated; in that example only row 2, which gets the
      // value of place 1, and row 1, which gets the value of place 2, are written.
      if (row == place) continue;
      const char* where = nullptr;
      const char* value = nullptr;
      static_cast<void>(rows.GetName(row, &where));
      static_cast<void>(rows.GetValue(place, &value));
      // Empty values go through SetValue so they become NULL instead of ''.
      int rc = numeric || CdDBIsEmptyText(value) ? SetValue(order_column, value)
                                                 : SetStrValue(order_column, value);
      if (rc != 0) return rc;
      rc = Update(connection, where);
      if (rc != 0) return rc;
    }
    return kCdDBOk;
  });
}

// Uses a separate CdDB so this object's values and rows are untouched. row_exists chooses between
// updating the row for this table and column id and inserting one. The column id is checked as an
// integer because it stands bare in the condition.
int CdDB::StoreLastId(CdDBConnection* connection, const char* table_id, const char* column_id,
                      const char* id, bool row_exists) {
  if (connection == nullptr || id == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  rc = CheckNumberId(column_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdDB ids(prefix_.c_str(), dialect_);
    ids.SetTableName((prefix_ + kCdSysTableLastId).c_str());
    int rc = ids.SetStrValue("LAST_ID", id);
    if (rc != 0) return rc;
    if (row_exists) {
      std::string where = std::string("TABLE_ID='") + table_id + "' and COLUMN_ID=" + column_id;
      return ids.Update(connection, where.c_str());
    }
    rc = ids.SetStrValue("TABLE_ID", table_id);
    if (rc == 0) rc = ids.SetValue("COLUMN_ID", column_id);
    if (rc != 0) return rc;
    return ids.Insert(connection, nullptr, nullptr);
  });
}

// The select carries the dialect's update lock hint and clause. The key-lock name is the prefix,
// "TM_LASTID:", the table id and the column id. With store false the id is returned without being
// recorded. *id is set only on success.
int CdDB::AllocateId(CdDBConnection* connection, const char* table_id, const char* column_id,
                     std::string* id, bool store) {
  if (connection == nullptr || id == nullptr) return kCdDBErrArgument;
  id->clear();
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  rc = CheckNumberId(column_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string sql = "SELECT LAST_ID FROM " + prefix_ + kCdSysTableLastId +
                      dialect_.UpdateLockHint() + " WHERE TABLE_ID='" + table_id +
                      "' and COLUMN_ID=" + column_id + dialect_.UpdateLockClause();
    std::string candidate;
    bool exists = false;
    int rc = NextIdFromRow(connection, sql, prefix_ + "TM_LASTID:" + table_id + ":" + column_id,
                           &candidate, &exists);
    if (rc != 0) return rc;
    if (store) {
      rc = StoreLastId(connection, table_id, column_id, candidate.c_str(), exists);
      if (rc != 0) return rc;
    }
    *id = candidate;
    return kCdDBOk;
  });
}

// Starts from the time-based id. When the stored LAST_ID has at least kIdLength characters and is
// not below the candidate, the candidate becomes the id after LAST_ID. Comparing with strcmp works
// for equal-length ids padded with '0', because ASCII digits sort before lowercase letters.
int CdDB::NextIdFromRow(CdDBConnection* connection, const std::string& select_sql,
                        const std::string& lock_key, std::string* id, bool* exists) const {
  int rc = MakeTimeId(id);
  if (rc != 0) return rc;
  CdDB last(prefix_.c_str(), dialect_);
  last.SetSQL(select_sql.c_str());
  rc = last.Select(connection, 0, 0);
  if (rc != 0) return rc;
  std::string key_lock;
  dialect_.KeyLockStatement(lock_key.c_str(), &key_lock);
  // A dialect with no key-lock statement skips this second attempt.
  if (last.GetRowCount() == 0 && !key_lock.empty()) {
    // Nothing was locked: the first allocations of a key wait for each other here, and
    // whoever comes second finds the row the first one inserted.
    rc = connection->Execute(key_lock.c_str(), nullptr, nullptr, nullptr, 0);
    if (rc == 0) rc = last.Select(connection, 0, 0);
    if (rc != 0) return rc;
  }
  *exists = last.GetRowCount() > 0;
  const char* last_id = nullptr;
  if (*exists) {
    // Row 1, column 0 is LAST_ID.
    rc = last.GetValue(1, 0, &last_id);
    if (rc != 0) return rc;
  }
  if (last_id != nullptr && strlen(last_id) >= kIdLength && strcmp(last_id, id->c_str()) >= 0) {
    NextId(last_id, id);
  }
  // An id stepped past the longest twelve-character id, such as "zzzzzzzzzzzz", becomes thirteen
  // characters and is refused.
  if (id->size() > kIdLength) return kCdDBErrIdTooLong;
  return kCdDBOk;
}

// Row 0 is the header; held rows are numbered from first_held_, and a number outside them gives
// null.
const NUNVList* CdDB::RowList(int row) const {
  if (row == 0) return header_.get();
  int index = row - first_held_;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<size_t>(index)].get();
}

// Names match the header case-insensitively; the result is a column index or a negative status.
int CdDB::GetColumnIndex(const char* name) const {
  if (header_ == nullptr) return kCdDBErrNothing;
  if (name == nullptr) return kCdDBErrNoColumn;
  for (int i = 0; i < header_->Count(); ++i) {
    const char* column = nullptr;
    static_cast<void>(header_->GetValue(i, &column));
    if (column != nullptr && strcasecmp(column, name) == 0) return i;
  }
  return kCdDBErrNoColumn;
}

int CdDB::GetValue(int row, int column, const char** value) const {
  if (value == nullptr) return kCdDBErrArgument;
  *value = nullptr;
  if (header_ == nullptr) return kCdDBErrNothing;
  // A row within fetched_rows_ that is not held passes this check but then returns
  // kNUListErrIndex.
  if (row < 0 || row > fetched_rows_) return kCdDBErrRowRange;
  const NUNVList* list = RowList(row);
  if (list == nullptr) return kNUListErrIndex;
  return list->GetValue(column, value);
}

// Returns 1 when found, 0 when there is no such column (with *value null), and a negative status
// otherwise.
int CdDB::GetValueByName(int row, const char* column, const char** value) const {
  if (value == nullptr) return kCdDBErrArgument;
  *value = nullptr;
  int index = GetColumnIndex(column);
  if (index == kCdDBErrNoColumn) return 0;
  if (index < 0) return index;
  int rc = GetValue(row, index, value);
  if (rc != 0) return rc;
  return 1;
}

// Changes only the held copy, not the database; row 0 changes the header.
int CdDB::SetValueAt(int row, int column, const char* text) {
  if (header_ == nullptr) return kCdDBErrNothing;
  if (row < 0 || row > fetched_rows_) return kCdDBErrRowRange;
  auto* list = const_cast<NUNVList*>(RowList(row));
  if (list == nullptr) return kNUListErrIndex;
  return list->SetValueAt(text, text == nullptr ? 0 : static_cast<int>(strlen(text)), column);
}

// Restores the numbering Select expects before it holds new rows.
void CdDB::FreeRows() {
  header_.reset();
  rows_.clear();
  first_held_ = 1;
  fetched_rows_ = 0;
  total_rows_ = 0;
}

// Compares exactly against held rows only and returns the number GetValue takes. A null text
// matches empty values, which is how NULLs are read.
int CdDB::FindRow(int column, const char* text) const {
  const char* wanted = text == nullptr ? "" : text;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const char* value = ValueOf(*rows_[i], column);
    if (value != nullptr && strcmp(value, wanted) == 0) return first_held_ + static_cast<int>(i);
  }
  return kCdDBErrNoSuchRow;
}

int CdDB::FindRowByName(const char* column, const char* text) const {
  int index = GetColumnIndex(column);
  if (index < 0) return index;
  return FindRow(index, text);
}

// Rows from begin must already be sorted by key; the result is one past the last row equal to
// rows_[begin].
size_t CdDB::FindRun(const CdDBSortKey& key, size_t begin, size_t end) const {
  size_t run_end = begin + 1;
  while (run_end < end && CompareByKey(*rows_[begin], *rows_[run_end], key) == 0) ++run_end;
  return run_end;
}

// Sorts by this key, then sorts each run of equal values by the next key. std::sort is not stable,
// so rows equal on every key end in no set order.
int CdDB::SortRange(const std::vector<CdDBSortKey>& keys, size_t key, size_t begin, size_t end) {
  const CdDBSortKey& sort_key = keys[key];
  std::sort(rows_.begin() + static_cast<std::ptrdiff_t>(begin),
            rows_.begin() + static_cast<std::ptrdiff_t>(end),
            [&sort_key](const std::unique_ptr<NUNVList>& a, const std::unique_ptr<NUNVList>& b) {
              return CompareByKey(*a, *b, sort_key) < 0;
            });
  if (key + 1 == keys.size()) return kCdDBOk;
  for (size_t run = begin; run < end;) {
    size_t run_end = FindRun(sort_key, run, end);
    if (run_end - run > 1) {
      int rc = SortRange(keys, key + 1, run, run_end);
      if (rc != 0) return rc;
    }
    run = run_end;
  }
  return kCdDBOk;
}

int CdDB::Sort(const std::vector<CdDBSortKey>& keys) {
  for (const CdDBSortKey& key : keys) {
    // Every key is checked before anything moves. A column beyond a row's width reads as null,
    // which sorts as empty.
    if (key.column < 0 || (key.kind != 1 && key.kind != -1 && key.kind != 2 && key.kind != -2)) {
      return kCdDBErrArgument;
    }
  }
  if (keys.empty() || rows_.size() < 2) return kCdDBOk;
  return SortRange(keys, 0, 0, rows_.size());
}

// Converts the leading decimal digits; any other character afterwards still fills out but returns
// kCdDBErrArgument. Input of 128 characters or more is refused. Empty or all-zero input gives "0".
int CdDB::ToBase36(const char* decimal, std::string* out) {
  if (out == nullptr) return kCdDBErrArgument;
  out->clear();
  if (decimal == nullptr || strlen(decimal) >= 128) return kCdDBErrArgument;
  size_t digit_count = strspn(decimal, "0123456789");
  std::string number(decimal, digit_count);
  // Long division of the decimal digit string by 36, least significant base-36 digit first.
  std::string reversed;
  while (!number.empty() && number.find_first_not_of('0') != std::string::npos) {
    std::string quotient;
    int remainder = 0;
    for (char digit : number) {
      remainder = remainder * 10 + (digit - '0');
      // Leading zeros of the quotient are dropped, so the digit string empties once the number is
      // used up. For "72": 72 / 36 gives quotient "2" and remainder 0, then "2" gives remainder 2,
      // which makes "20".
      if (!quotient.empty() || remainder / 36 != 0)
        quotient += static_cast<char>('0' + remainder / 36);
      remainder %= 36;
    }
    reversed += kDigits36[remainder];
    number = quotient;
  }
  if (reversed.empty()) reversed = "0";
  out->assign(reversed.rbegin(), reversed.rend());
  return decimal[digit_count] == '\0' ? kCdDBOk : kCdDBErrArgument;
}

// Increments the last character with carry in the order 0-9 then a-z: '9' becomes 'a', while 'z'
// or 'Z' becomes '0' and carries. Any other character moves to its next character code, so "0z"
// gives "10" and "zz" gives "100".
void CdDB::NextId(const char* id, std::string* out) {
  if (out == nullptr) return;
  *out = id == nullptr ? "" : id;
  for (size_t i = out->size(); i-- > 0;) {
    char& c = (*out)[i];
    if (c == 'z' || c == 'Z') {
      c = '0';
      continue;
    }
    c = c == '9' ? 'a' : static_cast<char>(c + 1);
    return;
  }
  // Every character carried: one digit more.
  out->insert(out->begin(), '1');
}

// The local time is written as YYYYMMDDhhmmss followed by 0001, converted to base 36 and padded on
// the left with '0' to kIdLength. Calls within the same second give the same text, which
// NextIdFromRow then steps past the stored LAST_ID. With a four-digit year the eighteen digits
// stay below 36 to the twelfth power, so the text has no more than twelve characters.
int CdDB::MakeTimeId(std::string* id) {
  if (id == nullptr) return kCdDBErrArgument;
  id->clear();
  time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return kCdDBErrArgument;
  char digits[64];
  snprintf(digits, sizeof(digits), "%04d%02d%02d%02d%02d%02d0001", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return CdDBGuarded([&] {
    std::string base36;
    int rc = ToBase36(digits, &base36);
    if (rc != 0) return rc;
    if (base36.size() < kIdLength) base36.insert(0, kIdLength - base36.size(), '0');
    *id = base36;
    return kCdDBOk;
  });
}
