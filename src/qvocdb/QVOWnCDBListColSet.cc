/*
 * Sets which columns a user table's data list shows, their order, and which of them are inputs.
 * The page name picks one of two modes. The default page reads and writes the table's base view.
 * The other page uses the session file kChosenColumnsFile plus the table id, and falls back to the
 * base view while no such file exists. The base class drives the editing of the working list. This
 * class supplies the initial list, the save, the offered columns and the shown names, and it adds
 * the input toggle through OtherCommand.
 */
#include "qvocdb/QVOWnCDBListColSet.h"

#include <algorithm>
#include <cstring>

#include "cddb/CdDBRight.h"
#include "cddb/CdSysDBView.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

constexpr const char* kTemplate = "qvocdblistcolset.html";
constexpr const char* kStoreName = "cdblistcolset";
constexpr const char* kWorkFile = "cdblistcolparam.tmp";
constexpr const char* kBackPage = "cdbdatalist";
// The session's choice of a table's list columns, read by the data list: this + table id.
constexpr const char* kChosenColumnsFile = "cdbdatalistdispcol";
// The page that sets the table's default list columns; the other one sets the session's.
constexpr const char* kDefaultPage = "cdbhlistcolset";
// The second part of a working-list entry: "1" for a plain listed column, "2" for a column that is
// also an input in the list.
constexpr const char* kListed = "1";
constexpr const char* kEditable = "2";

}  // namespace

QVOWnCDBListColSet::QVOWnCDBListColSet(QVOAppCgi* app)
    : QVOWnCDBColumnOrder(app, kTemplate, kStoreName, kWorkFile, kBackPage) {}

QVOWnCDBListColSet::~QVOWnCDBListColSet() = default;

bool QVOWnCDBListColSet::IsDefaultPage() const { return strcmp(PageName(), kDefaultPage) == 0; }

bool QVOWnCDBListColSet::ForAdministratorsOnly() const { return IsDefaultPage(); }

int QVOWnCDBListColSet::CheckTableAccess() {
  return QVOWnCheckUserRight(App()->GetConnection(), table_id(), CdDBRight::kRead);
}

int QVOWnCDBListColSet::LoadInitialList(std::vector<Entry>* entries) const {
  // Starting from kNUErrMissing lets the default page, which never reads the session file, fall
  // through to the base view, just as a session without a file does.
  int rc = kNUErrMissing;
  if (!IsDefaultPage()) rc = ReadListFile(kChosenColumnsFile + table_id(), entries);
  if (rc == kNUErrMissing) rc = LoadViewList(kCdViewKindBase, entries);
  return rc;
}

int QVOWnCDBListColSet::SaveWorkList() {
  if (!IsDefaultPage()) return WriteListFile(kChosenColumnsFile + table_id(), work_list());
  return SaveIntoView(kCdViewKindBase);
}

bool QVOWnCDBListColSet::Offers(const TableColumn& column) const {
  // System columns have ids that start with '-'. An empty id is refused as well.
  return !column.id.empty() && column.id[0] != '-';
}

std::string QVOWnCDBListColSet::ShownName(const TableColumn& column, const Entry* entry) const {
  const char* editable = GetText("cdbinput");
  const bool marked = entry != nullptr && entry->second == kEditable && editable != nullptr;
  return column.name + (marked ? editable : "");
}

int QVOWnCDBListColSet::ToggleEditable() {
  std::vector<std::string> chosen;
  int rc = ChosenIds("ds_cdbselid", &chosen);
  if (rc != 0) return rc;
  for (const std::string& id : chosen) {
    const TableColumn* column = FindColumn(id);
    // ChosenIds keeps only ids that FindColumn knows, so column is not null here.
    if (column->type == nullptr || !column->type->EditableInList()) {
      QVO_LOG_LINE("[%s:%d] cid=[%s] not editable in a list", id.c_str());
      if (App()->MessageColumnName().Assign(column->name.c_str()) != 0) return kWnErrNoMemory;
      return kCdbErrListEdit;
    }
  }
  // This loop runs only after every chosen column has passed the check, so a refused column leaves
  // the working list as it was. Example: chosen entry ("7", "1") becomes ("7", "2"), and toggling
  // it again brings it back to "1".
  for (Entry& entry : work_list()) {
    if (std::find(chosen.begin(), chosen.end(), entry.first) != chosen.end())
      entry.second = entry.second == kEditable ? kListed : kEditable;
  }
  return 0;
}

int QVOWnCDBListColSet::OtherCommand(const char* button, std::vector<std::string>* chosen) {
  // After the toggle, the base command still runs, so the base class handles the rest of the
  // button's work.
  if (NUStartsWith(button, "s_chgsts")) {
    const int rc = ToggleEditable();
    if (rc != 0) return rc;
  }
  return QVOWnCDBColumnOrder::OtherCommand(button, chosen);
}
