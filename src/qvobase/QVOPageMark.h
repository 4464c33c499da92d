#ifndef QVO_QVOBASE_QVOPAGEMARK_H_
#define QVO_QVOBASE_QVOPAGEMARK_H_

#include <string>

// Where a list page stood when the user last saw it, in the file "tmp" + page + ".mark" of the
// user's temporary directory. It only saves the list from counting and skipping rows, so it is
// written without waiting for the disk and without the store's lock: a lost, old or torn mark
// costs one slower page, and the list checks every mark it reads.

// The mark of the page; empty when there is none or it cannot be read.
std::string QVOReadPageMark(const char* page);
// Replaces the mark of the page (a new file renamed into place). 0, or -10031 when it
// cannot be written, -10001 for a page name with "/" or "..".
[[nodiscard]] int QVOWritePageMark(const char* page, const std::string& mark);

#endif  // QVO_QVOBASE_QVOPAGEMARK_H_
