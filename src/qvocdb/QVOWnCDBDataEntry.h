#ifndef QVO_QVOCDB_QVOWNCDBDATAENTRY_H_
#define QVO_QVOCDB_QVOWNCDBDATAENTRY_H_

#include <string>

#include "cddb/CdDBRight.h"
#include "qvown/QVOWnInput.h"

// The entry of one row of a user table ("cdbdataentry"): a new row, or an existing one to
// view, change, delete, copy or step from to the row before or after it in the list the user
// came from ("sv_bpg", whose store holds the list's view, condition and sort). The table is
// "ds_tid", the row "sv_cdbid". Every command checks the login user's right for it.
class QVOWnCDBDataEntry : public QVOWnInput {
 public:
  explicit QVOWnCDBDataEntry(QVOAppCgi* app);
  ~QVOWnCDBDataEntry() override;

  // -24001 without a database connection; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The row key, then the table: -20017 without "ds_tid", -1108 / -1109 for an id that is
  // too long / not safe, -20018 when it is no user table, -20025 without the read right,
  // -24004 for a stopped table, -20013 for a "sv_bpg" that names no list. "dispmd" "prev" /
  // "next" moves to the neighbouring row of the list.
  [[nodiscard]] int Prepare() override;
  // -20025 when CanEnter refuses, -24009 for a table without user columns.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // "s_ok" needs the add (new row) or modify right, "s_del" the delete right; "s_copy" opens
  // the copy of the row. After OK, back and delete the list comes again.
  [[nodiscard]] int Command(std::string* query) override;
  // The values of the form, stamped with the login user.
  [[nodiscard]] int FillRecord(const char* prefix, const char* key, const char* suffix,
                               bool* has_seq) override;
  // The download link also names the table and the row.
  std::string DownloadUrl(const std::string& column) const override;
  // Whether the login user may open this form: a new row needs the add right.
  virtual bool CanEnter() const;

 protected:
  bool Has(CdDBRight right) const { return CdDBHasRight(TableAccess(), right); }

 private:
  // Replaces the row key by that of the row before or after it in the list.
  int MoveToNeighbour(bool next);
  // The query back to the list.
  std::string ListQuery() const;

  std::string table_name_;
  std::string list_page_;
};

#endif  // QVO_QVOCDB_QVOWNCDBDATAENTRY_H_
