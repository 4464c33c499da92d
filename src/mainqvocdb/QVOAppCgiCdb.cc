/*
 * Sends each request of the program to a screen chosen by its page name. QVOFindCdbPage scans
 * kPages in order and returns the first row that serves the name, either by equality or, for
 * kContains rows, by substring. Main then calls that row's run function, which builds the screen
 * on the stack and returns its Run status. Rows without a run function, and names no row serves,
 * end in kAppErrUnknownPage. The class also adds the "qvocdb" message catalogue and picks the
 * template of message screens.
 */
#include "mainqvocdb/QVOAppCgiCdb.h"

#include <cstring>
#include <iterator>

#include "qvoapp/QVOAppStatus.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOWnCDBColumnSet.h"
#include "qvocdb/QVOWnCDBDataEntry.h"
#include "qvocdb/QVOWnCDBDataEntryCopy.h"
#include "qvocdb/QVOWnCDBDataList.h"
#include "qvocdb/QVOWnCDBDispSet.h"
#include "qvocdb/QVOWnCDBExp.h"
#include "qvocdb/QVOWnCDBHead.h"
#include "qvocdb/QVOWnCDBImp.h"
#include "qvocdb/QVOWnCDBImpColSet.h"
#include "qvocdb/QVOWnCDBListColSet.h"
#include "qvocdb/QVOWnCDBMain.h"
#include "qvocdb/QVOWnCDBSearch.h"
#include "qvocdb/QVOWnCDBSelAcc.h"
#include "qvocdb/QVOWnCDBTIdx.h"
#include "qvocdb/QVOWnCDBTableEdit.h"
#include "qvocdb/QVOWnCDBTableList.h"
#include "qvocdb/QVOWnCDBTableSet.h"
#include "qvocdb/QVOWnCDBViewEntry.h"
#include "qvocdb/QVOWnCDBViewList.h"
#include "qvown/QVOWnFrame.h"
#include "qvown/QVOWnMessage.h"
#include "qvown/QVOWnSelAtt.h"
#include "qvown/QVOWnSelUser.h"

