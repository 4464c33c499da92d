#include <algorithm>

#include "nu/NUSjisCut.h"
#include "qvown/QVOWnColumnRendererKinds.h"
#include "qvown/QVOWnRenderInputs.h"

namespace {

// Text areas without ROW and COL.
constexpr int kDefaultRows = 5;
constexpr int kDefaultColumns = 50;

// Single-line text; with links, web and mail addresses in a display become links.
class TextRenderer : public QVOWnColumnRenderer {
 public:
  explicit TextRenderer(bool links) : links_(links) {}

  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    QVOWnWriteTextInput(context, context.Length(kWnDefaultLength), "", "", html);
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    HtmlEscapeFlags flags;
    flags.link = links_;
    html->Text(context.value, flags);
  }

 private:
  bool links_;
};

// A text area; a one-line input in a search form, a small area in a list.
class TextAreaRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    switch (context.mode) {
      case QVOWnRenderMode::kSearch:
        QVOWnWriteTextInput(context, context.Length(kWnDefaultLength), "", "", html);
        return;
      case QVOWnRenderMode::kList:
        ListArea(context, html);
        return;
      default:
        break;
    }
    html->Raw("<textarea name=\"")
        .Text(context.FieldName())
        .Raw("\" cols=\"")
        .Number(std::min(context.Attr("COL", kDefaultColumns), kWnMostInputColumns))
        .Raw("\" rows=\"")
        .Number(context.Attr("ROW", kDefaultRows))
        .Raw("\">\n")
        .Text(context.value)
        .Raw("</textarea>");
  }

  // A list shows the beginning of the text: a field there would be posted with every
  // button of the list and read back as a value of the column.
  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    HtmlEscapeFlags flags;
    flags.line_break = true;
    if (context.mode != QVOWnRenderMode::kList) {
      html->Text(context.value, flags);
      return;
    }
    std::string beginning;
    NUSjisCut(context.value, kListTextBytes, "..", &beginning);
    html->Text(beginning.c_str(), flags);
  }

 private:
  // The bytes of a text area's value that a list shows.
  static constexpr size_t kListTextBytes = 100;

  // A list cell keeps its row height: at most two rows of at most 32 columns.
  static void ListArea(const QVOWnRenderContext& context, QVOWnHtml* html) {
    html->Raw("<textarea name=\"")
        .Text(context.FieldName())
        .Raw("\" cols=\"")
        .Number(std::min(context.Attr("COL", kDefaultColumns), kWnMostListColumns))
        .Raw("\" rows=\"")
        .Number(std::min(context.Attr("ROW", kDefaultRows), kWnMostListRows))
        .Raw("\">")
        .Text(context.value)
        .Raw("</textarea>");
  }
};

// A number between its unit texts UNIT_L and UNIT_R.
class NumberRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    QVOWnWriteTextInput(context, context.Length(kWnDefaultLength), context.AttrText("UNIT_L"),
                        context.AttrText("UNIT_R"), html);
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.value[0] == '\0') return;
    html->Text(context.AttrText("UNIT_L")).Text(context.value).Text(context.AttrText("UNIT_R"));
  }
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderText() {
  static const TextRenderer renderer(false);
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderLinkText() {
  static const TextRenderer renderer(true);
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderTextArea() {
  static const TextAreaRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderNumber() {
  static const NumberRenderer renderer;
  return renderer;
}
