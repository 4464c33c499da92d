/*
 * Renders the table index pane. Open loads the data list's store, then the tables the login user
 * may read, and, when the store names one of those tables as expanded, that table's search views
 * and default view. WriteBody walks the table cursor and writes one template row per table. Under
 * the expanded table, a second rendering of the same template adds the view rows. The cursors,
 * column indexes and expanded id are member state that Open sets and WriteBody reads. WriteBody
 * and EmitViewRows return kCdbErrNoCursor when that state is missing.
 */
#include "qvocdb/QVOWnCDBTIdx.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBGroupUser.h"
#include "nu/NUNVList.h"
#include "nu/NUSjisCut.h"
#include "nu/NUStatus.h"
#include "qvoapp/QVOApp.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnStyle.h"

namespace {

// Used both by the constructor and by EmitViewRows, which opens the same file a second time for
// the view rows.
constexpr const char* kTemplate = "qvocdbtidx.html";
// Length passed to NUSjisCut for table names; longer names are cut and end in "...".
// kViewNameLimit does the same for view notes.
constexpr size_t kTableNameLimit = 22;
constexpr size_t kViewNameLimit = 18;

// Returns the cell text, or nullptr when GetValue fails or the cell holds no value, so callers
// test a single result. Rows are counted from 1, as every loop here does.
const char* Text(const CdDB& rows, int row, int column) {
  const char* value = nullptr;
  if (rows.GetValue(row, column, &value) != 0 || value == nullptr) return nullptr;
  return value;
}

}  // namespace

QVOWnCDBTIdx::QVOWnCDBTIdx(QVOAppCgi* app) : QVOWn(app, kTemplate) {}

QVOWnCDBTIdx::~QVOWnCDBTIdx() = default;

// The connection is checked here because every load below calls App()->GetConnection() without
// testing it again.
int QVOWnCDBTIdx::Run() {
  if (App() == nullptr || App()->GetConnection() == nullptr) {
    QVO_LOG_LINE("[%s:%d] app=[%d]", App() != nullptr);
    return kCdbErrNoCursor;
  }
  return ShowPage();
}

// The order matters. The store must exist before OpenExpandedTable reads "sv_cdbtidxexpand" from
// it, and the tables must be loaded before it searches them.
int QVOWnCDBTIdx::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::Open(renderer);
  if (rc != 0) return rc;
  NUNVList request;
  store_.reset(new (std::nothrow) QVOioParamMgr());
  // Allocation failure skips ToNVList and Init. Every failure in this chain, the no-memory code
  // included, is logged and then reported as kWnErrStore.
  rc = store_ == nullptr ? kWnErrNoMemory : App()->Request().ToNVList(&request);
  if (rc == 0) rc = store_->Init(request, "cdbdatalist");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrStore;
  }
  // With no visible tables, LoadTables returns 0 and leaves table_id_column_ at -1;
  // OpenExpandedTable then expands nothing.
  rc = LoadTables();
  if (rc != 0) return rc;
  return OpenExpandedTable();
}

int QVOWnCDBTIdx::OpenExpandedTable() {
  const char* expanded = store_->Get("sv_cdbtidxexpand");
  // Only a visible table can be expanded: another id, even a real table closed to this
  // user, draws the index with nothing expanded.
  const int row = expanded != nullptr && expanded[0] != '\0' && table_id_column_ >= 0
                      ? tables_->FindRow(table_id_column_, expanded)
                      : -1;
  // Any result below 1 means no match, including the -1 chosen when there is no id or no id
  // column. The page is then drawn with nothing expanded, and this is not an error.
  if (row < 1) return 0;
  // LoadViews refuses an id that is too long or not safe in SQL text.
  int rc = LoadViews(expanded);
  if (rc != 0) return rc;
  // Set only after the views have loaded, so WriteTableRow marks a table expanded only when views_
  // holds its views.
  expanded_id_ = expanded;
  const char* status = nullptr;
  // GetValueByName reports success as 1. Any other result means the STATUS column cannot be read.
  if (tables_->GetValueByName(row, "STATUS", &status) != 1) {
    QVO_LOG_LINE("[%s:%d] tid=[%s]", expanded);
    return kWnErrColumn;
  }
  // Only the exact text "0" counts as stopped. A null status passes, and the whole page then fails
  // with kCdbErrTableStopped.
  if (status != nullptr && strcmp(status, "0") == 0) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] stopped", expanded);
    return kCdbErrTableStopped;
  }
  // A second, local view cursor for the default kind, kept apart from views_, which holds the
  // search views.
  CdSysDBView default_view(kCdDBTablePrefix, App()->GetConnection()->Dialect());
  rc =
      default_view.LoadTableViews(App()->GetConnection(), expanded_id_.c_str(), kCdViewKindDefault);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, expanded);
    return kWnErrDbSelect;
  }
  // With no default view, default_view_id_ stays empty, and EmitViewRows stores that empty value
  // as "sv_vid_sel".
  if (default_view.GetRowCount() == 0) return 0;
  const char* view_id = nullptr;
  // Only the first default view's VIEW_ID is kept. A null cell is stored as the empty string.
  if (default_view.GetValueByName(1, "VIEW_ID", &view_id) != 1 ||
      default_view_id_.Assign(view_id != nullptr ? view_id : "") != 0) {
    QVO_LOG_LINE("[%s:%d] tid=[%s]", expanded);
    return kWnErrColumn;
  }
  return 0;
}

