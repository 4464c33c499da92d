/*
 * Builds the sample rows of the two demo tables from fixed word lists and a seeded Mersenne
 * Twister, so every run yields the same rows. Each generator owns one Picker and draws every value
 * of a row from it in a fixed order: company name, phone digits, rank and so on. Adding, removing
 * or reordering a single pick therefore changes every row after it. Dates come out as relative
 * "+M/D" texts, and the caller resolves them against the current month.
 */
#include "tools/QVODemoRows.h"

#include <cstdint>
#include <random>

namespace {

// std::mt19937's outputs are the same everywhere; its distributions are not, so the picks
// are made here.
class Picker {
 public:
  explicit Picker(uint32_t seed) : random_(seed) {}
  // Plain modulo of the raw generator output, so a value depends only on the seed and the number
  // of earlier draws; limit must be above zero.
  uint32_t Below(uint32_t limit) { return static_cast<uint32_t>(random_() % limit); }
  template <typename T, size_t N>
  const T& One(const T (&items)[N]) {
    return items[Below(static_cast<uint32_t>(N))];
  }
  // True in percent cases of a hundred.
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  std::mt19937 random_;
};

const char* const kCompanyNames[] = {"さくら", "あおば", "みどり", "富士",   "大和", "北斗",
                                     "朝日",   "若葉",   "東邦",   "中央",   "丸山", "青空",
                                     "ひかり", "平和",   "千代田", "みなと", "桜井", "三和",
                                     "つばさ", "日の出", "光洋",   "旭",     "栄和", "双葉"};
const char* const kTrades[] = {"商事",     "物産", "電機",     "工業", "建設",   "食品",
                               "運輸",     "印刷", "製作所",   "精機", "不動産", "薬品",
                               "システム", "興業", "デザイン", "化学", "フーズ", "物流"};
const char* const kFamilyNames[] = {"佐藤",   "鈴木", "高橋", "田中", "伊藤", "渡辺",
                                    "山本",   "中村", "小林", "加藤", "吉田", "山田",
                                    "佐々木", "山口", "松本", "井上", "木村", "林",
                                    "斎藤",   "清水", "森",   "池田", "橋本", "石川"};
const char* const kGivenNames[] = {"大輔", "直美", "翔太", "美咲",   "健太", "由美",
                                   "誠",   "陽子", "拓也", "恵",     "浩二", "優子",
                                   "剛",   "彩",   "亮",   "真由美", "隆",   "香織"};

struct Prefecture {
  const char* name;
  const char* area;  // the telephone area code
  int local_digits;  // digits of the exchange number
};
const Prefecture kPrefectures[] = {
    {"北海道", "011", 3}, {"東京都", "03", 4}, {"神奈川県", "045", 3},
    {"愛知県", "052", 3}, {"大阪府", "06", 4}, {"福岡県", "092", 3},
};
const char* const kInterests[] = {"会計ソフト", "勤怠管理", "顧客管理", "保守サービス"};
const char* const kRemarks[] = {
    "年度末に追加ライセンスを検討中。",
    "資料送付済み。返事待ち。",
    "来月に訪問予定。",
    "他社製品と比較検討中。",
    "紹介案件。",
    "担当者が交代。引継ぎ済み。",
    "見積を再提出予定。",
    "展示会で名刺交換。",
    "保守契約の更新時期が近い。",
};
// The empty login stands for the administrator, so the administrator registers about a third of
// the customer rows.
const char* const kRegistrants[] = {"tanaka", "sato", ""};

struct Applicant {
  const char* login;
  const char* name;
};
const Applicant kApplicants[] = {
    {"tanaka", "田中 一郎"}, {"suzuki", "鈴木 花子"}, {"sato", "佐藤 健"}};

struct Expense {
  const char* kind;
  int lowest;   // yen
  int highest;  // yen
  const char* contents[3];
};
const Expense kExpenses[] = {
    {"交通費", 200, 30000, {"客先訪問 電車代", "出張 新幹線往復", "タクシー代"}},
    {"接待交際費", 3000, 40000, {"取引先 会食", "手土産代", "懇親会費"}},
    {"消耗品費", 300, 20000, {"プリンタートナー", "文房具", "USBメモリー"}},
    {"通信費", 1000, 12000, {"携帯電話料金（業務分）", "モバイルルーター", "郵送料"}},
};

std::string Digits(Picker* pick, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + pick->Below(10));
  return digits;
}

