/*
 * Fills a database with demonstration content: two groups, three users, three tables with columns,
 * rows, saved views and rights, and as many numbered extra tables as the settings ask.
 * QVOCreateDemo drives a DemoBuilder whose Prepare must run first: it records today's date, loads
 * the configuration and catalogue, reads the fixed column names each new table gets, and registers
 * the administrator for rows with an empty registrant. AddGroupsAndUsers then fills the maps that
 * AddTable reads for registrants and group rights. The first failure ends the run, its reason in
 * *error.
 */
#include "tools/QVODemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdSysDB.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBUserTable.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdSysTables.h"
#include "cddb/CdViewCondition.h"
#include "nu/NUCp932.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOioObjApp.h"
#include "tools/QVOCtlStatus.h"
#include "tools/QVODemoRows.h"
#include "tools/QVOUserAdmin.h"

namespace {

constexpr int kAllRights = 31;  // see, add, modify, delete, export
// QVOCreateDemo refuses more; the three digits of 999 still fit the 32-byte name buffer of
// ExtraTable.
constexpr int kMaxExtraTables = 999;

// The demo content, written here in UTF-8 and stored in CP932.

const char* const kGroups[] = {"営業部", "経理部"};

// A demo user: login is also the key that rows name as their registrant, and group is the UTF-8
// name of one of kGroups.
struct DemoUser {
  const char* login;
  const char* name;
  const char* level;
  const char* group;
};
const DemoUser kUsers[] = {
    {"tanaka", "田中 一郎", "0", "営業部"},
    {"suzuki", "鈴木 花子", "0", "経理部"},
    {"sato", "佐藤 健", "1", "営業部"},
};

// A column definition; AddColumns converts its texts and passes them as CdSysDBColumnValues, a
// null selval, attr or preval staying null there. Only the sample table's 管理番号 sets unique.
struct DemoColumn {
  const char* name;
  int type;
  int length;
  bool must;
  const char* selval;   // the choices, each followed by a tab, after a leading tab
  const char* attr;     // display attributes, each NAME=value followed by a tab
  const char* preval;   // preset value
  const char* colview;  // "1" listed in the data list, "2" listed and editable there, "0" not
  bool unique = false;  // no two rows may hold the same value
};

// One condition of a saved view on a column: a value, or for the ranges (numbers, dates) a
// lower and an upper bound, either of which may be null.
struct DemoCondition {
  // column names a DemoColumn by its name; value is the lower bound of a range, and a date is
  // written "+M/D" like the row dates.
  const char* column;
  const char* value;
  const char* upper;
};

// Each condition becomes condition rows of the view, and list_columns, given by column name,
// choose and order the columns of its data list.
struct DemoView {
  const char* name;
  std::vector<DemoCondition> conditions;
  std::vector<const char*> list_columns;
};

// A row as QVODemoRows.h writes it; a day past the end of its month is the month's last day.
using DemoRow = QVODemoRow;

// Enough rows to page through in the data list, the named ones first.
constexpr int kCustomerRows = 250;
constexpr int kExpenseRows = 36;

// Rows give their values in the order of columns, an empty value leaving a column unset; a row's
// registrant is a login of kUsers, or empty for the administrator.
struct DemoTable {
  std::string name;
  std::vector<DemoColumn> columns;
  std::vector<DemoRow> rows;
  std::vector<DemoView> views;
  int all_kind;       // the right of all users; 0 for no entry
  const char* group;  // a group with a right of its own (null: none)
  int group_kind;
};

// Builds the three demo tables afresh on each call; customers and expenses are padded with
// generated rows up to their row counts.
std::vector<DemoTable> DemoTables() {
  const int text = kCdColumnText;
  const int area = kCdColumnTextArea;
  const int number = kCdColumnNumber;
  const int date = kCdColumnDate;
  const int check = kCdColumnMultiChoice;
  const int radio = kCdColumnSingleChoice;
  const int select = kCdColumnListChoice;
  // Every user may do everything here, and no group has a right of its own.
  DemoTable customers{
      "顧客リスト",
      {
          {"会社名", text, 100, true, nullptr, nullptr, nullptr, "1"},
          {"担当者名", text, 40, false, nullptr, nullptr, nullptr, "1"},
          {"都道府県", select, 20, false, "\t北海道\t東京都\t神奈川県\t愛知県\t大阪府\t福岡県\t",
           "ROW=1\t", nullptr, "1"},
          {"電話番号", text, 20, false, nullptr, nullptr, nullptr, "1"},
          {"顧客ランク", radio, 4, false, "\tA\tB\tC\t", nullptr, "B", "2"},
          {"商談金額", number, 12, false, nullptr, "UNIT_R=円\t", nullptr, "2"},
          {"次回商談日", date, 8, false, nullptr, nullptr, nullptr, "1"},
          {"関心分野", check, 255, false, "\t会計ソフト\t勤怠管理\t顧客管理\t保守サービス\t",
           nullptr, nullptr, "1"},
          {"備考", area, 1000, false, nullptr, "ROW=4\tCOL=60\t", nullptr, "0"},
      },
      {
          {"tanaka",
           {"株式会社さくら商事", "山田 太郎", "東京都", "03-3561-2201", "A", "1500000", "+0/10",
            "\t会計ソフト\t保守サービス\t", "年度末に追加ライセンスの導入を検討中。"}},
          {"sato",
           {"青葉電機株式会社", "佐々木 美咲", "神奈川県", "045-671-3302", "B", "800000", "+1/05",
            "\t勤怠管理\t", "現行システムの保守期限が来年春。"}},
          {"tanaka",
           {"有限会社みなと物流", "中村 健一", "大阪府", "06-6345-4403", "B", "450000", "+0/20",
            "\t顧客管理\t", "倉庫の在庫管理との連携を希望。"}},
          {"sato",
           {"株式会社ひかりシステム", "小林 直樹", "東京都", "03-5412-5504", "A", "3200000",
            "+0/25", "\t会計ソフト\t勤怠管理\t顧客管理\t",
            "全社導入の最終提案。役員向けデモを実施予定。"}},
          {"tanaka",
           {"東海精工株式会社", "伊藤 由美", "愛知県", "052-951-6605", "C", "120000", "-1/15",
            "\t保守サービス\t", ""}},
          {"sato",
           {"博多フーズ株式会社", "松本 翔", "福岡県", "092-711-7706", "B", "670000", "+1/12",
            "\t会計ソフト\t", "支店3か所への展開を相談中。"}},
          {"",
           {"株式会社北斗ファーム", "高橋 恵", "北海道", "011-221-8807", "C", "", "",
            "\t顧客管理\t", "展示会で名刺交換。資料送付済み。"}},
          {"tanaka",
           {"株式会社銀座デザイン", "渡辺 彩", "東京都", "03-3571-9908", "A", "980000", "+2/08",
            "\t顧客管理\t保守サービス\t", "紹介案件。"}},
      },
      {
          {"東京の顧客",
           {{"都道府県", "東京都", nullptr}},
           {"会社名", "担当者名", "電話番号", "顧客ランク"}},
          {"今月の商談",
           {{"次回商談日", "+0/01", "+0/31"}},
           {"会社名", "担当者名", "商談金額", "次回商談日"}},
      },
      kAllRights,
      nullptr,
      0,
  };
  // With all_kind 0 the entry of all users is removed, and 経理部 gets kind 15 on this table.
  DemoTable expenses{
      "経費精算",
      {
          {"申請者", text, 40, true, nullptr, nullptr, nullptr, "1"},
          {"申請日", date, 8, true, nullptr, nullptr, nullptr, "1"},
          {"費目", radio, 20, true, "\t交通費\t接待交際費\t消耗品費\t通信費\t", nullptr, nullptr,
           "1"},
          {"金額", number, 10, true, nullptr, "UNIT_R=円\t", nullptr, "1"},
          {"内容", area, 500, false, nullptr, "ROW=3\tCOL=50\t", nullptr, "1"},
          {"承認状況", radio, 10, false, "\t未承認\t承認済\t", nullptr, "未承認", "2"},
      },
      {
          {"tanaka", {"田中 一郎", "+0/02", "交通費", "1280", "さくら商事訪問 電車代", "承認済"}},
          {"tanaka",
           {"田中 一郎", "+0/08", "接待交際費", "15400", "ひかりシステム様 会食", "未承認"}},
          {"sato", {"佐藤 健", "+0/11", "消耗品費", "3980", "プリンタートナー", "未承認"}},
          {"suzuki", {"鈴木 花子", "-1/28", "通信費", "5500", "携帯電話料金（業務分）", "承認済"}},
          {"sato", {"佐藤 健", "+0/15", "交通費", "22600", "大阪出張 新幹線往復", "未承認"}},
      },
      {
          {"未承認", {{"承認状況", "未承認", nullptr}}, {"申請者", "申請日", "費目", "金額"}},
      },
      0,
      "経理部",
      15,
  };
  // A column of every type a table can be given (a date and time cannot), for trying the entry
  // form out; the attachment and user columns are filled through pop-ups. The user column is last,
  // as the column after one receives the chosen user's name.
  DemoTable samples{
      "全項目サンプル",
      {
          {"件名", text, 60, true, nullptr, nullptr, nullptr, "1"},
          {"説明", area, 500, false, nullptr, "ROW=3\tCOL=50\t", nullptr, "0"},
          {"数量", number, 8, false, nullptr, "UNIT_R=個\t", nullptr, "1"},
          {"期日", date, 8, false, nullptr, nullptr, nullptr, "1"},
          {"優先度", radio, 4, false, "\t高\t中\t低\t", nullptr, "中", "1"},
          {"分類", select, 20, false, "\t営業\t開発\t総務\t", "ROW=1\t", nullptr, "1"},
          {"対象曜日", check, 40, false, "\t月\t火\t水\t木\t金\t", nullptr, nullptr, "0"},
          {"暗証番号", kCdColumnPassword, 20, false, nullptr, nullptr, nullptr, "0"},
          {"管理番号", text, 20, false, nullptr, nullptr, nullptr, "1", true},
          {"添付資料", kCdColumnAttachmentText, 255, false, nullptr, "THUMBNAIL=1\t", nullptr, "1"},
          {"担当ユーザー", kCdColumnUser, 12, false, nullptr, nullptr, nullptr, "1"},
      },
      {
          {"tanaka",
           {"新製品の発表会", "会場は本社3階の大会議室。", "120", "+0/18", "高", "営業",
            "\t火\t木\t", "", "EV-0001", "", ""}},
          {"sato",
           {"システム更新作業", "夜間に実施。停止は2時間の予定。", "3", "+1/04", "中", "開発",
            "\t金\t", "", "EV-0002", "", ""}},
          {"",
           {"備品の棚卸し", "", "45", "-1/25", "低", "総務", "\t月\t水\t金\t", "", "EV-0003", "",
            ""}},
          {"tanaka",
           {"取引先との定例会議", "議事録は共有フォルダーへ。", "", "+0/09", "高", "営業", "\t水\t",
            "", "EV-0004", "", ""}},
      },
      {
          {"優先度が高", {{"優先度", "高", nullptr}}, {"件名", "優先度", "期日", "管理番号"}},
      },
      kAllRights,
      nullptr,
      0,
  };
  // With 8 named customers this asks for 250 - 8 = 242 generated rows; expenses get 36 - 5 = 31.
  std::vector<DemoRow> more =
      QVODemoCustomerRows(kCustomerRows - static_cast<int>(customers.rows.size()));
  customers.rows.insert(customers.rows.end(), more.begin(), more.end());
  more = QVODemoExpenseRows(kExpenseRows - static_cast<int>(expenses.rows.size()));
  expenses.rows.insert(expenses.rows.end(), more.begin(), more.end());
  // AddTable creates them in this order.
  return {customers, expenses, samples};
}

// A table for benchmarks: one text column, no rows, one saved view, every right for all.
DemoTable ExtraTable(int number) {
  char name[32];
  // At least two digits: 7 gives テーブル07, 123 gives テーブル123.
  snprintf(name, sizeof(name), "テーブル%02d", number);
  return {name,       {{"名称", kCdColumnText, 100, false, nullptr, nullptr, nullptr, "1"}},
          {},         {{"サンプル", {{"名称", "サンプル", nullptr}}, {"名称"}}},
          kAllRights, nullptr,
          0};
}

// Makes the installation's settings current, for its catalogue, and releases them at the end
// when they were made here.
class SettingsScope {
 public:
  // made_ is true only when no settings object existed yet; Prepare then creates one through
  // Instance, and the destructor releases only that one, leaving settings the caller already had
  // alone.
  SettingsScope() : made_(QVOioObjApp::Existing() == nullptr) {}
  ~SettingsScope() {
    if (made_) QVOioObjApp::Release();
  }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  bool made_;
};

// The date of a "+M/D" text as 8 digits.
bool ResolveDate(const char* text, const struct tm& today, std::string* out) {
  // Reads a signed month offset and a day, both decimal; a text without "/", with anything after
  // the day, or with a day below 1 is refused.
  char* end = nullptr;
  long months = strtol(text, &end, 10);
  if (end == text || *end != '/') return false;
  const char* day_text = end + 1;
  long day = strtol(day_text, &end, 10);
  if (end == day_text || *end != '\0' || day < 1) return false;
  // Floor division for past months: in January (tm_mon 0), "-1" gives month_index -1, a year one
  // less since (-1 - 11) / 12 = -1, and month (-1 % 12 + 12) % 12 + 1 = 12.
  long month_index = today.tm_mon + months;
  long year =
      today.tm_year + 1900 + (month_index >= 0 ? month_index / 12 : (month_index - 11) / 12);
  long month = (month_index % 12 + 12) % 12 + 1;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule, giving February 29 days in a leap year.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  long last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  char date[64];
  // Days past the month's end clamp to its last day: "+0/31" in April writes day 30, and "+1/31"
  // in January of a leap year writes day 29.
  snprintf(date, sizeof(date), "%04ld%02ld%02ld", year, month, day < last ? day : last);
  *out = date;
  return true;
}

// COMPFLG of a condition row, as the view entry screen writes it for the column's type.
const char* CompareFlag(int type, bool upper) {
  // Numbers and dates write one flag for the lower bound and another for the upper; the three
  // choice types share one, and every other type, text included, gets "2".
  switch (type) {
    case kCdColumnNumber:
    case kCdColumnDate:
      return upper ? "4" : "6";
    case kCdColumnMultiChoice:
    case kCdColumnSingleChoice:
    case kCdColumnListChoice:
      return "7";
    default:
      return "2";
  }
}

// A column of a table being made: its definition and its COLUMN_ID.
struct MadeColumn {
  // Points into the DemoTable passed to AddTable, so it is valid only while that table lives.
  const DemoColumn* column;
  std::string id;
};

// Adds demo content through one connection; its fields carry state from Prepare and
// AddGroupsAndUsers into each AddTable, so the calls must come in that order.
class DemoBuilder {
 public:
  DemoBuilder(CdDBConnection* connection, const QVODemoSettings& settings, std::string* error)
      : connection_(connection), settings_(settings), error_(error) {}

