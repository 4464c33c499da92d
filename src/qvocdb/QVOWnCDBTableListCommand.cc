// The buttons of the table list: new, delete, copy, start, stop, the moves and back.

#include <cstring>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBUserTableCopy.h"
#include "cddb/CdSysDBUserTableDelete.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOWnCDBTableList.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kCopyConfirmTemplate = "qvocdbmsgconfirm.html";

// The moves of the reorder buttons, tested longest name first ("s_up_d" before "s_up").
struct Move {
  const char* button;
  int shift;
};
// Up buttons give positive shifts and down buttons negative ones. The "_d" buttons move 5 places,
// the others 1.
constexpr Move kMoves[] = {{"s_up_d", 5}, {"s_up", 1}, {"s_down_d", -5}, {"s_down", -1}};

// These id errors are passed back unchanged, while other failures are mapped to the page's own
// codes.
bool IsIdStatus(int rc) { return rc == kCdDBErrIdLength || rc == kCdDBErrIdUnsafe; }

}  // namespace

bool QVOWnCDBTableList::Confirmed() const {
  const char* confirm = App()->GetParam("confirm");
  return confirm != nullptr && confirm[0] != '\0';
}

// Any failing id clears the whole list and returns, so a command never acts on only part of the
// checked tables.
int QVOWnCDBTableList::CheckedIds(std::vector<std::string>* ids) const {
  ids->clear();
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    if (strcmp(App()->GetParamName(i), "ds_ID") != 0) continue;
    const char* id = App()->GetParamValue(i);
    int rc = CdColumnCheckTableId(id);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, id != nullptr ? id : "");
      ids->clear();
      // An argument error from the id check becomes kWnErrStore; length and character errors pass
      // through unchanged.
      return rc == kCdDBErrArgument ? kWnErrStore : rc;
    }
    // Only user tables: the suite's own tables (users, settings) are never changed here.
    rc = tables.LoadUserTable(connection, id);
    if (rc != 0 || tables.GetRowCount() != 1) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] not a user table", rc, id);
      ids->clear();
      return kWnErrDbSelect;
    }
    ids->push_back(id);
  }
  return 0;
}

int QVOWnCDBTableList::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_new")) {
    *query = std::string("pg=cdbtbledit&ds_tid=&sv_bpg=") + PageName() + "&init=1";
    return 1;
  }
  if (NUStartsWith(button, "s_back")) {
    *query = "pg=sysrmenu";
    return 0;
  }
  const Move* move = nullptr;
  // The first match wins. "s_up_d" also starts with "s_up", so kMoves lists it first. A button
  // "s_up_d" therefore gets shift 5, not 1.
  for (const Move& candidate : kMoves) {
    if (move == nullptr && NUStartsWith(button, candidate.button)) move = &candidate;
  }
  const bool start = NUStartsWith(button, "s_start");
  const bool stop = NUStartsWith(button, "s_stop");
  const bool remove = NUStartsWith(button, "s_del");
  const bool copy = NUStartsWith(button, "s_copy");
  // Any other button returns without reading the checked ids.
  if (move == nullptr && !start && !stop && !remove && !copy) return 1;
  std::vector<std::string> ids;
  int rc = CheckedIds(&ids);
  if (rc != 0) return rc;
  // With no table checked, nothing is changed.
  if (ids.empty()) return 1;
  if (move != nullptr) {
    rc = MoveTables(ids, move->shift);
  } else if (start || stop) {
    rc = SetStatus(ids, start ? "1" : "0");
  } else if (!Confirmed()) {
    if (remove) return kWnConfirmDelete;
    if (App()->MessageTemplate().Assign(kCopyConfirmTemplate) != 0) return kWnErrNoMemory;
    return kCdbConfirmCopy;
  } else {
    rc = remove ? DeleteTables(ids) : CopyTables(ids);
  }
  if (rc != 0) return rc;
  // The custom database's own menu shows the tables in its index pane too.
  if (strcmp(PageName(), "cdbtbllist") == 0) {
    *query += query->empty() ? "menureload=on" : "&menureload=on";
  }
  return 1;
}

int QVOWnCDBTableList::MoveTables(const std::vector<std::string>& ids, int shift) {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  // All ids go to one MoveUserTables call. Any failure is reported as kWnErrRowSave.
  const int rc = tables.MoveUserTables(connection, ids, shift);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tgtnum=[%d] iunit=[%d] db=[%d:%s]", rc,
                 static_cast<int>(ids.size()), shift, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowSave;
  }
  return 0;
}

int QVOWnCDBTableList::SetStatus(const std::vector<std::string>& ids, const char* status) {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  // Stops at the first id that fails, without trying the rest.
  for (const std::string& id : ids) {
    const int rc =
        tables.Modify(connection, id.c_str(), status, nullptr, nullptr, nullptr, nullptr);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, id.c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return IsIdStatus(rc) ? rc : kWnErrRowSave;
    }
  }
  return 0;
}

int QVOWnCDBTableList::DeleteTables(const std::vector<std::string>& ids) {
  CdDBConnection* connection = App()->GetConnection();
  // All ids are deleted in one call. Id errors pass through, and other failures become
  // kWnErrRowDelete.
  const int rc = CdSysDBDeleteUserTables(connection, kCdDBTablePrefix, ids);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret:%d dbsts:%d dbmsg:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return IsIdStatus(rc) ? rc : kWnErrRowDelete;
  }
  return 0;
}

int QVOWnCDBTableList::CopyTables(const std::vector<std::string>& ids) {
  CdDBConnection* connection = App()->GetConnection();
  // The copy mode comes from the request's "rctype".
  const CdSysDBCopyMode mode = CdSysDBCopyModeOf(App()->GetParam("rctype"));
  const char* header = GetText("cdbcopyheader");
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  for (const std::string& id : ids) {
    // The name is read first: after a failed statement some databases answer nothing more.
    int rc = tables.LoadUserTable(connection, id.c_str());
    if (rc != 0 || tables.GetRowCount() != 1) {
      QVO_LOG_LINE("[%s:%d] RecCnt=[%d]", tables.GetRowCount());
      return kCdbErrCopyTables;
    }
    // The copy's name is built from the header and the old name before copying. It is used only in
    // the error message below.
    const std::string name = CdSysDBCopyName(header, QVOWnRowText(&tables, 1, "NAME"));
    std::string new_id;
    rc = CdSysDBCopyUserTable(connection, kCdDBTablePrefix, id.c_str(), header, mode, &new_id);
    if (rc == 0) continue;
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db[%d:%s]", rc, id.c_str(), connection->GetErrorCode(),
                 connection->GetErrorMessage());
    // The error cases: a missing row gives kCdbErrCopyTables, and an id error passes through. Any
    // other failure except the data table one gives kCdbErrCopyDataTable. A failed data table sets
    // a message naming the copy and returns kCdDBErrCopyDataTable.
    if (rc == kCdDBErrNoSuchRow) return kCdbErrCopyTables;
    if (rc != kCdDBErrCopyDataTable) return IsIdStatus(rc) ? rc : kCdbErrCopyDataTable;
    NUString text;
    if (FormatText("cdbcretblerr", name.c_str(), &text) != 0 ||
        App()->AdditionalMessage().Assign(text.CStr()) != 0) {
      return kWnErrNoMemory;
    }
    return kCdDBErrCopyDataTable;
  }
  return 0;
}
