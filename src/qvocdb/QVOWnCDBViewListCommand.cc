// The buttons of the view list: new, the moves and delete.

#include <string>
#include <vector>

#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBViewRemove.h"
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
  CdDBConnection* connection = App()->GetConnection();
  const int rc =
      views_->MoveTableViews(connection, table_id_.c_str(), kCdViewKindSearch, checked, step);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tgtnum=[%d] iunit=[%d] db=[%d:%s]", rc,
                 static_cast<int>(checked.size()), step, connection->GetErrorCode(),
                 connection->GetErrorMessage());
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
