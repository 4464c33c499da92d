#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// The text without trailing blanks, tabs and line breaks.
std::string Trimmed(const char* text) {
  std::string trimmed(text);
  size_t end = trimmed.find_last_not_of(" \t\r\n");
  trimmed.resize(end == std::string::npos ? 0 : end + 1);
  return trimmed;
}

// A number as it may stand in SQL: an optional minus, digits, optionally a point and digits.
// -1109 for anything else.
int ReadNumber(const char* text, std::string* number, long double* value) {
  std::string trimmed = Trimmed(text);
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

// A whole number: its sign and its digits without leading zeros ("0" for zero).
struct WholeNumber {
  bool negative = false;
  std::string digits;
};

// Reads an optional minus and at least one digit, followed by nothing but blanks, tabs and
// line breaks; false for anything else.
bool ReadWholeNumber(const std::string& text, WholeNumber* number) {
  std::string trimmed = Trimmed(text.c_str());
  const bool negative = !trimmed.empty() && trimmed[0] == '-';
  std::string digits = trimmed.substr(negative ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  number->negative = negative && digits != "0";
  number->digits = digits;
  return true;
}

// Below 0, 0 or above 0 as a is below, equal to or above b.
int CompareWholeNumbers(const WholeNumber& a, const WholeNumber& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  int magnitude = a.digits.size() < b.digits.size()   ? -1
                  : a.digits.size() > b.digits.size() ? 1
                                                      : a.digits.compare(b.digits);
  return a.negative ? -magnitude : magnitude;
}

// True when the column's attribute `name` holds a whole number that `number` lies beyond:
// above it for the upper limit, below it for the lower. A limit that is no number is none.
bool IsBeyondLimit(const CdColumn& column, const char* name, const WholeNumber& number,
                   bool upper) {
  std::string text;
  WholeNumber limit;
  if (CdColumnAttr(column.Get(CdColumnField::kColumnAttr).c_str(), name, 0, &text) != 0 ||
      !ReadWholeNumber(text, &limit)) {
    return false;
  }
  const int order = CompareWholeNumbers(number, limit);
  return upper ? order > 0 : order < 0;
}

// Numbers are stored in decimal(COLUMN_LEN): integers of at most COLUMN_LEN digits.
class NumberType : public CdColumnType {
 public:
  NumberType() : CdColumnType(kCdColumnNumber, "decimal", false) {}

  CdColumnCompare Compare() const override { return CdColumnCompare::kRange; }
  bool IsNumber() const override { return true; }
  const CdColumnKind& Kind() const override { return CdColumnKindNamed("number"); }

  // The length counts the text as stored: sign and digits, without the trailing blanks.
  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    if (value.empty()) return CheckMust(column, false);
    WholeNumber number;
    if (!ReadWholeNumber(value, &number)) return kCdDBErrNotNumber;
    const int rc = CheckLength(column, Trimmed(value.c_str()).size());
    if (rc != 0) return rc;
    if (IsBeyondLimit(column, "TLIMIT", number, true)) return kCdDBErrAboveLimit;
    if (IsBeyondLimit(column, "BLIMIT", number, false)) return kCdDBErrBelowLimit;
    return kCdDBOk;
  }

  int Normalize(const CdColumn& column, const char* text, std::string* value) const override {
    value->clear();
    if (CdDBIsEmptyText(text)) return kCdDBOk;
    std::string number = Trimmed(text);
    size_t start = number.find_first_not_of(' ');
    number.erase(0, start == std::string::npos ? number.size() : start);
    const char* digits = number.c_str() + (number[0] == '-' ? 1 : 0);
    size_t count = strspn(digits, "0123456789");
    if (count == 0 || digits[count] != '\0') return kCdDBErrNotNumber;
    long limit = atol(column.Get(CdColumnField::kColumnLen).c_str());
    if (limit > 0 && count > static_cast<size_t>(limit)) return kCdDBErrValueTooLong;
    *value = number;
    return kCdDBOk;
  }

  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* from,
                      const char* to, bool /*like*/, int /*mode*/,
                      std::string* sql) const override {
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
    const std::string operand = std::string(dialect.RangeColumnPrefix()) + column;
    if (!low.empty()) *sql += operand + ">=" + low;
    if (!low.empty() && !high.empty()) *sql += " and ";
    if (!high.empty()) *sql += operand + "<=" + high;
    return kCdDBOk;
  }
};

}  // namespace

const CdColumnType& CdColumnTypeNumber() {
  static const NumberType type;
  return type;
}