  [[nodiscard]] int Prepare();
  [[nodiscard]] int AddGroupsAndUsers();
  [[nodiscard]] int AddTable(const DemoTable& table);

 private:
  // Puts the message with the status in parentheses into *error and returns the status unchanged.
  [[nodiscard]] int Fail(int rc, const std::string& message);
  // Adds the connection's own error message, for failures of database calls.
  [[nodiscard]] int DbFail(int rc, const std::string& message);
  // The CP932 form of a UTF-8 text.
  [[nodiscard]] int ToDb(const std::string& utf8, std::string* out);
  // The stored form of a value of a column: dates resolved, CP932.
  [[nodiscard]] int StoredValue(const DemoColumn& column, const char* value, std::string* out);
  // Returns the first made column whose UTF-8 name equals name, or null when none does.
  const MadeColumn* FindColumn(const std::vector<MadeColumn>& columns, const char* name) const;

  [[nodiscard]] int AddColumns(const DemoTable& table, const std::string& table_id,
                               std::vector<MadeColumn>* columns);
  [[nodiscard]] int AddRows(const DemoTable& table, const std::string& table_id,
                            const std::vector<MadeColumn>& columns);
  [[nodiscard]] int AddView(const DemoTable& table, const DemoView& view,
                            const std::string& table_id, const std::vector<MadeColumn>& columns);
  [[nodiscard]] int AddCondition(const DemoTable& table, const DemoCondition& condition,
                                 const std::string& table_id, const std::string& view_id,
                                 const std::vector<MadeColumn>& columns);
  [[nodiscard]] int SetAccess(const DemoTable& table, const std::string& table_id);

