#ifndef QVO_QVOBASE_QVOPWD_H_
#define QVO_QVOBASE_QVOPWD_H_

#include <cstddef>
#include <string>
#include <string_view>

// The suite's reversible scrambler, kept only as the codec of session ids (passwords are
// stored as one-way hashes elsewhere). Each plain byte b becomes two characters: with a
// random r in 0..2 and x = b rotated left by r bits, (r | 4) * 16 + (x & 15) and then
// (x >> 4) | 64, followed by one random filler character ("@" plus 0..61) when the first
// of the two is odd. Every character of a scrambled text lies between "@" and "}".
class QVOPwd {
 public:
  static constexpr size_t kMaxPlain = 255;      // longest plain text
  static constexpr size_t kMaxScrambled = 767;  // longest scrambled text accepted

  // Replaces *scrambled by the scrambled form of `plain`, its random choices drawn from
  // getrandom(2). -10001 for a plain text over kMaxPlain bytes, -10002 when no random
  // bytes can be had; *scrambled is empty on failure.
  [[nodiscard]] static int Scramble(std::string_view plain, std::string* scrambled);
  // Replaces *plain by the plain text of `scrambled`. -10001 for a text over kMaxScrambled
  // bytes, one that ends inside a character group, or one whose plain text would exceed
  // kMaxPlain bytes; *plain is empty on failure.
  [[nodiscard]] static int Unscramble(std::string_view scrambled, std::string* plain);
};

// Fills `size` bytes from getrandom(2), the system's secure random source. 0, or -10002
// when the source fails.
[[nodiscard]] int QVOSecureRandom(void* buffer, size_t size);

#endif  // QVO_QVOBASE_QVOPWD_H_
