#ifndef QVO_QVOBASE_QVOSTRUNIQUE_H_
#define QVO_QVOBASE_QVOSTRUNIQUE_H_

#include "nu/NUString.h"

// A login identifier in its stored form: lower case, and "*" + a default standing in for
// an empty identifier so that stored placeholders stay unique.
class QVOStrUnique : public NUString {
 public:
  ~QVOStrUnique() override = default;

  // Stores `text` in lower case. Every byte must lie between "-" and "z" and be none of
  // "/", ":", ";", "<", ">", "?", "\": -10014 otherwise. An empty (or null) text stores "*"
  // followed by `default_text`: -10001 without a default, -10015 for a default of 1023
  // bytes or more. On failure the string is left empty.
  [[nodiscard]] int SetUnique(const char* text, const char* default_text);
  // The identifier; the empty text for an empty string or a "*" placeholder.
  const char* GetUnique() const;
};

#endif  // QVO_QVOBASE_QVOSTRUNIQUE_H_
