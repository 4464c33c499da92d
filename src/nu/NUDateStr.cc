/*
 * Keeps a date as eight digits on top of NUFixedInt. Assign rewrites the slash and dash forms,
 * checks the result with CheckDate, and only then stores it; any failure clears the value. SetYmd
 * and the day-moving methods build a YYYYMMDD text and go back through the virtual Assign, so a
 * derived class's checks apply as well.
 */
#include "nu/NUDateStr.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nu/NUDate.h"
#include "nu/NUNumber.h"
#include "nu/NUStatus.h"

namespace {

// Reads "%d<sep>%d<sep>%d" into parts without scanf's undefined overflow; false unless all
// three numbers are there.
bool ReadThreeNumbers(const char* text, char separator, long parts[3]) {
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    // A sign is allowed but must be followed by a digit, so "+/3/5" fails.
    const char* digits = p + ((*p == '+' || *p == '-') ? 1 : 0);
    if (!isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    parts[i] = strtol(p, &end, 10);
    // strtol saturates at the long range; the clamps keep each part within int range.
    if (parts[i] > INT_MAX) parts[i] = INT_MAX;
    if (parts[i] < INT_MIN) parts[i] = INT_MIN;
    p = end;
    if (i < 2) {
      if (*p != separator) return false;
      ++p;
    }
  }
  return true;
}

// "Y/M/D" or "Y-M-D" shorter than 12 characters becomes "%04d%02d%02d"; other texts stay.
std::string NormaliseDateText(const char* text) {
  size_t length = strlen(text);
  for (char separator : {'/', '-'}) {
    // Slash is tried before dash. Texts of 12 or more characters are never rewritten.
    if (length >= 12 || strchr(text, separator) == nullptr) continue;
    long parts[3] = {0, 0, 0};
    if (!ReadThreeNumbers(text, separator, parts)) return text;
    NUString rewritten;
    // For example, "2024/3/5" becomes "20240305".
    if (rewritten.Format("%04ld%02ld%02ld", parts[0], parts[1], parts[2]) != kNUOk) return text;
    return rewritten.Str();
  }
  return text;
}

}  // namespace

int NUDateStr::Assign(const char* text) {
  if (text == nullptr || *text == '\0') {
    Clear();
    return kNUOk;
  }
  std::string date = NormaliseDateText(text);
  // Digits that are no date, such as "20240230", give -33; text such as "abc" gives -32.
  if (CheckDate(date.c_str()) != 0 || date.size() < 8) {
    Clear();
    return IsDigits(date.c_str()) ? kNUErrInvalidDate : kNUErrDateFormat;
  }
  if (NUFixedInt::Assign(date.c_str()) != kNUOk) {
    Clear();
    return kNUErrDateFormat;
  }
  return kNUOk;
}

int NUDateStr::SetYmd(const char* year, const char* month, const char* day) {
  auto empty = [](const char* text) { return text == nullptr || *text == '\0'; };
  if (empty(year) && empty(month) && empty(day)) {
    Clear();
    return kNUOk;
  }
  bool missing = empty(year) || empty(month) || empty(day);
  int rc = kNUOk;
  // Lengths are checked before digits, so a five-character year gives -30 even if it holds
  // letters.
  if (!missing && (strlen(year) > 4 || strlen(month) > 2 || strlen(day) > 2)) {
    rc = kNUErrTooLong;
  } else if (missing || !IsDigits(year) || !IsDigits(month) || !IsDigits(day)) {
    rc = kNUErrInvalidDate;
  }
  if (rc != kNUOk) {
    Clear();
    return rc;
  }
  NUString date;
  // The three parts are all digits at this point. "2024", "3" and "5" give "20240305".
  rc = date.Format("%04d%02d%02d", atoi(year), atoi(month), atoi(day));
  if (rc != kNUOk) return rc;
  return Assign(date.CStr());
}

int NUDateStr::Year() const { return IsEmpty() ? -1 : DateYear(CStr()); }
int NUDateStr::Month() const { return IsEmpty() ? -1 : DateMonth(CStr()); }
int NUDateStr::Day() const { return IsEmpty() ? -1 : DateDay(CStr()); }

int NUDateStr::PreviousDay() { return MoveDays(-1); }
int NUDateStr::NextDay() { return MoveDays(1); }

int NUDateStr::MoveDays(int days) {
  if (IsEmpty()) return kNUErrNotFixedDigits;
  NUString moved;
  int rc = ShiftDate(CStr(), days, &moved);
  // Every ShiftDate failure is reported as -31.
  if (rc != 0) return kNUErrNotFixedDigits;
  // Keeps the time part of a date-time value.
  std::string value = moved.Str() + std::string(CStr() + 8);
  // The virtual Assign checks the joined text again, for example the time range of a date-time.
  return Assign(value.c_str());
}
