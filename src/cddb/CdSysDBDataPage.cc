#include "cddb/CdSysDBDataPage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBRowCounter.h"

namespace {

const char* SortColumn(const CdDataPageQuery& query) {
  return query.sort_column.empty() ? "ID" : query.sort_column.c_str();
}

int CheckQuery(const CdDataPageQuery& query) {
  int rc = CdColumnCheckTableId(query.table_id.c_str());
  if (rc == 0) rc = CdColumnCheckName(SortColumn(query));
  for (size_t i = 0; rc == 0 && i < query.columns.size(); ++i) {
    rc = CdColumnCheckName(query.columns[i].c_str());
  }
  return rc;
}

// ID first, then the asked columns once each, then the sort column when it was not asked for.
std::vector<std::string> SelectedColumns(const CdDataPageQuery& query) {
  std::vector<std::string> columns = {"ID"};
  std::vector<std::string> wanted = query.columns;
  wanted.emplace_back(SortColumn(query));
  for (const std::string& column : wanted) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
      columns.push_back(column);
    }
  }
  return columns;
}

// " FROM table", then " WHERE (condition)" when there is one.
std::string FromWhere(const std::string& prefix, const CdDataPageQuery& query) {
  std::string text = " FROM " + CdColumnDataTable(prefix.c_str(), query.table_id.c_str());
  if (!query.condition.empty()) text += " WHERE (" + query.condition + ")";
  return text;
}

std::string OrderBy(const CdDBDialect& dialect, const std::string& sort, bool descending) {
  const char* direction = descending ? " DESC" : "";
  if (sort == "ID") return std::string(" ORDER BY ID") + direction;
  return " ORDER BY " + sort + direction + dialect.NullsOrder(descending) + ",ID" + direction;
}

// One part of the rows after (or from) a boundary, in the reading direction: a condition and
// the values bound to its "?".
struct SeekRange {
  std::string condition;
  std::vector<std::string> values;
};

// The rows that follow the boundary row when reading ascending (NULL first) or descending
// (NULL last): each range is one stretch of the sort index, so that the database seeks to its
// start instead of reading up to it.
std::vector<SeekRange> SeekRanges(const std::string& sort, bool descending,
                                  const CdDataPageBoundary& from, bool inclusive) {
  std::string compare = descending ? "<" : ">";
  if (inclusive) compare += "=";
  if (sort == "ID") return {{"ID" + compare + "?", {from.id}}};
  std::vector<SeekRange> ranges;
  if (from.is_null) {
    ranges.push_back({sort + " IS NULL AND ID" + compare + "?", {from.id}});
    if (!descending) ranges.push_back({sort + " IS NOT NULL", {}});
  } else {
    ranges.push_back({"(" + sort + ",ID)" + compare + "(?,?)", {from.value, from.id}});
    if (descending) ranges.push_back({sort + " IS NULL", {}});
  }
  return ranges;
}

// How a page is read: from a boundary of the page shown before, or skipping `offset` rows;
// forwards, or backwards (then turned back); at most `limit` rows.
struct PageRead {
  const CdDataPageBoundary* from = nullptr;
  bool inclusive = false;
  bool reversed = false;
  int offset = 0;
  int limit = 0;
};

PageRead ChooseRead(int first_row, int page_size, int hits, const CdDataPageMark* previous,
                    uint64_t key, int64_t stamp) {
  PageRead read;
  read.limit = page_size;
  // Boundary rows place a page only while the table is as it was when they were read: after
  // a change the rows before them are no longer first_row rows.
  if (previous != nullptr && previous->query_key == key && stamp >= 0 && previous->stamp == stamp &&
      previous->hits == hits) {
    if (first_row == previous->first_row + previous->shown && previous->last.usable) {
      read.from = &previous->last;
      return read;
    }
    if (first_row + page_size == previous->first_row && previous->first.usable) {
      read.from = &previous->first;
      read.reversed = true;
      return read;
    }
    if (first_row == previous->first_row && previous->first.usable) {
      read.from = &previous->first;
      read.inclusive = true;
      return read;
    }
  }
  if (first_row >= hits) {
    read.limit = 0;
    return read;
  }
  // Past the middle the end is nearer: the rows after the page are skipped instead.
  int rows = std::min(page_size, hits - first_row);
  if (first_row > 0 && (first_row + page_size >= hits || first_row > hits / 2)) {
    read.reversed = true;
    read.offset = hits - first_row - rows;
    read.limit = rows;
    return read;
  }
  read.offset = first_row;
  return read;
}

