#ifndef QVO_NU_NUFIXEDINT_H_
#define QVO_NU_NUFIXEDINT_H_

#include <cstdint>

#include "nu/NUString.h"

// A text of exactly capacity - 1 decimal digits, or empty. A failed assignment clears it.
class NUFixedInt : public NUString {
 public:
  explicit NUFixedInt(uint32_t capacity) : NUString(capacity) {}

  // 0 for an empty text or exactly capacity - 1 digits; -30 too long; -31 otherwise.
  [[nodiscard]] int Assign(const char* text) override;
};

#endif  // QVO_NU_NUFIXEDINT_H_
