/*
 * Plain-text number helpers: a digit test, thousands-grouped formatting through NUString,
 * validation of grouped number texts, and rounded integer division.
 */
#include "nu/NUNumber.h"

#include <cmath>
#include <cstring>
#include <string>

#include "nu/NUStatus.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsDigits(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!IsDigit(*p)) return false;
  }
  return true;
}

int FormatNumber(NUString* out, double value, int decimals) {
  if (out == nullptr) return kNUErrArgument;
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  NUString plain;
  // The absolute value is formatted so the grouping loop sees only digits; the sign comes from
  // value. For 1234567.891 with 2 decimals: "1234567.89", commas before i = 1 and 4, giving
  // "1,234,567.89".
  int rc = plain.Format("%.*f", decimals, std::fabs(value));
  if (rc != 0) return rc;
  const std::string& digits = plain.Str();
  size_t integer_end = digits.find('.');
  if (integer_end == std::string::npos) integer_end = digits.size();
  std::string grouped = value < 0 ? "-" : "";
  for (size_t i = 0; i < integer_end; ++i) {
    if (i > 0 && (integer_end - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  grouped.append(digits, integer_end, std::string::npos);
  return out->AssignN(grouped.c_str(), grouped.size());
}

int CheckNumberText(const char* text, int flag) {
  if (text == nullptr || *text == '\0') return flag < 0 ? -2 : 0;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  size_t length = strlen(p);
  // A leading comma would pass the loop whenever the length is a multiple of four, as in ",123",
  // so it is rejected here.
  if (length == 0 || *p == ',') return -1;
  bool grouped = strchr(p, ',') != nullptr;
  for (size_t i = 0; i < length; ++i) {
    // With separators, a comma stands exactly where a group of three digits ends.
    bool comma_place = grouped && (length - i) % 4 == 0;
    if (comma_place ? p[i] != ',' : !IsDigit(p[i])) return -1;
  }
  return 0;
}

long RoundedRatio(long a, long b) {
  if (b == 0) return 0;
  // Halves round toward positive infinity: 5 / 2 gives 3, -5 / 2 gives -2.
  return static_cast<long>(std::floor(static_cast<double>(a) / static_cast<double>(b) + 0.5));
}