  struct Registrant {
    std::string id;
    std::string name;  // CP932
  };

  CdDBConnection* connection_;
  // A reference: the settings must outlive the builder.
  const QVODemoSettings& settings_;
  // Written by Fail and handed to QVOAddGroup and QVOAddUser, so each failure leaves its reason
  // here.
  std::string* error_;
  // Filled from the catalogue by Prepare and given to every table that AddTable creates.
  CdSysDBFixedColumnNames fixed_names_;
  // Set by Prepare; every "+M/D" demo date resolves against it.
  struct tm today_ {};
  // Filled by AddGroupsAndUsers; SetAccess looks up a table's group here.
  std::map<std::string, std::string> group_ids_;  // by UTF-8 name
  // The empty login stands for the administrator, added by Prepare; AddRows looks up each row's
  // registrant here.
  std::map<std::string, Registrant> users_;       // by login id
};

int DemoBuilder::Fail(int rc, const std::string& message) {
  *error_ = message + " (" + std::to_string(rc) + ")";
  return rc;
}

int DemoBuilder::DbFail(int rc, const std::string& message) {
  return Fail(rc, message + ": " + connection_->GetErrorMessage());
}

int DemoBuilder::ToDb(const std::string& utf8, std::string* out) {
  // A text without a CP932 form fails with kCtlErrConvert, naming the text.
  if (!NUUtf8ToCp932(utf8, nullptr, out)) return Fail(kCtlErrConvert, "no CP932 form of " + utf8);
  return 0;
}

int DemoBuilder::StoredValue(const DemoColumn& column, const char* value, std::string* out) {
  // Non-date values are only converted; dates become 8 ASCII digits, which need no conversion.
  if (column.type != kCdColumnDate) return ToDb(value, out);
  if (!ResolveDate(value, today_, out)) {
    return Fail(kCtlErrArgument, std::string("not a demo date: ") + value);
  }
  return 0;
}

const MadeColumn* DemoBuilder::FindColumn(const std::vector<MadeColumn>& columns,
                                          const char* name) const {
  for (const MadeColumn& made : columns) {
    if (strcmp(made.column->name, name) == 0) return &made;
  }
  return nullptr;
}

int DemoBuilder::Prepare() {
  // Today's local date is fixed once, so every date of one run resolves against the same day.
  time_t now = time(nullptr);
  if (localtime_r(&now, &today_) == nullptr) return Fail(kCtlErrArgument, "no local time");
  QVOioObjApp* app = QVOioObjApp::Instance();
  if (app == nullptr) return Fail(-10002, "cannot create the settings");
  std::error_code ec;
  // A home that cannot be made absolute counts as no installation, and the configuration is then
  // not loaded.
  std::filesystem::path home = std::filesystem::absolute(settings_.home, ec);
  int rc = ec ? kCtlErrNoInstallation : app->LoadConfiguration(home.c_str());
  if (rc != 0) return Fail(rc, "cannot read the configuration of " + settings_.home);
  rc = LoadCatalogue("qvocdb");
  if (rc != 0) return Fail(rc, "cannot read the catalogue qvocdb");
  // Each catalogue key supplies one fixed column name of every user table; a missing or empty text
  // stops with kCtlErrNoText.
  const std::pair<const char*, std::string*> texts[] = {
      {"cdbsystemid", &fixed_names_.id},
      {"cdbregistdate", &fixed_names_.regist_date},
      {"cdbupdatedate", &fixed_names_.update_date},
      {"cdbupdateuserid", &fixed_names_.update_user_id},
      {"cdbupdateuser", &fixed_names_.update_user_nm},
      {"cdbseqno", &fixed_names_.seqno},
  };
  for (const auto& [key, name] : texts) {
    const char* text = GetText(key);
    if (text == nullptr || text[0] == '\0') {
      return Fail(kCtlErrNoText, std::string("the catalogue qvocdb lacks ") + key);
    }
    *name = text;
  }
  // Rows with an empty registrant are recorded under the administrator's id and name from the
  // settings.
  users_[""] = {settings_.admin_id, settings_.admin_name};
  return 0;
}

int DemoBuilder::AddGroupsAndUsers() {
  // Groups come first: their ids are kept under the UTF-8 name for SetAccess, and the users below
  // name their group.
  for (const char* group : kGroups) {
    std::string name;
    int rc = ToDb(group, &name);
    if (rc != 0) return rc;
    std::string id;
    rc = QVOAddGroup(connection_, name, &id, error_);
    if (rc != 0) return rc;
    group_ids_[group] = id;
  }
  // Each user gets the settings' password and the CP932 forms of its name and group; the first
  // failure returns, and nothing made before it is removed here.
  for (const DemoUser& user : kUsers) {
    QVOUserSpec spec;
    spec.login = user.login;
    spec.password = settings_.password;
    spec.level = user.level;
    int rc = ToDb(user.name, &spec.name);
    if (rc == 0) rc = ToDb(user.group, &spec.group);
    if (rc != 0) return rc;
    std::string id;
    rc = QVOAddUser(connection_, spec, &id, error_);
    if (rc != 0) return rc;
    // The id and CP932 name become the registrant values of this user's rows.
    users_[user.login] = {id, spec.name};
  }
  return 0;
}

// Makes one table in a fixed order: the table, its columns, its rows, its views, its rights, and
// last the Modify call that sets "1" on it, which the message calls starting it; rows and views
// need the column ids AddColumns returns.
int DemoBuilder::AddTable(const DemoTable& table) {
  std::string name;
  int rc = ToDb(table.name, &name);
  if (rc != 0) return rc;
  std::string table_id;
  // The new table's id comes back in table_id and names the table in every later step.
  rc = CdSysDBCreateUserTable(connection_, kCdDBTablePrefix, name.c_str(), fixed_names_, &table_id);
  if (rc != 0) return DbFail(rc, "cannot create the table " + table.name);
  std::vector<MadeColumn> columns;
  rc = AddColumns(table, table_id, &columns);
  if (rc == 0) rc = AddRows(table, table_id, columns);
  if (rc != 0) return rc;
  for (const DemoView& view : table.views) {
    rc = AddView(table, view, table_id, columns);
    if (rc != 0) return rc;
  }
  rc = SetAccess(table, table_id);
  if (rc != 0) return rc;
  CdSysDBTable tables(kCdDBTablePrefix, connection_->Dialect());
  rc = tables.Modify(connection_, table_id.c_str(), "1", nullptr, nullptr, nullptr, nullptr);
  if (rc != 0) return DbFail(rc, "cannot start the table " + table.name);
  return 0;
}

int DemoBuilder::AddColumns(const DemoTable& table, const std::string& table_id,
                            std::vector<MadeColumn>* columns) {
  // Owns the converted texts whose c_str pointers the column values hold, so they must stay
  // unchanged until CdSysDBAddUserColumns returns.
  struct ColumnTexts {
    std::string type, length, name, selval, attr, preval;
  };
  // Sized once: the column values point into it.
  std::vector<ColumnTexts> texts(table.columns.size());
  std::vector<CdSysDBNewColumn> new_columns(table.columns.size());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const DemoColumn& column = table.columns[i];
    ColumnTexts& text = texts[i];
    CdSysDBColumnValues& values = new_columns[i].values;
    // Type and length go in as decimal text, a length of 100 as "100".
    text.type = std::to_string(column.type);
    text.length = std::to_string(column.length);
    int rc = ToDb(column.name, &text.name);
    if (rc == 0 && column.selval != nullptr) rc = ToDb(column.selval, &text.selval);
    if (rc == 0 && column.attr != nullptr) rc = ToDb(column.attr, &text.attr);
    if (rc == 0 && column.preval != nullptr) rc = ToDb(column.preval, &text.preval);
    if (rc != 0) return rc;
    values.column_type = text.type.c_str();
    values.column_len = text.length.c_str();
    // Every demo column is created with nochg "0".
    values.nochg = "0";
    values.mustchk = column.must ? "1" : "0";
    values.uniq = column.unique ? "1" : "0";
    values.name = text.name.c_str();
    // An absent setting is passed as null, not as an empty text.
    values.selval = column.selval != nullptr ? text.selval.c_str() : nullptr;
    values.column_attr = column.attr != nullptr ? text.attr.c_str() : nullptr;
    values.preval = column.preval != nullptr ? text.preval.c_str() : nullptr;
    new_columns[i].colview = column.colview;
  }
  std::vector<std::string> ids;
  int rc =
      CdSysDBAddUserColumns(connection_, kCdDBTablePrefix, table_id.c_str(), new_columns, &ids);
  if (rc != 0) return DbFail(rc, "cannot add the columns of " + table.name);
  // Pairs each returned id with the definition at the same index; should fewer ids come back, the
  // table's rows then fail the size check in AddRows.
  for (size_t i = 0; i < ids.size(); ++i) columns->push_back({&table.columns[i], ids[i]});
  return 0;
}

