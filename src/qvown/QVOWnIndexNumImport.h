#ifndef QVO_QVOWN_QVOWNINDEXNUMIMPORT_H_
#define QVO_QVOWN_QVOWNINDEXNUMIMPORT_H_

#include <string>
#include <vector>

#include "cddb/CdSysDBImportRows.h"
#include "qvown/QVOWnCodeNames.h"
#include "qvown/QVOWnImportFile.h"
#include "qvown/QVOWnIndexNum.h"
#include "qvown/QVOWnUserNames.h"

// The most faults a check of a whole file lists.
constexpr size_t kWnImportMostFaults = 1000;

// The import of an uploaded comma-separated file (request field "attach") into the selected
// columns, field n of a line into the n-th selected column (QVOWnImportFile reads the
// lines). A line whose ID field is empty or "0" adds a row, any other ID updates the row of
// this table with that ID. Values: a user column takes a user's name, a password its export
// mask (15 asterisks) to keep the stored one, a text loses the export's formula guard
// (QVOWnCsvUnguard), every type converts through CdColumnType::ConvertImport and is checked
// as an entry. A first line equal to the export's header line (the columns' NAMEs) is skipped.
//
// "s_ok" imports and stops at the first faulty line: the lines before it stay saved, the
// message names its line and column. "s_check" reads the whole file, saves nothing and shows
// the page with every faulty line (at most kWnImportMostFaults).
class QVOWnIndexNumImport : public QVOWnIndexNum {
 public:
  QVOWnIndexNumImport(QVOAppCgi* app, QVOWnIndexNumSettings settings);
  ~QVOWnIndexNumImport() override;

  // "s_check" shows the page with the check's faults; other buttons as QVOWnIndexNum.
  [[nodiscard]] int DoCommand() override;
  // As QVOWnIndexNum; for "s_check" then the check of the uploaded file.
  [[nodiscard]] int Prepare() override;
  // "implist": the faults of a check as lines of HTML ("" without a check), "impcount" their
  // number and "ifcheck_s" / "ifcheck_e" comment marks around the result without a check.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;

 protected:
  // The import of "s_ok"; a fault stops it with its status, the message text naming the line
  // and column ("comimprowcolerrend" / "comimprowerrend"). The selection is then saved.
  [[nodiscard]] int RunSelection(std::string* query) override;
  // The user each saved row is stamped with.
  [[nodiscard]] virtual int ImportUser(std::string* id, std::string* name) = 0;
  // The right a line needs on the table: adding for a new row, modifying for an existing one.
  // 0, or the status of the line's fault.
  [[nodiscard]] virtual int CheckLineRight(bool new_row) = 0;

 private:
  // Finds and opens the uploaded file; the file's statuses (QVOWnImportStatus.h).
  int OpenUpload(QVOWnImportFile* file, QVOWnImportFault* fault);
  // Reads every line: with rows saves each and stops at the first fault (*fault), without
  // rows records the faults in faults_.
  int RunLines(QVOWnImportFile* file, CdSysDBImportRows* rows, QVOWnImportFault* fault);
  // The fault of a line whose row could not be written: the line that failed (a new row
  // that waited in its batch, or the current line) with -20019 (new) or -20020 (logged).
  int SaveFault(int status, long failed_line, bool new_row, QVOWnImportFault* fault);
  // The row of one line; *column (from 1) names the field of a fault.
  int ConvertLine(const std::vector<std::string>& fields, CdSysDBImportLine* line, int* column);
  int ConvertField(const QVOWnDictColumn& dict, const std::string& field, CdSysDBImportLine* line);
  int UserIdOfName(const std::string& name, std::string* id);
  // Stores a code of the code table and its name in the code name column after it; -25103
  // for a code the table does not hold.
  int ConvertCode(const QVOWnDictColumn& dict, const std::string& field, CdSysDBImportLine* line);
  // -20156 when an existing row's ID is no row of the table; -20157 (the field in *column)
  // when another row holds a unique column's value.
  int CheckRow(const CdSysDBImportLine& line, int* column);
  bool IsHeaderLine(const std::vector<std::string>& fields) const;
  // The names of the must columns that are not selected, joined by ",".
  std::string MissingMustColumns() const;
  // Makes the message text name where the import stopped (and the missing must columns);
  // returns status, or -20002 when the text cannot be kept.
  int NameTheStop(const QVOWnImportFault& fault, int status);
  // The catalogue label filled with the line and column numbers.
  std::string FaultLabel(const char* with_column, const char* without_column,
                         const QVOWnImportFault& fault);

  bool check_only_ = false;
  // The code of the rule behind the last value a column refused.
  int refused_rule_ = 0;
  std::string missing_must_;
  std::vector<QVOWnImportFault> faults_;
  QVOWnUserNames users_;
  QVOWnCodeNames codes_;
};

#endif  // QVO_QVOWN_QVOWNINDEXNUMIMPORT_H_
