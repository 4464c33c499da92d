/*
 * Splits import lines into fields and trims them. QVOWnImportSplitFields hands each quoted start
 * to AppendQuoted and then takes the text up to the next comma. QVOWnImportCleanField trims each
 * field and bounds its length.
 */
#include "qvown/QVOWnImportFields.h"

#include "nu/NUSjisCut.h"

namespace {

constexpr std::string_view kFullWidthSpace = "\x81\x40";

// Appends the quoted field that starts after the opening quote at `at`; returns the place
// after its closing quote (the line's end when the quote is never closed).
size_t AppendQuoted(std::string_view line, size_t at, std::string* field) {
  while (at < line.size()) {
    const char byte = line[at++];
    if (byte != '"') {
      field->push_back(byte);
    } else if (at < line.size() && line[at] == '"') {
      field->push_back('"');
      ++at;
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

std::vector<std::string> QVOWnImportSplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    std::string field;
    // For example, the line a,"b""c"d, gives "a", then b"cd (the doubled quote becomes one, and
    // the d after the closing quote is kept), then an empty last field.
    if (at < line.size() && line[at] == '"') at = AppendQuoted(line, at + 1, &field);
    const size_t comma = line.find(',', at);
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    field.append(line.substr(at, end - at));
    fields.push_back(std::move(field));
    // A trailing comma loops once more with at equal to the line's size, which yields a final
    // empty field.
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

std::string QVOWnImportCleanField(std::string_view field) {
  while (!field.empty()) {
    const char last = field.back();
    if (last != '\r' && last != '\n' && last != ' ') break;
    field.remove_suffix(1);
  }
  while (!field.empty()) {
    if (field.front() == ' ') {
      field.remove_prefix(1);
    } else if (field.substr(0, kFullWidthSpace.size()) == kFullWidthSpace) {
      field.remove_prefix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  // The cut is made after trimming, so leading spaces never use up the byte limit.
  return std::string(field.substr(0, NUSjisFitLength(field, kWnImportFieldMaxBytes)));
}