int DemoBuilder::AddRows(const DemoTable& table, const std::string& table_id,
                         const std::vector<MadeColumn>& columns) {
  std::string now;
  // One timestamp serves as registration and update time of every row of the table.
  int rc = CdSysDB::NowText(&now);
  if (rc != 0) return Fail(rc, "no local time");
  // One record object is reused; ClearValues at the start of each row keeps the previous row's
  // values out.
  CdSysDBDynamic rows(kCdDBTablePrefix, connection_->Dialect(), nullptr, table_id.c_str());
  for (const DemoRow& row : table.rows) {
    auto registrant = users_.find(row.registrant);
    // An unknown registrant, or a row whose value count differs from the column count, stops the
    // table with kCtlErrArgument.
    if (registrant == users_.end() || row.values.size() != columns.size()) {
      return Fail(kCtlErrArgument, "a demo row of " + table.name + " does not fit");
    }
    rows.ClearValues();
    rc = rows.SetStrValue("REGIST_DATE", now.c_str());
    if (rc == 0) rc = rows.SetStrValue("UPDATE_DATE", now.c_str());
    if (rc == 0) rc = rows.SetStrValue("UPDATE_USER_ID", registrant->second.id.c_str());
    if (rc == 0) rc = rows.SetStrValue("UPDATE_USER_NM", registrant->second.name.c_str());
    if (rc != 0) return Fail(rc, "cannot set the values of a row");
    for (size_t i = 0; i < columns.size(); ++i) {
      // Empty values stay unset, such as the empty 備考 of a customer or the attachment and user
      // columns of the sample rows.
      if (row.values[i].empty()) continue;
      std::string name_a;
      std::string value;
      // The column's data name is derived from its numeric id.
      rc = CdColumnPhysicalName(atol(columns[i].id.c_str()), &name_a);
      if (rc != 0) return Fail(rc, "no column " + columns[i].id);
      rc = StoredValue(*columns[i].column, row.values[i].c_str(), &value);
      if (rc != 0) return rc;
      rc = rows.SetStrValue(name_a.c_str(), value.c_str());
      if (rc != 0) return Fail(rc, "cannot set the values of a row");
    }
    rc = rows.AddRecord(connection_, table_id.c_str(), true, nullptr, nullptr);
    if (rc != 0) return DbFail(rc, "cannot add a row to " + table.name);
  }
  return 0;
}