// Builds the group list from the rows of SelectGroupsOf. For example, groups g1 and g2 give
// ",'g1','g2'", and one group g1 gives the bare "g1".
int QVOWnCDBTIdx::GetUserGroupList(const char* user_id, std::string* groups) {
  CdDBConnection* connection = App() != nullptr ? App()->GetConnection() : nullptr;
  // Cleared first, so the caller sees an empty list after any failure.
  if (groups != nullptr) groups->clear();
  if (connection == nullptr || user_id == nullptr || groups == nullptr) {
    QVO_LOG_LINE("[%s:%d] aobjpconn:[%x] acpuid=[%s] acpret:[%x]", connection != nullptr,
                 user_id != nullptr ? user_id : "", groups != nullptr);
    return kWnErrArgument;
  }
  CdSysDBGroupUser memberships(kCdDBTablePrefix, connection->Dialect());
  const int rc = memberships.SelectGroupsOf(connection, user_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  const int count = memberships.GetRowCount();
  const int column = memberships.GetColumnIndex("GROUP_ID");
  for (int row = 1; row <= count; ++row) {
    const char* group = Text(memberships, row, column);
    if (group == nullptr) continue;
    // The single-row case depends on the row count, not on how many groups were read. For two rows
    // with the first cell null, the result is ",'g2'".
    if (count == 1) {
      groups->assign(group);
    } else {
      groups->append(",'").append(group).append("'");
    }
  }
  return 0;
}

int QVOWnCDBTIdx::LoadTables() {
  CdDBConnection* connection = App()->GetConnection();
  tables_.reset(new (std::nothrow) CdSysDBTable(kCdDBTablePrefix, connection->Dialect()));
  if (tables_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  int rc = 0;
  // Administrators see every user table. Anyone else needs a user id, which is passed to the query
  // together with the user's groups.
  if (settings != nullptr && settings->IsAdministrator()) {
    rc = tables_->LoadUserTables(connection);
  } else {
    NUString user_id;
    if (settings == nullptr || settings->GetUserId(&user_id) != 0) {
      QVO_LOG_LINE("[%s:%d]");
      return kWnErrNoUser;
    }
    std::string groups;
    rc = GetUserGroupList(user_id.CStr(), &groups);
    if (rc != 0) return rc;
    // Skips the leading comma: ",'g1','g2'" becomes "'g1','g2'". A bare "g1" or an empty list
    // passes unchanged.
    const char* group_ids =
        !groups.empty() && groups[0] == ',' ? groups.c_str() + 1 : groups.c_str();
    rc = tables_->LoadReadableUserTables(connection, user_id.CStr(), group_ids);
    // An id that cannot go into SQL is the access layer's answer, not a failed query.
    if (rc == kCdDBErrIdLength || rc == kCdDBErrIdUnsafe) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] grps=[%s]", rc, group_ids);
      return rc;
    }
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // An empty result returns before the column lookup, so both column indexes stay -1 and
  // WriteBody's loop writes no rows.
  if (tables_->GetRowCount() == 0) return 0;
  table_id_column_ = tables_->GetColumnIndex("TABLE_ID");
  name_column_ = tables_->GetColumnIndex("NAME");
  if (table_id_column_ < 0 || name_column_ < 0) {
    QVO_LOG_LINE("[%s:%d] tid=[%d] name=[%d]", table_id_column_, name_column_);
    return kWnErrColumn;
  }
  return 0;
}

int QVOWnCDBTIdx::LoadViews(const char* table_id) {
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] tid=NULL");
    return kWnErrArgument;
  }
  // Status codes from the id check are returned unchanged, not mapped to kWnErrArgument.
  int rc = CdDBCheckId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  CdDBConnection* connection = App()->GetConnection();
  // Each call replaces the previous view cursor.
  views_.reset(new (std::nothrow) CdSysDBView(kCdDBTablePrefix, connection->Dialect()));
  if (views_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  rc = views_->LoadTableViews(connection, table_id, kCdViewKindSearch);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // No views is not an error. view_id_column_ and note_column_ then stay -1 and EmitViewRows
  // writes no view rows.
  if (views_->GetRowCount() == 0) return 0;
  view_id_column_ = views_->GetColumnIndex("VIEW_ID");
  note_column_ = views_->GetColumnIndex("NOTE");
  if (view_id_column_ < 0 || note_column_ < 0) {
    QVO_LOG_LINE("[%s:%d] vid=[%d] note=[%d]", view_id_column_, note_column_);
    return kWnErrColumn;
  }
  return 0;
}

