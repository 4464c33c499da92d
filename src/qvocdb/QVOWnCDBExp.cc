/*
 * Export page on the index-number export base class. The settings name its template, column store
 * and back page. CheckTable reads the user's access on every request and needs both read and
 * export. OpenRows builds a QVOWnCDBExpRows on the list page the user came from, owned by rows_,
 * which then supplies the rows. SetPageValues marks the stored area and encoding choices.
 */
#include "qvocdb/QVOWnCDBExp.h"

#include <new>
#include <string>

#include "cddb/CdDBRight.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

QVOWnIndexNumSettings ExportSettings() {
  QVOWnIndexNumSettings settings;
  settings.template_name = "qvocdbexp.html";
  settings.store_name = "cdbimpexpcol";
  settings.selected_field = "ds_cdbselid";
  settings.back_page = "cdbdatalist";
  return settings;
}

}  // namespace

QVOWnCDBExp::QVOWnCDBExp(QVOAppCgi* app)
    : QVOWnIndexNumExport(app, ExportSettings(), "datasheet.csv") {}

QVOWnCDBExp::~QVOWnCDBExp() = default;

int QVOWnCDBExp::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBExp::CheckTable() {
  CdDBConnection* connection = App()->GetConnection();
  int kind = 0;
  int rc = QVOWnReadUserAccess(connection, TableId(), &kind);
  if (rc != 0) return rc;
  // The export writes the rows of the list, which only a reader sees.
  if (!CdDBHasRight(kind, CdDBRight::kRead) || !CdDBHasRight(kind, CdDBRight::kExport)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d] tid=[%s]", kind, TableId().c_str());
    return kWnErrNoAccess;
  }
  std::string name;
  rc = QVOCdbReadUserTable(connection, TableId(), &name);
  // The name is kept only when the table row could be read.
  if (rc == 0) SetTableName(std::move(name));
  return rc;
}

int QVOWnCDBExp::OpenRows(const std::vector<std::string>& columns, QVOWnExportRows** rows) {
  // A failed nothrow allocation leaves rows_ null and reports a memory error. A second call
  // replaces the earlier reader.
  rows_.reset(new (std::nothrow) QVOWnCDBExpRows(App(), BackPage().c_str()));
  if (rows_ == nullptr) return kWnErrNoMemory;
  const int rc = rows_->Start(TableId(), columns);
  *rows = rows_.get();
  return rc;
}

int QVOWnCDBExp::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnIndexNumExport::SetPageValues(renderer);
  // Any area other than "1" or "2" marks area0, and any charset other than "utf8" marks
  // charset_sjis.
  const std::string area = StoreText("sv_selarea");
  const bool utf8 = std::string(StoreText("sv_charset")) == "utf8";
  const struct {
    const char* name;
    bool on;
    const char* mark;
  } choices[] = {
      {"area0", area != "1" && area != "2", "selected"},
      {"area1", area == "1", "selected"},
      {"area2", area == "2", "selected"},
      {"charset_sjis", !utf8, "checked"},
      {"charset_utf8", utf8, "checked"},
  };
  for (const auto& choice : choices) {
    // The base class's status is kept, and a failure there skips every store.
    if (rc == 0) rc = StoreValue(renderer, choice.name, choice.on ? choice.mark : "", 0);
  }
  return rc;
}
