#include "qvocdb/QVOWnCDBImpColSet.h"

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdSysDBView.h"
#include "qvobase/QVOLocalize.h"

namespace {

constexpr const char* kTemplate = "qvocdbsysimpcol.html";
constexpr const char* kStoreName = "cdbimpcolparam.tmp";
constexpr const char* kWorkFile = "cdbimpcolsel.tmp";
// Without "sv_bpg" the browser returns to the custom database's frame.
constexpr const char* kBackPage = "";

}  // namespace

QVOWnCDBImpColSet::QVOWnCDBImpColSet(QVOAppCgi* app)
    : QVOWnCDBColumnOrder(app, kTemplate, kStoreName, kWorkFile, kBackPage) {}

QVOWnCDBImpColSet::~QVOWnCDBImpColSet() = default;

int QVOWnCDBImpColSet::LoadInitialList(std::vector<Entry>* entries) const {
  return LoadViewList(kCdViewKindImport, entries);
}

int QVOWnCDBImpColSet::SaveWorkList() { return SaveIntoView(kCdViewKindImport); }

bool QVOWnCDBImpColSet::Offers(const TableColumn& column) const {
  int id = 0;
  if (column.type == nullptr || CdColumnParseInt(column.id.c_str(), &id) != 0) return false;
  // The stamps and the order are the system's own; the ID stays, as it names the row an
  // imported line updates. Attachments cannot be written as a field of a file.
  const int type = column.type->Code();
  return (id >= 0 || id == kCdColumnIdId) && type != kCdColumnAttachment &&
         type != kCdColumnAttachmentText;
}

std::string QVOWnCDBImpColSet::ShownName(const TableColumn& column, const Entry* /*entry*/) const {
  std::string name = column.name;
  const char* must = column.must ? GetText("commsgmust") : nullptr;
  const char* unique = column.unique ? GetText("commsguniqe") : nullptr;
  if (must != nullptr) name += must;
  if (unique != nullptr) name += unique;
  return name;
}
