#ifndef QVO_QVOCDB_QVOCDBADMINPAGE_H_
#define QVO_QVOCDB_QVOCDBADMINPAGE_H_

#include <memory>

class QVOAppCgi;
class QVOioParamMgr;

// 0 when an administrator runs a table administration page with a database connection:
// -20010 without application or connection, -20025 (logged) for anyone else.
[[nodiscard]] int QVOCdbCheckAdministrator(QVOAppCgi* app);

// Opens the page's parameter store with the request into *store: -20002 (logged) when it
// cannot be made, the store's own failure (logged) when it cannot be opened.
[[nodiscard]] int QVOCdbOpenPageStore(QVOAppCgi* app, const char* page,
                                      std::unique_ptr<QVOioParamMgr>* store);

#endif  // QVO_QVOCDB_QVOCDBADMINPAGE_H_
