#ifndef QVO_NU_NUDATETIMESTR_H_
#define QVO_NU_NUDATETIMESTR_H_

#include <cstdint>

#include "nu/NUDateStr.h"

// A date and time as fourteen digits YYYYMMDDhhmmss, or empty.
class NUDateTimeStr : public NUDateStr {
 public:
  NUDateTimeStr() : NUDateStr(kCapacity) {}

  // 0 for empty or a valid value (hour up to 24); -30 too long; -31 otherwise (cleared).
  [[nodiscard]] int Assign(const char* text) override;

  // Time fields of the value; -1 when the string is empty.
  int Hour() const;
  int Minute() const;
  int Second() const;

 private:
  static constexpr uint32_t kCapacity = 15;
};

#endif  // QVO_NU_NUDATETIMESTR_H_