namespace {

// The three page names are the head, index and main rows of kPages, so this same table serves the
// frame's parts.
int RunFrame(QVOAppCgiCdb* app) {
  // The frame's initial flag adds the index's "init=1"; the page name carries none itself.
  QVOWnFrame screen(app, "cdbhd", "cdbtidx", "cdbmain", true, true);
  return screen.Run();
}

int RunHead(QVOAppCgiCdb* app) {
  // The head screen is given its template file by name.
  QVOWnCDBHead screen(app, "qvocdbhead.html");
  return screen.Run();
}

int RunMain(QVOAppCgiCdb* app) {
  QVOWnCDBMain screen(app);
  return screen.Run();
}

int RunDataList(QVOAppCgiCdb* app) {
  // Both "cdbdatalist" and "cdbsearchlist" lead to this screen.
  QVOWnCDBDataList screen(app);
  return screen.Run();
}

int RunDataEntry(QVOAppCgiCdb* app) {
  QVOWnCDBDataEntry screen(app);
  return screen.Run();
}

int RunDataEntryCopy(QVOAppCgiCdb* app) {
  QVOWnCDBDataEntryCopy screen(app);
  return screen.Run();
}

int RunSearch(QVOAppCgiCdb* app) {
  QVOWnCDBSearch screen(app);
  return screen.Run();
}

int RunTableIndex(QVOAppCgiCdb* app) {
  QVOWnCDBTIdx screen(app);
  return screen.Run();
}

int RunViewList(QVOAppCgiCdb* app) {
  QVOWnCDBViewList screen(app);
  return screen.Run();
}

int RunViewEntry(QVOAppCgiCdb* app) {
  QVOWnCDBViewEntry screen(app);
  return screen.Run();
}

int RunDispSet(QVOAppCgiCdb* app) {
  QVOWnCDBDispSet screen(app);
  return screen.Run();
}

int RunExport(QVOAppCgiCdb* app) {
  QVOWnCDBExp screen(app);
  return screen.Run();
}

int RunImport(QVOAppCgiCdb* app) {
  QVOWnCDBImp screen(app);
  return screen.Run();
}

int RunListColSet(QVOAppCgiCdb* app) {
  // Both "cdbhlistcolset" and "cdbhlistcolsettmp" open this screen.
  QVOWnCDBListColSet screen(app);
  return screen.Run();
}

int RunImpColSet(QVOAppCgiCdb* app) {
  QVOWnCDBImpColSet screen(app);
  return screen.Run();
}

int RunTableList(QVOAppCgiCdb* app) {
  // The system and user table lists ("cdbsystbllist" and "cdbtbllist") both reach this screen.
  QVOWnCDBTableList screen(app);
  return screen.Run();
}

int RunTableEdit(QVOAppCgiCdb* app) {
  QVOWnCDBTableEdit screen(app);
  return screen.Run();
}

int RunTableSet(QVOAppCgiCdb* app) {
  QVOWnCDBTableSet screen(app);
  return screen.Run();
}

int RunColumnSet(QVOAppCgiCdb* app) {
  QVOWnCDBColumnSet screen(app);
  return screen.Run();
}

int RunSelAtt(QVOAppCgiCdb* app) {
  QVOWnSelAtt screen(app);
  return screen.Run();
}

int RunSelUser(QVOAppCgiCdb* app) {
  QVOWnSelUser screen(app);
  return screen.Run();
}

int RunSelAcc(QVOAppCgiCdb* app) {
  QVOWnCDBSelAcc screen(app);
  return screen.Run();
}

// Screens plug in here as they are built; until then their rows have no operation.
constexpr QVOCdbPage kPages[] = {
    {"", QVOPageMatch::kExact, "QVOWnFrame", RunFrame},
    {"cdbhd", QVOPageMatch::kExact, "QVOWnCDBHead", RunHead},
    {"cdbsysdispset", QVOPageMatch::kExact, "QVOWnCDBDispSet", RunDispSet},
    {"cdbsystbllist", QVOPageMatch::kExact, "QVOWnCDBTableList", RunTableList},
    {"cdbtbllist", QVOPageMatch::kExact, "QVOWnCDBTableList", RunTableList},
    {"cdbtbledit", QVOPageMatch::kExact, "QVOWnCDBTableEdit", RunTableEdit},
    {"cdbtblset", QVOPageMatch::kExact, "QVOWnCDBTableSet", RunTableSet},
    {"cdbcolset", QVOPageMatch::kExact, "QVOWnCDBColumnSet", RunColumnSet},
    {"cdbhlistcolset", QVOPageMatch::kExact, "QVOWnCDBListColSet", RunListColSet},
    {"cdbimpcolset", QVOPageMatch::kExact, "QVOWnCDBImpColSet", RunImpColSet},
    {"cdbselacc", QVOPageMatch::kExact, "QVOWnCDBSelAcc", RunSelAcc},
    {"cdbhlistcolsettmp", QVOPageMatch::kExact, "QVOWnCDBListColSet", RunListColSet},
    {"cdbmain", QVOPageMatch::kExact, "QVOWnCDBMain", RunMain},
    {"cdbdatalist", QVOPageMatch::kExact, "QVOWnCDBDataList", RunDataList},
    {"cdbsearchlist", QVOPageMatch::kExact, "QVOWnCDBDataList", RunDataList},
    {"cdbviewlist", QVOPageMatch::kExact, "QVOWnCDBViewList", RunViewList},
    {"cdbviewentry", QVOPageMatch::kExact, "QVOWnCDBViewEntry", RunViewEntry},
    {"cdbtidx", QVOPageMatch::kExact, "QVOWnCDBTIdx", RunTableIndex},
    {"cdbdataentry", QVOPageMatch::kExact, "QVOWnCDBDataEntry", RunDataEntry},
    {"cdbdatacpyentry", QVOPageMatch::kExact, "QVOWnCDBDataEntryCopy", RunDataEntryCopy},
    {"cdbsearch", QVOPageMatch::kExact, "QVOWnCDBSearch", RunSearch},
    {"cdbexp", QVOPageMatch::kExact, "QVOWnCDBExp", RunExport},
    {"cdbimp", QVOPageMatch::kExact, "QVOWnCDBImp", RunImport},
    {"usersel", QVOPageMatch::kContains, "QVOWnSelUser", RunSelUser},
    {"attsel", QVOPageMatch::kContains, "QVOWnSelAtt", RunSelAtt},
    {"csmsearchlist", QVOPageMatch::kContains, "QVOWnSelSearchCSM", nullptr},
    {"csmsel", QVOPageMatch::kContains, "QVOWnSelListCSM", nullptr},
    {"csmgrpsel", QVOPageMatch::kContains, "QVOWnSelCSMGroup", nullptr},
};

// A kExact row needs the whole name, while a kContains row only needs its name to appear inside
// page_name, so "cdbusersel" is served by the "usersel" row.
bool Serves(const QVOCdbPage& page, const char* page_name) {
  if (page.match == QVOPageMatch::kExact) return strcmp(page.name, page_name) == 0;
  return strstr(page_name, page.name) != nullptr;
}

}  // namespace

const QVOCdbPage* QVOCdbPages(int* count) {
  // count may be null when only the array is wanted.
  if (count != nullptr) *count = static_cast<int>(std::size(kPages));
  return kPages;
}

const QVOCdbPage* QVOFindCdbPage(const char* page_name) {
  // A null page name is looked up as "", which the first row serves, so it opens the frame.
  const char* name = page_name != nullptr ? page_name : "";
  // The first serving row wins; the kContains rows stand after every exact row in the table.
  for (const QVOCdbPage& page : kPages) {
    if (Serves(page, name)) return &page;
  }
  return nullptr;
}

int QVOAppCgiCdb::Main() {
  const QVOCdbPage* page = QVOFindCdbPage(GetPageName().CStr());
  // Rows with a null run, such as the "csmsel" row, are treated like unknown names, and nothing
  // runs.
  if (page == nullptr || page->run == nullptr) {
    QVO_LOG_LINE("[%s:%d] cmd=[%s]", GetPageName().CStr());
    return kAppErrUnknownPage;
  }
  // The screen's Run status becomes the status of the request.
  return page->run(this);
}

int QVOAppCgiCdb::LoadCatalogues() {
  // The shared catalogues load first; a failure returns before "qvocdb" is loaded.
  const int rc = QVOAppCgi::LoadCatalogues();
  if (rc != 0) return rc;
  return LoadCatalogue("qvocdb");
}

int QVOAppCgiCdb::ShowMessageScreen(int code) {
  NUString text;
  NUString kind;
  // The message's kind comes with its text; only the first character of the kind is looked at
  // below.
  GetMessage(code, &text, &kind);
  // Messages of kind "M" may bring their own template.
  if (kind.CStr()[0] == 'M' && !MessageTemplate().IsEmpty()) {
    QVOWnMessage screen(this, code, MessageTemplate().CStr());
    return screen.Run();
  }
  // Any other kind, or an empty template, gets the message screen built without a template name.
  QVOWnMessage screen(this, code);
  return screen.Run();
}
