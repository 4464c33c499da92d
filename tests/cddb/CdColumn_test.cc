/*
 * Tests the helpers that place column metadata into SQL and the CdColumn record itself. Covered
 * are physical names from column ids, SQL types and attachment tables per type code, and the
 * checks on table ids and column names before they stand in SQL. Also covered are the building of
 * table names, integer parsing, and field length limits that never split a two-byte character. The
 * rest is copying of a record and lookup of named display attributes.
 */
#include "cddb/CdColumn.h"

#include <gtest/gtest.h>

#include <string>

#include "cddb/CdColumnType.h"
#include "cddb/CdDBStatus.h"

namespace {

// Ids -1 to -6 name the system columns. Ids 1 to 999999999 become COL plus nine zero-padded
// digits, so 10 gives COL000000010. Zero, -7 and 1000000000 give kCdDBErrArgument and clear the
// name.
TEST(CdColumnTest, PhysicalNamesOfColumnIds) {
  struct Case {
    long id;
    int status;
    const char* name;
  } cases[] = {
      {-1, kCdDBOk, "ID"},
      {-2, kCdDBOk, "REGIST_DATE"},
      {-3, kCdDBOk, "UPDATE_DATE"},
      {-4, kCdDBOk, "UPDATE_USER_NM"},
      {-5, kCdDBOk, "UPDATE_USER_ID"},
      {-6, kCdDBOk, "SEQNO"},
      {1, kCdDBOk, "COL000000001"},
      {10, kCdDBOk, "COL000000010"},
      {999999999, kCdDBOk, "COL999999999"},
      {0, kCdDBErrArgument, ""},
      {-7, kCdDBErrArgument, ""},
      {1000000000, kCdDBErrArgument, ""},
  };
  for (const Case& c : cases) {
    std::string name = "old";
    EXPECT_EQ(CdColumnPhysicalName(c.id, &name), c.status) << c.id;
    EXPECT_EQ(name, c.name) << c.id;
  }
}

// A null SQL type means the type has no data column, as for 12, 16, 21 and the unknown 0. Only 16
// and 17 have an attachment table.
TEST(CdColumnTest, SqlTypesOfTypeCodes) {
  struct Case {
    const char* sql_type;  // null: no data column
    int type;
    bool attachments;
  } cases[] = {
      {"varchar", 3, false},  {"varchar", 4, false}, {"decimal", 5, false},  {"char", 6, false},
      {"varchar", 7, false},  {"varchar", 8, false}, {"varchar", 9, false},  {nullptr, 12, false},
      {nullptr, 16, true},    {"char", 17, true},    {"varchar", 18, false}, {"varchar", 19, false},
      {"varchar", 20, false}, {nullptr, 21, false},  {"varchar", 22, false}, {"varchar", 23, false},
      {"varchar", 24, false}, {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    const char* type = CdColumnSqlType(c.type);
    EXPECT_STREQ(type, c.sql_type) << c.type;
    EXPECT_EQ(CdColumnHasAttachmentTable(c.type), c.attachments) << c.type;
  }
}

// A table id may hold letters of either case, digits and underscores up to 12 characters: the
// 14-character UPDATE_USER_NM and 13-character COL0000000012 fail on length. A column name must be
// a system name or COL with exactly nine digits in upper case. Empty text fails the two checks
// differently, and null is an argument error for both.
TEST(CdColumnTest, NamesThatMayStandInSql) {
  struct Case {
    const char* text;
    int table_id_status;
    int column_name_status;
  } cases[] = {
      {"000000000011", kCdDBOk, kCdDBErrIdUnsafe},
      {"COL000000001", kCdDBOk, kCdDBOk},
      {"SEQNO", kCdDBOk, kCdDBOk},
      {"UPDATE_USER_NM", kCdDBErrIdLength, kCdDBOk},
      {"col000000001", kCdDBOk, kCdDBErrIdUnsafe},
      {"COL00000001", kCdDBOk, kCdDBErrIdUnsafe},
      {"COL0000000012", kCdDBErrIdLength, kCdDBErrIdUnsafe},
      {"a b", kCdDBErrIdUnsafe, kCdDBErrIdUnsafe},
      {"a;drop", kCdDBErrIdUnsafe, kCdDBErrIdUnsafe},
      {"a'b", kCdDBErrIdUnsafe, kCdDBErrIdUnsafe},
      {"", kCdDBErrArgument, kCdDBErrIdUnsafe},
      {nullptr, kCdDBErrArgument, kCdDBErrArgument},
  };
  for (const Case& c : cases) {
    const char* shown = c.text == nullptr ? "(null)" : c.text;
    EXPECT_EQ(CdColumnCheckTableId(c.text), c.table_id_status) << shown;
    EXPECT_EQ(CdColumnCheckName(c.text), c.column_name_status) << shown;
  }
  // The data table is the prefix, "_TBL" and the table id.
  EXPECT_EQ(CdColumnDataTable("QUVO", "000000000011"), "QUVO_TBL000000000011");
  // The attachment table joins the prefix, "_TBLATT", the table id and the physical column name.
  EXPECT_EQ(CdColumnAttachmentTable("QUVO", "abc", 3), "QUVO_TBLATTabcCOL000000003");
}

// CdColumnParseInt accepts only digits with an optional leading minus, up to 999999999. Empty
// text, a lone minus, a trailing space or semicolon, a plus, or null give kCdDBErrIdUnsafe and set
// the value to 0.
TEST(CdColumnTest, IntegersAreDigitsWithAnOptionalMinus) {
  struct Case {
    const char* text;
    int status;
    int value;
  } cases[] = {
      {"0", kCdDBOk, 0},
      {"17", kCdDBOk, 17},
      {"-6", kCdDBOk, -6},
      {"999999999", kCdDBOk, 999999999},
      {"1000000000", kCdDBErrIdUnsafe, 0},
      {"", kCdDBErrIdUnsafe, 0},
      {"-", kCdDBErrIdUnsafe, 0},
      {"1 ", kCdDBErrIdUnsafe, 0},
      {"1;", kCdDBErrIdUnsafe, 0},
      {"+1", kCdDBErrIdUnsafe, 0},
      {nullptr, kCdDBErrIdUnsafe, 0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that a failure zeroes the out value.
    int value = 99;
    EXPECT_EQ(CdColumnParseInt(c.text, &value), c.status) << (c.text ? c.text : "(null)");
    EXPECT_EQ(value, c.value) << (c.text ? c.text : "(null)");
  }
}

// kNameA keeps at most 39 bytes. 38 ASCII bytes and a two-byte character would need 40, so the
// whole character is dropped.
TEST(CdColumnTest, FieldsKeepTheirLongestLengthWithoutSplittingACharacter) {
  CdColumn column;
  column.Set(CdColumnField::kNameA, std::string(50, 'a').c_str());
  EXPECT_EQ(column.Get(CdColumnField::kNameA), std::string(39, 'a'));
  // 38 ASCII bytes and a two-byte character: the character would end at byte 40.
  std::string text = std::string(38, 'a') + "\x82\xa0";
  column.Set(CdColumnField::kNameA, text.c_str());
  EXPECT_EQ(column.Get(CdColumnField::kNameA), std::string(38, 'a'));
  // A lead byte before a byte that cannot end a character is a byte of its own.
  text = std::string(38, 'a') + "\x82<";
  column.Set(CdColumnField::kNameA, text.c_str());
  EXPECT_EQ(column.Get(CdColumnField::kNameA), std::string(38, 'a') + "\x82");
  std::string long_choices(10000, 'x');
  // kSelVal has no length limit here: all 10000 bytes are kept, and null stores "".
  column.Set(CdColumnField::kSelVal, long_choices.c_str());
  EXPECT_EQ(column.Get(CdColumnField::kSelVal), long_choices);
  column.Set(CdColumnField::kSelVal, nullptr);
  EXPECT_EQ(column.Get(CdColumnField::kSelVal), "");

  column.Set(CdColumnField::kColumnId, "7");
  column.Set(CdColumnField::kColumnType, "5");
  column.Set(CdColumnField::kUniq, "1");
  column.set_change_mark(kCdColumnToAdd);
  // The copy keeps every field and the change mark. ColumnId and ColumnType parse the stored text,
  // and IsUnique is true for a kUniq of "1".
  CdColumn copy(column);
  EXPECT_EQ(copy.ColumnId(), 7);
  EXPECT_EQ(copy.ColumnType(), 5);
  EXPECT_TRUE(copy.IsUnique());
  EXPECT_EQ(copy.change_mark(), kCdColumnToAdd);
  EXPECT_EQ(CdColumn::FieldName(CdColumnField::kColumnAttr), std::string("COLUMN_ATTR"));
}

// Attributes are tab-separated NAME=value pairs matched on the whole name. COL finds 40 although
// XCOL comes first, and RO finds nothing. A limit of 1 cuts "40" to "4", while 0 sets no limit. A
// missing name gives kCdDBErrNoSuchRow and clears the value.
TEST(CdColumnTest, DisplayAttributesAreFoundByName) {
  const char* attrs = "ROW=5\tXCOL=7\tCOL=40\tUNIT_L=\x89\x7E\tTYPE=2";
  struct Case {
    const char* name;
    size_t limit;
    int status;
    const char* value;
  } cases[] = {
      {"ROW", 0, kCdDBOk, "5"},         {"COL", 0, kCdDBOk, "40"},
      {"TYPE", 0, kCdDBOk, "2"},        {"UNIT_L", 0, kCdDBOk, "\x89\x7E"},
      {"COL", 1, kCdDBOk, "4"},         {"UNIT_R", 0, kCdDBErrNoSuchRow, ""},
      {"RO", 0, kCdDBErrNoSuchRow, ""},
  };
  for (const Case& c : cases) {
    std::string value = "old";
    EXPECT_EQ(CdColumnAttr(attrs, c.name, c.limit, &value), c.status) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

}  // namespace
