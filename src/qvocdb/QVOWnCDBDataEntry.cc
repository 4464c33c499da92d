/*
 * Drives the form for one row of a user table. Prepare runs the base input preparation, settles
 * the table id from the request or the form's store, checks the back page against the list pages
 * and the login user's rights, and may step to a neighbouring row through a QVOWnCDBDataList built
 * on that list page's store. The rights read by ReadTableAccess gate opening the form and every
 * button in Command, and they set the disabled states SetPageValues writes. FillRecord stamps the
 * saved record with the login user, while ListQuery and DownloadUrl carry the table and row into
 * links.
 */
#include "qvocdb/QVOWnCDBDataEntry.h"

#include <cstring>

#include "cddb/CdDBEscape.h"
#include "nu/NUDate.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvocdb/QVOWnCDBDataList.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kTemplate[] = "qvocdbdataentry.html";
constexpr char kRowField[] = "sv_cdbid";
// The table of the form, kept in its store.
constexpr char kKeptTable[] = "sv_cdbtid";
// The pages a form may go back to; the name is also that of the list's store.
constexpr const char* kListPages[] = {"cdbdatalist", "cdbsearchlist"};

// Exact match against each name; "" matches none.
bool IsListPage(const char* page) {
  for (const char* list : kListPages) {
    if (strcmp(page, list) == 0) return true;
  }
  return false;
}

// "Y/M/D hh:mm" of a stored date and time, "" for none (a row never changed has no update
// time), or the text as it is when it is not one.
std::string DisplayDateTime(const char* stored) {
  // Empty or all-space text, such as "   ", shows as "".
  if (strspn(stored, " ") == strlen(stored)) return "";
  NUString shown;
  return FormatDateTimeShort(stored, &shown) == 0 ? shown.Str() : stored;
}

}  // namespace

QVOWnCDBDataEntry::QVOWnCDBDataEntry(QVOAppCgi* app)
    : QVOWnInput(app, nullptr, kTemplate, nullptr, nullptr, kRowField, nullptr, "ID") {}

QVOWnCDBDataEntry::~QVOWnCDBDataEntry() = default;

int QVOWnCDBDataEntry::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBDataEntry::Prepare() {
  int rc = QVOWnInput::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // A selection pop-up sends the browser back with the page name alone: the form's table is
  // then the one its store keeps.
  const std::string table_id =
      StoreText("ds_tid")[0] != '\0' ? StoreText("ds_tid") : StoreText(kKeptTable);
  if (table_id.empty()) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrStore;
  }
  rc = CdDBCheckId(table_id.c_str());
  // The kept table is saved only when it changes, and any store failure becomes kWnErrStore; a
  // failed CdDBCheckId status is returned as it is.
  if (rc == 0 && table_id != StoreText(kKeptTable)) {
    rc = Store()->SetValue(kKeptTable, table_id.c_str());
    if (rc == 0) rc = Store()->Save();
    if (rc != 0) rc = kWnErrStore;
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id.c_str());
    return rc;
  }
  SetTableId(table_id.c_str());
  list_page_ = StoreText("sv_bpg");
  // An empty sv_bpg is allowed; MoveToNeighbour then does not step.
  if (!list_page_.empty() && !IsListPage(list_page_.c_str())) {
    QVO_LOG_LINE("[%s:%d] bpg=[%s]", list_page_.c_str());
    return kWnErrBadName;
  }
  // Any failure to read the rights becomes kWnErrDbSelect.
  rc = ReadTableAccess();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, TableAccess(), table_id.c_str());
    return kWnErrDbSelect;
  }
  if (!Has(CdDBRight::kRead)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", TableAccess());
    return kWnErrNoAccess;
  }
  rc = QVOCdbReadUserTable(App()->GetConnection(), TableId(), &table_name_);
  if (rc != 0) return rc;
  const std::string direction = StoreText("dispmd");
  // Only the exact texts "prev" and "next" move; any other value is ignored.
  if (direction == "prev" || direction == "next") return MoveToNeighbour(direction == "next");
  return 0;
}

int QVOWnCDBDataEntry::MoveToNeighbour(bool next) {
  // A step to another row is a new editing: the values and files of the row left behind go.
  EndForm();
  SetFirstDisplay();
  // A new row, or a form opened without a list, stays put after the clearing above.
  if (RowKey().empty() || list_page_.empty()) return 0;
  QVOWnCDBDataList list(App(), list_page_.c_str());
  std::string neighbour;
  int rc = list.Prepare();
  if (rc == 0) rc = list.NeighbourRow(RowKey().c_str(), next, &neighbour);
  // Released whether or not Prepare and NeighbourRow succeeded.
  list.Release();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret[%d]", rc);
    return rc;
  }
  // No neighbour keeps the current key, but the form has already been cleared.
  if (neighbour.empty()) return 0;
  // The key is saved in the store before SetRowKey, so later requests find the new row.
  rc = Store()->SetValue(kRowField, neighbour.c_str());
  if (rc == 0) rc = Store()->Save();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] col=[%s] val=[%s]", rc, kRowField, neighbour.c_str());
    return kWnErrStore;
  }
  SetRowKey(neighbour);
  return 0;
}

// An existing row needs no right beyond the read right Prepare has checked.
bool QVOWnCDBDataEntry::CanEnter() const { return !RowKey().empty() || Has(CdDBRight::kAdd); }

