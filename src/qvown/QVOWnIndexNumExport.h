#ifndef QVO_QVOWN_QVOWNINDEXNUMEXPORT_H_
#define QVO_QVOWN_QVOWNINDEXNUMEXPORT_H_

#include <string>
#include <vector>

#include "qvown/QVOWnCodeNames.h"
#include "qvown/QVOWnIndexNum.h"
#include "qvown/QVOWnUserNames.h"

class CdDB;

// The rows an export writes, read a page at a time so that memory does not grow with them.
class QVOWnExportRows {
 public:
  virtual ~QVOWnExportRows() = default;
  // Reads the next page: rows *first to *last (from 1) of *rows; none left when *first is
  // above *last. A failure status (logged) stops the export.
  [[nodiscard]] virtual int NextRows(const CdDB** rows, int* first, int* last) = 0;
};

// The export of the selected columns as a comma-separated download: the header block, one
// line of the columns' NAMEs, then one line per row, each field guarded and quoted
// (QVOWnAppendCsvField). Values are a user's name for a user column, the name of the code in
// the code column before for a code name column, else the type's export text (a password as
// its mask). "sv_charset" "utf8" writes UTF-8 after a byte order mark;
// anything else Shift_JIS, the bytes as stored.
class QVOWnIndexNumExport : public QVOWnIndexNum {
 public:
  QVOWnIndexNumExport(QVOAppCgi* app, QVOWnIndexNumSettings settings, std::string file_name);
  ~QVOWnIndexNumExport() override;

 protected:
  // Opens the rows to export, reading at least the data columns named (NAME_A). Nothing is
  // written yet, so a failure status refuses the request as any command does.
  [[nodiscard]] virtual int OpenRows(const std::vector<std::string>& columns,
                                     QVOWnExportRows** rows) = 0;
  // The file, then the selection saved as the import view's. A failure once the file has
  // begun is written into it as a line of text (the message of its status) and logged.
  [[nodiscard]] int RunSelection(std::string* query) override;

 private:
  // The data column a selected column's value is read from: a code name column's is the code
  // column before it; empty when there is none.
  std::string SourceColumn(const QVOWnDictColumn& dict) const;
  // The text of a stored value in the file, before guarding and quoting.
  int ValueText(const QVOWnDictColumn& dict, const char* value, std::string* text);
  int WriteHeaderLine(std::string* out) const;
  int WriteRows(QVOWnExportRows* rows, std::string* out);
  // Writes *out in the file's encoding and empties it.
  int Flush(std::string* out) const;
  // The message of a failure as the line that ends the file.
  int WriteFailure(int status, std::string* out) const;

  std::string file_name_;
  bool utf8_ = false;
  QVOWnUserNames users_;
  QVOWnCodeNames codes_;
};

#endif  // QVO_QVOWN_QVOWNINDEXNUMEXPORT_H_
