/*
 * Maps user ids to names and names to ids for the lifetime of one object. The first NameOf or IdOf
 * call makes Load read every user with one select and fill both maps. A failed read leaves loaded_
 * false, so the next call tries again.
 */
#include "qvown/QVOWnUserNames.h"

#include "cddb/CdDB.h"
#include "cddb/CdSysTables.h"
#include "qvobase/QVOSettings.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnStatus.h"

int QVOWnUserNames::Load(CdDBConnection* connection) {
  if (loaded_) return 0;
  QVOdbUser users(kCdDBTablePrefix, connection->Dialect());
  const int rc = users.SelectUsers(connection);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  for (int row = 1; row <= users.GetRowCount(); ++row) {
    const std::string id = QVOWnRowText(&users, row, "ID");
    const std::string name = QVOWnRowText(&users, row, kCdSysUserNameColumn);
    // For a repeated id, the last row's name wins here.
    names_[id] = name;
    ids_.emplace(name, id);  // keeps the first user of a name
  }
  loaded_ = true;
  return 0;
}

int QVOWnUserNames::NameOf(CdDBConnection* connection, const std::string& id, std::string* name) {
  // The output is cleared first, so a failure or an unknown id leaves it empty.
  name->clear();
  const int rc = Load(connection);
  if (rc != 0) return rc;
  const auto found = names_.find(id);
  if (found != names_.end()) *name = found->second;
  return 0;
}

int QVOWnUserNames::IdOf(CdDBConnection* connection, const std::string& name, std::string* id,
                         bool* found) {
  id->clear();
  *found = false;
  const int rc = Load(connection);
  if (rc != 0) return rc;
  const auto user = ids_.find(name);
  if (user == ids_.end()) return 0;
  *id = user->second;
  *found = true;
  return 0;
}
