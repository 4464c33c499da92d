/*
 * Checks which flag QVOCdbCompareFlag picks for each column type, upper-bound choice and value,
 * with one table row per case. A null flag in the table means the function must return null. Null
 * is printed as (none) so both sides compare as strings. The streamed type, upper and value
 * identify a failing case.
 */
#include "qvocdb/QVOCdbCompareFlag.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The data list reads a range's row with "4" as its upper bound: the two sides must agree.
TEST(QVOCdbCompareFlagTest, EachColumnTypeGetsTheFlagOfItsKind) {
  const struct {
    const char* type;
    bool upper;
    const char* value;
    const char* flag;  // null: no row is kept
  } cases[] = {
      {"5", false, "10", "6"},      {"5", true, "10", "4"},        {"6", false, "20240101", "6"},
      {"6", true, "20240101", "4"}, {"12", true, "20240101", "4"}, {"16", false, "0", "4"},
      {"16", false, "2", "6"},      {"17", false, "0", "4"},       {"17", false, "1", "6"},
      {"7", false, "\tA\t", "7"},   {"8", false, "A", "7"},        {"9", false, "A", "7"},
      {"18", false, "u1", "1"},     {"3", false, "a", "2"},        {"4", false, "a", "2"},
      {"22", false, "a", "2"},      {"23", false, "a", "2"},       {"24", false, "a", "2"},
      {"19", false, "a", nullptr},  {"20", false, "a", nullptr},   {"", false, "a", nullptr},
      {"99", false, "a", nullptr},
  };
  for (const auto& one : cases) {
    const char* flag = QVOCdbCompareFlag(one.type, one.upper, one.value);
    // Mapping null to "(none)" keeps std::string from being built from a null pointer.
    EXPECT_EQ(flag != nullptr ? std::string(flag) : "(none)",
              one.flag != nullptr ? std::string(one.flag) : "(none)")
        << one.type << " " << one.upper << " " << one.value;
  }
}

}  // namespace
