#ifndef QVO_TESTS_BLACKBOX_CODECOLUMNS_H_
#define QVO_TESTS_BLACKBOX_CODECOLUMNS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DataListFixture.h"

namespace qvotest {

// The suite's code table: a code in COL000000001, its name in COL000000002.
inline constexpr char kCodeTableId[] = "000000000044";

// The columns of a table with a code and its name: "who", "code", "company".
inline std::vector<FixtureColumn> CodeTableColumns() {
  return {{kCdColumnText, "10", "who", "1"},
          {kCdColumnCompanyCode, "10", "code", "0"},
          {kCdColumnSideText, "40", "company", "0"}};
}

// Rows of the code table for AddRows, one for each code and name.
inline std::vector<std::map<std::string, std::string>> CodeRows(
    const std::vector<std::pair<std::string, std::string>>& codes) {
  std::vector<std::map<std::string, std::string>> rows;
  for (const auto& [code, name] : codes) {
    rows.push_back({{"COL000000001", code}, {"COL000000002", name}});
  }
  return rows;
}

}  // namespace qvotest

#endif  // QVO_TESTS_BLACKBOX_CODECOLUMNS_H_
