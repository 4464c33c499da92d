#ifndef QVO_QVOCDB_QVOWNCDBTABLEEDIT_H_
#define QVO_QVOCDB_QVOWNCDBTABLEEDIT_H_

#include <memory>
#include <string>

#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The administrators' page "cdbtbledit": names a new user table (made stopped, with its fixed
// columns, base views, the right "see" for all users and its data table) or renames the
// table "ds_tid". After OK the browser returns to the back page "sv_bpg" with the table as
// "sv_tid" and "init=1".
class QVOWnCDBTableEdit : public QVOWn {
 public:
  explicit QVOWnCDBTableEdit(QVOAppCgi* app);
  ~QVOWnCDBTableEdit() override;

  // -20010 without application or connection, -20025 for a user who is not an
  // administrator; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The page's store (-20002 when it cannot be opened).
  [[nodiscard]] int Prepare() override;
  // The module record and, for a rename, the table: -1108 / -1109 for an id too long / not
  // letters and digits, -20022 when it is no user table.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "ds_tid" and the escaped "tablename" of the table renamed (both empty for a new one).
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok": -24005 without a name, -24006 for one over 128 bytes, -20019 when the table
  // cannot be written (the run rolls back), -1108 / -1109 for a bad "ds_tid". "s_back"
  // returns to the back page.
  [[nodiscard]] int Command(std::string* query) override;

 private:
  // The back page: "sv_bpg" when it is a page name, else empty.
  std::string BackPage() const;
  // Reads the renamed table's NAME; -20022 when it is no user table.
  int ReadTable(const char* table_id);
  int CreateTable(const char* name, std::string* table_id);
  int RenameTable(const std::string& table_id, const char* name);

  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  std::string table_name_;
};

#endif  // QVO_QVOCDB_QVOWNCDBTABLEEDIT_H_
