#ifndef QVO_MAINQVOCDB_QVOAPPCGICDB_H_
#define QVO_MAINQVOCDB_QVOAPPCGICDB_H_

#include "qvoappcgi/QVOAppCgi.h"

class QVOAppCgiCdb;

// How a row of the page table compares the page name.
enum class QVOPageMatch {
  kExact,     // byte for byte
  kContains,  // the row's name anywhere in the page name
};

// One row of the page table: the page name, how it is compared, the screen class that
// serves it, and the operation that builds and runs that screen. A row whose screen is not
// built into this program has no operation and answers as an unknown page.
struct QVOCdbPage {
  const char* name;
  QVOPageMatch match;
  const char* screen;
  int (*run)(QVOAppCgiCdb* app);
};

// The page table in dispatch order: the exact names first, then the containment tests
// ("csmsearchlist" before "csmsel"). *count gets the number of rows.
const QVOCdbPage* QVOCdbPages(int* count);

// The first row of the page table that serves `page_name` (null is taken as ""), or null.
const QVOCdbPage* QVOFindCdbPage(const char* page_name);

// The application of the custom database program.
class QVOAppCgiCdb : public QVOAppCgi {
 public:
  QVOAppCgiCdb() = default;
  ~QVOAppCgiCdb() override = default;

  // Runs the screen of the page name and returns its result. A page that no row serves, or
  // whose screen is not built, logs "[%s:%d] cmd=[%s]" and gives -10110.
  [[nodiscard]] int Main() override;
  // The message screen of the code (its kind "M" with the application's message template
  // when one is set); 0 when it answered.
  [[nodiscard]] int ShowMessageScreen(int code) override;
  // The catalogues "com" and "version", then "qvocdb".
  [[nodiscard]] int LoadCatalogues() override;
};

#endif  // QVO_MAINQVOCDB_QVOAPPCGICDB_H_
