/*
 * Restricts a list to the rows matching a separate search page's stored criteria. The constructor
 * forces the page selector and sorting on and check mode off. AfterOpen, which OpenForCommand
 * calls after the view is open, opens a parameter store for the search page from the current
 * request. It then builds Query().condition from every comparable column's search fields, and the
 * list's counting, page reading, neighbour search and delete-all use that condition.
 * QVOWnSearchCondition turns one column's from and to values into its SQL.
 */
#include "qvown/QVOWnListSearch.h"

#include <cerrno>
#include <new>
#include <utility>

#include "cddb/CdViewCondition.h"
#include "nu/NUNVList.h"
#include "nu/NUStatus.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

QVOWnListSettings SearchListSettings(QVOWnListSettings settings) {
  // A search result always has page selection and sortable captions, and never the move buttons of
  // check mode.
  settings.page_select = true;
  settings.check_mode = false;
  return settings;
}

}  // namespace

int QVOWnSearchCondition(const CdDBDialect& dialect, const QVOWnDictColumn& dict,
                         const std::string& from, const std::string& to, std::string* sql) {
  // Text columns are matched anywhere in the value; the other types ignore the flag.
  return CdViewAppendCondition(dialect, dict.NameA().c_str(), from.c_str(), to.c_str(),
                               dict.column.Get(CdColumnField::kColumnType).c_str(), true,
                               kCdViewMatchContains, sql);
}

QVOWnListSearch::QVOWnListSearch(QVOAppCgi* app, QVOWnListSettings settings,
                                 const char* search_page)
    : QVOWnList(app, SearchListSettings(std::move(settings))),
      search_page_(search_page != nullptr ? search_page : "") {}

QVOWnListSearch::~QVOWnListSearch() = default;

int QVOWnListSearch::OpenSearchStore(std::unique_ptr<QVOioParamMgr>* store) {
  NUNVList request;
  store->reset(new (std::nothrow) QVOioParamMgr());
  // A failed allocation also ends up reported as kWnErrStore.
  int rc = *store == nullptr ? kWnErrNoMemory : App()->Request().ToNVList(&request);
  // The "init" of a result list starts the list's own store afresh, not the search it shows.
  if (rc == 0 && result_list_) request.Remove("init");
  if (rc == 0) rc = (*store)->Init(request, search_page_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d] page=[%s]", rc, errno, search_page_.c_str());
    // On failure the caller gets no store back.
    store->reset();
    return kWnErrStore;
  }
  return 0;
}

int QVOWnListSearch::AfterOpen() {
  std::unique_ptr<QVOioParamMgr> store;
  int rc = OpenSearchStore(&store);
  // The store only lives for this call; the condition text is all that is kept.
  if (rc == 0) rc = BuildSearchCondition(*store, Dictionary(), &Query().condition);
  return rc;
}

int QVOWnListSearch::BuildSearchCondition(const NUParamMgr& store,
                                          const std::vector<QVOWnDictColumn>& columns,
                                          std::string* condition) {
  // Cleared first, so building again does not append to an old condition.
  condition->clear();
  for (const QVOWnDictColumn& dict : columns) {
    if (dict.type == nullptr || dict.type->Compare() == CdColumnCompare::kNone) continue;
    const bool range = dict.type->Compare() == CdColumnCompare::kRange;
    std::string from;
    std::string to;
    bool changed = true;
    // Range columns read from "sv_s" and "sv_e", and other columns read only from "sv_". A range
    // with only "sv_s=10" still adds a condition.
    int rc = ReadColumnField(store, dict, range ? "sv_s" : "sv_", nullptr, &from, &changed);
    if (rc == 0 && range) rc = ReadColumnField(store, dict, "sv_e", nullptr, &to, &changed);
    if (rc != 0) return rc;
    // Columns with neither value add nothing.
    if (from.empty() && to.empty()) continue;
    rc = AddCondition(dict, from, to, condition);
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnListSearch::AddCondition(const QVOWnDictColumn& dict, const std::string& from,
                                  const std::string& to, std::string* condition) {
  std::string sql;
  const int rc = QVOWnSearchCondition(App()->GetConnection()->Dialect(), dict, from, to, &sql);
  if (rc != 0) {
    NameTheColumn(dict, kWnErrCondition);
    QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
    return kWnErrCondition;
  }
  // An empty result adds nothing. Other results are joined with " and ", so two columns give "A
  // and B".
  if (sql.empty()) return 0;
  if (!condition->empty()) *condition += " and ";
  *condition += sql;
  return 0;
}