// "+M/D" of a month from lowest to highest months away and a day of its first 28.
std::string Date(Picker* pick, int lowest, int highest) {
  // Example: lowest -2 and highest 3 give Below(6); a result of 0 makes months -2 and the text
  // "-2/D", and a result of 5 makes "+3/D". Days stop at 28 so that every month has them.
  int months = lowest + static_cast<int>(pick->Below(static_cast<uint32_t>(highest - lowest + 1)));
  int day = 1 + static_cast<int>(pick->Below(28));
  return (months < 0 ? "-" : "+") + std::to_string(months < 0 ? -months : months) + "/" +
         std::to_string(day);
}

std::string CompanyName(Picker* pick) {
  std::string core = std::string(pick->One(kCompanyNames)) + pick->One(kTrades);
  // Results 2 and 3 both take the default prefix form, so half of the names get it and a quarter
  // each get the suffix and the 有限会社 forms.
  switch (pick->Below(4)) {
    case 0:
      return core + "株式会社";
    case 1:
      return "有限会社" + core;
    default:
      return "株式会社" + core;
  }
}

std::string Interests(Picker* pick) {
  // Same tab-enclosed set form as a multiple choice value, e.g. "\t勤怠管理\t保守サービス\t". A size of 1
  // means only the leading tab is there, so one interest is forced in.
  std::string set = "\t";
  for (const char* interest : kInterests) {
    if (pick->Chance(40)) set += std::string(interest) + "\t";
  }
  if (set.size() == 1) set += std::string(pick->One(kInterests)) + "\t";
  return set;
}

}  // namespace

std::vector<QVODemoRow> QVODemoCustomerRows(int count) {
  Picker pick(20240401);
  std::vector<QVODemoRow> rows;
  for (int i = 0; i < count; ++i) {
    const Prefecture& prefecture = pick.One(kPrefectures);
    // For 東京都 this gives "03-", four digits, "-" and four more digits.
    std::string phone = std::string(prefecture.area) + "-" +
                        Digits(&pick, prefecture.local_digits) + "-" + Digits(&pick, 4);
    // The second Chance is drawn only when the first fails, so A comes in 25 of 100 rows, B in 45
    // and C in 30, and the number of draws per row varies.
    const char* rank = pick.Chance(25) ? "A" : pick.Chance(60) ? "B" : "C";
    // Non-empty amounts run from 5 × 10000 = 50000 to 500 × 10000 = 5000000 yen.
    std::string amount = pick.Chance(10) ? "" : std::to_string((5 + pick.Below(496)) * 10000);
    std::string date = pick.Chance(10) ? "" : Date(&pick, -2, 3);
    std::string remark = pick.Chance(30) ? "" : pick.One(kRemarks);
    // Elements of a braced list are evaluated left to right, which fixes the pick order:
    // registrant, company, contact name, and so on through interests.
    rows.push_back(
        {pick.One(kRegistrants),
         {CompanyName(&pick), std::string(pick.One(kFamilyNames)) + " " + pick.One(kGivenNames),
          prefecture.name, phone, rank, amount, date, Interests(&pick), remark}});
  }
  return rows;
}

std::vector<QVODemoRow> QVODemoExpenseRows(int count) {
  Picker pick(20240402);
  std::vector<QVODemoRow> rows;
  for (int i = 0; i < count; ++i) {
    const Applicant& applicant = pick.One(kApplicants);
    const Expense& expense = pick.One(kExpenses);
    // Below takes highest minus lowest, so yen runs from lowest to one below highest. The division
    // and product then round down to tens, e.g. 12345 becomes 12340.
    int yen = expense.lowest +
              static_cast<int>(pick.Below(static_cast<uint32_t>(expense.highest - expense.lowest)));
    rows.push_back(
        {applicant.login,
         {applicant.name, Date(&pick, -2, 0), expense.kind, std::to_string(yen / 10 * 10),
          pick.One(expense.contents), pick.Chance(60) ? "承認済" : "未承認"}});
  }
  return rows;
}
