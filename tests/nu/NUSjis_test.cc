#include "nu/NUSjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The classes of every byte, written out as ranges so that the table is read, not computed.
TEST(NUSjisTest, ByteClasses) {
  struct Range {
    int first;
    int last;
    bool lead;
    bool trail;
  };
  const Range ranges[] = {
      {0x00, 0x3F, false, false},  // controls, blank, digits, " $ & ' < = > and the like
      {0x40, 0x7E, false, true},   // @, letters, [ \ ] ^ _ ` { | } ~
      {0x7F, 0x7F, false, false},  // DEL
      {0x80, 0x80, false, true},  {0x81, 0x9F, true, true},
      {0xA0, 0xDF, false, true},  // 0xA1-0xDF are half-width katakana on their own
      {0xE0, 0xFC, true, true},   {0xFD, 0xFF, false, false},
  };
  int next = 0;
  for (const Range& range : ranges) {
    ASSERT_EQ(range.first, next) << "ranges must cover every byte in order";
    for (int byte = range.first; byte <= range.last; ++byte) {
      EXPECT_EQ(NUSjisIsLeadByte(static_cast<unsigned char>(byte)), range.lead) << byte;
      EXPECT_EQ(NUSjisIsTrailByte(static_cast<unsigned char>(byte)), range.trail) << byte;
    }
    next = range.last + 1;
  }
  EXPECT_EQ(next, 0x100);
}

TEST(NUSjisTest, CharLength) {
  struct Case {
    std::string text;
    size_t length;
  };
  const Case cases[] = {
      {"\x82\xA0", 2},                                    // "あ"
      {"\x95\x5C", 2},                                    // "表": the second byte is "\"
      {"\x83\x7C", 2},                                    // "ポ" : the second byte is "|"
      {"\xE0\x40", 2}, {"\xFC\xFC", 2}, {"\x81\x81", 2},  // a lead byte is also a trail byte
      {"\x82<", 1},                                       // a lead byte before markup stands alone
      {"\x82\"", 1},   {"\x82'", 1},    {"\x82\x3F", 1}, {"\x82\x7F", 1},
      {"\x82\xFD", 1}, {"\x82", 1},  // a lead byte at the end of the text
      {"\xA0\x40", 1}, {"\xFD\x40", 1}, {"\x80\x40", 1}, {"\xB1\x40", 1},  // half-width katakana
      {"a\x82", 1},
  };
  for (const Case& c : cases) {
    const char* at = c.text.c_str();
    EXPECT_EQ(NUSjisCharLength(at, at + c.text.size()), c.length)
        << ::testing::PrintToString(c.text);
    EXPECT_EQ(NUSjisCharLength(at), c.length) << ::testing::PrintToString(c.text);
  }
  // The end bounds the text even where a trail byte follows in memory.
  const char* pair = "\x82\xA0";
  EXPECT_EQ(NUSjisCharLength(pair, pair + 1), 1U);
  EXPECT_EQ(NUSjisCharLength(pair + 2), 1U);  // the terminating zero
}

}  // namespace
