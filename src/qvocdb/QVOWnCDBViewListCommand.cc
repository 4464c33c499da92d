// The buttons of the view list: new, the moves and delete.

#include <string>
#include <vector>

#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBViewRemove.h"
#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOWnCDBViewList.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The moves of the reorder buttons, tested longest name first ("s_up_d" before "s_up").
struct Move {
  const char* button;
  int step;
};
constexpr Move kMoves[] = {{"s_up_d", 5}, {"s_up", 1}, {"s_down_d", -5}, {"s_down", -1}};

void AppendQuery(std::string* query, const char* text) {
  if (!query->empty()) *query += "&";
  *query += text;
}

}  // namespace

int QVOWnCDBViewList::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_new")) {
    // The last "pg" of a request is its page: the redirect opens the view entry.
    AppendQuery(query, ("pg=cdbviewentry&init=1&sv_tid=" + table_id_).c_str());
    return 1;
  }
  const Move* move = nullptr;
  for (const Move& candidate : kMoves) {
    if (move == nullptr && NUStartsWith(button, candidate.button)) move = &candidate;
  }
  if (move != nullptr) {
    const int rc = MoveViews(move->step);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] step=[%d]", rc, move->step);
      return rc;
    }
    *query = "ud=1";
  } else if (NUStartsWith(button, "s_del")) {
    const int rc = DeleteViews();
    if (rc != 0) return rc;
  }
  // The index pane lists the views under their table.
  AppendQuery(query, "menureload=on");
  return 1;
}

int QVOWnCDBViewList::MoveViews(int step) {
  const std::vector<std::string> checked = CheckedIds();
  if (checked.empty()) return 0;
  int rc = LoadViews();
  if (rc != 0) return rc;
  NUNVList selected;
  NUNVList rows;
  for (int row = 1; row <= views_->GetRowCount(); ++row) {
    const std::string view_id = ViewIdAt(row);
    const char* seqno = nullptr;
    if (view_id.empty() || views_->GetValue(row, seqno_column_, &seqno) != 0 ||
        CdDBCheckId(view_id.c_str()) != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] cnt=[%d] vid=[%s] seq=[%s]", kWnErrColumn, row,
                   view_id.c_str(), seqno != nullptr ? seqno : "");
      return kWnErrColumn;
    }
    // Only the table's own views are named, so a checked id never reaches a statement.
    const std::string where = "VIEW_ID='" + view_id + "'";
    if (rows.AddString(where.c_str(), seqno != nullptr ? seqno : "") != 0) return kWnErrNoMemory;
    for (const std::string& id : checked) {
      if (id == view_id && selected.AddString(where.c_str(), "") != 0) return kWnErrNoMemory;
    }
  }
  if (selected.Count() == 0) return 0;
  CdDBConnection* connection = App()->GetConnection();
  // Only SEQNO may be written to the moved rows.
  views_->ClearValues();
  rc = views_->MoveRows(connection, "SEQNO", rows, selected, step, false);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]allnum=[%d] tgtnum=[%d] iunit=[%d] db=[%d:%s]", rc, rows.Count(),
                 selected.Count(), step, connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrMoveRows;
  }
  return 0;
}

int QVOWnCDBViewList::DeleteViews() {
  const std::vector<std::string> checked = CheckedIds();
  if (checked.empty()) return 0;
  const char* confirm = App()->GetParam("confirm");
  if (confirm == nullptr || confirm[0] == '\0') return kWnConfirmDelete;
  for (const std::string& id : checked) {
    const int rc = CdDBCheckId(id.c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s]", rc, id.c_str());
      return rc;
    }
  }
  int rc = LoadViews();
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  for (const std::string& id : checked) {
    // Another table's view, or one of another kind, is not this page's to delete.
    if (!IsLoaded(id)) continue;
    rc = CdSysDBRemoveView(connection, kCdDBTablePrefix, id.c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, id.c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrRowDelete;
    }
  }
  return 0;
}
