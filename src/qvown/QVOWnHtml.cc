/*
 * Each appender checks status_ before touching *out_, so after a failed escape the string holds
 * only what came before it; Number goes through Raw as decimal digits.
 */
#include "qvown/QVOWnHtml.h"

#include "cddb/CdDBStatus.h"

QVOWnHtml& QVOWnHtml::Raw(const std::string& markup) {
  if (status_ == 0) *out_ += markup;
  return *this;
}

QVOWnHtml& QVOWnHtml::Text(const char* value, const HtmlEscapeFlags& flags) {
  if (status_ != 0) return *this;
  std::string escaped;
  if (HtmlEscape(value, flags, &escaped) != 0) {
    status_ = kCdDBErrNoMemory;
    return *this;
  }
  *out_ += escaped;
  return *this;
}

QVOWnHtml& QVOWnHtml::Number(int number) { return Raw(std::to_string(number)); }
