/*
 * Renders the attachment column, with one shared renderer instance. Input and edit forms get a
 * submit button beside a hidden field that carries the stored value back; search forms get a
 * select between any, none and some. The read-only display shows an icon when the field has at
 * least one attachment.
 */
#include <cstring>

#include "qvown/QVOWnColumnRendererKinds.h"
#include "qvown/QVOWnRenderInputs.h"

namespace {

constexpr const char* kAttachLabel = " \x93\x59\x95\x74 ";  // " attach "
constexpr const char* kNoneLabel = "\x96\xb3";              // "none"
constexpr const char* kSomeLabel = "\x97\x4c";              // "some"

// The attachment button with the field that carries the stored value; a search form asks
// for rows without ("0") or with ("1") attachments.
class AttachmentRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    // Every mode except search, including design, gets the button and the hidden field.
    if (context.mode != QVOWnRenderMode::kSearch) {
      QVOWnWriteFieldButton(context, kAttachLabel, html);
      QVOWnWriteHidden(context.FieldName(), context.value, html);
      html->Raw("\n");
      return;
    }
    // The first option posts two blanks, which selects no condition. The stored value is compared
    // as it is, so only exactly "0" or "1" is preselected.
    html->Raw("<select name=\"")
        .Text(context.FieldName())
        .Raw("\">\n<option value=\"  \">--\n<option value=\"0\"")
        .Raw(strcmp(context.value, "0") == 0 ? " selected>" : ">")
        .Raw(kNoneLabel)
        .Raw("<option value=\"1\"")
        .Raw(strcmp(context.value, "1") == 0 ? " selected>" : ">")
        .Raw(kSomeLabel)
        .Raw("</select>\n");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    // The icon depends only on the field's attachment count, not on the stored value; zero shows
    // nothing.
    if (context.field.attachment_count >= 1) {
      html->Raw("<IMG src=\"/qvoimg/common/ic_attach.gif\">");
    }
  }
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderAttachment() {
  // A function-local static, created on first use and shared by every caller.
  static const AttachmentRenderer renderer;
  return renderer;
}
