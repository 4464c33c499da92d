#ifndef QVO_QVOCDB_QVOCDBTABLESTORE_H_
#define QVO_QVOCDB_QVOCDBTABLESTORE_H_

#include <memory>
#include <string>

#include "qvobase/QVOioParamMgr.h"

class QVOAppCgi;

// Opens the store of a page that sets up one table (QVOCdbOpenPageStore) and reads its table
// id "sv_tid", checked before it names a data table in SQL text: -20013 (logged) when it is
// missing or empty, -1108 when longer than 12 characters, -1109 when not letters and digits;
// the store's failures as QVOCdbOpenPageStore gives them. *store is null and *table_id empty
// on failure.
[[nodiscard]] int QVOCdbOpenTableStore(QVOAppCgi* app, const char* page,
                                       std::unique_ptr<QVOioParamMgr>* store,
                                       std::string* table_id);

#endif  // QVO_QVOCDB_QVOCDBTABLESTORE_H_
