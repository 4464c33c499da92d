#ifndef QVO_TOOLS_QVOFILLVALUES_H_
#define QVO_TOOLS_QVOFILLVALUES_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"

// A user a generated row may name: as registrant, or as the value of a user column.
struct QVOFillUser {
  std::string id;
  std::string name;  // CP932
};

// Generates the values of rows for benchmarks, the same for the same seed: per column type a
// value that fits the column's length in bytes. Texts are CP932 words; numbers have at most
// as many digits as the column (and nine); dates are days of 2015 to 2030; choices come from
// the column's choices (several, each between tabs, for a multiple choice); users and
// registrants from the given users; a unique column gets the row's id. A value that cannot fit
// (a choice longer than the column) is NULL, as is the text column of an attachment column,
// whose attachments a generated row lacks.
class QVOFillValues {
 public:
  // Texts are kept to 80 bytes whatever the column's length: a million rows stay a size a
  // benchmark can make quickly. users must not be empty.
  static constexpr size_t kLongestText = 80;

  QVOFillValues(std::vector<const CdColumn*> columns, std::vector<QVOFillUser> users,
                uint64_t seed);

  // True when every column can take generated values: a unique column must be a text type at
  // least 12 bytes long (it takes the row id), else its physical name is put in *column.
  bool Fits(std::string* column) const;
  // Sets the values of the next row: UPDATE_USER_ID, UPDATE_USER_NM, then one per column, into
  // texts kept until the next call.
  void NextRow(const std::string& id, const char** values);

 private:
  uint64_t Below(uint64_t limit) { return random_() % limit; }
  void Text(size_t length, std::string* out);
  void Number(size_t length, std::string* out);
  void Date(std::string* out);
  // One or, with several, a tab-enclosed set of the choices; false when none fits.
  bool Choice(const std::vector<std::string>& choices, bool several, size_t length,
              std::string* out);
  // The value of column i; false for NULL.
  bool Value(size_t i, const std::string& id, std::string* out);

  std::vector<const CdColumn*> columns_;
  std::vector<QVOFillUser> users_;
  std::vector<std::vector<std::string>> choices_;  // per column, CP932
  std::vector<std::string> words_;                 // CP932
  std::vector<std::string> values_;                // of the current row
  std::mt19937_64 random_;
};

#endif  // QVO_TOOLS_QVOFILLVALUES_H_
