/*
 * Assigns through NUString, then clears the text unless it is empty or exactly capacity - 1
 * decimal digits.
 */
#include "nu/NUFixedInt.h"

#include "nu/NUNumber.h"
#include "nu/NUStatus.h"

int NUFixedInt::Assign(const char* text) {
  int rc = NUString::Assign(text);
  if (rc != kNUOk) {
    Clear();
    return rc;
  }
  if (IsEmpty()) return kNUOk;
  if (Length() != fixed_capacity() - 1 || !IsDigits(CStr())) {
    Clear();
    return kNUErrNotFixedDigits;
  }
  return kNUOk;
}
