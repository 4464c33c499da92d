/*
 * Turns a saved search view into one SQL condition string for a list. QVOCdbLoadSavedView resets
 * the view, checks both ids, and reads the view's NOTE through ReadName. It then loads the view's
 * condition rows and passes each one to CdViewAppendCondition, joining the non-empty fragments
 * with " and ".
 */
#include "qvocdb/QVOCdbViewCondition.h"

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdViewCondition.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The COMPFLG that makes a range's COMPVAL its upper bound.
constexpr char kUpperBoundFlag[] = "4";

int ReadName(CdDBConnection* connection, const char* table_id, const char* view_id,
             std::string* name) {
  CdSysDBView views(kCdDBTablePrefix, connection->Dialect());
  // Only search views of this table are read, so a view id that belongs to another table reports
  // not found.
  const int rc = views.LoadTableView(connection, table_id, kCdViewKindSearch, view_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret[%d] dbsts[%d] dbmsg[%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrColumn;
  }
  if (views.GetRowCount() == 0) {
    QVO_LOG_LINE("[%s:%d] vid=[%s] tid=[%s] not found", view_id, table_id);
    return kWnErrNameMissing;
  }
  name->assign(QVOWnRowText(&views, 1, "NOTE"));
  return 0;
}

}  // namespace

int QVOCdbLoadSavedView(CdDBConnection* connection, const char* table_id, const char* view_id,
                        QVOCdbSavedView* view) {
  *view = QVOCdbSavedView();
  // The view id is checked before the table id, and the first failing check's status is returned.
  int rc = CdDBCheckId(view_id);
  if (rc == 0) rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  rc = ReadName(connection, table_id, view_id, &view->name);
  if (rc != 0) return rc;
  CdSysDBViewWhere conditions(kCdDBTablePrefix, connection->Dialect());
  rc = conditions.LoadViewConditions(connection, view_id, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrColumn;
  }
  for (int row = 1; row <= conditions.GetRowCount(); ++row) {
    const char* name_a = QVOWnRowText(&conditions, row, "NAME_A");
    const char* value = QVOWnRowText(&conditions, row, "COMPVAL");
    const char* type_text = QVOWnRowText(&conditions, row, "COLUMN_TYPE");
    int code = 0;
    // A COLUMN_TYPE that does not parse or is unknown leaves type null, which makes upper false,
    // while the builder still gets the raw type text.
    const CdColumnType* type =
        CdColumnParseInt(type_text, &code) == 0 ? CdFindColumnType(code) : nullptr;
    // Example: a range column row with COMPFLG "4" passes its COMPVAL as the to-value and "" as
    // the from-value; with any other flag it is the other way round.
    const bool upper = type != nullptr && type->Compare() == CdColumnCompare::kRange &&
                       std::string(QVOWnRowText(&conditions, row, "COMPFLG")) == kUpperBoundFlag;
    std::string sql;
    rc = CdViewAppendCondition(connection->Dialect(), name_a, upper ? "" : value,
                               upper ? value : "", type_text, true, kCdViewMatchContains, &sql);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] row=[%d] type=[%s] val=[%s] to=[%s]", rc, row, type_text,
                   upper ? "" : value, upper ? value : "");
      // The loop stops at the first refused row rather than skipping it, and the call still
      // returns 0 with the fragments already joined.
      view->dropped = true;
      break;
    }
    // An empty fragment adds nothing, not even the joining " and ".
    if (sql.empty()) continue;
    if (!view->condition.empty()) view->condition += " and ";
    view->condition += sql;
  }
  return 0;
}
