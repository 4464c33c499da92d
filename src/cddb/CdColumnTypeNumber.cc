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

// Numbers are stored in decimal(COLUMN_LEN): integers of at most COLUMN_LEN digits.
class NumberType : public CdColumnType {
 public:
  NumberType() : CdColumnType(kCdColumnNumber, "decimal", false) {}

  CdColumnCompare Compare() const override { return CdColumnCompare::kRange; }
  bool IsNumber() const override { return true; }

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

  int AppendCondition(const CdDBDialect& /*dialect*/, const char* column, const char* from,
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
    if (!low.empty()) *sql += std::string(column) + ">=" + low;
    if (!low.empty() && !high.empty()) *sql += " and ";
    if (!high.empty()) *sql += std::string(column) + "<=" + high;
    return kCdDBOk;
  }
};

}  // namespace

const CdColumnType& CdColumnTypeNumber() {
  static const NumberType type;
  return type;
}
