/*
 * Checks how option text is shortened to at most sixty bytes, with ".." marking the cut, keeping
 * either the beginning or the end and never splitting a two-byte Shift_JIS character.
 */
#include "qvown/QVOWnOptionText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "あ" in Shift_JIS: two bytes whose halves must never be parted.
std::string TwoByte(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\x82\xa0";
  return text;
}

struct CutCase {
  const char* what;
  std::string text;
  std::string beginning;  // QVOWnKeep::kBeginning
  std::string end;        // QVOWnKeep::kEnd
};

// Worked case: "a" plus 30 two-byte characters is 61 bytes; keeping the beginning, a 60-byte cut
// would fall inside a character, so 59 bytes ("a" plus 29) are kept before "..".
TEST(QVOWnOptionTextTest, LongTextsKeepAtMostSixtyBytesOfWholeCharacters) {
  const std::string a60(60, 'a');
  const CutCase cases[] = {
      {"short text whole", "Sales", "Sales", "Sales"},
      {"sixty bytes whole", a60, a60, a60},
      {"sixty-one bytes cut", a60 + "b", a60 + "..", ".." + std::string(59, 'a') + "b"},
      {"sixty bytes of two-byte characters whole", TwoByte(30), TwoByte(30), TwoByte(30)},
      {"a cut inside a character at the end keeps one byte less", "a" + TwoByte(30),
       "a" + TwoByte(29) + "..", ".." + TwoByte(30)},
      {"a cut inside a character at the start keeps one byte less", TwoByte(30) + "a",
       TwoByte(30) + "..", ".." + TwoByte(29) + "a"},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(QVOWnOptionText(c.text.c_str(), QVOWnKeep::kBeginning), c.beginning) << c.what;
    EXPECT_EQ(QVOWnOptionText(c.text.c_str(), QVOWnKeep::kEnd), c.end) << c.what;
  }
}

TEST(QVOWnOptionTextTest, NullIsEmpty) {
  EXPECT_EQ(QVOWnOptionText(nullptr, QVOWnKeep::kBeginning), "");
  EXPECT_EQ(QVOWnOptionText(nullptr, QVOWnKeep::kEnd), "");
}

}  // namespace
