#ifndef QVO_QVOWN_QVOWNHTML_H_
#define QVO_QVOWN_QVOWNHTML_H_

#include <string>

#include "qvoappcgi/HtmlEscape.h"

// Appends a piece of HTML to a string: markup as it is, values through HtmlEscape. The first
// escape failure is kept and everything after it is dropped, so that a writer checks one
// status at the end.
class QVOWnHtml {
 public:
  explicit QVOWnHtml(std::string* out) : out_(out) {}

  // Markup written as it is.
  QVOWnHtml& Raw(const std::string& markup);
  // A value, escaped; null is empty.
  QVOWnHtml& Text(const char* value, const HtmlEscapeFlags& flags = {});
  QVOWnHtml& Text(const std::string& value) { return Text(value.c_str()); }
  QVOWnHtml& Number(int number);

  // 0, or kCdDBErrNoMemory when a value could not be escaped.
  [[nodiscard]] int status() const { return status_; }

 private:
  std::string* out_;
  int status_ = 0;
};

#endif  // QVO_QVOWN_QVOWNHTML_H_
