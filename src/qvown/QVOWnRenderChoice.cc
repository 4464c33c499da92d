#include <string>
#include <vector>

#include "cddb/CdColumnChoices.h"
#include "qvown/QVOWnColumnRendererKinds.h"

namespace {

// "All", the no-choice entry of a search form (CP932).
constexpr const char* kAllLabel = "\x82\xb7\x82\xd7\x82\xc4";

// A search form posts blanks for "all".
bool IsBlank(const std::string& value) { return value.find_first_not_of(' ') == std::string::npos; }

std::vector<CdColumnChoice> ChoicesOf(const QVOWnRenderContext& context) {
  return CdColumnChoices(context.column.Get(CdColumnField::kSelVal));
}

// The label of the stored choice; the stored code when the choices no longer hold it.
void WriteChosenLabel(const QVOWnRenderContext& context, QVOWnHtml* html) {
  for (const CdColumnChoice& choice : ChoicesOf(context)) {
    if (choice.code == context.value) {
      html->Text(choice.label);
      return;
    }
  }
  html->Text(context.value);
}

// One check box per choice, each followed by the hidden "exist_" field that tells the reader
// the box was on the form even when it comes back unchecked.
class MultiChoiceRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::vector<std::string> chosen = CdColumnChosenCodes(context.value);
    const std::vector<CdColumnChoice> choices = ChoicesOf(context);
    for (size_t i = 0; i < choices.size(); ++i) {
      const std::string part = context.FieldName(static_cast<int>(i + 1));
      html->Raw("<input type=\"checkbox\" name=\"")
          .Text(part)
          .Raw("\" value=\"")
          .Text(choices[i].code)
          .Raw(Holds(chosen, choices[i].code) ? "\" checked>" : "\">")
          .Text(choices[i].label)
          .Raw("<input type=\"hidden\" name=\"exist_")
          .Text(part)
          .Raw("\" value=\"")
          .Text(choices[i].code)
          .Raw("\">");
    }
  }

  // The labels of the chosen choices in choice order, joined by "/".
  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::vector<std::string> chosen = CdColumnChosenCodes(context.value);
    const char* separator = "";
    for (const CdColumnChoice& choice : ChoicesOf(context)) {
      if (!Holds(chosen, choice.code)) continue;
      html->Raw(separator).Text(choice.label);
      separator = "/";
    }
  }

 private:
  static bool Holds(const std::vector<std::string>& chosen, const std::string& code) {
    for (const std::string& one : chosen) {
      if (one == code) return true;
    }
    return false;
  }
};

// Radio buttons; a search form offers "all" first.
class SingleChoiceRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::string name = context.FieldName();
    const std::string stored = context.value;
    if (context.mode == QVOWnRenderMode::kSearch) {
      html->Raw("<input type=\"radio\" name=\"")
          .Text(name)
          .Raw(IsBlank(stored) ? "\" value=\"  \" checked>" : "\" value=\"  \">")
          .Raw(kAllLabel);
    }
    for (const CdColumnChoice& choice : ChoicesOf(context)) {
      html->Raw("<input type=\"radio\" name=\"")
          .Text(name)
          .Raw("\" value=\"")
          .Text(choice.code)
          .Raw(choice.code == stored ? "\" checked>" : "\">")
          .Text(choice.label);
    }
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    WriteChosenLabel(context, html);
  }
};

// A select box of ROW lines (one in a search form) with a no-choice entry first.
class ListChoiceRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const bool search = context.mode == QVOWnRenderMode::kSearch;
    const std::string stored = context.value;
    html->Raw("<select name=\"")
        .Text(context.FieldName())
        .Raw("\" size=\"")
        .Number(search ? 1 : context.Attr("ROW", 1))
        .Raw(IsBlank(stored) ? "\">  <option value=\" \" selected>" : "\">  <option value=\" \">")
        .Raw(search ? kAllLabel : "")
        .Raw("\n");
    for (const CdColumnChoice& choice : ChoicesOf(context)) {
      html->Raw("  <option value=\"")
          .Text(choice.code)
          .Raw(choice.code == stored ? "\" selected>" : "\">")
          .Text(choice.label)
          .Raw("\n");
    }
    html->Raw("</select>");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    WriteChosenLabel(context, html);
  }
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderMultiChoice() {
  static const MultiChoiceRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderSingleChoice() {
  static const SingleChoiceRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderListChoice() {
  static const ListChoiceRenderer renderer;
  return renderer;
}