// The statement of a page read and the values bound to it.
void BuildRead(const CdDBDialect& dialect, const std::string& prefix, const CdDataPageQuery& query,
               const PageRead& read, std::string* sql, std::vector<std::string>* values) {
  std::string sort = SortColumn(query);
  bool descending = query.descending != read.reversed;
  std::string select = "SELECT ";
  std::vector<std::string> columns = SelectedColumns(query);
  for (size_t i = 0; i < columns.size(); ++i) select += (i == 0 ? "" : ",") + columns[i];
  std::string order = OrderBy(dialect, sort, descending);
  std::string from_where = FromWhere(prefix, query);
  values->clear();
  if (read.from == nullptr) {
    *sql = select + from_where + order;
    dialect.AppendRowLimit(read.offset, read.limit, sql);
    return;
  }
  std::vector<SeekRange> ranges = SeekRanges(sort, descending, *read.from, read.inclusive);
  std::vector<std::string> parts;
  for (const SeekRange& range : ranges) {
    std::string part = select + from_where;
    part += query.condition.empty() ? " WHERE " : " AND ";
    part += range.condition;
    part += order;
    dialect.AppendRowLimit(0, read.limit, &part);
    parts.push_back(part);
    values->insert(values->end(), range.values.begin(), range.values.end());
  }
  if (parts.size() == 1) {
    *sql = parts[0];
    return;
  }
  // Each range is read in order up to the page size; the page is the first rows of them all.
  *sql = "SELECT * FROM (";
  for (size_t i = 0; i < parts.size(); ++i) {
    *sql += (i == 0 ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (") + parts[i] + ") r" +
            std::to_string(i);
  }
  *sql += ") q" + order;
  dialect.AppendRowLimit(0, read.limit, sql);
}

int ClampToInt(int64_t number) {
  return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(number, INT_MAX)));
}

}  // namespace

CdSysDBDataPage::CdSysDBDataPage(const char* prefix, const CdDBDialect& dialect,
                                 const char* table_id)
    : CdSysDBDynamic(prefix, dialect, nullptr, table_id) {}

CdSysDBDataPage::~CdSysDBDataPage() = default;

uint64_t CdSysDBDataPage::QueryKey(const CdDataPageQuery& query) {
  // FNV-1a over the parts, each ended by a byte that no part holds.
  uint64_t key = 14695981039346656037ULL;
  for (const std::string& part : {query.table_id, std::string(SortColumn(query)),
                                  std::string(query.descending ? "D" : "A"), query.condition}) {
    for (unsigned char c : part + '\0') {
      key ^= c;
      key *= 1099511628211ULL;
    }
  }
  return key;
}

int CdSysDBDataPage::Count(CdDBConnection* connection, const CdDataPageQuery& query,
                           const CdDataPageMark* known, int* hits) {
  if (hits == nullptr) return kCdDBErrArgument;
  *hits = 0;
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CheckQuery(query);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    uint64_t key = QueryKey(query);
    // The change count is read before the rows are counted: a change in between makes the
    // count look older than it is, never newer.
    CdSysDBRowCount counter;
    int rc =
        CdSysDBReadRowCounter(connection, GetPrefix().c_str(), query.table_id.c_str(), &counter);
    if (rc != 0) return rc;
    int64_t stamp = counter.found ? counter.changes : -1;
    int64_t count = 0;
    if (query.condition.empty() && counter.found) {
      count = counter.rows;
    } else if (!query.condition.empty() && known != nullptr && stamp >= 0 &&
               known->query_key == key && known->stamp == stamp && known->hits >= 0) {
      count = known->hits;
    } else {
      rc =
          ReadCount(connection, "SELECT COUNT(*)" + FromWhere(GetPrefix(), query), nullptr, &count);
      if (rc != 0) return rc;
    }
    *hits = ClampToInt(count);
    counted_key_ = key;
    counted_hits_ = *hits;
    counted_stamp_ = stamp;
    return kCdDBOk;
  });
}

