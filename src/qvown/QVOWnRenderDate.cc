#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qvown/QVOWnColumnRendererKinds.h"

namespace {

// One part of a stored date after the year: its place in the digits, its choices, the unit
// shown after it (CP932), and the separator before it in a display.
struct DatePart {
  size_t begin;
  int first;
  int last;
  const char* unit;
  const char* separator;
};

constexpr DatePart kParts[] = {
    {4, 1, 12, "\x8c\x8e", "/"},   // month
    {6, 1, 31, "\x93\xfa", "/"},   // day
    {8, 0, 23, "\x8e\x9e", " "},   // hour
    {10, 0, 59, "\x95\xaa", ":"},  // minute
    {12, 0, 59, "\x95\x62", ":"},  // second
};
constexpr const char* kYearUnit = "\x94\x4e";
// The TYPE attribute of a date whose years are written with two digits, counted from 2000.
constexpr int kTwoDigitYears = 2;

// Two digits of a stored value from begin; empty when the value is shorter.
std::string Digits(const char* value, size_t begin, size_t width) {
  const size_t length = strlen(value);
  if (length <= begin) return "";
  return std::string(value + begin, std::min(width, length - begin));
}

// A date with its year, month and day, and with the time when parts is 6.
class DateRenderer : public QVOWnColumnRenderer {
 public:
  explicit DateRenderer(size_t parts) : parts_(parts) {}

  void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    const bool two_digits = context.Attr("TYPE", 0) == kTwoDigitYears;
    const int width = two_digits ? 2 : 4;
    const std::string year = Digits(context.value, two_digits ? 2 : 0, width);
    html->Raw("<input type=\"text\" name=\"")
        .Text(context.FieldName(1))
        .Raw("\" value=\"")
        .Text(year)
        .Raw("\" size=\"")
        .Number(width)
        .Raw("\" maxlength=\"")
        .Number(width)
        .Raw("\">")
        .Raw(kYearUnit)
        .Raw("\n");
    for (size_t i = 0; i + 1 < parts_; ++i) {
      const DatePart& part = kParts[i];
      const std::string stored = Digits(context.value, part.begin, 2);
      html->Raw("<select name=\"")
          .Text(context.FieldName(static_cast<int>(i + 2)))
          .Raw("\" size=\"1\">  <option value=\" \">--\n");
      for (int number = part.first; number <= part.last; ++number) {
        char option[64];
        char digits[8];
        snprintf(digits, sizeof(digits), "%02d", number);
        snprintf(option, sizeof(option), "  <option value=\"%s\"%s>%d\n", digits,
                 stored == digits ? " selected" : "", number);
        html->Raw(option);
      }
      html->Raw("</select>").Raw(part.unit).Raw("\n");
    }
  }

  void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const override {
    if (context.value[0] == '\0') return;
    html->Text(Digits(context.value, 0, 4));
    for (size_t i = 0; i + 1 < parts_; ++i) {
      const std::string stored = Digits(context.value, kParts[i].begin, 2);
      if (stored.empty()) break;
      html->Raw(kParts[i].separator).Text(stored);
    }
  }

 private:
  size_t parts_;
};

}  // namespace

const QVOWnColumnRenderer& QVOWnRenderDate() {
  static const DateRenderer renderer(3);
  return renderer;
}

const QVOWnColumnRenderer& QVOWnRenderDateTime() {
  static const DateRenderer renderer(6);
  return renderer;
}