int QVOWnCDBDataEntry::Open(DovNUTemplateToOutput* renderer) {
  if (!CanEnter()) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", TableAccess());
    return kWnErrNoAccess;
  }
  int rc = QVOWnInput::Open(renderer);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // At least one dictionary column with a ColumnId above 0 is needed; a dictionary whose ids are
  // all 0 or below gives kCdbErrNoUserColumns.
  for (const QVOWnDictColumn& dict : Dictionary()) {
    if (dict.column.ColumnId() > 0) return 0;
  }
  QVO_LOG_LINE("[%s:%d] tid=[%s] no user columns", TableId().c_str());
  return kCdbErrNoUserColumns;
}

int QVOWnCDBDataEntry::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnInput::SetPageValues(renderer);
  if (rc != 0) return rc;
  const bool existing = !RowKey().empty();
  const char* disabled = "disabled=true";
  // Saving needs the modify right for an existing row and the add right for a new one.
  const bool may_save = Has(existing ? CdDBRight::kModify : CdDBRight::kAdd);
  const struct {
    const char* name;
    std::string value;
    int mode;
  } values[] = {
      {"ds_tid", TableId(), 1},
      {"tblname", table_name_, 1},
      {"sv_bpg", list_page_, 1},
      {"ifmod_s", existing ? "" : "<!--", 0},
      {"ifmod_e", existing ? "" : "-->", 0},
      {"disabled_a", may_save ? "" : disabled, 0},
      {"disabled_d", Has(CdDBRight::kDelete) ? "" : disabled, 0},
      {"disabled_c", Has(CdDBRight::kAdd) ? "" : disabled, 0},
  };
  for (const auto& value : values) {
    rc = StoreValue(renderer, value.name, value.value.c_str(), value.mode);
    if (rc != 0) return rc;
  }
  std::string user_name;
  const char* user_id = existing ? QVOWnRowText(DataRecord(), 1, "UPDATE_USER_ID") : "";
  // When no name is found for the id (kWnErrNameMissing), the name stored on the row is shown; any
  // other error stops the page.
  if (user_id[0] != '\0') {
    rc = UserName(user_id, &user_name);
    if (rc == kWnErrNameMissing) user_name = QVOWnRowText(DataRecord(), 1, "UPDATE_USER_NM");
    if (rc != 0 && rc != kWnErrNameMissing) return rc;
  }
  rc = StoreValue(renderer, "updateusername", user_name.c_str(), 1);
  for (const char* column : {"REGIST_DATE", "UPDATE_DATE"}) {
    const char* stored = existing ? QVOWnRowText(DataRecord(), 1, column) : "";
    // A new row shows both dates as "".
    if (rc == 0) rc = StoreValue(renderer, column, DisplayDateTime(stored).c_str(), 1);
  }
  return rc;
}

std::string QVOWnCDBDataEntry::ListQuery() const {
  // For list page "cdbdatalist" and table "12" this gives "pg=cdbdatalist&sv_c_tid=12", plus
  // "&menureload=on" when MenuReload is set.
  return "pg=" + list_page_ + "&sv_c_tid=" + TableId() + (MenuReload() ? "&menureload=on" : "");
}

int QVOWnCDBDataEntry::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  const bool existing = !RowKey().empty();
  // Any other button needs only the read right.
  CdDBRight needed = CdDBRight::kRead;
  if (strcmp(button, "s_ok") == 0) needed = existing ? CdDBRight::kModify : CdDBRight::kAdd;
  if (strcmp(button, "s_del") == 0) needed = CdDBRight::kDelete;
  if (strcmp(button, "s_copy") == 0) needed = CdDBRight::kAdd;
  if (!Has(needed)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", TableAccess());
    return kWnErrNoAccess;
  }
  if (strcmp(button, "s_del") == 0 && !existing) {
    QVO_LOG_LINE("[%s:%d] no row to delete");
    return kWnErrBadName;
  }
  // Copy leaves for the copy page without running the base command.
  if (strcmp(button, "s_copy") == 0) {
    *query = "pg=cdbdatacpyentry&init=1&ds_tid=" + TableId() + "&sv_cdbid=" + RowKey() +
             "&sv_bpg=" + list_page_;
    return 0;
  }
  const int rc = QVOWnInput::Command(query);
  // Only negative results are errors; a positive result shows the page again with the query left
  // as the base class set it.
  if (rc < 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] target=[%s]", rc, RowKey().c_str());
    return rc;
  }
  for (const char* back : {"s_ok", "s_del", "s_back"}) {
    // Only a 0 result of "s_ok", "s_del" or "s_back" replaces the query by the way back to the
    // list.
    if (rc == 0 && strcmp(button, back) == 0) *query = ListQuery();
  }
  return rc;
}

int QVOWnCDBDataEntry::FillRecord(const char* prefix, const char* key, const char* suffix,
                                  bool* has_seq) {
  int rc = QVOWnInput::FillRecord(prefix, key, suffix, has_seq);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const NUNVList* user = nullptr;
  // Without application settings the result is kWnErrNoUser; otherwise GetCurrentUser's status
  // decides.
  rc = settings == nullptr ? kWnErrNoUser : settings->GetCurrentUser(&user);
  if (rc != 0) return rc;
  for (const auto& [column, field] :
       {std::pair{"UPDATE_USER_ID", kWnUserId}, std::pair{"UPDATE_USER_NM", kWnUserName}}) {
    const char* value = QVOWnUserField(user, field);
    rc = DataRecord()->SetStrValue(column, value);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] val=[%s]", rc, value);
      return kWnErrRecordFill;
    }
  }
  return 0;
}

std::string QVOWnCDBDataEntry::DownloadUrl(const std::string& column) const {
  return QVOWnInput::DownloadUrl(column) + "&ds_tid=" + TableId() + "&sv_cdbid=" + RowKey();
}
