/*
 * Generates per-column values for benchmark rows from one seeded 64-bit Mersenne Twister. The
 * constructor parses each column's choice list and converts the word list to CP932 once. NextRow
 * then picks a registrant and asks Value for each column in order, which dispatches by uniqueness
 * and type to Text, Number, Date or Choice. Every draw comes from the same generator in that
 * order, so the same seed, columns and users give the same rows.
 */
#include "tools/QVOFillValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "nu/NUCp932.h"

namespace {

// The words of generated texts, in UTF-8; a few ASCII ones fit the shortest columns.
const char* const kWords[] = {
    "株式会社", "商事",     "東京", "大阪",   "名古屋", "福岡",     "札幌",   "営業",
    "企画",     "開発",     "見積", "打合せ", "資料",   "送付済み", "確認",   "予定",
    "案件",     "顧客",     "対応", "完了",   "継続",   "検討中",   "導入",   "保守",
    "契約",     "更新",     "請求", "納品",   "電話",   "訪問",     "メール", "システム",
    "サービス", "センター", "第2",  "A",      "B",      "No.",      "12",     "7",
};

// The room a unique or user column needs to hold an id.
constexpr size_t kIdBytes = 12;
// Exactly the "%04d%02d%02d" form that Date writes, e.g. "20230215".
constexpr size_t kDateBytes = 8;
// Nine digits keep every generated number below 10^9.
constexpr size_t kMostDigits = 9;

bool IsTextType(int type) {
  switch (type) {
    case kCdColumnText:
    case kCdColumnTextArea:
    case kCdColumnLinkText:
    case kCdColumnPassword:
    case kCdColumnCustomer:
    case kCdColumnCompanyCode:
    case kCdColumnSideText:
      return true;
    default:
      return false;
  }
}

size_t Length(const CdColumn& column) {
  // A missing, non-numeric or negative length reads as 0.
  return static_cast<size_t>(std::max(0L, atol(column.Get(CdColumnField::kColumnLen).c_str())));
}

// The choices of a SELVAL text: each followed by a tab, after a leading tab.
std::vector<std::string> Choices(const std::string& selval) {
  std::vector<std::string> choices;
  size_t start = 0;
  while (start < selval.size()) {
    size_t tab = selval.find('\t', start);
    if (tab == std::string::npos) tab = selval.size();
    // Empty pieces, from the leading tab or from two tabs in a row, are skipped: "\tA\t\tB\t"
    // gives A and B.
    if (tab > start) choices.push_back(selval.substr(start, tab - start));
    start = tab + 1;
  }
  return choices;
}

}  // namespace

QVOFillValues::QVOFillValues(std::vector<const CdColumn*> columns, std::vector<QVOFillUser> users,
                             uint64_t seed)
    : columns_(std::move(columns)), users_(std::move(users)), random_(seed) {
  for (const CdColumn* column : columns_) {
    choices_.push_back(Choices(column->Get(CdColumnField::kSelVal)));
  }
  for (const char* word : kWords) {
    std::string cp932;
    // A word without a CP932 form is dropped rather than stored in another encoding.
    if (NUUtf8ToCp932(word, nullptr, &cp932)) words_.push_back(cp932);
  }
  // Two slots ahead of the columns hold the registrant's id and name, so column i writes slot i +
  // 2, and these strings own the texts whose pointers NextRow hands out.
  values_.resize(columns_.size() + 2);
}

bool QVOFillValues::Fits(std::string* column) const {
  for (const CdColumn* made : columns_) {
    // A unique column takes the row id, so it must be a text type with room for kIdBytes; the
    // first column that fails this ends the check.
    if (made->IsUnique() && (!IsTextType(made->ColumnType()) || Length(*made) < kIdBytes)) {
      *column = made->Get(CdColumnField::kNameA);
      return false;
    }
  }
  return true;
}

