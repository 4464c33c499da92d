/*
 * Implements the scrambler and the random source it draws from. Scramble takes all its random
 * bytes in one QVOSecureRandom call, two per plain byte, while Unscramble needs no randomness: the
 * rotation sits in bits 4-5 of each group's first character, and the group's length follows from
 * that character's lowest bit.
 */
#include "qvobase/QVOPwd.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

uint8_t RotateLeft(uint8_t byte, int bits) {
  // The "& 7" turns a rotation by 0 into a shift by 0 rather than by 8, so the byte comes back
  // unchanged.
  return static_cast<uint8_t>((byte << bits) | (byte >> ((8 - bits) & 7)));
}

uint8_t RotateRight(uint8_t byte, int bits) {
  return static_cast<uint8_t>((byte >> bits) | (byte << ((8 - bits) & 7)));
}

}  // namespace

int QVOSecureRandom(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  // getrandom may return fewer bytes than asked, so it is called until all are filled; EINTR is
  // retried, and a result of 0 fails instead of looping forever.
  while (done < size) {
    ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kQVOErrSessionId;
    done += static_cast<size_t>(got);
  }
  return kNUOk;
}

int QVOPwd::Scramble(std::string_view plain, std::string* scrambled) {
  scrambled->clear();
  if (plain.size() > kMaxPlain) return kQVOErrArgument;
  // Two draws per byte: the rotation and the filler.
  unsigned char draws[2 * kMaxPlain] = {};
  int rc = QVOSecureRandom(draws, 2 * plain.size());
  if (rc != kNUOk) return rc;
  scrambled->reserve(3 * plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    int rotation = draws[2 * i] % 3;
    uint8_t x = RotateLeft(static_cast<uint8_t>(plain[i]), rotation);
    // For 'A' (0x41) with r = 1: x = 0x82, first = 5 * 16 + 2 = 82 ('R'), which is even, so no
    // filler follows; second = 8 | 64 = 72 ('H').
    auto first = static_cast<char>((rotation | 4) * 16 + (x & 15));
    *scrambled += first;
    *scrambled += static_cast<char>((x >> 4) | 64);
    if ((first & 1) != 0) *scrambled += static_cast<char>(64 + draws[2 * i + 1] % 62);
  }
  return kNUOk;
}

int QVOPwd::Unscramble(std::string_view scrambled, std::string* plain) {
  plain->clear();
  if (scrambled.size() > kMaxScrambled) return kQVOErrArgument;
  size_t i = 0;
  while (i < scrambled.size()) {
    auto first = static_cast<uint8_t>(scrambled[i]);
    size_t group = (first & 1) != 0 ? 3 : 2;
    // Checked before the second character is read and before a byte is added past kMaxPlain.
    if (scrambled.size() - i < group || plain->size() == kMaxPlain) {
      plain->clear();
      return kQVOErrArgument;
    }
    auto second = static_cast<uint8_t>(scrambled[i + 1]);
    // Reverses the example: (72 & 15) * 16 + (82 & 15) = 130 = 0x82, and rotating right by (82 >>
    // 4) & 3 = 1 gives 0x41.
    auto x = static_cast<uint8_t>((second & 15) * 16 + (first & 15));
    *plain += static_cast<char>(RotateRight(x, (first >> 4) & 3));
    i += group;
  }
  return kNUOk;
}
