/*
 * Loads one saved search view of a user table into the inherited search form. Prepare checks the
 * ids from the page store and the read right, reads the table name and allocates the view and
 * condition accessors. On a first display with a view id, AfterOpen calls LoadView, which confirms
 * ownership through FindOwnView, maps each condition row to a form field name in view_values_ and
 * sets from_view_ so StartValue serves those values. CountLostConditions then flags conditions
 * whose column is gone, and SetPageValues emits the ids, the names and the two show/hide blocks.
 */
#include "qvocdb/QVOWnCDBViewEntry.h"

#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDBEscape.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kTemplate[] = "qvocdbviewentry.html";
constexpr char kPage[] = "cdbviewentry";
// The COMPFLG that makes a range's COMPVAL its upper bound.
constexpr char kUpperBoundFlag[] = "4";

// The block between the marks is shown when `shown`, else commented out.
const char* BlockStart(bool shown) { return shown ? "" : "<!--"; }
const char* BlockEnd(bool shown) { return shown ? "" : "-->"; }

}  // namespace

QVOWnCDBViewEntry::QVOWnCDBViewEntry(QVOAppCgi* app)
    : QVOWnSearch(app, kTemplate, "cdbviewlist", nullptr, kPage) {}

QVOWnCDBViewEntry::~QVOWnCDBViewEntry() = default;

// No administrator check runs here; access is checked in Prepare through CheckAccess.
int QVOWnCDBViewEntry::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBViewEntry::Prepare() {
  int rc = QVOWnSearch::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // The store keeps both ids while a selection pop-up is open.
  const std::string table_id = StoreText("sv_tid");
  // view_id_ stays empty for a new view; that emptiness makes StoreView insert rather than update,
  // and hides the delete block.
  view_id_ = StoreText("sv_vid");
  if (table_id.empty()) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrBadName;
  }
  // Both ids are checked before they reach any statement.
  rc = CdDBCheckId(table_id.c_str());
  // An empty view id is skipped because a new view has none yet; the table id is required and was
  // already tested for emptiness.
  if (rc == 0 && !view_id_.empty()) rc = CdDBCheckId(view_id_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] vid=[%s]", rc, table_id.c_str(), view_id_.c_str());
    return rc;
  }
  SetTableId(table_id.c_str());
  // Everyone who may read the table may keep searches of it.
  rc = CheckAccess(false);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  // table_name_ only feeds the "tblname" template value.
  rc = QVOCdbReadUserTable(connection, TableId(), &table_name_);
  if (rc != 0) return rc;
  // A nothrow new leaves a null pointer on allocation failure, which the check below turns into
  // kWnErrNoMemory.
  views_.reset(new (std::nothrow) CdSysDBView(kCdDBTablePrefix, connection->Dialect()));
  conditions_.reset(new (std::nothrow) CdSysDBViewWhere(kCdDBTablePrefix, connection->Dialect()));
  if (views_ == nullptr || conditions_ == nullptr) return kWnErrNoMemory;
  // The name comes from the store; on a first display LoadView overwrites it with the stored NOTE.
  view_name_ = StoreText("sv_NOTE");
  return 0;
}

int QVOWnCDBViewEntry::AfterOpen() {
  const char* init = App()->GetParam("init");
  // Without a non-empty "init" the base behaviour applies, so values the user typed are not
  // replaced by the stored ones.
  if (init == nullptr || init[0] == '\0') return QVOWnSearch::AfterOpen();
  // A first display: a new view starts empty, an existing one from its rows.
  return view_id_.empty() ? 0 : LoadView();
}

