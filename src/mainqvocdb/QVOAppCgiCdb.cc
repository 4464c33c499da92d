#include "mainqvocdb/QVOAppCgiCdb.h"

#include <cstring>
#include <iterator>

#include "qvoapp/QVOAppStatus.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"

namespace {

// Screens plug in here as they are built; until then their rows have no operation.
constexpr QVOCdbPage kPages[] = {
    {"", QVOPageMatch::kExact, "QVOWnFrame", nullptr},
    {"cdbhd", QVOPageMatch::kExact, "QVOWnCDBHead", nullptr},
    {"cdbsysdispset", QVOPageMatch::kExact, "QVOWnCDBDispSet", nullptr},
    {"cdbsystbllist", QVOPageMatch::kExact, "QVOWnCDBTableList", nullptr},
    {"cdbtbllist", QVOPageMatch::kExact, "QVOWnCDBTableList", nullptr},
    {"cdbtbledit", QVOPageMatch::kExact, "QVOWnCDBTableEdit", nullptr},
    {"cdbtblset", QVOPageMatch::kExact, "QVOWnCDBTableSet", nullptr},
    {"cdbcolset", QVOPageMatch::kExact, "QVOWnCDBColumnSet", nullptr},
    {"cdbhlistcolset", QVOPageMatch::kExact, "QVOWnCDBListColSet", nullptr},
    {"cdbimpcolset", QVOPageMatch::kExact, "QVOWnCDBImpColSet", nullptr},
    {"cdbselacc", QVOPageMatch::kExact, "QVOWnCDBSelAcc", nullptr},
    {"cdbhlistcolsettmp", QVOPageMatch::kExact, "QVOWnCDBListColSet", nullptr},
    {"cdbmain", QVOPageMatch::kExact, "QVOWnCDBMain", nullptr},
    {"cdbdatalist", QVOPageMatch::kExact, "QVOWnCDBDataList", nullptr},
    {"cdbsearchlist", QVOPageMatch::kExact, "QVOWnCDBDataList", nullptr},
    {"cdbviewlist", QVOPageMatch::kExact, "QVOWnCDBViewList", nullptr},
    {"cdbviewentry", QVOPageMatch::kExact, "QVOWnCDBViewEntry", nullptr},
    {"cdbtidx", QVOPageMatch::kExact, "QVOWnCDBTIdx", nullptr},
    {"cdbdataentry", QVOPageMatch::kExact, "QVOWnCDBDataEntry", nullptr},
    {"cdbdatacpyentry", QVOPageMatch::kExact, "QVOWnCDBDataEntryCopy", nullptr},
    {"cdbsearch", QVOPageMatch::kExact, "QVOWnCDBSearch", nullptr},
    {"cdbexp", QVOPageMatch::kExact, "QVOWnCDBExp", nullptr},
    {"cdbimp", QVOPageMatch::kExact, "QVOWnCDBImp", nullptr},
    {"usersel", QVOPageMatch::kContains, "QVOWnSelUser", nullptr},
    {"attsel", QVOPageMatch::kContains, "QVOWnSelAtt", nullptr},
    {"csmsearchlist", QVOPageMatch::kContains, "QVOWnSelSearchCSM", nullptr},
    {"csmsel", QVOPageMatch::kContains, "QVOWnSelListCSM", nullptr},
    {"csmgrpsel", QVOPageMatch::kContains, "QVOWnSelCSMGroup", nullptr},
};

bool Serves(const QVOCdbPage& page, const char* page_name) {
  if (page.match == QVOPageMatch::kExact) return strcmp(page.name, page_name) == 0;
  return strstr(page_name, page.name) != nullptr;
}

}  // namespace

const QVOCdbPage* QVOCdbPages(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kPages));
  return kPages;
}

const QVOCdbPage* QVOFindCdbPage(const char* page_name) {
  const char* name = page_name != nullptr ? page_name : "";
  for (const QVOCdbPage& page : kPages) {
    if (Serves(page, name)) return &page;
  }
  return nullptr;
}

int QVOAppCgiCdb::Main() {
  const QVOCdbPage* page = QVOFindCdbPage(GetPageName().CStr());
  if (page == nullptr || page->run == nullptr) {
    QVO_LOG_LINE("[%s:%d] cmd=[%s]", GetPageName().CStr());
    return kAppErrUnknownPage;
  }
  return page->run(this);
}

int QVOAppCgiCdb::LoadCatalogues() {
  const int rc = QVOAppCgi::LoadCatalogues();
  if (rc != 0) return rc;
  return LoadCatalogue("qvocdb");
}
