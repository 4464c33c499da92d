/*
 * Loads the groups and users behind a group chooser. LoadGroups reads the group table in SEQNO
 * order and looks up the row of the chosen id. LoadUsers then reads either every user or one
 * group's members, depending on that id. LoadGroups can clear the chosen id, so calling it first
 * decides whether LoadUsers selects anything.
 */
#include "qvown/QVOWnGroupChoice.h"

#include <cerrno>
#include <new>

#include "cddb/CdSysTables.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

int QVOWnCheckColumns(const CdDB& rows, const char* first, const char* second) {
  if (rows.GetRowCount() == 0) return 0;
  for (const char* column : {first, second}) {
    const int index = rows.GetColumnIndex(column);
    if (index < 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] col=[%s]", index, column);
      return kWnErrColumn;
    }
  }
  return 0;
}

QVOWnGroupChoice::QVOWnGroupChoice(const char* all_id) : all_id_(all_id) {}

QVOWnGroupChoice::~QVOWnGroupChoice() = default;

int QVOWnGroupChoice::LoadGroups(QVOAppCgi* app) {
  CdDBConnection* connection = app->GetConnection();
  int rc = app->CreateDynamicAccess(kCdSysGroupTableId, &groups_, false);
  if (rc == 0) rc = groups_->SelectAll(connection, "SEQNO");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrDbSelect;
  }
  // A chosen id that is not found as a group gives row 0, just as an empty id does. The all id is
  // not a group row either, so it also ends at 0, but it is kept.
  const int row = chosen_.empty() ? 0 : groups_->FindRowByName("ID", chosen_.c_str());
  chosen_row_ = row > 0 ? row : 0;
  if (chosen_row_ == 0 && !ChoseAll()) chosen_.clear();
  return QVOWnCheckColumns(*groups_, "ID", kCdSysGroupNameColumn);
}

int QVOWnGroupChoice::LoadUsers(QVOAppCgi* app) {
  CdDBConnection* connection = app->GetConnection();
  users_.reset(new (std::nothrow) QVOdbUser(kCdDBTablePrefix, connection->Dialect()));
  if (users_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  // When nothing is chosen (including an unknown id that LoadGroups dropped), the users object
  // still exists but nothing is selected into it.
  if (chosen_.empty()) return 0;
  const int rc = ChoseAll() ? users_->SelectUsers(connection)
                            : users_->SelectUsersOfGroup(connection, chosen_.c_str(), nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] gid=[%s] db=[%d:%s]", rc, chosen_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  return QVOWnCheckColumns(*users_, "ID", kCdSysUserNameColumn);
}