int QVOWnCDBViewEntry::FindOwnView(std::string* name) {
  CdDBConnection* connection = App()->GetConnection();
  // The lookup passes the table, the search kind and the view id together, so a row comes back
  // only for this table's own search view.
  const int rc =
      views_->LoadTableView(connection, TableId().c_str(), kCdViewKindSearch, view_id_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // Another table's view, or one of another kind, is not this page's.
  if (views_->GetRowCount() == 0) {
    QVO_LOG_LINE("[%s:%d] vid=[%s] tid=[%s] not found", view_id_.c_str(), TableId().c_str());
    return kWnErrNameMissing;
  }
  // Rows are numbered from 1; only the first row's NOTE is read.
  name->assign(QVOWnRowText(views_.get(), 1, "NOTE"));
  return 0;
}

int QVOWnCDBViewEntry::LoadView() {
  int rc = FindOwnView(&view_name_);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  rc = conditions_->LoadViewConditions(connection, view_id_.c_str(), nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  const int count = conditions_->GetRowCount();
  // The columns are checked only when there are rows, so a view without conditions loads even if
  // the result lacks them.
  if (count > 0 &&
      (conditions_->GetColumnIndex("COLUMN_ID") < 0 || conditions_->GetColumnIndex("COMPFLG") < 0 ||
       conditions_->GetColumnIndex("COMPVAL") < 0)) {
    QVO_LOG_LINE("[%s:%d] vid=[%s] rows=[%d]", view_id_.c_str(), count);
    return kWnErrColumn;
  }
  for (int row = 1; row <= count; ++row) {
    int code = 0;
    const char* type_text = QVOWnRowText(conditions_.get(), row, "COLUMN_TYPE");
    // A type that fails to parse or is unknown keeps the plain "sv_" prefix.
    const CdColumnType* type =
        CdColumnParseInt(type_text, &code) == 0 ? CdFindColumnType(code) : nullptr;
    std::string field = "sv_";
    // A range column stores each bound as its own row. For example, NAME_A "AMT" with one row
    // flagged "4" and value 100, and another row with value 10, gives sv_eAMT=100 and sv_sAMT=10.
    if (type != nullptr && type->Compare() == CdColumnCompare::kRange) {
      const bool upper =
          std::string(QVOWnRowText(conditions_.get(), row, "COMPFLG")) == kUpperBoundFlag;
      field = upper ? "sv_e" : "sv_s";
    }
    field += QVOWnRowText(conditions_.get(), row, "NAME_A");
    // A later row for the same field overwrites an earlier one.
    view_values_[field] = QVOWnRowText(conditions_.get(), row, "COMPVAL");
  }
  // The flag is set before the count, so StartValue uses view_values_ even if CountLostConditions
  // then fails.
  from_view_ = true;
  return CountLostConditions(count);
}

int QVOWnCDBViewEntry::CountLostConditions(int loaded) {
  // The loaded conditions are those whose column is still in the dictionary.
  const int total = conditions_->CountViewConditions(App()->GetConnection(), view_id_.c_str());
  if (total < 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s]", total, view_id_.c_str());
    return kWnErrDbSelect;
  }
  // For example, 5 stored condition rows but 3 loaded sets dropped_ and shows the note on vanished
  // columns.
  dropped_ = total > loaded;
  return 0;
}

int QVOWnCDBViewEntry::StartValue(int row, const char* prefix, std::string* value) const {
  if (!from_view_) return QVOWnSearch::StartValue(row, prefix, value);
  // The key is the prefix plus the dictionary column's NAME_A, the same form LoadView built. A
  // field without a stored condition shows empty rather than the base default.
  const auto found = view_values_.find(prefix + Dictionary()[row].NameA());
  value->assign(found != view_values_.end() ? found->second : "");
  return 0;
}

int QVOWnCDBViewEntry::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnSearch::SetPageValues(renderer);
  // For a new view (empty view_id_) the delete button block is commented out.
  const bool existing = !view_id_.empty();
  // Each value is written only while the previous ones succeeded, so the first failing code is the
  // one returned.
  if (rc == 0) rc = StoreValue(renderer, "sv_tid", TableId().c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "sv_vid", view_id_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "sv_NOTE", view_name_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "tblname", table_name_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "ifmod_s", BlockStart(existing), 0);
  if (rc == 0) rc = StoreValue(renderer, "ifmod_e", BlockEnd(existing), 0);
  if (rc == 0) rc = StoreValue(renderer, "ifdrop_s", BlockStart(dropped_), 0);
  if (rc == 0) rc = StoreValue(renderer, "ifdrop_e", BlockEnd(dropped_), 0);
  return rc;
}
