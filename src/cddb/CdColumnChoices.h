#ifndef QVO_CDDB_CDCOLUMNCHOICES_H_
#define QVO_CDDB_CDCOLUMNCHOICES_H_

#include <string>
#include <vector>

// One choice of a choice column: the code stored in rows and the label shown.
struct CdColumnChoice {
  std::string code;
  std::string label;
};

// The choices of a SELVAL text: a leading tab skipped, cut at each tab (at most 999), each
// cut at its first ":" into code and label; a choice without ":" or with nothing after it is
// both. Empty pieces are no choices.
std::vector<CdColumnChoice> CdColumnChoices(const std::string& selval);

// The codes of a multiple-choice value ("\tA\tB\t"): the pieces between tabs, empty ones
// left out.
std::vector<std::string> CdColumnChosenCodes(const std::string& value);

#endif  // QVO_CDDB_CDCOLUMNCHOICES_H_
