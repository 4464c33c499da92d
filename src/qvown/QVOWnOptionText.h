#ifndef QVO_QVOWN_QVOWNOPTIONTEXT_H_
#define QVO_QVOWN_QVOWNOPTIONTEXT_H_

#include <string>

// Which part of a long option text stays visible.
enum class QVOWnKeep { kBeginning, kEnd };

// The bytes of an option text that a selection list shows.
constexpr size_t kWnOptionTextBytes = 60;

// The display text of an option: a Shift_JIS text of more than kWnOptionTextBytes bytes keeps
// at most that many, never splitting a two-byte character, with ".." behind the kept
// beginning ("text..") or in front of the kept end ("..text"). A null text is empty.
std::string QVOWnOptionText(const char* text, QVOWnKeep keep);

#endif  // QVO_QVOWN_QVOWNOPTIONTEXT_H_
