/*
 * Splits SELVAL texts and multiple-choice values at tabs into choices and codes, both through
 * Pieces, which drops empty pieces.
 */
#include "cddb/CdColumnChoices.h"

namespace {

constexpr size_t kMostChoices = 999;

// The non-empty pieces of text between separators.
std::vector<std::string> Pieces(const std::string& text, char separator, size_t most) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Empty pieces are skipped without counting toward most, so "\tA\t\tB\t" yields just "A" and
  // "B".
  while (start < text.size() && pieces.size() < most) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<CdColumnChoice> CdColumnChoices(const std::string& selval) {
  std::vector<CdColumnChoice> choices;
  for (const std::string& piece : Pieces(selval, '\t', kMostChoices)) {
    size_t colon = piece.find(':');
    // For "A:Apple" the code is "A" and the label "Apple"; "C:", with nothing after the colon, is
    // kept whole as both.
    if (colon == std::string::npos || colon + 1 == piece.size()) {
      choices.push_back({piece, piece});
    } else {
      choices.push_back({piece.substr(0, colon), piece.substr(colon + 1)});
    }
  }
  return choices;
}

std::vector<std::string> CdColumnChosenCodes(const std::string& value) {
  return Pieces(value, '\t', std::string::npos);
}
