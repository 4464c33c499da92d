#ifndef QVO_CDDB_CDDATAPAGEMARK_H_
#define QVO_CDDB_CDDATAPAGEMARK_H_

#include <cstdint>
#include <string>

// One end of a shown page: the sort value and ID of its first or last row, from which the
// next read seeks.
struct CdDataPageBoundary {
  bool usable = false;   // false: no row, or a value too long to keep; the page is not sought from
  bool is_null = false;  // the sort value was SQL NULL
  std::string value;     // the sort value as read (empty when is_null)
  std::string id;        // the row's ID
};

// Where the last shown page of a data list lay, kept by the caller between requests as one
// text (ToText / FromText).
struct CdDataPageMark {
  // Sort values longer than this are not kept: the boundary is then not usable.
  static constexpr size_t kMaxValueLength = 400;

  int first_row = 0;         // 0-based number of the page's first row
  int page_size = 0;         // the rows asked for
  int shown = 0;             // the rows the page held
  uint64_t query_key = 0;    // CdSysDBDataPage::QueryKey of the table, condition and order
  int64_t hits = -1;         // the hit count the page was shown with; -1 unknown
  int64_t stamp = -1;        // the table's change count when hits was counted; -1 unknown
  CdDataPageBoundary first;  // the page's first row
  CdDataPageBoundary last;   // the page's last row

  // The mark as printable ASCII (digits, lower-case letters, ".", "_", "-"), at most about
  // 2 KB: safe in a form field or a URL without escaping.
  std::string ToText() const;
  // Reads a text of ToText. Any other text is -1099 and leaves *mark as constructed; -1099
  // also for null arguments.
  [[nodiscard]] static int FromText(const char* text, CdDataPageMark* mark);
};

#endif  // QVO_CDDB_CDDATAPAGEMARK_H_
