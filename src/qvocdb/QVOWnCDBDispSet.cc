/*
 * Edits the rows per list page, stored in one row of a built-in dynamic table. LoadSetting creates
 * the access object once and reselects its rows on every call. Open loads it, and SetPageValues
 * shows the stored number. On OK, SaveDispSet checks the posted number, reloads, and then updates
 * the existing row or inserts a new one. The same parse and range rule applies to the value shown
 * and to the value saved.
 */
#include "qvocdb/QVOWnCDBDispSet.h"

#include <cstring>

#include "cddb/CdColumn.h"
#include "nu/NUString.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kTemplate = "qvocdbdispset.html";
// The built-in setting that holds the rows per page of the lists.
constexpr const char* kSettingRecord = "000000000061";
// The column that holds the number, the same one the data list reads its page size from.
constexpr const char* kRowsColumn = "COL000000099";
constexpr const char* kField = "cdbmaxrow";
// More rows than this make a list page too long to build and read; the field refuses them.
constexpr int kMaxRowsPerPage = 1000;

// The rows per page of a posted text: a whole number of digits only from 1 to the maximum,
// else 0.
int ParseRowsPerPage(const char* text) {
  // More than four characters is refused before parsing: "10000" gives 0, while the largest
  // allowed value, 1000, has four digits.
  if (text == nullptr || text[0] == '\0' || strlen(text) > 4) return 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // Only digits pass, so "+5", "-1" and " 5" all give 0.
    if (*c < '0' || *c > '9') return 0;
  }
  int rows = 0;
  if (CdColumnParseInt(text, &rows) != 0) return 0;
  // "0" gives 0, "1000" gives 1000 and "1001" gives 0.
  return rows >= 1 && rows <= kMaxRowsPerPage ? rows : 0;
}

}  // namespace

QVOWnCDBDispSet::QVOWnCDBDispSet(QVOAppCgi* app) : QVOWn(app, kTemplate) {}

QVOWnCDBDispSet::~QVOWnCDBDispSet() = default;

int QVOWnCDBDispSet::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBDispSet::LoadSetting() {
  // The access object is created only on the first call; later calls reuse it and select again.
  if (setting_ == nullptr && App()->CreateDynamicAccess(kSettingRecord, &setting_, false) != 0) {
    QVO_LOG_LINE("[%s:%d] m_objpset_ = NULL");
    return kCdbErrNoCursor;
  }
  CdDBConnection* connection = App()->GetConnection();
  // The rows are ordered by ID, so row 1 is the one with the lowest ID.
  const int rc = setting_->SelectAll(connection, "ID");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  return 0;
}

int QVOWnCDBDispSet::Open(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWn::Open(renderer);
  return rc != 0 ? rc : LoadSetting();
}

int QVOWnCDBDispSet::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::SetPageValues(renderer);
  if (rc != 0) return rc;
  // A stored value outside 1 to 1000, or one that is not a number, is shown as an empty field.
  const int rows = ParseRowsPerPage(QVOWnRowText(setting_.get(), 1, kRowsColumn));
  return StoreValue(renderer, kField, rows > 0 ? std::to_string(rows).c_str() : "", 0);
}

int QVOWnCDBDispSet::Command(std::string* /*query*/) {
  const char* button = PressedButton();
  // With no button, or a button other than "s_ok", nothing is saved and 0 is returned.
  if (button == nullptr || !NUStartsWith(button, "s_ok")) return 0;
  const int rc = SaveDispSet();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnCDBDispSet::RedirectWithQuery(const std::string& /*query*/) {
  return OutputRedirect("%s", "qvo.exe?pg=sysrmenu");
}

int QVOWnCDBDispSet::SaveDispSet() {
  const char* posted = App()->GetParam(kField);
  const int rows = ParseRowsPerPage(posted);
  // The posted value is checked before any database access, so a bad value touches nothing.
  if (rows == 0) {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", kField, posted != nullptr ? posted : "");
    return kCdbErrRowsPerPage;
  }
  // Selecting again means exists reflects the rows as they are at save time.
  int rc = LoadSetting();
  if (rc != 0) return rc;
  std::string now;
  // A failure of NowText is not returned at once: rc keeps its status and skips every later step
  // up to the error return.
  rc = CdSysDB::NowText(&now);
  const bool exists = setting_->GetRowCount() > 0;
  // An existing row keeps its own ID; a new row gets kSettingRecord as its ID.
  const std::string id = exists ? QVOWnRowText(setting_.get(), 1, "ID") : kSettingRecord;
  setting_->ClearValues();
  if (rc == 0) rc = setting_->SetValue(kRowsColumn, std::to_string(rows).c_str());
  if (rc == 0) rc = setting_->SetStrValue(exists ? "UPDATE_DATE" : "REGIST_DATE", now.c_str());
  CdDBConnection* connection = App()->GetConnection();
  if (rc == 0) {
    rc = exists ? setting_->ModifyRecord(connection, "ID", id.c_str())
                : setting_->AddRecord(connection, kSettingRecord, true, nullptr, id.c_str());
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] %d:%s", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    // The status tells an insert failure apart from an update failure.
    return exists ? kWnErrRowSave : kWnErrRowInsert;
  }
  return 0;
}
