/*
 * Restricts the generic access selection to administrators and to user tables. Run checks for an
 * administrator before anything else. Prepare confirms that the target id names exactly one user
 * table. Loading and saving go to the access tables under kCdDBTablePrefix for that target. After
 * a command, the redirect is rebuilt from the back page in "sv_bpg" and the target id.
 */
#include "qvocdb/QVOWnCDBSelAcc.h"

#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBTable.h"
#include "qvoappcgi/PageName.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvown/QVOWnStatus.h"

QVOWnCDBSelAcc::QVOWnCDBSelAcc(QVOAppCgi* app) : QVOWnSelAcc(app, "qvocdbselacc.html") {}

QVOWnCDBSelAcc::~QVOWnCDBSelAcc() = default;

int QVOWnCDBSelAcc::Run() {
  const int rc = QVOCdbCheckAdministrator(App());
  if (rc != 0) return rc;
  return QVOWnSelAcc::Run();
}

int QVOWnCDBSelAcc::Prepare() {
  int rc = QVOWnSelAcc::Prepare();
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  rc = tables.LoadUserTable(connection, TargetId().c_str());
  // Zero rows and more than one row both count as no such table.
  if (rc == 0 && tables.GetRowCount() != 1) rc = kCdDBErrNoSuchRow;
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, TargetId().c_str());
  return rc;
}

int QVOWnCDBSelAcc::LoadCurrent(std::vector<CdSysDBAccessEntry>* entries) {
  return CdSysDBLoadTableAccess(App()->GetConnection(), kCdDBTablePrefix, TargetId().c_str(),
                                entries);
}

int QVOWnCDBSelAcc::SaveAccess(const std::vector<CdSysDBAccessEntry>& entries) {
  return CdSysDBSaveTableAccess(App()->GetConnection(), kCdDBTablePrefix, TargetId().c_str(),
                                entries);
}

std::string QVOWnCDBSelAcc::BackPage() const {
  std::string page = StoreText("sv_bpg");
  // The back page goes into a redirect: only a page name of this program may stand there.
  return IsPlainPageName(page) ? page : "";
}

int QVOWnCDBSelAcc::RedirectWithQuery(const std::string& /*query*/) {
  // A back page that is not a plain page name becomes empty, leaving "pg=" followed only by the
  // table.
  return QVOWnSelAcc::RedirectWithQuery("pg=" + BackPage() + "&sv_tid=" + TargetId());
}
