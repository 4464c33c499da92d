#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUDate.h"
#include "nu/NUString.h"

namespace {

constexpr const char* kDateBlanks = "        ";
constexpr const char* kDateTimeBlanks = "              ";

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

bool IsDigits(const char* text) {
  return text != nullptr && text[0] != '\0' && text[strspn(text, "0123456789")] == '\0';
}

// Dates are kept as 8 digits (6) or 14 digits with the time (12), blanks where a part was not
// chosen; searched as ranges over whole days.
class DateType : public CdColumnType {
 public:
  DateType(int code, const char* sql_type, int parts, const char* kind)
      : CdColumnType(code, sql_type, false), parts_(parts), kind_(kind) {}
  const CdColumnKind& Kind() const override { return CdColumnKindNamed(kind_); }

  CdColumnCompare Compare() const override { return CdColumnCompare::kRange; }

  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    if (IsBlank(value)) return CheckMust(column, false);
    return IsStoredForm(value) ? kCdDBOk : kCdDBErrBadDate;
  }

  int Normalize(const CdColumn& /*column*/, const char* text, std::string* value) const override {
    value->clear();
    if (CdDBIsEmptyText(text) || IsBlank(text)) return kCdDBOk;
    if (!IsStoredForm(text)) return kCdDBErrValueTooLong;
    *value = text;
    return kCdDBOk;
  }

  // Year "%04d" (TYPE 2: "20%02d"), the other parts "%02d"; a part that is no number is
  // kept as "%4.4s" or "%2.2s", so that a missing part leaves blanks.
  int ReadPosted(const CdColumn& column, const std::string& name, const char* suffix,
                 const CdPostedValue& posted, const CdPasswordHash& /*hash*/, std::string* value,
                 bool* changed) const override {
    *changed = true;
    value->clear();
    bool short_year = TwoDigitYears(column);
    for (int part = 1; part <= parts_; ++part) {
      const char* text = posted(CdColumnFieldName(name, suffix, part));
      if (text == nullptr) text = "";
      char piece[16];
      if (IsDigits(text)) {
        int number = atoi(std::string(text, std::min<size_t>(strlen(text), 9)).c_str());
        const char* format = part > 1 ? "%02d" : short_year ? "20%02d" : "%04d";
        snprintf(piece, sizeof(piece), format, number);
      } else {
        snprintf(piece, sizeof(piece), part == 1 ? "%4.4s" : "%2.2s", text);
      }
      *value += piece;
    }
    if (value->find_first_not_of(' ') == std::string::npos) value->clear();
    return kCdDBOk;
  }

