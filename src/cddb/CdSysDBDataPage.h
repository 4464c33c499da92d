#ifndef QVO_CDDB_CDSYSDBDATAPAGE_H_
#define QVO_CDDB_CDSYSDBDATAPAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cddb/CdDataPageMark.h"
#include "cddb/CdSysDBDynamic.h"

// What a data list shows: which rows of a user table, in which order.
struct CdDataPageQuery {
  std::string table_id;              // user table id (CdColumnCheckTableId, else -1109)
  std::vector<std::string> columns;  // physical column names to read (CdColumnCheckName, else
                                     // -1109); ID and the sort column are always read
  std::string condition;    // WHERE text without the keyword, built by the program (joins of
                            // CdViewAppendCondition); empty for every row
  std::string sort_column;  // physical name (CdColumnCheckName); empty for "ID"
  bool descending = false;
};

// One page of the rows of a user table for the data list, read without passing over the rows
// before it where it can be helped. The order is the sort column, then ID, both ascending or
// both descending; NULL sorts before every value ascending (after every value descending) on
// every backend. Texts compare as the database compares them (SQLite: bytes; PostgreSQL: the
// database's collation), the same way in the order and in the seeks, so pages never overlap.
//
// The rows are held as CdDB::Select holds a page, and the object is the table's dynamic
// record too (RemoveRecord, ModifyRecord, ...). Statements are built whole, without the
// length limit of CdDB's template; sort values are bound, never written into the text.
// Statuses: -1099 a null connection or output, a negative first row or hits, a page size
// below 1; -1109 a refused table id or column name; statuses of the connection.
class CdSysDBDataPage : public CdSysDBDynamic {
 public:
  CdSysDBDataPage(const char* prefix, const CdDBDialect& dialect, const char* table_id);
  ~CdSysDBDataPage() override;

  // The hit count of the query. Without a condition from the table's row counter (one key
  // lookup); with one, taken from `known` (may be null) when that was made for the same query
  // and the table has not changed since (its change count), else counted. *hits is 0 on
  // failure.
  [[nodiscard]] int Count(CdDBConnection* connection, const CdDataPageQuery& query,
                          const CdDataPageMark* known, int* hits);

  // Reads rows first_row + 1 to first_row + page_size (first_row 0-based) of the query's
  // `hits` rows. previous (may be null) is the mark of the page shown before: the next, the
  // previous and the same page are sought from its boundary rows; the last page and pages
  // past the middle are read backwards from the end; other pages skip first_row rows. The
  // rows are then held as CdDB::Select holds a page: GetRowCount() is hits, rows first_row + 1
  // onwards have values, the entries before them none. *shown gets the new page's mark (hits
  // and the change count of the last Count of the same query and hits); on failure it is
  // reset.
  [[nodiscard]] int SelectPage(CdDBConnection* connection, const CdDataPageQuery& query,
                               int first_row, int page_size, int hits,
                               const CdDataPageMark* previous, CdDataPageMark* shown);

  // The ID of the row before (next false) or after (next true) the row `row_id` in the
  // query's order, found by one seek from that row. *neighbour is empty when the row is the
  // first / last, or when the query does not hold it. Uses the held rows.
  [[nodiscard]] int FindNeighbour(CdDBConnection* connection, const CdDataPageQuery& query,
                                  const char* row_id, bool next, std::string* neighbour);

  // The key that tells marks of one query (table, condition, sort column and direction)
  // from those of another.
  static uint64_t QueryKey(const CdDataPageQuery& query);

 private:
  // The last Count: its query key, hits and the change count read before counting.
  uint64_t counted_key_ = 0;
  int64_t counted_hits_ = -1;
  int64_t counted_stamp_ = -1;
};

#endif  // QVO_CDDB_CDSYSDBDATAPAGE_H_