int DemoBuilder::AddView(const DemoTable& table, const DemoView& view, const std::string& table_id,
                         const std::vector<MadeColumn>& columns) {
  // The view's name is stored as its note, in CP932.
  std::string note;
  int rc = ToDb(view.name, &note);
  if (rc != 0) return rc;
  // The ready statement that the view entry screen stores for a saved view.
  std::string statement =
      "SELECT * FROM " + CdColumnDataTable(kCdDBTablePrefix, table_id.c_str()) + " %s ORDER BY %s";
  CdSysDBView views(kCdDBTablePrefix, connection_->Dialect());
  std::string view_id;
  rc = views.AddView(connection_, table_id.c_str(), nullptr, kCdViewKindSearch, nullptr,
                     statement.c_str(), note.c_str(), &view_id);
  if (rc != 0) return DbFail(rc, "cannot add the view " + std::string(view.name));
  for (const DemoCondition& condition : view.conditions) {
    rc = AddCondition(table, condition, table_id, view_id, columns);
    if (rc != 0) return rc;
  }
  std::vector<CdViewListColumn> list;
  // Each listed column is looked up by name and keeps its place in list_columns; an unknown name
  // stops with kCtlErrArgument before anything of the list is saved.
  for (const char* name : view.list_columns) {
    const MadeColumn* made = FindColumn(columns, name);
    if (made == nullptr) return Fail(kCtlErrArgument, std::string("no demo column ") + name);
    list.push_back({table_id, made->id, "1", ""});
  }
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection_->Dialect(), view_id.c_str(), nullptr);
  rc = view_columns.SaveListColumns(connection_, list);
  if (rc != 0) return DbFail(rc, "cannot add the list columns of " + std::string(view.name));
  return 0;
}

