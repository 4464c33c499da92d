// The buttons of the view entry: storing and deleting the view, back to the view list.

#include <cstring>
#include <string>
#include <vector>

#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBViewRemove.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbCompareFlag.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOWnCDBViewEntry.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The limit is compared with size(), so it counts bytes, not characters.
constexpr size_t kMaxViewName = 255;

// An untouched date or date-and-time field posts 8 or 14 blanks.
bool IsBlank(const std::string& value) {
  // Only exactly 8 or 14 spaces count as blank. An empty string is skipped separately by
  // AddConditionRows, and spaces of any other length are kept as a value.
  return (value.size() == 8 || value.size() == 14) &&
         value.find_first_not_of(' ') == std::string::npos;
}

void AppendQuery(std::string* query, const std::string& text) {
  // Parameters are joined with "&"; an empty query gets no leading separator.
  if (!query->empty()) *query += "&";
  *query += text;
}

}  // namespace

int QVOWnCDBViewEntry::Command(std::string* query) {
  const char* button = PressedButton();
  // With no pressed button, 1 is returned and the query is left untouched.
  if (button == nullptr) return 1;
  // back is worked out first because both the fall-through to the base Command and the menureload
  // choice test it.
  const bool back = strcmp(button, "s_back") == 0;
  if (strcmp(button, "s_ok") == 0) {
    const int rc = StoreView();
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] target=[%s]", rc, view_id_.c_str());
      return rc;
    }
  } else if (strcmp(button, "s_del") == 0) {
    const int rc = DeleteView();
    if (rc != 0) return rc;
  } else if (!back) {
    // The buttons of the fields: the user selection.
    return QVOWnSearch::Command(query);
  }
  // This is reached after a successful store, a successful delete or back, and opens the view list
  // of the same table.
  AppendQuery(query, "pg=cdbviewlist&sv_c_tid=" + TableId());
  // The index pane lists the views under their table.
  if (!back) AppendQuery(query, "menureload=on");
  return 0;
}

int QVOWnCDBViewEntry::StoreView() {
  // Guards against accessors that Prepare did not allocate.
  if (views_ == nullptr || conditions_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] objpview:[%p] objpvwh:[%p]", static_cast<void*>(views_.get()),
                 static_cast<void*>(conditions_.get()));
    return kWnErrArgument;
  }
  if (TableId().empty()) {
    QVO_LOG_LINE("[%s:%d] tid=NULL");
    return kWnErrBadName;
  }
  // The name checks come before the value checks and before any database write.
  if (view_name_.empty()) return kCdbErrViewNoName;
  if (view_name_.size() > kMaxViewName) return kCdbErrViewNameLong;
  // Every value is checked before the first row is written.
  std::vector<QVOWnSearchValue> values;
  // A refused value returns here, so no row of the view has been touched yet.
  int rc = ReadCheckedValues(nullptr, &values);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  // A new view is inserted first so that view_id_ holds its new id for the condition rows written
  // below.
  if (view_id_.empty()) {
    rc = views_->AddView(connection, TableId().c_str(), nullptr, kCdViewKindSearch, nullptr,
                         nullptr, view_name_.c_str(), &view_id_);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] note=[%s] db=[%d:%s]", rc, TableId().c_str(),
                   view_name_.c_str(), connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrRowInsert;
    }
  } else {
    std::string old_name;
    // The id from the store is checked again, and ownership is confirmed, before the old condition
    // rows are deleted.
    rc = CdDBCheckId(view_id_.c_str());
    if (rc == 0) rc = FindOwnView(&old_name);
    if (rc != 0) return rc;
    // The old conditions are removed all at once and rewritten from the form rather than matched
    // row by row.
    rc = conditions_->RemoveConditions(connection, view_id_.c_str(), nullptr);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id_.c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrRowDelete;
    }
  }
  for (const QVOWnSearchValue& value : values) {
    rc = AddConditionRows(value);
    if (rc != 0) return rc;
  }
  // The data list fills in the condition and the order when it uses the view.
  const std::string statement =
      std::string("SELECT * FROM ") + kCdDBTablePrefix + "_TBL" + TableId() + " %s ORDER BY %s";
  // This also stores view_name_, so a renamed existing view gets its new NOTE here.
  rc = views_->ModifyViews(connection, view_id_.c_str(), nullptr, nullptr, statement.c_str(),
                           view_name_.c_str(), nullptr, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] sql=[%s] db=[%d:%s]", rc, view_id_.c_str(),
                 statement.c_str(), connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowSave;
  }
  return 0;
}

int QVOWnCDBViewEntry::AddConditionRows(const QVOWnSearchValue& value) {
  // value.row indexes the dictionary, the same index that StartValue uses.
  const QVOWnDictColumn& dict = Dictionary()[value.row];
  const std::string& type = dict.column.Get(CdColumnField::kColumnType);
  const std::string column_id = std::to_string(dict.column.ColumnId());
  // Each field yields at most two rows: the from value as the lower bound and the to value as the
  // upper bound.
  const struct {
    const std::string* text;
    bool upper;
  } bounds[] = {{&value.from, false}, {&value.to, true}};
  CdDBConnection* connection = App()->GetConnection();
  for (const auto& bound : bounds) {
    // QVOCdbCompareFlag picks the comparison from the column type and the bound. When it returns
    // nullptr, that bound writes no row, and empty or blank values are skipped too, so an
    // untouched field writes nothing.
    const char* flag = QVOCdbCompareFlag(type, bound.upper, *bound.text);
    if (flag == nullptr || bound.text->empty() || IsBlank(*bound.text)) continue;
    std::string id;
    const int rc = conditions_->AddCondition(connection, TableId().c_str(), view_id_.c_str(),
                                             column_id.c_str(), flag, bound.text->c_str(), &id);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] row=[%d] type=[%s] val=[%s] to=[%s] db=[%d:%s]", rc, value.row,
                   type.c_str(), value.from.c_str(), value.to.c_str(), connection->GetErrorCode(),
                   connection->GetErrorMessage());
      return kWnErrRowInsert;
    }
  }
  return 0;
}

int QVOWnCDBViewEntry::DeleteView() {
  if (view_id_.empty()) {
    QVO_LOG_LINE("[%s:%d] vid=NULL");
    return kWnErrBadName;
  }
  std::string name;
  int rc = CdDBCheckId(view_id_.c_str());
  // Ownership is checked so that another table's view id from the store cannot be deleted from
  // this page.
  if (rc == 0) rc = FindOwnView(&name);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  rc = CdSysDBRemoveView(connection, kCdDBTablePrefix, view_id_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowDelete;
  }
  return 0;
}