  // "Y/M/D" or "Y-M-D" (and " h:m:s" for date and time); other texts are stored as they came.
  int ConvertImport(const CdColumn& column, const char* text, const CdPasswordHash& /*hash*/,
                    std::string* value, bool* made) const override {
    value->clear();
    *made = false;
    if (CdDBIsEmptyText(text) || strlen(text) > (parts_ == 3 ? 10U : 19U)) return kCdDBOk;
    int n[6] = {0, 0, 0, 0, 0, 0};
    const char* format = nullptr;
    if (strchr(text, '/') != nullptr) {
      format = "%d/%d/%d %d:%d:%d";
    } else if (strchr(text, '-') != nullptr) {
      format = "%d-%d-%d %d:%d:%d";
    } else {
      return kCdDBOk;
    }
    // NOLINTNEXTLINE(cert-err34-c): parts that cannot be read stay 0 on purpose
    if (sscanf(text, format, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) < 0) return kCdDBOk;
    if (TwoDigitYears(column)) n[0] += 2000;
    char made_text[64];
    if (parts_ == 3) {
      snprintf(made_text, sizeof(made_text), "%04d%02d%02d", n[0], n[1], n[2]);
    } else {
      snprintf(made_text, sizeof(made_text), "%04d%02d%02d%02d%02d%02d", n[0], n[1], n[2], n[3],
               n[4], n[5]);
    }
    *value = made_text;
    *made = true;
    return kCdDBOk;
  }

  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* from,
                      const char* to, bool /*like*/, int /*mode*/,
                      std::string* sql) const override {
    std::string low;
    std::string high;
    int rc = DateBound(from, false, &low);
    if (rc != 0) return rc;
    rc = DateBound(to, true, &high);
    if (rc != 0) return rc;
    if (!low.empty() && !high.empty() && low > high) return kCdDBErrDateRange;
    // A missing value fails a lower bound whether it reads as NULL or as blanks; compared as
    // it is, the column lets the planner weigh the range by what it knows of the values.
    const bool bare = !low.empty();
    if (!low.empty()) AppendBound(dialect, column, bare, ">=", low, "      ", sql);
    if (!low.empty() && !high.empty()) *sql += " and ";
    if (!high.empty()) AppendBound(dialect, column, bare, "<=", high, "999999", sql);
    return kCdDBOk;
  }

  // "Y/M/D" and " h:m:s", the stored digits as they are.
  // A date without PREVAL starts as today, a date and time as now.
  int EntryDefault(const CdColumn& column, std::string* value) const override {
    *value = column.Get(CdColumnField::kPreVal);
    if (!value->empty()) return kCdDBOk;
    NUString now;
    const int rc = parts_ == 6 ? Now(&now, true) : Today(&now, true);
    if (rc != 0) return rc;
    value->assign(now.CStr());
    return kCdDBOk;
  }

  std::string ExportText(const CdColumn& /*column*/, const char* value) const override {
    std::string stored = value == nullptr ? "" : value;
    if (stored.empty()) return stored;
    stored.resize(Length(), ' ');
    std::string text = stored.substr(0, 4) + "/" + stored.substr(4, 2) + "/" + stored.substr(6, 2);
    if (parts_ == 6) {
      text += " " + stored.substr(8, 2) + ":" + stored.substr(10, 2) + ":" + stored.substr(12, 2);
    }
    return text;
  }

 private:
  size_t Length() const { return parts_ == 3 ? 8 : 14; }

  // Nothing entered: no text, or blanks in every place.
  bool IsBlank(const std::string& text) const {
    return text.empty() || text == std::string(Length(), ' ');
  }

  // A calendar date "YYYYMMDD" after year 0, with the time "hhmmss" for a date and time; the
  // parts of the time may be left blank from the end (an hour alone, or an hour and minute).
  bool IsStoredForm(const std::string& text) const {
    if (text.size() != Length() || CheckDate(text.c_str()) != 0 || DateYear(text.c_str()) == 0) {
      return false;
    }
    bool left_blank = false;
    for (size_t at = 8; at < Length(); at += 2) {
      const std::string part = text.substr(at, 2);
      if (part == "  ") {
        left_blank = true;
      } else if (left_blank || !IsDigits(part.c_str())) {
        return false;
      }
    }
    const char* time = text.c_str() + 8;
    return TimeHour(time) <= 23 && TimeMinute(time) <= 59 && TimeSecond(time) <= 59;
  }

  static bool TwoDigitYears(const CdColumn& column) {
    std::string type;
    return CdColumnAttr(column.Get(CdColumnField::kColumnAttr).c_str(), "TYPE", 0, &type) == 0 &&
           type == "2";
  }

  // A missing value reads as blanks, which sort before every digit; a bare bound compares
  // the column itself, for a range whose lower bound leaves missing values out anyway.
  void AppendBound(const CdDBDialect& dialect, const char* column, bool bare,
                   const char* comparison, const std::string& date, const char* time,
                   std::string* sql) const {
    *sql += '(';
    if (bare) {
      *sql += dialect.RangeColumnPrefix();
      *sql += column;
    } else {
      *sql += dialect.IsNullFunction();
      *sql += '(';
      *sql += column;
      *sql += ", '";
      *sql += parts_ == 6 ? kDateTimeBlanks : kDateBlanks;
      *sql += "')";
    }
    *sql += comparison;
    *sql += '\'';
    *sql += date;
    if (parts_ == 6) *sql += time;
    *sql += "')";
  }

  int parts_;
  const char* kind_;
};

}  // namespace

const CdColumnType& CdColumnTypeDate() {
  static const DateType type(kCdColumnDate, "char", 3, "dateymd");
  return type;
}

// Kept in no data column of its own: it cannot be added to a table.
const CdColumnType& CdColumnTypeDateTime() {
  static const DateType type(kCdColumnDateTime, nullptr, 6, "string");
  return type;
}
