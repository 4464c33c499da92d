/*
 * Inserts a run of rows into a user data table through one prepared statement. CdSysDBAddRows
 * checks its columns and allocates the first id. It then steps NextId up to the last id and checks
 * its length, all before touching the table. For a large batch it drops the sort indexes and
 * suspends the row-counter triggers. ExecuteBatch then pulls each row from a callback that steps
 * the ids again in the same order. Afterwards the indexes are rebuilt, the counter is resumed with
 * the row count, and the last id is stored. ID, SEQNO and the two dates come first in every
 * statement and every row.
 */
#include "cddb/CdSysDBRowBatch.h"

#include <iterator>
#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDB.h"
#include "cddb/CdSysDBRowCounter.h"
#include "cddb/CdSysDBSortIndex.h"
#include "cddb/CdSysDBTableDef.h"

namespace {

// The columns every added row gets from here, in the order of the statement.
const char* const kStampColumns[] = {"ID", "SEQNO", "REGIST_DATE", "UPDATE_DATE"};
// This must equal the number of entries in kStampColumns. The callback fills values[0] to
// values[3] and hands values_of the slots after them.
constexpr int kStampCount = 4;

int CheckColumns(const std::vector<std::string>& columns) {
  // The limit covers the caller's columns plus the four stamp columns, since all of them become
  // parameters of one statement.
  if (columns.empty() || columns.size() > kCdDBMaxBatchParameters - kStampCount) {
    return kCdDBErrArgument;
  }
  for (const std::string& column : columns) {
    int rc = CdColumnCheckName(column.c_str());
    if (rc != 0) return rc;
    for (const char* stamp : kStampColumns) {
      // These columns are set by the batch itself, so a caller column with one of their exact
      // names is refused.
      if (column == stamp) return kCdDBErrArgument;
    }
  }
  return kCdDBOk;
}

std::string InsertStatement(const char* prefix, const char* table_id,
                            const std::vector<std::string>& columns) {
  std::string names;
  std::string marks;
  for (const char* stamp : kStampColumns) {
    // Every name but the first gets a leading comma. With columns {"A"} the statement lists
    // (ID,SEQNO,REGIST_DATE,UPDATE_DATE,A) and VALUES (?,?,?,?,?).
    names += names.empty() ? "" : ",";
    names += stamp;
    marks += marks.empty() ? "?" : ",?";
  }
  for (const std::string& column : columns) {
    names += "," + column;
    marks += ",?";
  }
  return "INSERT INTO " + CdColumnDataTable(prefix, table_id) + " (" + names + ") VALUES (" +
         marks + ")";
}

// From this many rows on, the sort indexes are dropped and built again after the rows (one
// sorted build costs far less than keeping every index in order row by row), and the row
// counter adds the rows at the end.
constexpr long kLargeBatch = 10000;

// The columns of the table's sort indexes.
int SortedColumns(CdDBConnection* connection, const char* prefix, const char* table_id,
                  std::vector<std::string>* columns) {
  std::unique_ptr<CdSysDBTableDef> def;
  const int rc = CdSysDBTableDef::Load(connection, prefix, table_id, &def);
  if (rc != 0) return rc;
  // The fixed sorted columns come first, then the physical name of each user column (ColumnId
  // above 0) that has a sort index.
  columns->assign(std::begin(kCdSysDBSortedFixedColumns), std::end(kCdSysDBSortedFixedColumns));
  for (const auto& column : def->columns) {
    if (column->ColumnId() > 0 && CdSysDBHasSortIndex(*column)) {
      columns->push_back(column->Get(CdColumnField::kNameA));
    }
  }
  return kCdDBOk;
}

}  // namespace

int CdSysDBAddRows(CdDBConnection* connection, const char* prefix, const char* table_id,
                   const std::vector<std::string>& columns, long count,
                   const CdSysDBRowValues& values_of) {
  if (connection == nullptr || prefix == nullptr || count < 1) return kCdDBErrArgument;
  int rc = CdColumnCheckTableId(table_id);
  if (rc == 0) rc = CheckColumns(columns);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string now;
    int rc = CdSysDB::NowText(&now);
    if (rc != 0) return rc;
    CdDB last_ids(prefix, connection->Dialect());
    std::string first;
    // Only the first id is allocated here. The rest are derived locally, and the final one is
    // written back with the same arguments by StoreLastId at the end.
    rc = last_ids.AllocateId(connection, table_id, "-1", &first, true);
    if (rc != 0) return rc;
    std::string last = first;
    std::string next;
    // The loop steps count - 1 times, so last is the id of the final row. With count 3 it steps
    // twice past first.
    for (long row = 1; row < count; ++row) {
      CdDB::NextId(last.c_str(), &next);
      last.swap(next);
    }
    // Only the last id is checked. A failure returns kCdDBErrIdTooLong before any index, trigger
    // or row is touched.
    if (CdDBCheckId(last.c_str()) != 0) return kCdDBErrIdTooLong;

    std::vector<std::string> sorted;
    const std::string table = CdColumnDataTable(prefix, table_id);
    const bool large = count >= kLargeBatch;
    // Large means 10000 rows or more; a batch of 9999 keeps its indexes and its counter triggers.
    if (large) {
      rc = SortedColumns(connection, prefix, table_id, &sorted);
      for (size_t i = 0; rc == 0 && i < sorted.size(); ++i) {
        rc = CdSysDBDropSortIndex(connection, table, sorted[i]);
      }
      if (rc == 0) rc = CdSysDBSuspendRowCounter(connection, prefix, table_id);
      if (rc != 0) return rc;
    }

    std::string sql = InsertStatement(prefix, table_id, columns);
    std::string id = first;
    long row = 0;
    // The statement has 4 + columns.size() parameters. The callback returns false to end the batch
    // once count rows have been produced.
    rc = connection->ExecuteBatch(sql.c_str(), kStampCount + static_cast<int>(columns.size()),
                                  [&](const char** values) {
                                    if (row == count) return false;
                                    // The first row uses first unchanged, and each later row steps
                                    // NextId once. This repeats the sequence computed above, so
                                    // the final row gets the id held in last.
                                    if (row > 0) {
                                      CdDB::NextId(id.c_str(), &next);
                                      id.swap(next);
                                    }
                                    values[0] = id.c_str();
                                    // SEQNO gets the same text as ID.
                                    values[1] = id.c_str();
                                    values[2] = now.c_str();
                                    values[3] = now.c_str();
                                    values_of(id, values + kStampCount);
                                    ++row;
                                    return true;
                                  });
    // For a small batch sorted is empty and this loop does nothing; for a large one each dropped
    // index is built once over all rows.
    for (size_t i = 0; rc == 0 && i < sorted.size(); ++i) {
      rc = CdSysDBCreateSortIndex(connection, table, sorted[i]);
    }
    // The triggers were off during the inserts, so resuming adds count rows to the counter in one
    // step.
    if (rc == 0 && large) rc = CdSysDBResumeRowCounter(connection, prefix, table_id, count);
    if (rc != 0) return rc;
    // The last id is stored only after every row and index step has succeeded.
    return last_ids.StoreLastId(connection, table_id, "-1", last.c_str(), true);
  });
}
