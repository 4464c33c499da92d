#ifndef QVO_QVOWN_QVOWNIMPORTFILE_H_
#define QVO_QVOWN_QVOWNIMPORTFILE_H_

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qvown/QVOWnImportEncoding.h"
#include "qvown/QVOWnImportLineReader.h"

// The most bytes of one line of an import file, in Shift_JIS.
constexpr size_t kWnImportLineMaxBytes = 8191;

// Where an import stopped or a line failed: the line (from 1, 0 for none), the field (from
// 1, 0 for none), the status and, for a value its column refused, the code of the rule it
// broke (0 for none).
struct QVOWnImportFault {
  int line = 0;
  int column = 0;
  int status = 0;
  int detail = 0;
};

// An import file read line by line as Shift_JIS fields (QVOWnImportFields.h). Open reads the
// whole file once to find its encoding, so that a file of the wrong kind is refused before
// any line is saved; the lines are then read again from the start.
class QVOWnImportFile {
 public:
  QVOWnImportFile() = default;
  QVOWnImportFile(const QVOWnImportFile&) = delete;
  QVOWnImportFile& operator=(const QVOWnImportFile&) = delete;

  // Opens the file and finds its encoding (QVOWnImportEncodingScan). kWnErrImportOpen when it
  // cannot be opened or read; the scan's statuses with the line in *fault.
  [[nodiscard]] int Open(const std::string& path, QVOWnImportFault* fault);
  // The fields of the next line, converted to Shift_JIS and cleaned. *end is set, with no
  // fields, at the end of the file and at the first empty line, which ends an import. A line
  // over kWnImportLineMaxBytes gives kWnErrImportLineTooLong, a UTF-8 character without a
  // Shift_JIS form kWnErrImportNoSjisForm with its field; the next call reads the next line.
  [[nodiscard]] int NextLine(std::vector<std::string>* fields, bool* end, QVOWnImportFault* fault);
  // The number of the line NextLine gave last (from 1).
  int LineNumber() const { return reader_ == nullptr ? 0 : reader_->LineNumber(); }
  QVOWnImportEncoding Encoding() const { return encoding_; }

 private:
  std::ifstream in_;
  std::unique_ptr<QVOWnImportLineReader> reader_;
  QVOWnImportEncoding encoding_ = QVOWnImportEncoding::kShiftJis;
};

#endif  // QVO_QVOWN_QVOWNIMPORTFILE_H_
