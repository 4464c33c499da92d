/*
 * Computes list-page paging: the clamped first row, and the template values for the previous and
 * next links, the page number and the offset of the last page.
 */
#include "qvocdb/QVOCdbPaging.h"

#include <cstdlib>

namespace {

// The offset of the last page of count rows (0 when there are none).
int LastPageStart(int per_page, int count) {
  // Example: with per_page 10 and count 25 this is 24 - 24 % 10 = 20; with count 20 it is 19 - 9 =
  // 10, so a full last page is not skipped.
  return count > 0 ? (count - 1) - (count - 1) % per_page : 0;
}

}  // namespace

int QVOCdbFirstShownRow(const char* requested, int per_page, int count) {
  // atoi gives 0 for text that is not a number, so a bad offset shows the first page.
  const int first = requested != nullptr ? atoi(requested) : 0;
  if (first >= count) return LastPageStart(per_page, count);
  return first < 0 ? 0 : first;
}

std::vector<std::pair<std::string, std::string>> QVOCdbPagingValues(int first, int per_page,
                                                                    int count) {
  // When previous or next is false, the link's markup is wrapped in "<!--" and "-->", so the
  // template hides it.
  const bool previous = first > 0;
  const bool next = first + per_page < count;
  return {
      {"rowfld", "sv_row"},
      {"prow", std::to_string(first - per_page)},
      {"ppage_s", previous ? "" : "<!--"},
      {"ppage_e", previous ? "" : "-->"},
      {"nrow", std::to_string(first + per_page)},
      {"npage_s", next ? "" : "<!--"},
      {"npage_e", next ? "" : "-->"},
      {"hitnum", std::to_string(count)},
      {"curpage", std::to_string(first / per_page + 1)},
      {"lrow", std::to_string(LastPageStart(per_page, count))},
  };
}