// Checks the condition with the condition builder, as the view entry screen does, and writes
// its rows: one for a value, or one per bound of a range.
int DemoBuilder::AddCondition(const DemoTable& table, const DemoCondition& condition,
                              const std::string& table_id, const std::string& view_id,
                              const std::vector<MadeColumn>& columns) {
  const MadeColumn* made = FindColumn(columns, condition.column);
  if (made == nullptr) {
    return Fail(kCtlErrArgument, std::string("no demo column ") + condition.column);
  }
  const DemoColumn& column = *made->column;
  // A null bound leaves its value empty, and that empty text is what the condition builder
  // receives for it. For the 今月の商談 view, "+0/01" and "+0/31" resolve to the first and last day of
  // the current month, 31 clamping to 30 in a 30-day month.
  std::string values[2];
  const char* bounds[2] = {condition.value, condition.upper};
  for (int i = 0; i < 2; ++i) {
    if (bounds[i] == nullptr) continue;
    int rc = StoredValue(column, bounds[i], &values[i]);
    if (rc != 0) return rc;
  }
  std::string name_a;
  int rc = CdColumnPhysicalName(atol(made->id.c_str()), &name_a);
  if (rc != 0) return Fail(rc, "no column " + made->id);
  std::string type = std::to_string(column.type);
  // Text and text area columns are checked as a contains match.
  bool like = column.type == kCdColumnText || column.type == kCdColumnTextArea;
  std::string sql;
  rc = CdViewAppendCondition(connection_->Dialect(), name_a.c_str(), values[0].c_str(),
                             values[1].c_str(), type.c_str(), like, kCdViewMatchContains, &sql);
  // A refused condition stops before any condition row is written.
  if (rc != 0) return Fail(rc, "a condition of " + table.name + " is refused");
  CdSysDBViewWhere conditions(kCdDBTablePrefix, connection_->Dialect());
  // One row per given bound: the lower bound or single value with i 0, the upper bound with i 1,
  // each with its own CompareFlag.
  for (int i = 0; i < 2; ++i) {
    if (bounds[i] == nullptr) continue;
    std::string id;
    rc = conditions.AddCondition(connection_, table_id.c_str(), view_id.c_str(), made->id.c_str(),
                                 CompareFlag(column.type, i == 1), values[i].c_str(), &id);
    if (rc != 0) return DbFail(rc, "cannot add a condition to " + table.name);
  }
  return 0;
}

