#include <algorithm>

#include "qvown/QVOWnColumnRendererKinds.h"
#include "qvown/QVOWnRenderInputs.h"

namespace {

// The stored value is a one-way hash: it never reaches a page. An input shows the mask when
// a password is set, and the reader keeps the hash when the mask comes back. A search form
// has no password field.
class PasswordRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.mode == QVOWnRenderMode::kSearch) return;
    const int length = context.Length(kWnDefaultLength);
    html->Raw("<input type=\"password\" name=\"")
        .Text(context.FieldName())
        .Raw("\" value=\"")
        .Raw(context.value[0] == '\0' ? "" : kCdPasswordMask)
        .Raw("\" size=\"")
        .Number(std::min(length, QVOWnMostColumns(context)))
        .Raw("\" maxlength=\"")
        .Number(length)
        .Raw("\">");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.value[0] != '\0') html->Raw(kCdPasswordMask);
  }
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderPassword() {
  static const PasswordRenderer renderer;
  return renderer;
}
