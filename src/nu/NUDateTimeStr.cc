/*
 * Checks fourteen-digit date-times. NUFixedInt's own Assign stores the digits, then the date part
 * goes through CheckDate and the time fields through range tests; the value is cleared on failure.
 */
#include "nu/NUDateTimeStr.h"

#include "nu/NUDate.h"
#include "nu/NUStatus.h"

int NUDateTimeStr::Assign(const char* text) {
  // A date-time takes only its fourteen digits, none of the date's "Y/M/D" forms.
  int rc = NUFixedInt::Assign(text);  // NOLINT(bugprone-parent-virtual-call)
  if (rc != kNUOk) return rc;
  if (IsEmpty()) return kNUOk;
  const char* time = CStr() + 8;
  // Hour 24 passes, so "20240101240000" is kept.
  if (CheckDate(CStr()) != 0 || TimeHour(time) >= 25 || TimeMinute(time) >= 60 ||
      TimeSecond(time) >= 60) {
    Clear();
    return kNUErrNotFixedDigits;
  }
  return kNUOk;
}

int NUDateTimeStr::Hour() const { return IsEmpty() ? -1 : TimeHour(CStr() + 8); }
int NUDateTimeStr::Minute() const { return IsEmpty() ? -1 : TimeMinute(CStr() + 8); }
int NUDateTimeStr::Second() const { return IsEmpty() ? -1 : TimeSecond(CStr() + 8); }