// A new table grants "see" to all users; the demo tables get their own rights instead.
int DemoBuilder::SetAccess(const DemoTable& table, const std::string& table_id) {
  // A positive all_kind sets that kind for all users; zero removes their entry, taking back the
  // right a new table grants.
  CdDBAcc access(kCdDBTablePrefix, connection_->Dialect());
  const std::string all_table = std::string(kCdDBTablePrefix) + kCdSysTableAccAllDb;
  int rc = table.all_kind > 0 ? access.SetAccessKind(connection_, all_table.c_str(), table.all_kind,
                                                     kCdSysAccAllUsersId, table_id.c_str())
                              : access.RemoveAccess(connection_, all_table.c_str(),
                                                    kCdSysAccAllUsersId, table_id.c_str());
  if (rc != 0) return DbFail(rc, "cannot set the rights of all users on " + table.name);
  // Only a table that names a group gets a group entry.
  if (table.group == nullptr) return 0;
  auto group = group_ids_.find(table.group);
  // The group must be one of kGroups, made earlier in this run.
  if (group == group_ids_.end()) {
    return Fail(kCtlErrNoGroup, std::string("no demo group ") + table.group);
  }
  const std::string group_table = std::string(kCdDBTablePrefix) + kCdSysTableAccGroupDb;
  rc = access.AddAccess(connection_, group_table.c_str(), table.group_kind, group->second.c_str(),
                        table_id.c_str());
  if (rc != 0) return DbFail(rc, "cannot set the rights of a group on " + table.name);
  return 0;
}

}  // namespace

