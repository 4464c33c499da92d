/*
 * Handles the administrators' page for naming a user table. Run checks for an administrator and
 * then runs with the database. Prepare opens the page store, Open reads the table named by
 * "ds_tid" when one is given, and WriteBody fills in its id, name and back page. Command handles
 * OK and Back. OK checks the name, then renames the given table or creates a new one, and builds
 * the redirect query to the back page with the table's id.
 */
#include "qvocdb/QVOWnCDBTableEdit.h"

#include <cstring>

#include "cddb/CdColumn.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBUserTable.h"
#include "nu/NUString.h"
#include "qvoappcgi/PageName.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbAdminPage.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTemplate = "qvocdbtableedit.html";
constexpr size_t kNameLimit = 128;

// A missing localized text becomes the empty string, so the fixed column names built in
// CreateTable never hold a null.
std::string Text(const char* key) {
  const char* text = GetText(key);
  return text != nullptr ? text : "";
}

}  // namespace

QVOWnCDBTableEdit::QVOWnCDBTableEdit(QVOAppCgi* app) : QVOWn(app, kTemplate) {}

QVOWnCDBTableEdit::~QVOWnCDBTableEdit() = default;

int QVOWnCDBTableEdit::Run() {
  const int rc = QVOCdbCheckAdministrator(App());
  if (rc != 0) return rc;
  return RunWithDatabase(kWnErrNoApplication);
}

int QVOWnCDBTableEdit::Prepare() { return QVOCdbOpenPageStore(App(), PageName(), &store_); }

int QVOWnCDBTableEdit::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::Open(renderer);
  if (rc != 0) return rc;
  const char* table_id = App()->GetParam("ds_tid");
  // An empty or absent id means a new table. Nothing is read, and table_id_ and table_name_ stay
  // empty for WriteBody.
  if (table_id == nullptr || table_id[0] == '\0') return 0;
  return ReadTable(table_id);
}

int QVOWnCDBTableEdit::ReadTable(const char* table_id) {
  int rc = CdColumnCheckTableId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  rc = tables.LoadUserTable(connection, table_id);
  // Exactly one row is required. Zero rows means the id is not a user table, and that, like a
  // failed query, is reported as kWnErrColumn.
  if (rc != 0 || tables.GetRowCount() != 1) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrColumn;
  }
  // table_id_ and table_name_ are set only after the table was found, so a failed read leaves them
  // as they were.
  table_id_ = table_id;
  table_name_ = QVOWnRowText(&tables, 1, "NAME");
  return 0;
}

int QVOWnCDBTableEdit::WriteBody(DovNUTemplateToOutput* renderer) {
  int rc = StoreValue(renderer, "ds_tid", table_id_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "tablename", table_name_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "sv_bpg", BackPage().c_str(), 1);
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

std::string QVOWnCDBTableEdit::BackPage() const {
  const char* page = store_ != nullptr ? store_->Get("sv_bpg") : nullptr;
  if (page == nullptr) return "";
  // The back page goes into a redirect: only a page name of this program may stand there.
  return IsPlainPageName(page) ? page : "";
}

int QVOWnCDBTableEdit::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  const std::string back = BackPage();
  if (NUStartsWith(button, "s_back")) {
    *query = "pg=" + (back.empty() ? std::string("cdbtbllist") : back);
    return 0;
  }
  if (!NUStartsWith(button, "s_ok")) return 1;
  const char* name = App()->GetParam("tablename");
  if (name == nullptr || name[0] == '\0') return kCdbErrTableNoName;
  // strlen counts bytes, so a name of exactly 128 bytes passes and 129 bytes is refused.
  if (strlen(name) > kNameLimit) return kCdbErrTableNameLong;
  const char* renamed = App()->GetParam("ds_tid");
  std::string table_id;
  int rc = 0;
  // A non-empty "ds_tid" selects a rename of that table. Otherwise CreateTable makes a new table
  // and returns its id through table_id.
  if (renamed != nullptr && renamed[0] != '\0') {
    table_id = renamed;
    rc = RenameTable(table_id, name);
  } else {
    rc = CreateTable(name, &table_id);
  }
  if (rc != 0) return rc;
  *query = "pg=" + back + "&sv_tid=" + table_id + "&init=1";
  if (back == "cdbtbllist") *query += "&menureload=on";
  return 0;
}

int QVOWnCDBTableEdit::RenameTable(const std::string& table_id, const char* name) {
  // ReadTable checks the id again and confirms it is a user table before anything is changed.
  int rc = ReadTable(table_id.c_str());
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBTable tables(kCdDBTablePrefix, connection->Dialect());
  // Only the name argument is given; every other field argument is null.
  rc = tables.Modify(connection, table_id.c_str(), nullptr, name, nullptr, nullptr, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret:%d dbsts:%d dbmsg:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowInsert;
  }
  return 0;
}

int QVOWnCDBTableEdit::CreateTable(const char* name, std::string* table_id) {
  // The fixed columns of the new table take their names from localized texts, in the order the
  // constructor lists them.
  const CdSysDBFixedColumnNames names{Text("cdbsystemid"),   Text("cdbregistdate"),
                                      Text("cdbupdatedate"), Text("cdbupdateuserid"),
                                      Text("cdbupdateuser"), Text("cdbseqno")};
  CdDBConnection* connection = App()->GetConnection();
  // On success the id of the new table is written into *table_id, which Command puts in the
  // redirect.
  const int rc = CdSysDBCreateUserTable(connection, kCdDBTablePrefix, name, names, table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret:%d dbsts:%d dbmsg:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowInsert;
  }
  return 0;
}
