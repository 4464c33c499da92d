/*
 * Handles the data list's buttons. Navigation buttons add a query for another page that carries
 * the table id, and most also carry this page as the back page; they return 0. Modify and delete
 * check the right from Prepare, check access again and open the list before they act. Both, like
 * an unknown button, return 1 when nothing fails.
 */
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOWnCDBDataList.h"
#include "qvown/QVOWnStatus.h"

// The buttons of the data list: the ones that lead to other pages, delete and the in-list save.

void QVOWnCDBDataList::AppendQuery(std::string* query, const std::string& text) {
  // "&" goes only between parts: an empty query gets the text alone.
  if (!query->empty()) *query += '&';
  *query += text;
}

int QVOWnCDBDataList::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  const std::string table = "&ds_tid=" + TableId();
  const std::string back = std::string("&sv_bpg=") + PageName();
  if (NUStartsWith(button, "s_new")) {
    AppendQuery(query, "pg=cdbdataentry&init=1" + table + back);
    return 0;
  }
  if (NUStartsWith(button, "s_search")) {
    AppendQuery(query, "pg=cdbsearch&init=1" + table);
    return 0;
  }
  if (NUStartsWith(button, "s_export")) {
    AppendQuery(query, "pg=cdbexp&init=1" + table + "&ds_vid_whe=" + where_view_ + back);
    return 0;
  }
  if (NUStartsWith(button, "s_import")) {
    AppendQuery(query, "pg=cdbimp&init=1" + table + back);
    return 0;
  }
  if (NUStartsWith(button, "s_back")) {
    AppendQuery(query, "pg=cdbsearch" + table);
    return 0;
  }
  if (NUStartsWith(button, "s_listcolset")) {
    *query = "pg=cdbhlistcolsettmp&init=1" + table + back;
    return 0;
  }
  const bool deleting = NUStartsWith(button, "s_del");
  // Buttons are matched by prefix, so a name that carries a suffix still matches its button.
  if (!deleting && !NUStartsWith(button, "s_mod")) return 1;
  if (!Has(deleting ? CdDBRight::kDelete : CdDBRight::kModify)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", permission_);
    return kWnErrNoAccess;
  }
  int rc = CheckAccess(false);
  if (rc == 0) rc = OpenForCommand();
  if (rc != 0) return rc;
  if (!deleting) {
    rc = SaveChecks();
    return rc == 0 ? 1 : rc;
  }
  const std::string area = StoreText("sv_selarea");
  // Area "3" deletes every row of the list. Area "2" deletes the rows whose list check boxes are
  // marked. Any other area deletes the rows named by the "ds_hID" fields.
  if (area == "3") {
    rc = DeleteAll();
  } else {
    rc = DeleteChosen(area == "2" ? Settings().key_selector.c_str() : "ds_hID");
  }
  // A confirmation request from the base class is passed on as the confirmation for deleting
  // chosen rows.
  if (rc == kWnConfirmDelete) return kWnConfirmDeleteChosen;
  return rc == 0 ? 1 : rc;
}

int QVOWnCDBDataList::SaveChecks() {
  const int rc = QVOWnListSearch::SaveChecks();
  if (rc == 0) return 0;
  // The rows saved before the refused one stay saved; the run's rollback then finds nothing.
  const int committed = App()->GetConnection()->Commit();
  if (committed != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] commit", committed);
  return rc;
}
