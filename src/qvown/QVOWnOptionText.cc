#include "qvown/QVOWnOptionText.h"

#include <cstring>

#include "nu/NUSjis.h"
#include "nu/NUSjisCut.h"

std::string QVOWnOptionText(const char* text, QVOWnKeep keep) {
  std::string shown;
  if (keep == QVOWnKeep::kBeginning) {
    NUSjisCut(text, kWnOptionTextBytes, "..", &shown);
    return shown;
  }
  if (text == nullptr) return shown;
  const size_t length = strlen(text);
  // Character boundaries are only known walking from the start: the end kept begins at the
  // first boundary that leaves no more than the limit.
  const char* at = text;
  while (static_cast<size_t>(text + length - at) > kWnOptionTextBytes) {
    at += NUSjisCharLength(at);
  }
  if (at != text) shown = "..";
  shown += at;
  return shown;
}
