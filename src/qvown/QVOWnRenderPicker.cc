#include "qvown/QVOWnColumnRendererKinds.h"
#include "qvown/QVOWnRenderInputs.h"

namespace {

constexpr const char* kSelectLabel = " \x91\x49\x91\xf0 ";  // " choose "
constexpr const char* kCustomerSelectLabel =
    " \x8c\xda\x8b\x71\x91\x49\x91\xf0 ";  // " find customer "
constexpr const char* kCustomerCreateLabel =
    " \x8c\xda\x8b\x71\x93\x6f\x98\x5e ";                                 // " new customer "
constexpr const char* kCustomerNameLabel = "\x8c\xda\x8b\x71\x96\xbc: ";  // "customer: "
constexpr const char* kCompanyCodeLabel =
    "\x89\xef\x8e\xd0\x83\x52\x81\x5b\x83\x68: ";                       // "company code: "
constexpr const char* kCodeOpen = "(\x83\x52\x81\x5b\x83\x68\x81\x46";  // "(code:"
// The one button that opens the customer registration; the script finds the field itself.
constexpr const char* kCustomerCreateName = "s_sv_addcsm";

// The name looked up for a code, or the code itself when there is none.
const char* NameOr(const QVOWnRenderContext& context) {
  const char* name = context.field.lookup_name;
  return name != nullptr && name[0] != '\0' ? name : context.value;
}

// A user id chosen in the user selection pop-up: the button and the id in a hidden field.
class UserRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    QVOWnWriteFieldButton(context, kSelectLabel, html);
    QVOWnWriteHidden(context.FieldName(), context.value, html);
    html->Raw("\n");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    html->Text(context.value);
  }
};

// A customer typed or chosen in the customer search, with the registration beside it; a
// button whose action the user may not take is disabled.
class CustomerRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::string name = context.FieldName();
    const char* disabled = " disabled=true";
    html->Raw("<INPUT name=\"")
        .Text(name)
        .Raw("\" type=\"text\" size=\"40\" maxlength=\"127\" value=\"")
        .Text(context.value)
        .Raw("\">\n<INPUT name=\"s_")
        .Text(name)
        .Raw("\" type=\"submit\" value=\"")
        .Raw(kCustomerSelectLabel)
        .Raw("\"")
        .Raw(context.field.customer_select ? "" : disabled)
        .Raw(">\n<INPUT name=\"")
        .Raw(kCustomerCreateName)
        .Raw("\" type=\"button\" value=\"")
        .Raw(kCustomerCreateLabel)
        .Raw("\" onClick=\"doCreateCsm(form, form.")
        .Text(name)
        .Raw(")\"")
        .Raw(context.field.customer_create ? "" : disabled)
        .Raw(">\n");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.value[0] == '\0') return;
    html->Raw(kCustomerNameLabel).Text(NameOr(context));
  }
};

// A company code: the stored code in a hidden field, the company's name in an area the
// page's script fills, and the code input.
class CompanyCodeRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::string name = context.FieldName();
    QVOWnWriteHidden(name, context.value, html);
    html->Raw("<div id=\"div_")
        .Text(name)
        .Raw("\">")
        .Text(context.field.lookup_name)
        .Raw("</div>")
        .Raw(kCompanyCodeLabel)
        .Raw("<INPUT name=\"code_")
        .Text(name)
        .Raw("\" type=\"text\" size=\"12\" value=\"")
        .Text(context.value)
        .Raw("\">\n");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.value[0] == '\0') return;
    html->Text(context.field.lookup_name).Raw(kCodeOpen).Text(context.value).Raw(")");
  }
};

// A text with the side area the page's script fills, and the text as first shown.
class SideTextRenderer : public QVOWnColumnRenderer {
 public:
  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const std::string name = context.FieldName();
    html->Raw("<INPUT name=\"")
        .Text(name)
        .Raw("\" type=\"text\" size=\"40\" maxlength=\"127\" value=\"")
        .Text(context.value)
        .Raw("\"><div id=\"div_")
        .Text(name)
        .Raw("\" style=\"float:left;\">")
        .Text(context.field.lookup_name)
        .Raw("</div>\n");
    QVOWnWriteHidden("org_" + name, context.value, html);
    html->Raw("\n");
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    html->Text(context.value);
  }
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderUser() {
  static const UserRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderCustomer() {
  static const CustomerRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderCompanyCode() {
  static const CompanyCodeRenderer renderer;
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderSideText() {
  static const SideTextRenderer renderer;
  return renderer;
}
