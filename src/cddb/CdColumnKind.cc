#include "cddb/CdColumnKind.h"

#include <cstring>
#include <iterator>

#include "cddb/CdColumn.h"

namespace {

// The lengths a page may ask for stop at what the narrowest backend takes for the data
// column: SQL Server's varchar of 8000 bytes and decimal of 38 digits.
constexpr int kLongestText = 8000;
constexpr int kLongestNumber = 38;

// Choice values and user ids are kept in a data column of a length the page does not ask.
constexpr CdColumnKind kKinds[] = {
    {"string", "qvocomcolumnset_string.html", kCdColumnText, kCdColumnTextArea, 100, kLongestText,
     false, true, false},
    {"number", "qvocomcolumnset_number.html", kCdColumnNumber, 0, 9, kLongestNumber, false, true,
     false},
    {"dateymd", "qvocomcolumnset_dateymd.html", kCdColumnDate, 0, 8, 0, false, true, false},
    {"check", "qvocomcolumnset_check.html", kCdColumnMultiChoice, 0, 255, 0, true, false, false},
    {"radio", "qvocomcolumnset_radio.html", kCdColumnSingleChoice, 0, 255, 0, true, true, false},
    {"select", "qvocomcolumnset_select.html", kCdColumnListChoice, 0, 255, 0, true, true, false},
    {"file", "qvocomcolumnset_file.html", kCdColumnAttachmentText, 0, 9, 0, false, false, false},
    {"seluser", "qvocomcolumnset_seluser.html", kCdColumnUser, 0, 12, 0, false, false, false},
    {"selcsm", "qvocomcolumnset_selcsm.html", kCdColumnCustomer, 0, 12, 0, false, true, true},
};

}  // namespace

const CdColumnKind* CdColumnKinds(int* count) {
  *count = static_cast<int>(std::size(kKinds));
  return kKinds;
}

const CdColumnKind* CdFindColumnKind(const char* name) {
  if (name == nullptr) return nullptr;
  for (const CdColumnKind& kind : kKinds) {
    if (strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

const CdColumnKind& CdColumnKindNamed(const char* name) {
  const CdColumnKind* kind = CdFindColumnKind(name);
  return kind != nullptr ? *kind : kKinds[0];
}
