#include "qvown/QVOWnImportFile.h"

#include "nu/NUCp932.h"
#include "qvown/QVOWnImportFields.h"
#include "qvown/QVOWnImportStatus.h"

namespace {

// UTF-8 text takes up to three bytes where Shift_JIS takes two, so a raw line may be longer
// than the limit of its Shift_JIS form; one byte past that tells a line that is too long.
constexpr size_t kRawLineMaxBytes = kWnImportLineMaxBytes * 3 / 2 + 1;

// The first field (from 1) of a UTF-8 line that has no Shift_JIS form; 0 when each has one.
int FieldWithoutShiftJis(const std::vector<std::string>& fields) {
  std::string converted;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!NUUtf8ToCp932(fields[i], nullptr, &converted)) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

int QVOWnImportFile::Open(const std::string& path, QVOWnImportFault* fault) {
  *fault = QVOWnImportFault{};
  reader_.reset();
  in_.open(path, std::ios::binary);
  if (!in_.is_open()) return fault->status = kWnErrImportOpen;
  QVOWnImportEncodingScan scan;
  QVOWnImportLineReader scan_reader(&in_, kRawLineMaxBytes);
  std::string line;
  bool too_long = false;
  while (scan_reader.Next(&line, &too_long)) scan.AddLine(line, scan_reader.LineNumber());
  if (in_.bad()) return fault->status = kWnErrImportOpen;
  int rc = scan.Result(&encoding_, &fault->line);
  if (rc != 0) return fault->status = rc;
  in_.clear();
  in_.seekg(0);
  if (!in_.good()) return fault->status = kWnErrImportOpen;
  reader_ = std::make_unique<QVOWnImportLineReader>(&in_, kRawLineMaxBytes);
  return 0;
}

int QVOWnImportFile::NextLine(std::vector<std::string>* fields, bool* end,
                              QVOWnImportFault* fault) {
  fields->clear();
  *end = false;
  *fault = QVOWnImportFault{};
  std::string line;
  bool too_long = false;
  if (reader_ == nullptr || !reader_->Next(&line, &too_long)) {
    *end = true;
    return 0;
  }
  fault->line = reader_->LineNumber();
  if (fault->line == 1 && line.compare(0, kWnUtf8Bom.size(), kWnUtf8Bom) == 0) {
    line.erase(0, kWnUtf8Bom.size());
  }
  if (line.empty()) {
    *end = true;
    return 0;
  }
  const bool utf8 = encoding_ == QVOWnImportEncoding::kUtf8;
  if (!too_long && utf8) {
    std::string converted;
    if (NUUtf8ToCp932(line, nullptr, &converted)) {
      line.swap(converted);
    } else {
      // Only the fields tell where the character without a Shift_JIS form stands.
      fault->column = FieldWithoutShiftJis(QVOWnImportSplitFields(line));
      return fault->status = kWnErrImportNoSjisForm;
    }
  }
  if (too_long || line.size() > kWnImportLineMaxBytes) {
    return fault->status = kWnErrImportLineTooLong;
  }
  for (const std::string& field : QVOWnImportSplitFields(line)) {
    fields->push_back(QVOWnImportCleanField(field));
  }
  return 0;
}
