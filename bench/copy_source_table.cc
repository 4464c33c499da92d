// Makes the source table of the table copy benchmark in an installation: 50 user columns of
// mixed kinds (5 of them attachment columns), its base, default and import views, and 7 saved
// search views with two conditions each; prints the new table's id.
// Usage: copy_source_table HOME NAME
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cddb/CdDB.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBUserTable.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"
#include "qvobase/QVOioObjApp.h"
#include "tools/QVOUserAdmin.h"

namespace {

// Of the 50, those at positions 9, 19, 29, 39 and 49 (counting from 0) are attachment columns,
// five in all.
constexpr int kUserColumns = 50;
// View i uses columns i and i+1, so seven views need the first eight column ids.
constexpr int kSearchViews = 7;

struct ColumnKind {
  const char* type;
  const char* length;
};
// Text, number, date, user id, and every tenth column an attachment column.
constexpr ColumnKind kKinds[] = {{"3", "40"}, {"5", "9"}, {"6", "8"}, {"18", "12"}, {"3", "200"}};
constexpr ColumnKind kAttachment = {"17", "4"};

int AddColumns(CdDBConnection* connection, const std::string& table_id,
               std::vector<std::string>* column_ids) {
  std::vector<CdSysDBNewColumn> columns(kUserColumns);
  // The names outlive the loop: values.name keeps only the c_str pointer, so names must not change
  // until CdSysDBAddUserColumns returns.
  std::vector<std::string> names(kUserColumns);
  for (int i = 0; i < kUserColumns; ++i) {
    // For i = 9 the attachment kind; for i = 12, kKinds[2]; for i = 14, the 200-character text.
    const ColumnKind& kind = i % 10 == 9 ? kAttachment : kKinds[i % 5];
    names[i] = "column " + std::to_string(i + 1);
    CdSysDBColumnValues& values = columns[i].values;
    values.column_type = kind.type;
    values.column_len = kind.length;
    values.nochg = "0";
    values.mustchk = "0";
    values.uniq = "0";
    values.column_attr = "";
    values.name = names[i].c_str();
  }
  return CdSysDBAddUserColumns(connection, kCdDBTablePrefix, table_id.c_str(), columns, column_ids);
}

int AddSearchViews(CdDBConnection* connection, const std::string& table_id,
                   const std::vector<std::string>& column_ids) {
  CdSysDBView views(kCdDBTablePrefix, connection->Dialect());
  CdSysDBViewWhere conditions(kCdDBTablePrefix, connection->Dialect());
  // One statement for every view, with both %s left in the text as given.
  const std::string statement =
      std::string("select * from ") + kCdDBTablePrefix + "_TBL" + table_id + " %s order by %s";
  for (int i = 0; i < kSearchViews; ++i) {
    const std::string note = "search " + std::to_string(i + 1);
    std::string view_id;
    int rc = views.AddView(connection, table_id.c_str(), nullptr, "3", nullptr, statement.c_str(),
                           note.c_str(), &view_id);
    // The view's two conditions: view 1 on column_ids[0] and [1], view 7 on [6] and [7].
    for (int column = i; rc == 0 && column < i + 2; ++column) {
      std::string condition_id;
      rc = conditions.AddCondition(connection, table_id.c_str(), view_id.c_str(),
                                   column_ids[column].c_str(), "2", "value", &condition_id);
    }
    // The first failure stops the loop; main then skips the commit.
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s HOME NAME\n", argv[0]);
    return 2;
  }
  std::unique_ptr<CdDBConnection> connection;
  std::string error;
  std::string table_id;
  // Write access, as the table, its columns and its views are all written.
  int rc = QVOOpenInstallation(argv[1], CdDBAccess::kWrite, &connection, &error);
  if (rc == 0) {
    const CdSysDBFixedColumnNames fixed{"id", "registered", "updated", "user id", "user", "order"};
    rc = CdSysDBCreateUserTable(connection.get(), kCdDBTablePrefix, argv[2], fixed, &table_id);
    std::vector<std::string> column_ids;
    if (rc == 0) rc = AddColumns(connection.get(), table_id, &column_ids);
    if (rc == 0) rc = AddSearchViews(connection.get(), table_id, column_ids);
    // One commit covers table, columns and views together, reached only when every step succeeded.
    if (rc == 0) rc = connection->Commit();
    if (rc != 0) error = connection->GetErrorMessage();
  }
  if (rc == 0) {
    // Only the id goes to stdout, so a script can capture it; errors go to stderr.
    printf("%s\n", table_id.c_str());
  } else {
    fprintf(stderr, "%s: cannot make the table %s: %d %s\n", argv[0], argv[2], rc, error.c_str());
  }
  // Release runs on success and failure alike, before the exit code is chosen.
  QVOioObjApp::Release();
  return rc == 0 ? 0 : 1;
}
