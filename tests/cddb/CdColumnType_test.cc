#include "cddb/CdColumnType.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ColumnFixture.h"
#include "cddb/CdColumnChoices.h"
#include "cddb/CdDBStatus.h"

namespace {

using qvotest::MakeColumn;

// SELVAL of four choices, two with labels.
constexpr const char* kChoices = "\tA:Apple\tB:Banana\tC\tD:\t";

// A hash that shows what it was given, so a test can see the plain text never is stored.
int FakeHash(const char* plain, std::string* hash) {
  *hash = std::string("$y$hash-of-") + plain;
  return 0;
}

TEST(CdColumnTypeTest, EveryKnownCodeHasItsObjectAndUnknownCodesNone) {
  for (int code : {3, 4, 5, 6, 7, 8, 9, 12, 16, 17, 18, 19, 20, 22, 23, 24}) {
    const CdColumnType* type = CdFindColumnType(code);
    ASSERT_NE(type, nullptr) << code;
    EXPECT_EQ(type->Code(), code);
  }
  for (int code : {0, 1, 2, 10, 11, 13, 21, 25, -1}) {
    EXPECT_EQ(CdFindColumnType(code), nullptr) << code;
  }
}

TEST(CdColumnTypeTest, SplitsChoicesIntoCodesAndLabels) {
  std::vector<CdColumnChoice> choices = CdColumnChoices(kChoices);
  ASSERT_EQ(choices.size(), 4U);
  EXPECT_EQ(choices[0].code, "A");
  EXPECT_EQ(choices[0].label, "Apple");
  EXPECT_EQ(choices[2].code, "C");
  EXPECT_EQ(choices[2].label, "C");
  EXPECT_EQ(choices[3].code, "D:");
  EXPECT_EQ(choices[3].label, "D:");
  EXPECT_EQ(CdColumnChoices(std::string(1200, '\t') + "x\ty").size(), 2U);
}

TEST(CdColumnTypeTest, ChecksAndNormalizesStoredValues) {
  struct Case {
    int type;
    const char* len;
    const char* text;
    int status;
    const char* value;
  } cases[] = {
      {3, "5", "abcde", kCdDBOk, "abcde"},
      {3, "5", "abcdef", kCdDBErrValueTooLong, ""},
      {3, "4", "\x93\xfa\x96\x7b", kCdDBOk, "\x93\xfa\x96\x7b"},
      {5, "3", " -123 ", kCdDBOk, "-123"},
      {5, "3", "1234", kCdDBErrValueTooLong, ""},
      {5, "9", "1.5", kCdDBErrNotNumber, ""},
      {5, "9", "1e3", kCdDBErrNotNumber, ""},
      {5, "9", "-", kCdDBErrNotNumber, ""},
      {6, "8", "20240229", kCdDBOk, "20240229"},
      {6, "8", "20230229", kCdDBErrValueTooLong, ""},
      {6, "8", "2024031", kCdDBErrValueTooLong, ""},
      {6, "8", "2024 315", kCdDBErrValueTooLong, ""},
      {6, "8", "", kCdDBOk, ""},
      {12, "14", "20240315235959", kCdDBOk, "20240315235959"},
      {12, "14", "20240315240000", kCdDBErrValueTooLong, ""},
      {12, "14", "20240315", kCdDBErrValueTooLong, ""},
      {8, "10", "B", kCdDBOk, "B"},
      {8, "10", "Banana", kCdDBErrNoSuchChoice, ""},
      {9, "10", "D:", kCdDBOk, "D:"},
      {7, "20", "\tC\tA\t", kCdDBOk, "\tA\tC\t"},
      {7, "20", "\tA\tX\t", kCdDBErrNoSuchChoice, ""},
      {7, "4", "\tA\tB\t", kCdDBErrValueTooLong, ""},
  };
  for (const Case& c : cases) {
    std::string value = "old";
    EXPECT_EQ(
        CdFindColumnType(c.type)->Normalize(MakeColumn(c.type, c.len, kChoices), c.text, &value),
        c.status)
        << c.type << " " << c.text;
    EXPECT_EQ(value, c.value) << c.type << " " << c.text;
  }
}

TEST(CdColumnTypeTest, ReadsPostedFormsBack) {
  struct Case {
    int type;
    const char* attr;
    std::map<std::string, std::string> posted;
    const char* value;
    bool changed;
  } cases[] = {
      {3, "", {{"COL000000001_s", "a<b"}}, "a<b", true},
      {3, "", {}, "", true},
      {6,
       "",
       {{"COL000000001.1_s", "2024"}, {"COL000000001.2_s", "3"}, {"COL000000001.3_s", "15"}},
       "20240315",
       true},
      {6,
       "TYPE=2",
       {{"COL000000001.1_s", "24"}, {"COL000000001.2_s", "03"}, {"COL000000001.3_s", "05"}},
       "20240305",
       true},
      {6,
       "",
       {{"COL000000001.1_s", "2024"}, {"COL000000001.2_s", " "}, {"COL000000001.3_s", " "}},
       "2024    ",
       true},
      {6, "", {{"COL000000001.1_s", ""}, {"COL000000001.2_s", " "}}, "", true},
      {12,
       "",
       {{"COL000000001.1_s", "2024"},
        {"COL000000001.2_s", "12"},
        {"COL000000001.3_s", "31"},
        {"COL000000001.4_s", "7"},
        {"COL000000001.5_s", "5"},
        {"COL000000001.6_s", "0"}},
       "20241231070500",
       true},
      {12, "", {{"COL000000001.4_s", " "}}, "", true},
      {7,
       "",
       {{"COL000000001.2_s", "B"}, {"COL000000001.3_s", "C"}, {"COL000000001.4_s", ""}},
       "\tB\tC\t",
       true},
      {7, "", {{"COL000000001.1_s", "x"}}, "\tA\t", true},
      {7, "", {}, "", true},
      {20, "", {{"COL000000001_s", ""}}, "", false},
      {20, "", {{"COL000000001_s", "***************"}}, "", false},
      {20, "", {{"COL000000001_s", "secret"}}, "$y$hash-of-secret", true},
  };
  for (const Case& c : cases) {
    CdPostedValue posted = [&c](const std::string& field) -> const char* {
      auto found = c.posted.find(field);
      return found == c.posted.end() ? nullptr : found->second.c_str();
    };
    std::string value = "old";
    bool changed = !c.changed;
    EXPECT_EQ(CdFindColumnType(c.type)->ReadPosted(MakeColumn(c.type, "20", kChoices, c.attr),
                                                   "COL000000001", "s", posted, FakeHash, &value,
                                                   &changed),
              kCdDBOk)
        << c.type << " " << c.value;
    EXPECT_EQ(value, c.value) << c.type;
    EXPECT_EQ(changed, c.changed) << c.type << " " << c.value;
  }
}

TEST(CdColumnTypeTest, ConvertsImportedTexts) {
  struct Case {
    int type;
    const char* attr;
    const char* text;
    int status;
    bool made;
    const char* value;
  } cases[] = {
      {3, "", "as it came", kCdDBOk, false, ""},
      {6, "", "2024/3/15", kCdDBOk, true, "20240315"},
      {6, "", "2024-03-05", kCdDBOk, true, "20240305"},
      {6, "TYPE=2", "24/3/5", kCdDBOk, true, "20240305"},
      {6, "", "2024/3", kCdDBOk, true, "20240300"},
      {6, "", "20240315", kCdDBOk, false, ""},
      {6, "", "2024/03/15 1", kCdDBOk, false, ""},
      {12, "", "2024/3/15 7:05:09", kCdDBOk, true, "20240315070509"},
      {12, "", "2024-3-15", kCdDBOk, true, "20240315000000"},
      {7, "", "A:Banana:C", kCdDBOk, true, "\tA\tB\tC\t"},
      {7, "", ":Apple", kCdDBOk, true, "\tA\t"},
      {7, "", "A:Cherry", kCdDBErrNoSuchChoice, false, ""},
      {7, "", "", kCdDBOk, false, ""},
      {8, "", "Banana", kCdDBOk, true, "B"},
      {9, "", "C", kCdDBOk, true, "C"},
      {9, "", "Apple ", kCdDBErrNoSuchChoice, false, ""},
      {20, "", "***************", kCdDBOk, false, ""},
      {20, "", "", kCdDBOk, false, ""},
      {20, "", "pw", kCdDBOk, true, "$y$hash-of-pw"},
  };
  for (const Case& c : cases) {
    std::string value = "old";
    bool made = !c.made;
    EXPECT_EQ(CdFindColumnType(c.type)->ConvertImport(MakeColumn(c.type, "20", kChoices, c.attr),
                                                      c.text, FakeHash, &value, &made),
              c.status)
        << c.type << " " << c.text;
    EXPECT_EQ(made, c.made) << c.type << " " << c.text;
    EXPECT_EQ(value, c.value) << c.type << " " << c.text;
  }
  std::string value;
  bool made = true;
  EXPECT_EQ(CdFindColumnType(20)->ConvertImport(MakeColumn(20, "20"), std::string(256, 'x').c_str(),
                                                FakeHash, &value, &made),
            kCdDBErrValueTooLong);
  EXPECT_FALSE(made);
  EXPECT_EQ(value, "");
}

TEST(CdColumnTypeTest, ExportsTheDisplayTextAsOneCsvField) {
  struct Case {
    int type;
    const char* value;
    const char* field;
  } cases[] = {
      {3, "plain", "plain"},
      {3, "a,\"b\"\nc", "\"a,\"\"b\"\"\nc\""},
      {6, "20240315", "2024/03/15"},
      {6, "2024    ", "2024/  /  "},
      {12, "20240315070509", "2024/03/15 07:05:09"},
      {7, "\tA\tC\t", "Apple:C"},
      {8, "B", "Banana"},
      {9, "", ""},
      {20, "$y$stored-hash", "***************"},
  };
  for (const Case& c : cases) {
    std::string field;
    CdAppendCsvField(
        CdFindColumnType(c.type)->ExportText(MakeColumn(c.type, "20", kChoices), c.value), &field);
    EXPECT_EQ(field, c.field) << c.type << " " << c.value;
  }
}

TEST(CdColumnTypeTest, FieldNamesCarrySuffixAndPart) {
  EXPECT_EQ(CdColumnFieldName("COL000000001", nullptr), "COL000000001");
  EXPECT_EQ(CdColumnFieldName("COL000000001", ""), "COL000000001");
  EXPECT_EQ(CdColumnFieldName("COL000000001", "to"), "COL000000001_to");
  EXPECT_EQ(CdColumnFieldName("COL000000001", nullptr, 2), "COL000000001.2");
  EXPECT_EQ(CdColumnFieldName("COL000000001", "to", 3), "COL000000001.3_to");
}

}  // namespace
