#ifndef QVO_QVOCDB_QVOWNCDBDISPSET_H_
#define QVO_QVOCDB_QVOWNCDBDISPSET_H_

#include <memory>
#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "qvown/QVOWn.h"

// The display setting of the custom database (page "cdbsysdispset"): the rows per list page,
// kept in the first row of the built-in dynamic table "000000000061". Only full
// administrators reach the page (the application refuses everyone else by its name).
class QVOWnCDBDispSet : public QVOWn {
 public:
  explicit QVOWnCDBDispSet(QVOAppCgi* app);
  ~QVOWnCDBDispSet() override;

  // -24001 without a database connection; a command when a parameter begins with "s_", else
  // the page.
  [[nodiscard]] int Run() override;
  // Opens the setting record and selects its rows: -24001 when it cannot be made, -20018
  // when its rows cannot be read.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "cdbmaxrow": the stored rows per page when it is a number of 1 or more, else empty.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // "s_ok" saves (SaveDispSet) and goes to the system menu; other buttons only go there.
  [[nodiscard]] int Command(std::string* query) override;
  // Sends the browser to the system menu of the suite's main program.
  [[nodiscard]] int RedirectWithQuery(const std::string& query) override;

  // Stores the request's "cdbmaxrow" in row 1: -24003 (logged, nothing stored) unless it is
  // a whole number from 1 to 1000; -24001 without the record; -20018 when the rows cannot be
  // read; -20019 when the row cannot be inserted, -20020 when it cannot be updated.
  [[nodiscard]] int SaveDispSet();

 private:
  // Makes the record and selects its rows.
  int LoadSetting();

  std::unique_ptr<CdSysDBDynamic> setting_;
};

#endif  // QVO_QVOCDB_QVOWNCDBDISPSET_H_
