#ifndef QVO_QVOCDB_QVOWNCDBEXP_H_
#define QVO_QVOCDB_QVOWNCDBEXP_H_

#include <memory>
#include <string>
#include <vector>

#include "qvocdb/QVOWnCDBExpRows.h"
#include "qvown/QVOWnIndexNumExport.h"

// The export of a user table ("cdbexp"): the column selection on "qvocdbexp.html", and on OK
// the rows of the data list the user came from ("sv_bpg"; its area "sv_selarea", condition
// and sort) as the download "datasheet.csv". Every request needs the read and the export
// right on the table (-20025) and a table that is not stopped (-24004).
class QVOWnCDBExp : public QVOWnIndexNumExport {
 public:
  explicit QVOWnCDBExp(QVOAppCgi* app);
  ~QVOWnCDBExp() override;

  // -24001 without a database connection; a command when a parameter begins with "s_", else
  // the page.
  [[nodiscard]] int Run() override;
  // The area and encoding choices: "area0" to "area2", "charset_sjis" and "charset_utf8"
  // ("selected" / "checked" for the stored choice).
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;

 protected:
  [[nodiscard]] int CheckTable() override;
  [[nodiscard]] int OpenRows(const std::vector<std::string>& columns,
                             QVOWnExportRows** rows) override;

 private:
  std::unique_ptr<QVOWnCDBExpRows> rows_;
};

#endif  // QVO_QVOCDB_QVOWNCDBEXP_H_
