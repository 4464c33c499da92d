/*
 * Writes the shared pieces of column inputs: a text field, a field button and a hidden field, all
 * with escaped names and values. The width limit depends on the render mode.
 */
#include "qvown/QVOWnRenderInputs.h"

#include <algorithm>

int QVOWnMostColumns(const QVOWnRenderContext& context) {
  // List mode caps the visible width at its own limit; every other mode uses the input limit.
  return context.mode == QVOWnRenderMode::kList ? kWnMostListColumns : kWnMostInputColumns;
}

void QVOWnWriteTextInput(const QVOWnRenderContext& context, int length, const std::string& before,
                         const std::string& after, QVOWnHtml* html) {
  // The visible size is capped, but maxlength keeps the full length. Example: a length of 200
  // shows at most the mode's limit of columns while still accepting 200 characters. before and
  // after are escaped like the value.
  html->Text(before)
      .Raw("<input type=\"text\" name=\"")
      .Text(context.FieldName())
      .Raw("\" size=\"")
      .Number(std::min(length, QVOWnMostColumns(context)))
      .Raw("\" maxlength=\"")
      .Number(length)
      .Raw("\" value=\"")
      .Text(context.value)
      .Raw("\">")
      .Text(after);
}

void QVOWnWriteFieldButton(const QVOWnRenderContext& context, const char* label, QVOWnHtml* html) {
  // In design mode the button does not submit, so a preview form cannot be sent; its name is the
  // field name prefixed with "s_".
  const bool preview = context.mode == QVOWnRenderMode::kDesign;
  html->Raw("<INPUT name=\"s_")
      .Text(context.FieldName())
      .Raw(preview ? "\" type=\"button\" value=\"" : "\" type=\"submit\" value=\"")
      .Text(label)
      .Raw("\">");
}

void QVOWnWriteHidden(const std::string& name, const char* value, QVOWnHtml* html) {
  html->Raw("<INPUT name=\"").Text(name).Raw("\" type=\"hidden\" value=\"").Text(value).Raw("\">");
}