void QVOFillValues::NextRow(const std::string& id, const char** values) {
  // The registrant is drawn before any column value, which keeps the draw order fixed within each
  // row.
  const QVOFillUser& registrant = users_[Below(users_.size())];
  values[0] = registrant.id.c_str();
  values[1] = registrant.name.c_str();
  for (size_t i = 0; i < columns_.size(); ++i) {
    std::string& value = values_[i + 2];
    // A false from Value passes NULL; the slot keeps its earlier text, but nothing points at it.
    values[i + 2] = Value(i, id, &value) ? value.c_str() : nullptr;
  }
}

bool QVOFillValues::Value(size_t i, const std::string& id, std::string* out) {
  const CdColumn& column = *columns_[i];
  size_t length = Length(column);
  int type = column.ColumnType();
  // Uniqueness takes precedence over type; Fits has already made sure such a column is a text type
  // long enough for the id.
  if (column.IsUnique()) {
    *out = id;
    return true;
  }
  switch (type) {
    case kCdColumnNumber:
      Number(length, out);
      return true;
    case kCdColumnDate:
      // Too short for a full date, so NULL rather than a cut one.
      if (length < kDateBytes) return false;
      Date(out);
      return true;
    case kCdColumnMultiChoice:
    case kCdColumnSingleChoice:
    case kCdColumnListChoice:
      return Choice(choices_[i], type == kCdColumnMultiChoice, length, out);
    case kCdColumnUser:
      if (length < kIdBytes) return false;
      *out = users_[Below(users_.size())].id;
      return true;
    case kCdColumnAttachmentText:
      return false;
    default:
      Text(length, out);
      return true;
  }
}

void QVOFillValues::Text(size_t length, std::string* out) {
  out->clear();
  size_t target = std::min(length, kLongestText);
  // The target lies between a quarter of the capped length and all of it: with length 40, 10 +
  // Below(31) gives 10 to 40 bytes.
  target = target / 4 + Below(target - target / 4 + 1);
  while (!words_.empty()) {
    const std::string& word = words_[Below(words_.size())];
    // Stops at the first word that would overrun, without trying a shorter one.
    if (out->size() + word.size() > target) break;
    *out += word;
  }
  // A column too short for any word still gets a value.
  if (out->empty() && length > 0) *out = std::to_string(Below(10));
}

void QVOFillValues::Number(size_t length, std::string* out) {
  // Example: length 3 draws 1 to 3 digits, then a value below 10, 100 or 1000; a length of 0 still
  // allows one digit.
  size_t digits = 1 + Below(std::min(std::max<size_t>(length, 1), kMostDigits));
  uint64_t limit = 1;
  for (size_t i = 0; i < digits; ++i) limit *= 10;
  *out = std::to_string(Below(limit));
}

void QVOFillValues::Date(std::string* out) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years 2015 to 2030; the leap test adds 29 February only in leap years.
  int year = 2015 + static_cast<int>(Below(16));
  int month = 1 + static_cast<int>(Below(12));
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  int day = 1 + static_cast<int>(Below(static_cast<uint64_t>(days)));
  char text[40];
  snprintf(text, sizeof(text), "%04d%02d%02d", year, month, day);
  *out = text;
}

bool QVOFillValues::Choice(const std::vector<std::string>& choices, bool several, size_t length,
                           std::string* out) {
  out->clear();
  if (choices.empty()) return false;
  if (!several) {
    *out = choices[Below(choices.size())];
    // A choice longer than the column yields NULL.
    return out->size() <= length;
  }
  // Each choice in its own order, kept with even odds while the set still fits.
  std::string set = "\t";
  for (const std::string& choice : choices) {
    // The + 1 counts the tab after the choice. Example: with length 10 and choices "AB" and "CDE",
    // "\tAB\t" is 4 bytes and 4 + 3 + 1 = 8 fits, giving "\tAB\tCDE\t".
    if (Below(2) == 0 && set.size() + choice.size() + 1 <= length) set += choice + "\t";
  }
  if (set.size() == 1) {
    const std::string& choice = choices[Below(choices.size())];
    // The fallback needs room for the choice plus its two tabs.
    if (choice.size() + 2 > length) return false;
    set += choice + "\t";
  }
  *out = set;
  return true;
}
