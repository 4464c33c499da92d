/*
 * Looks up the display name of a suite code in a map that is filled by one select of the whole
 * code table the first time it is needed, and finds the code column or code-name column next to a
 * dictionary column by column id. The map is marked loaded only after a full read, so a failed
 * select is tried again on the next call.
 */
#include "qvown/QVOWnCodeNames.h"

#include <memory>

#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysTables.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kCodeColumn[] = "COL000000001";
constexpr char kNameColumn[] = "COL000000002";

}  // namespace

const QVOWnDictColumn* QVOWnCodePartner(const std::vector<QVOWnDictColumn>& dictionary,
                                        const QVOWnDictColumn& column, int step) {
  // For a column with id 7, step -1 looks for id 6 and step 1 for id 8.
  const int wanted = column.column.ColumnId() + step;
  for (const QVOWnDictColumn& partner : dictionary) {
    if (partner.column.ColumnId() != wanted || partner.type == nullptr) continue;
    const bool fits = step < 0 ? partner.type->HoldsCompanyCode() : partner.type->IsCodeName();
    // The first column of that id that has a type decides: if it is of the wrong kind, the result
    // is null and no other column is tried.
    return fits ? &partner : nullptr;
  }
  return nullptr;
}

int QVOWnCodeNames::Load(QVOAppCgi* app) {
  if (loaded_) return 0;
  CdDBConnection* connection = app->GetConnection();
  std::unique_ptr<CdSysDBDynamic> codes;
  int rc = app->CreateDynamicAccess(kCdSysCodeTableId, &codes, false);
  if (rc == 0) rc = codes->SelectAll(connection, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] tid=[%s] db=[%d:%s]", rc, kCdSysCodeTableId,
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  for (int row = 1; row <= codes->GetRowCount(); ++row) {
    // A code that appears on several rows keeps the name from its last row.
    names_[QVOWnRowText(codes.get(), row, kCodeColumn)] =
        QVOWnRowText(codes.get(), row, kNameColumn);
  }
  loaded_ = true;
  return 0;
}

int QVOWnCodeNames::NameOf(QVOAppCgi* app, const std::string& code, std::string* name,
                           bool* found) {
  // The outputs are reset first, so a failed load leaves them empty and false.
  name->clear();
  *found = false;
  const int rc = Load(app);
  if (rc != 0) return rc;
  const auto entry = names_.find(code);
  if (entry == names_.end()) return 0;
  *name = entry->second;
  *found = true;
  return 0;
}