int QVOWnCDBTIdx::WriteBody(DovNUTemplateToOutput* renderer) {
  if (tables_ == nullptr) {
    QVO_LOG_LINE("[%s:%d]");
    return kCdbErrNoCursor;
  }
  // Every row has the highlight colour of the page's scheme.
  int rc = StoreValue(renderer, "overcol", QVOWnOverColour(ColourScheme()), 0);
  // Writes the template head. Each table row then writes its own copy of the row blocks, and
  // StartAfter moves past the row block's end so the tail follows.
  if (rc == 0) rc = OutputUpTo(renderer, "<!--row_close_s-->", "<!--row_close_s-->");
  bool done = false;
  // Stops at the first error, or when WriteTableRow sets done because a row has an empty TABLE_ID.
  for (int row = 1; rc == 0 && !done && row <= tables_->GetRowCount(); ++row) {
    rc = WriteTableRow(renderer, row, &done);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--row_close_e-->");
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

// A row with no TABLE_ID ends the list quietly: done is set and 0 returned, so later rows are not
// written. A row with an id but an unreadable name or STATUS also sets done and returns
// kWnErrColumn.
int QVOWnCDBTIdx::WriteTableRow(DovNUTemplateToOutput* renderer, int row, bool* done) {
  const char* status = nullptr;
  const int status_rc = tables_->GetValueByName(row, "STATUS", &status);
  const char* table_id = Text(*tables_, row, table_id_column_);
  const char* name = Text(*tables_, row, name_column_);
  if (table_id == nullptr || table_id[0] == '\0' || name == nullptr || status_rc != 1) {
    *done = true;
    if (table_id == nullptr || table_id[0] == '\0') return 0;
    QVO_LOG_LINE("[%s:%d] ret=[%d] cnt=[%d] tid=[%s] tnm=[%s]", status_rc, row, table_id,
                 name != nullptr ? name : "");
    return kWnErrColumn;
  }
  const bool expanded = expanded_id_ == table_id;
  // Only the exact text "1" counts as started. Anything else, null included, draws the stop block.
  const bool started = status != nullptr && strcmp(status, "1") == 0;
  std::string shown_name;
  NUSjisCut(name, kTableNameLimit, "...", &shown_name);
  int rc = StoreValue(renderer, "tablename", shown_name.c_str(), 1);
  // Even rows get class "l", so rows 2, 4, 6 carry it and rows 1, 3, 5 do not.
  if (rc == 0) rc = StoreValue(renderer, "class", row % 2 == 0 ? "class=\"l\"" : "", 0);
  // The expanded table is the current one: the template highlights it.
  if (rc == 0) rc = StoreValue(renderer, "current", expanded ? "aria-current=\"true\"" : "", 0);
  if (rc == 0) {
    rc = StoreValue(renderer, "folderimg", expanded ? "folder_open.gif" : "folder.gif", 0);
  }
  // The expanded table's link sends an empty expand value, so following it collapses the table.
  // Every other table's link sends its own id to expand it.
  if (rc == 0) rc = StoreValue(renderer, "sv_cdbtidxexpand", expanded ? "" : table_id, 1);
  if (rc == 0) rc = StoreValue(renderer, "sv_c_tid", table_id, 1);
  // Of the two blocks "row_sv_start" (a started table) and "row_sv_stop" one is written.
  if (rc == 0) {
    rc = OutputUpTo(renderer, "<!--row_sv_start_s-->",
                    started ? "<!--row_sv_start_s-->" : "<!--row_sv_start_e-->");
  }
  if (rc == 0 && started)
    rc = OutputUpTo(renderer, "<!--row_sv_start_e-->", "<!--row_sv_start_e-->");
  if (rc == 0) {
    rc = OutputUpTo(renderer, "<!--row_sv_stop_s-->",
                    started ? "<!--row_sv_stop_e-->" : "<!--row_sv_stop_s-->");
  }
  if (rc == 0 && !started)
    rc = OutputUpTo(renderer, "<!--row_sv_stop_e-->", "<!--row_sv_stop_e-->");
  if (rc == 0) rc = OutputUpTo(renderer, "<!--row_open_s-->", "<!--row_open_e-->");
  // Views are written only under the expanded table, after its open block and before the row's
  // close block.
  if (rc == 0 && expanded) rc = EmitViewRows();
  if (rc == 0) rc = OutputUpTo(renderer, "<!--row_close_e-->", "<!--row_close_s-->");
  return rc;
}

// Works on its own renderer over the same template file. The main renderer therefore keeps its
// place while the view block is written here.
int QVOWnCDBTIdx::EmitViewRows() {
  if (expanded_id_.empty() || tables_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] tid=[%s]", expanded_id_.c_str());
    return kCdbErrNoCursor;
  }
  DovNUTemplateToOutput views_renderer;
  int rc = views_renderer.SetFile(TemplatePath(kTemplate).c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tmpl=[%s]", rc, kTemplate);
    return kWnErrTemplate;
  }
  // This renderer is new, so the form name, table id and selected view that its block uses are
  // stored on it here.
  rc = StoreValue(&views_renderer, "form", ProgramName(), 0);
  if (rc == 0) rc = StoreValue(&views_renderer, "sv_c_tid", expanded_id_.c_str(), 1);
  if (rc == 0) rc = StoreValue(&views_renderer, "sv_vid_sel", default_view_id_.CStr(), 1);
  if (rc == 0) rc = StartAfter(&views_renderer, "<!--row_open_s-->");
  if (rc == 0) rc = OutputUpTo(&views_renderer, "<!--row_view_s-->", "<!--row_view_s-->");
  // With no view cursor the count is 0, and only the block ends are written.
  const int count = views_ != nullptr ? views_->GetRowCount() : 0;
  for (int row = 1; rc == 0 && row <= count; ++row) {
    const char* view_id = Text(*views_, row, view_id_column_);
    const char* note = Text(*views_, row, note_column_);
    // An empty view id ends the list, as an empty table id does in WriteTableRow.
    if (view_id == nullptr || view_id[0] == '\0') break;
    if (note == nullptr) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] cnt=[%d] vid=[%s] vnm=[%s]", kWnErrColumn, row, view_id, "");
      return kWnErrColumn;
    }
    std::string shown_name;
    NUSjisCut(note, kViewNameLimit, "...", &shown_name);
    // The last view gets "ic_L.gif" and every earlier one "ic_T.gif". With three views, rows 1 and
    // 2 get T and row 3 gets L.
    rc = StoreValue(&views_renderer, "lineimg", row == count ? "ic_L.gif" : "ic_T.gif", 0);
    if (rc == 0) rc = StoreValue(&views_renderer, "folderimg", "ic_search_folder.gif", 0);
    if (rc == 0) rc = StoreValue(&views_renderer, "sv_vid_whe", view_id, 1);
    if (rc == 0) rc = StoreValue(&views_renderer, "viewname", shown_name.c_str(), 1);
    if (rc == 0) rc = OutputUpTo(&views_renderer, "<!--row_view_e-->", "<!--row_view_s-->");
  }
  if (rc == 0) rc = StartAfter(&views_renderer, "<!--row_view_e-->");
  if (rc == 0) rc = OutputUpTo(&views_renderer, "<!--row_open_e-->", nullptr);
  return rc;
}
