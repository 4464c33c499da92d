#ifndef QVO_QVOWN_QVOWNIMPORTLINEREADER_H_
#define QVO_QVOWN_QVOWNIMPORTLINEREADER_H_

#include <cstddef>
#include <istream>
#include <string>

// Reads the raw lines of an import file. A line ends at a line feed, a carriage return and
// line feed, or a carriage return alone (what spreadsheets on old Macs write); the end is not
// part of the line. The last line needs no end. Memory stays bounded by max_bytes whatever the
// file holds.
class QVOWnImportLineReader {
 public:
  // Borrows `in`, which must outlive the reader.
  QVOWnImportLineReader(std::istream* in, size_t max_bytes) : in_(in), max_bytes_(max_bytes) {}

  // The next line into *line; false at the end of the input. When the line holds more than
  // max_bytes bytes, *too_long is set, *line keeps its first max_bytes bytes and the rest is
  // skipped up to the line's end.
  bool Next(std::string* line, bool* too_long);
  // Lines read so far: the number of the last line Next gave (from 1).
  int LineNumber() const { return line_number_; }

 private:
  std::istream* in_;
  size_t max_bytes_;
  int line_number_ = 0;
};

#endif  // QVO_QVOWN_QVOWNIMPORTLINEREADER_H_
