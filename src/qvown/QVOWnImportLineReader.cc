#include "qvown/QVOWnImportLineReader.h"

bool QVOWnImportLineReader::Next(std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  std::streambuf* buffer = in_->rdbuf();
  using Traits = std::streambuf::traits_type;
  int byte = buffer->sbumpc();
  if (byte == Traits::eof()) return false;
  ++line_number_;
  while (byte != Traits::eof() && byte != '\n') {
    if (byte == '\r') {
      // A carriage return ends the line; a line feed right after it belongs to the same end.
      if (buffer->sgetc() == '\n') buffer->sbumpc();
      break;
    }
    if (line->size() < max_bytes_) {
      line->push_back(static_cast<char>(byte));
    } else {
      *too_long = true;
    }
    byte = buffer->sbumpc();
  }
  return true;
}
