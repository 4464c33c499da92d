// The kind each column type is shown and edited as on the column setting page, and the type
// a new column of each kind gets.
#include "cddb/CdColumnKind.h"

#include <gtest/gtest.h>

#include <string>

#include "cddb/CdColumnType.h"

namespace {

TEST(CdColumnKindTest, EveryTypeIsShownAsItsKind) {
  const struct {
    int code;
    const char* kind;
  } cases[] = {
      {3, "string"},  {4, "string"},  {5, "number"},   {6, "dateymd"},
      {7, "check"},   {8, "radio"},   {9, "select"},   {12, "string"},
      {16, "file"},   {17, "file"},   {18, "seluser"}, {19, "string"},
      {20, "string"}, {22, "selcsm"}, {23, "string"},  {24, "string"},
  };
  for (const auto& c : cases) {
    const CdColumnType* type = CdFindColumnType(c.code);
    ASSERT_NE(type, nullptr) << c.code;
    EXPECT_STREQ(type->Kind().name, c.kind) << c.code;
    EXPECT_EQ(type->Kind().column_template, "qvocomcolumnset_" + std::string(c.kind) + ".html");
  }
}

TEST(CdColumnKindTest, ANewColumnOfAKindGetsATypeOfThatKindWithADataColumn) {
  int count = 0;
  const CdColumnKind* kinds = CdColumnKinds(&count);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i) {
    const CdColumnKind& kind = kinds[i];
    EXPECT_EQ(CdFindColumnKind(kind.name), &kind);
    for (int code : {kind.new_column_type, kind.multi_line_type}) {
      if (code == 0) continue;
      const CdColumnType* type = CdFindColumnType(code);
      ASSERT_NE(type, nullptr) << kind.name;
      EXPECT_EQ(&type->Kind(), &kind) << kind.name;
      // The table setting's OK could not add a column without one.
      EXPECT_NE(type->SqlType(), nullptr) << kind.name;
    }
    // A new column's own length passes the page's check.
    if (kind.longest_length > 0) {
      EXPECT_LE(kind.default_length, kind.longest_length) << kind.name;
    }
  }
  EXPECT_EQ(CdFindColumnKind("password"), nullptr);
  EXPECT_EQ(CdFindColumnKind(nullptr), nullptr);
}

}  // namespace
