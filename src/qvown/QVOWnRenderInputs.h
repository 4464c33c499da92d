#ifndef QVO_QVOWN_QVOWNRENDERINPUTS_H_
#define QVO_QVOWN_QVOWNRENDERINPUTS_H_

#include <string>

#include "qvown/QVOWnColumnRenderer.h"

// The widest text input or text area of a form, and of a list cell, in characters.
constexpr int kWnMostInputColumns = 64;
constexpr int kWnMostListColumns = 32;
// The most rows of a text area in a list cell.
constexpr int kWnMostListRows = 2;
// The length of a column whose COLUMN_LEN is missing: the longest varchar of a data table.
constexpr int kWnDefaultLength = 255;

// The widest input of the context's mode.
int QVOWnMostColumns(const QVOWnRenderContext& context);

// `before<input type="text" name size maxlength value>after`: size the smaller of the length
// and the mode's widest, maxlength the length; before and after are escaped.
void QVOWnWriteTextInput(const QVOWnRenderContext& context, int length, const std::string& before,
                         const std::string& after, QVOWnHtml* html);

// `<INPUT name="s_<field>" type="button|submit" value="label">`: a plain button in "design",
// whose preview posts nothing, a submit button elsewhere.
void QVOWnWriteFieldButton(const QVOWnRenderContext& context, const char* label, QVOWnHtml* html);

// `<INPUT name="name" type="hidden" value="value">`.
void QVOWnWriteHidden(const std::string& name, const char* value, QVOWnHtml* html);

#endif  // QVO_QVOWN_QVOWNRENDERINPUTS_H_
