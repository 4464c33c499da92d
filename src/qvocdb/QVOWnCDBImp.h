#ifndef QVO_QVOCDB_QVOWNCDBIMP_H_
#define QVO_QVOCDB_QVOWNCDBIMP_H_

#include <string>

#include "qvown/QVOWnIndexNumImport.h"

// The import into a user table ("cdbimp"): the column selection on "qvocdbimp.html", and on
// OK the uploaded file's lines as new and changed rows, stamped with the login user; the list
// of the table opens after it. Every request needs the read right on the table (-20025) and a
// table that is not stopped (-24004); each line needs the add right for a new row and the
// modify right for a changed one (-20025 at that line).
class QVOWnCDBImp : public QVOWnIndexNumImport {
 public:
  explicit QVOWnCDBImp(QVOAppCgi* app);
  ~QVOWnCDBImp() override;

  // -24001 without a database connection; a command when a parameter begins with "s_", else
  // the page.
  [[nodiscard]] int Run() override;

 protected:
  [[nodiscard]] int CheckTable() override;
  // The import, then back to the list of the table.
  [[nodiscard]] int RunSelection(std::string* query) override;
  [[nodiscard]] int ImportUser(std::string* id, std::string* name) override;
  [[nodiscard]] int CheckLineRight(bool new_row) override;

 private:
  int access_kind_ = 0;
};

#endif  // QVO_QVOCDB_QVOWNCDBIMP_H_
