#ifndef QVO_QVOWN_QVOWNIMPORTFIELDS_H_
#define QVO_QVOWN_QVOWNIMPORTFIELDS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The most bytes of one imported field; a longer one is cut without half a character.
constexpr size_t kWnImportFieldMaxBytes = 12000;

// The fields of one line of an import file, as written: separated by ","; a field that begins
// with a double quote runs to the next double quote that is not doubled, a doubled one inside
// it standing for one, and loses its enclosing quotes (text after the closing quote up to the
// next "," is kept). Separators and quotes are ASCII, which no two-byte character of
// Shift_JIS or UTF-8 holds, so the bytes of either are split alike. An empty line has one
// empty field.
std::vector<std::string> QVOWnImportSplitFields(std::string_view line);

// A Shift_JIS field made ready for its column: trailing carriage returns, line feeds and
// spaces and leading spaces and full-width spaces removed, then cut at
// kWnImportFieldMaxBytes bytes without ending inside a two-byte character.
std::string QVOWnImportCleanField(std::string_view field);

#endif  // QVO_QVOWN_QVOWNIMPORTFIELDS_H_
