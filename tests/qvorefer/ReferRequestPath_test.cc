/*
 * Checks that ReferQueryValue returns the first value of key fp, percent-decoded with + as space
 * and with the key decoded too. It must keep %00 as a NUL byte, leave a short escape as text, and
 * give empty when the key is absent.
 */
#include "qvorefer/ReferRequestPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string_literals::operator""s;

TEST(ReferRequestPathTest, DecodesTheFirstValueKeepingNulBytes) {
  struct Case {
    const char* query;
    std::string value;
  };
  const Case cases[] = {
      {"fp=attform%2Fkey%2Fatt0001.pdf&mt=x", "attform/key/att0001.pdf"},
      {"mt=a&fp=b&fp=c", "b"},
      {"f%70=encoded+name", "encoded name"},
      {"fp=a%00b", "a\0b"s},
      {"fp=%00", "\0"s},
      {"fp=a%000",
       "a\0"
       "0"s},
      {"fp=a%2%00", "a%2\0"s},
      {"fp=", ""},
      {"fp", ""},
      {"fpx=a&xfp=b", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReferQueryValue(c.query, "fp"), c.value) << c.query;
  }
}

}  // namespace