// Checks the extra-table count before touching the database, then builds the demo and returns 0 or
// the first failing status, its reason in *error.
int QVOCreateDemo(CdDBConnection* connection, const QVODemoSettings& settings, std::string* error) {
  error->clear();
  if (settings.extra_tables < 0 || settings.extra_tables > kMaxExtraTables) {
    *error = "the number of extra tables must be 0 to " + std::to_string(kMaxExtraTables);
    return kCtlErrArgument;
  }
  // Declared before the builder, so the settings that Prepare creates are released only after
  // every table is made.
  SettingsScope scope;
  DemoBuilder builder(connection, settings, error);
  int rc = builder.Prepare();
  if (rc == 0) rc = builder.AddGroupsAndUsers();
  if (rc != 0) return rc;
  // The vector from DemoTables lives until the loop ends, so the column pointers taken in AddTable
  // stay valid.
  for (const DemoTable& table : DemoTables()) {
    rc = builder.AddTable(table);
    if (rc != 0) return rc;
  }
  // Extra tables are numbered from 1, so extra_tables 3 makes テーブル01 to テーブル03.
  for (int number = 1; number <= settings.extra_tables; ++number) {
    rc = builder.AddTable(ExtraTable(number));
    if (rc != 0) return rc;
  }
  return 0;
}
