/*
 * Puts the formula guard on exported CSV fields and takes it off imported ones.
 */
#include "qvown/QVOWnCsvField.h"

#include "cddb/CdColumnType.h"

bool QVOWnCsvNeedsGuard(std::string_view text) {
  // Leading quotes are skipped, so "''=A" needs a guard and a text of quotes only does not.
  const size_t start = text.find_first_not_of('\'');
  if (start == std::string_view::npos) return false;
  // These are ASCII bytes, never the lead byte of a Shift_JIS character.
  const char first = text[start];
  return first == '=' || first == '+' || first == '-' || first == '@';
}

void QVOWnAppendCsvField(std::string_view text, bool guard, std::string* out) {
  std::string field;
  if (guard && QVOWnCsvNeedsGuard(text)) field += '\'';
  field += text;
  CdAppendCsvField(field, out);
}

std::string QVOWnCsvUnguard(std::string_view text) {
  // "'abc" stays as it is.
  if (!text.empty() && text[0] == '\'' && QVOWnCsvNeedsGuard(text.substr(1))) {
    return std::string(text.substr(1));
  }
  return std::string(text);
}
