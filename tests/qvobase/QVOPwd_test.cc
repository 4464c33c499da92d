#include "qvobase/QVOPwd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

// Checks the group structure of a scrambled text and counts what the draws chose.
void ExpectWellFormed(const std::string& scrambled, int rotations_seen[3], int* fillers_seen) {
  size_t i = 0;
  while (i < scrambled.size()) {
    auto first = static_cast<unsigned char>(scrambled[i]);
    ASSERT_GE(first, 0x40);
    ASSERT_LE(first, 0x6f);
    ASSERT_LT((first >> 4) & 3, 3);
    ++rotations_seen[(first >> 4) & 3];
    ASSERT_LT(i + 1, scrambled.size());
    auto second = static_cast<unsigned char>(scrambled[i + 1]);
    ASSERT_GE(second, 0x40);
    ASSERT_LE(second, 0x4f);
    i += 2;
    if ((first & 1) != 0) {
      ASSERT_LT(i, scrambled.size());
      auto filler = static_cast<unsigned char>(scrambled[i]);
      ASSERT_GE(filler, 64);
      ASSERT_LE(filler, 64 + 61);
      ++*fillers_seen;
      ++i;
    }
  }
}

TEST(QVOPwdTest, RoundTripOfRandomTexts) {
  std::mt19937 generator(20240305);
  std::uniform_int_distribution<int> length_of(0, 255);
  std::uniform_int_distribution<int> byte_of(1, 255);
  int rotations_seen[3] = {0, 0, 0};
  int fillers_seen = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string plain(static_cast<size_t>(round < 256 ? round : length_of(generator)), '\0');
    for (char& c : plain) c = static_cast<char>(byte_of(generator));
    std::string scrambled;
    ASSERT_EQ(QVOPwd::Scramble(plain, &scrambled), kNUOk);
    ASSERT_LE(scrambled.size(), QVOPwd::kMaxScrambled);
    ExpectWellFormed(scrambled, rotations_seen, &fillers_seen);
    std::string back;
    ASSERT_EQ(QVOPwd::Unscramble(scrambled, &back), kNUOk) << scrambled;
    ASSERT_EQ(back, plain) << "round " << round << " scrambled " << scrambled;
  }
  // The draws really vary: every rotation and the filler occurred.
  EXPECT_GT(rotations_seen[0], 0);
  EXPECT_GT(rotations_seen[1], 0);
  EXPECT_GT(rotations_seen[2], 0);
  EXPECT_GT(fillers_seen, 0);
}

// Texts worked out by hand from the scrambling rule, so that ids of other programs of the
// suite read the same.
TEST(QVOPwdTest, UnscramblesKnownTexts) {
  struct Case {
    std::string scrambled;
    std::string plain;
  };
  const Case cases[] = {
      {"", ""},
      {"@C", "0"},      // rotation 0, even: no filler
      {"RF", "1"},      // rotation 1
      {"dL", "1"},      // rotation 2
      {"AD}", "A"},     // odd first character: one filler
      {"AD@", "A"},     // whatever filler was drawn
      {"_O@", "\xff"},  // rotation 1 of all bits set
      {"b@", "\x80"},   // rotation 2 carries the high bit round
      {"@CRFdLAD}",
       "0"
       "11"
       "A"},  // groups follow each other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrambled);
    std::string plain = "stale";
    ASSERT_EQ(QVOPwd::Unscramble(c.scrambled, &plain), kNUOk);
    EXPECT_EQ(plain, c.plain);
  }
}

TEST(QVOPwdTest, RefusesOverlongAndCutTexts) {
  struct Case {
    const char* label;
    std::string scrambled;
  };
  std::string two_five_six;
  for (int i = 0; i < 256; ++i) two_five_six += "@C";
  const Case cases[] = {
      {"over 767 bytes", std::string(768, '@')}, {"unscrambles to 256 bytes", two_five_six},
      {"second character missing", "@"},         {"filler missing", "AD"},
      {"filler missing after a group", "@CAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string plain = "stale";
    EXPECT_EQ(QVOPwd::Unscramble(c.scrambled, &plain), kQVOErrArgument);
    EXPECT_EQ(plain, "");
  }

  std::string longest(QVOPwd::kMaxPlain, '0');
  std::string scrambled = "stale";
  EXPECT_EQ(QVOPwd::Scramble(longest + "0", &scrambled), kQVOErrArgument);
  EXPECT_EQ(scrambled, "");
  ASSERT_EQ(QVOPwd::Scramble(longest, &scrambled), kNUOk);
  std::string plain;
  ASSERT_EQ(QVOPwd::Unscramble(scrambled, &plain), kNUOk);
  EXPECT_EQ(plain, longest);
}

}  // namespace
