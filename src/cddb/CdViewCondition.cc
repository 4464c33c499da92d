#include "cddb/CdViewCondition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUDate.h"

namespace {

// "[" is a pattern character of SQL Server; the others escape it harmlessly.
constexpr const char* kLikeChars = "%_[";
constexpr const char* kDateBlanks = "        ";
constexpr const char* kDateTimeBlanks = "              ";

// Only the names the dictionary gives its columns may stand in the condition.
bool IsPhysicalColumnName(const char* column) {
  std::string name;
  for (long id = kCdColumnIdSeqno; id <= kCdColumnIdId; ++id) {
    if (CdColumnPhysicalName(id, &name) == 0 && name == column) return true;
  }
  int id = 0;
  return strncmp(column, "COL", 3) == 0 && CdColumnParseInt(column + 3, &id) == 0 &&
         CdColumnPhysicalName(id, &name) == 0 && name == column;
}

void AppendLike(const CdDBDialect& dialect, const char* column, const char* value, int mode,
                std::string* sql) {
  *sql += column;
  *sql += " like '";
  if (mode == kCdViewMatchContains) *sql += '%';
  CdDBEscape(dialect, value, sql, kLikeChars);
  *sql += "%'";
  *sql += dialect.LikeEscapeClause();
}

void AppendEquals(const CdDBDialect& dialect, const char* column, const char* value,
                  std::string* sql) {
  *sql += column;
  *sql += "='";
  CdDBEscape(dialect, value, sql);
  *sql += '\'';
}

// Each choice is stored between two tabs; a tab is never the second byte of a character.
void AppendChoices(const CdDBDialect& dialect, const char* column, const char* value,
                   std::string* sql) {
  const char* separator = "(";
  for (const char* choice = value; *choice != '\0';) {
    const char* tab = strchr(choice, '\t');
    size_t length = tab == nullptr ? strlen(choice) : static_cast<size_t>(tab - choice);
    if (length > 0) {
      *sql += separator;
      *sql += column;
      *sql += " like '%\t";
      CdDBEscape(dialect, std::string(choice, length).c_str(), sql, kLikeChars);
      *sql += "\t%'";
      *sql += dialect.LikeEscapeClause();
      separator = " or ";
    }
    choice += length;
    if (*choice == '\t') ++choice;
  }
  if (*separator != '(') *sql += ')';
}

// A number as it may stand in SQL: an optional minus, digits, optionally a point and digits;
// trailing blanks, tabs and line breaks are dropped. -1109 for anything else.
int ReadNumber(const char* text, std::string* number, long double* value) {
  std::string trimmed(text);
  size_t end = trimmed.find_last_not_of(" \t\r\n");
  trimmed.resize(end == std::string::npos ? 0 : end + 1);
  const char* p = trimmed.c_str();
  if (*p == '-') ++p;
  size_t digits = strspn(p, "0123456789");
  if (digits == 0) return kCdDBErrIdUnsafe;
  p += digits;
  if (*p == '.') {
    size_t fraction = strspn(p + 1, "0123456789");
    if (fraction == 0) return kCdDBErrIdUnsafe;
    p += 1 + fraction;
  }
  if (*p != '\0') return kCdDBErrIdUnsafe;
  *value = strtold(trimmed.c_str(), nullptr);
  *number = trimmed;
  return kCdDBOk;
}

int AppendNumberRange(const char* column, const char* from, const char* to, std::string* sql) {
  std::string low;
  std::string high;
  long double low_value = 0;
  long double high_value = 0;
  if (!CdDBIsEmptyText(from)) {
    int rc = ReadNumber(from, &low, &low_value);
    if (rc != 0) return rc;
  }
  if (!CdDBIsEmptyText(to)) {
    int rc = ReadNumber(to, &high, &high_value);
    if (rc != 0) return rc;
  }
  if (!low.empty() && !high.empty() && low_value > high_value) return kCdDBErrIdUnsafe;
  if (!low.empty()) *sql += std::string(column) + ">=" + low;
  if (!low.empty() && !high.empty()) *sql += " and ";
  if (!high.empty()) *sql += std::string(column) + "<=" + high;
  return kCdDBOk;
}

enum class FieldState { kMissing, kNumber, kInvalid };

// A field of a date value read from its fixed place: missing when the value is too short or
// the field is blank, invalid when it mixes digits and blanks.
FieldState ReadDateField(const char* value, size_t begin, size_t width, int* number) {
  size_t length = strlen(value);
  if (length <= begin) return FieldState::kMissing;
  std::string field(value + begin, std::min(width, length - begin));
  if (field.find_first_not_of(' ') == std::string::npos) return FieldState::kMissing;
  if (field.find(' ') != std::string::npos) return FieldState::kInvalid;
  *number = atoi(field.c_str());
  return FieldState::kNumber;
}

// One bound of a date range as "%04d%02d%02d", or empty for no bound. A missing month becomes
// January (lower) or December (upper), a missing day the first or the last of the month.
int DateBound(const char* value, bool upper, std::string* bound) {
  bound->clear();
  if (CdDBIsEmptyText(value)) return kCdDBOk;
  if (value[strspn(value, "0123456789 ")] != '\0') return kCdDBErrIdUnsafe;
  int year = 0;
  int month = 0;
  int day = 0;
  FieldState year_state = ReadDateField(value, 0, 4, &year);
  FieldState month_state = ReadDateField(value, 4, 2, &month);
  FieldState day_state = ReadDateField(value, 6, 2, &day);
  if (year_state != FieldState::kNumber) {
    bool blank = year_state == FieldState::kMissing && month_state == FieldState::kMissing &&
                 day_state == FieldState::kMissing;
    return blank ? kCdDBOk : kCdDBErrDateRange;
  }
  if (month_state != FieldState::kNumber || month < 1 || month > 12) {
    if (day_state != FieldState::kMissing) return kCdDBErrDateRange;
    month = upper ? 12 : 1;
  }
  if (day_state != FieldState::kNumber || day < 1 || day > 31) {
    day = upper ? DaysInMonth(year, month) : 1;
  }
  char text[16];
  snprintf(text, sizeof(text), "%04d%02d%02d", year, month, day);
  if (CheckDate(text) != 0) return kCdDBErrDateRange;
  *bound = text;
  return kCdDBOk;
}

// A missing value reads as blanks, which sort before every digit.
void AppendDateBound(const CdDBDialect& dialect, const char* column, bool date_time,
                     const char* comparison, const std::string& date, const char* time,
                     std::string* sql) {
  *sql += '(';
  *sql += dialect.IsNullFunction();
  *sql += '(';
  *sql += column;
  *sql += ", '";
  *sql += date_time ? kDateTimeBlanks : kDateBlanks;
  *sql += "')";
  *sql += comparison;
  *sql += '\'';
  *sql += date;
  if (date_time) *sql += time;
  *sql += "')";
}

int AppendDateRange(const CdDBDialect& dialect, const char* column, const char* from,
                    const char* to, bool date_time, std::string* sql) {
  std::string low;
  std::string high;
  int rc = DateBound(from, false, &low);
  if (rc != 0) return rc;
  rc = DateBound(to, true, &high);
  if (rc != 0) return rc;
  if (!low.empty() && !high.empty() && low > high) return kCdDBErrDateRange;
  if (!low.empty()) AppendDateBound(dialect, column, date_time, ">=", low, "      ", sql);
  if (!low.empty() && !high.empty()) *sql += " and ";
  if (!high.empty()) AppendDateBound(dialect, column, date_time, "<=", high, "999999", sql);
  return kCdDBOk;
}

int BuildCondition(const CdDBDialect& dialect, const char* column, const char* value,
                   const char* value2, int type, bool like, int mode, std::string* sql) {
  bool empty = CdDBIsEmptyText(value);
  switch (type) {
    case kCdColumnNumber:
      return AppendNumberRange(column, value, value2, sql);
    case kCdColumnDate:
    case kCdColumnDateTime:
      return AppendDateRange(dialect, column, value, value2, type == kCdColumnDateTime, sql);
    case kCdColumnText:
      if (empty) return kCdDBOk;
      if (!like) {
        AppendEquals(dialect, column, value, sql);
      } else if (mode == kCdViewMatchBegins || mode == kCdViewMatchContains) {
        AppendLike(dialect, column, value, mode, sql);
      } else {
        return kCdDBErrArgument;
      }
      return kCdDBOk;
    case kCdColumnTextArea:
    case kCdColumnLinkText:
    case kCdColumnCustomer:
    case kCdColumnSideText:
      if (!empty) AppendLike(dialect, column, value, kCdViewMatchContains, sql);
      return kCdDBOk;
    case kCdColumnCompanyCode:
      if (!empty) AppendLike(dialect, column, value, kCdViewMatchBegins, sql);
      return kCdDBOk;
    case kCdColumnMultiChoice:
      if (!empty) AppendChoices(dialect, column, value, sql);
      return kCdDBOk;
    case kCdColumnSingleChoice:
    case kCdColumnListChoice:
    case kCdColumnUser:
      if (!empty) AppendEquals(dialect, column, value, sql);
      return kCdDBOk;
    case kCdColumnAttachment:
    case kCdColumnAttachmentText:
      if (empty) return kCdDBOk;
      *sql += dialect.IsNullFunction();
      *sql += '(';
      *sql += column;
      *sql += ",'0')='";
      CdDBEscape(dialect, value, sql);
      *sql += '\'';
      return kCdDBOk;
    case kCdColumnPassword:
      return kCdDBOk;
    default:
      return kCdDBErrColumnType;
  }
}

}  // namespace

int CdViewAppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                          const char* value2, const char* column_type, bool like, int mode,
                          std::string* out) {
  int rc = kCdDBOk;
  int type = 0;
  if (column == nullptr || column_type == nullptr || out == nullptr) {
    rc = kCdDBErrArgument;
  } else if (!IsPhysicalColumnName(column)) {
    rc = kCdDBErrIdUnsafe;
  } else if (CdColumnParseInt(column_type, &type) != 0) {
    rc = kCdDBErrColumnType;
  } else {
    try {
      std::string sql;
      rc = BuildCondition(dialect, column, value, value2, type, like, mode, &sql);
      if (rc == 0) *out += sql;
    } catch (const std::bad_alloc&) {
      rc = kCdDBErrNoMemory;
    }
  }
  if (rc != 0) SetLastDBError(rc);
  return rc;
}