int CdSysDBDataPage::SelectPage(CdDBConnection* connection, const CdDataPageQuery& query,
                                int first_row, int page_size, int hits,
                                const CdDataPageMark* previous, CdDataPageMark* shown) {
  FreeRows();
  if (shown == nullptr) return kCdDBErrArgument;
  *shown = CdDataPageMark();
  if (connection == nullptr || first_row < 0 || page_size < 1 || hits < 0) {
    return kCdDBErrArgument;
  }
  int rc = CheckQuery(query);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    uint64_t key = QueryKey(query);
    const int64_t stamp = counted_key_ == key && counted_hits_ == hits ? counted_stamp_ : -1;
    std::vector<std::string> columns = SelectedColumns(query);
    int sort_index = static_cast<int>(std::find(columns.begin(), columns.end(), SortColumn(query)) -
                                      columns.begin());
    const size_t expected = static_cast<size_t>(std::max(0, std::min(page_size, hits - first_row)));
    std::vector<bool> nulls;
    int rc = kCdDBOk;
    for (const CdDataPageMark* from : {previous, static_cast<const CdDataPageMark*>(nullptr)}) {
      PageRead read = ChooseRead(first_row, page_size, hits, from, key, stamp);
      std::string sql;
      std::vector<std::string> values;
      BuildRead(connection->Dialect(), GetPrefix(), query, read, &sql, &values);
      std::vector<const char*> params;
      params.reserve(values.size());
      for (const std::string& value : values) params.push_back(value.c_str());
      rc = HoldPage(connection, sql, params, first_row, hits, read.reversed, sort_index, &nulls);
      if (rc != 0) return rc;
      // A seek that finds fewer rows than the page holds (a change the stamp could not
      // tell) is read again by position.
      if (read.from == nullptr || nulls.size() == expected) break;
    }

    CdDataPageMark mark;
    mark.first_row = first_row;
    mark.page_size = page_size;
    mark.shown = static_cast<int>(nulls.size());
    mark.query_key = key;
    mark.hits = hits;
    mark.stamp = stamp;
    for (auto [boundary, index] :
         {std::pair{&mark.first, size_t{0}}, std::pair{&mark.last, nulls.size() - 1}}) {
      if (nulls.empty()) break;
      const char* id = nullptr;
      const char* value = nullptr;
      int row = first_row + 1 + static_cast<int>(index);
      rc = GetValue(row, 0, &id);
      if (rc == 0) rc = GetValue(row, sort_index, &value);
      if (rc != 0) return rc;
      boundary->is_null = nulls[index];
      boundary->id = id;
      boundary->value = boundary->is_null ? "" : value;
      boundary->usable = boundary->value.size() <= CdDataPageMark::kMaxValueLength;
    }
    *shown = mark;
    return kCdDBOk;
  });
}

int CdSysDBDataPage::FindNeighbour(CdDBConnection* connection, const CdDataPageQuery& query,
                                   const char* row_id, bool next, std::string* neighbour) {
  if (neighbour == nullptr) return kCdDBErrArgument;
  neighbour->clear();
  if (connection == nullptr || row_id == nullptr) return kCdDBErrArgument;
  int rc = CheckQuery(query);
  if (rc == 0) rc = CdDBCheckId(row_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdDataPageQuery keys = query;
    keys.columns.clear();
    const std::string sort = SortColumn(query);
    std::vector<bool> nulls;
    std::string sql = "SELECT ID," + sort + FromWhere(GetPrefix(), query) +
                      (query.condition.empty() ? " WHERE " : " AND ") + "ID=?";
    int rc = HoldPage(connection, sql, {row_id}, 0, 0, false, 1, &nulls);
    if (rc != 0 || nulls.empty()) return rc;
    CdDataPageBoundary from;
    const char* value = nullptr;
    rc = GetValue(1, 1, &value);
    if (rc != 0) return rc;
    from.usable = true;
    from.is_null = nulls[0];
    from.value = from.is_null || value == nullptr ? "" : value;
    from.id = row_id;
    PageRead read;
    read.from = &from;
    read.reversed = !next;
    read.limit = 1;
    std::vector<std::string> values;
    BuildRead(connection->Dialect(), GetPrefix(), keys, read, &sql, &values);
    std::vector<const char*> params;
    params.reserve(values.size());
    for (const std::string& text : values) params.push_back(text.c_str());
    rc = HoldPage(connection, sql, params, 0, 0, false, 0, nullptr);
    if (rc != 0 || GetRowCount() < 1) return rc;
    const char* id = nullptr;
    rc = GetValue(1, 0, &id);
    if (rc == 0 && id != nullptr) *neighbour = id;
    return rc;
  });
}
