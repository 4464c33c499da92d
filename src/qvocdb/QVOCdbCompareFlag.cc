/*
 * Maps a column type code to the comparison flag stored with a saved view's condition row.
 */
#include "qvocdb/QVOCdbCompareFlag.h"

#include <initializer_list>

const char* QVOCdbCompareFlag(const std::string& column_type, bool upper,
                              const std::string& value) {
  const auto is = [&column_type](std::initializer_list<const char*> types) {
    for (const char* type : types) {
      if (column_type == type) return true;
    }
    return false;
  };
  if (is({"6", "12", "5"})) return upper ? "4" : "6";
  // Example: an attachment column of type "17" with value "0" gives "4" and any other value gives
  // "6"; upper plays no part here.
  if (is({"16", "17"})) return value == "0" ? "4" : "6";
  if (is({"7", "8", "9"})) return "7";
  if (is({"18"})) return "1";
  if (is({"3", "4", "22", "23", "24"})) return "2";
  return nullptr;
}
