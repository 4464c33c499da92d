#ifndef QVO_QVOBASE_QVOPAGEID_H_
#define QVO_QVOBASE_QVOPAGEID_H_

#include "nu/NUString.h"

// The id of one use of a page (a form and its pop-ups), naming a directory of its own in
// the user's temporary directory: today's date YYYYMMDD followed by the monotonic
// millisecond count as "%u" when it was made.
class QVOPageId {
 public:
  // Takes a page id given by a caller (digits only, at least 9 of them), or makes a new one
  // when `page_id` is null or empty. -10001 (id unchanged) for any other text: the id
  // becomes part of a path.
  [[nodiscard]] int Set(const char* page_id);
  // The id; empty until set.
  const char* CStr() const { return id_.CStr(); }
  bool IsEmpty() const { return id_.IsEmpty(); }
  // The directory of the id below the temporary directory: the first eight characters, "/",
  // the rest and "/" (2024123112345 gives "20241231/12345/"). -10016 with a log line when
  // the id is shorter than 9 characters.
  [[nodiscard]] int GetPath(NUString* path) const;

 private:
  NUString id_;
};

#endif  // QVO_QVOBASE_QVOPAGEID_H_
