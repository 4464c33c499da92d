#ifndef QVO_QVOCDB_QVOCDBPAGING_H_
#define QVO_QVOCDB_QVOCDBPAGING_H_

#include <string>
#include <utility>
#include <vector>

// The first row a list page shows for a requested offset ("sv_row", null when absent): an
// offset at or past the end, however far, goes back to the start of the last page (0 when
// the list is empty), a negative one to the first row.
int QVOCdbFirstShownRow(const char* requested, int per_page, int count);

// The paging values of a list page ("rowfld", "prow", "ppage_s"/"ppage_e", "nrow",
// "npage_s"/"npage_e", "hitnum", "curpage", "lrow") as name and value pairs.
std::vector<std::pair<std::string, std::string>> QVOCdbPagingValues(int first, int per_page,
                                                                    int count);

#endif  // QVO_QVOCDB_QVOCDBPAGING_H_
