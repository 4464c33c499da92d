/*
 * Turns the entry form into a copy form: the shown row's key is kept as the source of attached
 * files and the form's key is cleared, so saving inserts a new row.
 */
#include "qvocdb/QVOWnCDBDataEntryCopy.h"

QVOWnCDBDataEntryCopy::QVOWnCDBDataEntryCopy(QVOAppCgi* app) : QVOWnCDBDataEntry(app) {}

QVOWnCDBDataEntryCopy::~QVOWnCDBDataEntryCopy() = default;

int QVOWnCDBDataEntryCopy::SetPageValues(DovNUTemplateToOutput* renderer) {
  // The key is taken only while it is non-empty, so a later render of the same object, after the
  // key was cleared, keeps the first source key.
  if (!RowKey().empty()) source_key_ = RowKey();
  SetRowKey("");
  return QVOWnCDBDataEntry::SetPageValues(renderer);
}

bool QVOWnCDBDataEntryCopy::CanEnter() const { return Has(CdDBRight::kAdd); }
