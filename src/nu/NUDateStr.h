#ifndef QVO_NU_NUDATESTR_H_
#define QVO_NU_NUDATESTR_H_

#include <cstdint>

#include "nu/NUFixedInt.h"

// A date as eight digits YYYYMMDD, or empty.
class NUDateStr : public NUFixedInt {
 public:
  NUDateStr() : NUFixedInt(kCapacity) {}

  // Empty clears (0). "Y/M/D" and "Y-M-D" (under 12 characters) are rewritten as YYYYMMDD.
  // -33 for digits that are no date, -32 for any other text; failures clear the string.
  [[nodiscard]] int Assign(const char* text) override;
  // From year, month and day texts: all empty 0; one empty -33; a year over 4 or a month
  // or day over 2 characters -30; non-digits -33; then as Assign.
  [[nodiscard]] virtual int SetYmd(const char* year, const char* month, const char* day);

  // Fields of the value; -1 when the string is empty.
  int Year() const;
  int Month() const;
  int Day() const;

  // Moves the date one day back or forward; -31 when the string is empty.
  [[nodiscard]] int PreviousDay();
  [[nodiscard]] int NextDay();

 protected:
  explicit NUDateStr(uint32_t capacity) : NUFixedInt(capacity) {}

 private:
  static constexpr uint32_t kCapacity = 9;
  int MoveDays(int days);
};

#endif  // QVO_NU_NUDATESTR_H_
