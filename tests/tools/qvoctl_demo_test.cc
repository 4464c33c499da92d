/*
 * Tests the demo content and the fill command of qvoctl against each backend that
 * CDDB_INSTANTIATE_BACKENDS supplies: SQLite in a temporary directory, or a fresh PostgreSQL
 * database per test. Each test runs qvoctl init through MakeDemo and then opens the installation's
 * database with Open. It reads tables, views, rights and rows through the same cddb and qvodb
 * classes that the screens use. Texts are held in CP932, so every expected name is converted with
 * Sjis before it is compared. The fixture holds home_, database_ and connection_ for one test.
 * Close the connection before running qvoctl fill and reopen it afterwards. TearDown closes any
 * open connection before it drops the PostgreSQL database.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../cddb/CdDBTestSupport.h"
#include "QvoctlRun.h"
#include "TempDir.h"
#include "cddb/CdColumn.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBGroupUser.h"
#include "cddb/CdSysDBRowCounter.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdViewCondition.h"
#include "qvodb/QVOdbUser.h"

namespace {

namespace fs = std::filesystem;

using cddbtest::PgEnv;
using qvotest::CommandResult;
using qvotest::RunQvoctl;

// The administrator's password given to init with --admin; the first test shows that the demo
// users log in with it too.
const char kPassword[] = "demo-pw1";

// The CP932 bytes of a UTF-8 text, as the database holds them.
std::string Sjis(const std::string& utf8) {
  // iconv_open signals failure with (iconv_t)-1, and iconv_t is an opaque pointer type, hence the
  // cast. A marker string is returned instead of aborting, so any expectation built from it fails
  // visibly.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (reinterpret_cast<intptr_t>(cd) == -1) return "(no iconv)";
  std::string in = utf8;
  // CP932 never takes more bytes than UTF-8 for a character it can hold (ASCII 1 to 1, kanji and
  // kana 3 to 2 or 1), so twice the input leaves room to spare; 顧客リスト is 15 UTF-8 bytes and 10
  // CP932 bytes.
  std::string out(in.size() * 2, '\0');
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  // A single call converts the whole text. It advances both pointers and lowers both counts, and
  // it returns (size_t)-1 when a sequence is invalid or has no CP932 form.
  size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "(no CP932 form)";
  // out_left is the unused tail of the buffer, so this trims the result to the bytes actually
  // written.
  out.resize(out.size() - out_left);
  return out;
}

// Takes its argument by value so that a braced list of ids can be passed. It sorts because
// VisibleTables returns its ids sorted.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Column `name` of a fetched row, or "(missing)".
std::string Value(const CdDB& db, int row, const char* name) {
  const char* value = nullptr;
  // GetValueByName reports a found column with 1. A found but null value becomes "", so
  // "(missing)" stays distinct from an empty field.
  if (db.GetValueByName(row, name, &value) != 1) return "(missing)";
  return value == nullptr ? "" : value;
}

// A demo installation per test: SQLite in a temporary directory, PostgreSQL in a database of
// its own on the test run's server (made through its socket, dropped afterwards).
class QvoctlDemoTest : public ::testing::TestWithParam<const char*> {
 protected:
  // On PostgreSQL each test gets a database of its own, so no test sees rows left by another.
  // Without a configured server and socket the test is skipped, not failed.
  void SetUp() override {
    if (IsPg()) {
      if (!cddbtest::PgConfigured() || PgEnv("QVO_TEST_PG_SOCKET").empty()) {
        GTEST_SKIP() << "no PostgreSQL server: run the tests under scripts/with-postgres.sh";
      }
      // The pid together with a per-process counter keeps names unique across the tests of one run
      // and across concurrent runs; pid 4242 on its third test gives qvodemo4242x3.
      static int counter = 0;
      database_ = "qvodemo" + std::to_string(getpid()) + "x" + std::to_string(++counter);
      // The database is owned by the test user, the same user that Init passes to qvoctl and that
      // Open connects as.
      ASSERT_EQ(Psql("CREATE DATABASE " + database_ + " OWNER " + PgEnv("QVO_TEST_PG_USER")), 0);
    }
  }

  // The connection is closed first, because PostgreSQL refuses to drop a database that still has
  // sessions open.
  void TearDown() override {
    if (connection_ != nullptr) {
      EXPECT_EQ(connection_->Close(), 0);
    }
    connection_.reset();
    // database_ stays empty for SQLite and for skipped PostgreSQL runs, so only a database that
    // SetUp made is dropped.
    if (!database_.empty()) {
      EXPECT_EQ(Psql("DROP DATABASE " + database_), 0);
    }
  }

  // The test parameter is the backend name; any name other than "postgresql" takes the SQLite
  // paths.
  bool IsPg() const { return std::string(GetParam()) == "postgresql"; }

  // Runs as the postgres role on the maintenance database postgres. The SQL is wrapped in single
  // quotes for the shell, and the result is the raw system() status, 0 on success.
  static int Psql(const std::string& sql) {
    std::string command = "psql -q -h " + PgEnv("QVO_TEST_PG_SOCKET") + " -p " +
                          PgEnv("QVO_TEST_PG_PORT") + " -U postgres -d postgres -c '" + sql + "'";
    return system(command.c_str());
  }

  // Runs qvoctl init for the backend of the test with the extra arguments.
  CommandResult Init(const std::string& home, const std::string& extra) const {
    // The extra arguments follow the home directory. SQLite needs nothing more, because init keeps
    // its file under home.
    std::string args = "init " + home + " " + extra;
    if (IsPg()) {
      args += " --driver postgresql --dbs " + cddbtest::PgServer() + " --dbname " + database_ +
              " --dbuser " + PgEnv("QVO_TEST_PG_USER") + " --dbpwd " +
              PgEnv("QVO_TEST_PG_PASSWORD");
    }
    return RunQvoctl(args);
  }

  // Makes the demo installation with the administrator "admin" and the extra arguments.
  void MakeDemo(const std::string& extra) {
    // The home directory is only named here, not created; init makes it, and the failure test
    // relies on it being absent after a refused init.
    home_ = dir_.File("home");
    CommandResult result = Init(home_, "--admin admin:" + std::string(kPassword) + " " + extra);
    ASSERT_EQ(result.exit_code, 0) << result.output;
  }

  // Opens the installation's database.
  int Open() {
    // The SQLite file sits at qvodata/qvocdb.sqlite under home, the path QueryInstallation in
    // QvoctlInstallation.h also uses.
    if (!IsPg()) {
      return cddbtest::OpenConnection("sqlite", home_ + "/qvodata/qvocdb.sqlite", CdDBAccess::kRead,
                                      0, {}, &connection_);
    }
    // PostgreSQL needs no data directory, so default settings suffice; the server, database and
    // credentials go to Open instead.
    int rc = CdDBCreateConnection("postgresql", {}, &connection_);
    if (rc != 0) return rc;
    return connection_->Open(PgEnv("QVO_TEST_PG_USER").c_str(),
                             PgEnv("QVO_TEST_PG_PASSWORD").c_str(), cddbtest::PgServer().c_str(),
                             database_.c_str(), 0, CdDBAccess::kRead);
  }

  const CdDBDialect& Dialect() const { return connection_->Dialect(); }

  // The user tables by their UTF-8 names, after checking that each is started.
  std::map<std::string, std::string> StartedTables(std::vector<std::string>* names) {
    // KIND='01' limits the load to user tables. Names are pushed in load order, which the tests
    // compare as a list. A repeated name would keep only the last TABLE_ID in the map.
    std::map<std::string, std::string> ids;
    CdSysDBTable tables("QUVO", Dialect());
    EXPECT_EQ(tables.Load(connection_.get(), "KIND='01'", 0, 0), 0);
    for (int row = 1; row <= tables.GetRowCount(); ++row) {
      std::string name = Value(tables, row, "NAME");
      EXPECT_EQ(Value(tables, row, "STATUS"), "1") << row;
      names->push_back(name);
      ids[name] = Value(tables, row, "TABLE_ID");
    }
    return ids;
  }

  std::string UserId(const char* login) {
    // Returns "(no user)" when the login matches no row or more than one, so every later
    // comparison with a real id fails.
    QVOdbUser users("QUVO", Dialect());
    if (users.SelectUser(connection_.get(), QVOdbUser::kLoginIdColumn, login) != 0 ||
        users.GetRowCount() != 1) {
      return "(no user)";
    }
    return Value(users, 1, "ID");
  }

  // The user's groups as the index asks the access layer: one id bare, several quoted.
  std::string GroupIds(const std::string& user_id) {
    // The format follows the case split below: ids 5 and 7 give "'5','7'", a single id 5 gives
    // "5", and no group gives an empty string.
    CdSysDBGroupUser members("QUVO", Dialect());
    EXPECT_EQ(members.SelectGroupsOf(connection_.get(), user_id.c_str()), 0);
    std::vector<std::string> ids;
    for (int row = 1; row <= members.GetRowCount(); ++row) {
      ids.push_back(Value(members, row, "GROUP_ID"));
    }
    if (ids.size() == 1) return ids[0];
    std::string list;
    for (const std::string& id : ids) list += (list.empty() ? "'" : ",'") + id + "'";
    return list;
  }

  // The ids of the tables the user may see, sorted.
  std::vector<std::string> VisibleTables(const char* login) {
    // The three right tables are passed in the order user, group, all. The names in the returned
    // list are table ids.
    std::string user_id = UserId(login);
    CdDBAcc access("QUVO", Dialect());
    NUNVList visible;
    EXPECT_EQ(access.CollectAccess(connection_.get(), "QUVOTM_ACCU_DB", "QUVOTM_ACCG_DB",
                                   "QUVOTM_ACCA_DB", user_id.c_str(), GroupIds(user_id).c_str(),
                                   &visible, 1),
              0)
        << login;
    std::vector<std::string> ids;
    for (int i = 0; i < visible.Count(); ++i) {
      const char* id = nullptr;
      EXPECT_EQ(visible.GetName(i, &id), 0);
      ids.emplace_back(id == nullptr ? "" : id);
    }
    // Sorted so that tests compare sets, not the order in which the access layer collects them.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The first column's values of the rows that a saved view selects, in SEQNO order; its
  // condition is built from the view's condition rows as the data list builds it.
  std::vector<std::string> RowsOfView(const std::string& table_id, const std::string& view_id,
                                      const char* first_column) {
    // Each condition row gives one bound of a column. A COMPFLG of "4" marks the upper bound, and
    // any other value the lower.
    CdSysDBViewWhere conditions("QUVO", Dialect());
    EXPECT_EQ(conditions.LoadViewConditions(connection_.get(), view_id.c_str(), nullptr), 0);
    std::map<std::string, std::string> lower;
    std::map<std::string, std::string> upper;
    std::map<std::string, std::string> types;
    for (int row = 1; row <= conditions.GetRowCount(); ++row) {
      std::string name = Value(conditions, row, "NAME_A");
      types[name] = Value(conditions, row, "COLUMN_TYPE");
      (Value(conditions, row, "COMPFLG") == "4" ? upper : lower)[name] =
          Value(conditions, row, "COMPVAL");
    }
    std::string where;
    // types is keyed by column name, so the conditions are joined with AND in name order, and only
    // the first one opens with WHERE.
    for (const auto& [name, type] : types) {
      std::string condition;
      EXPECT_EQ(
          CdViewAppendCondition(Dialect(), name.c_str(), lower[name].c_str(), upper[name].c_str(),
                                type.c_str(), type == "3", kCdViewMatchContains, &condition),
          0)
          << name;
      where += (where.empty() ? " WHERE " : " AND ") + condition;
    }
    // Selects with the view's id and the built condition, ordered by SEQNO, so the result can be
    // compared in order with the filtered full table.
    CdSysDBDynamic rows("QUVO", Dialect(), view_id.c_str(), table_id.c_str());
    EXPECT_EQ(rows.SetParams({where.c_str(), "SEQNO"}), 0);
    EXPECT_EQ(rows.SelectByView(connection_.get(), nullptr, 0, 0), 0) << where;
    std::vector<std::string> values;
    for (int row = 1; row <= rows.GetRowCount(); ++row) {
      values.push_back(Value(rows, row, first_column));
    }
    return values;
  }

  qvotest::TempDir dir_;
  std::string home_;
  std::string database_;
  std::unique_ptr<CdDBConnection> connection_;
};

TEST_P(QvoctlDemoTest, TablesViewsRowsAndRightsAreThereForTheScreens) {
  MakeDemo("--demo");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  std::map<std::string, std::string> tables = StartedTables(&names);
  const std::string customers = Sjis("顧客リスト");
  const std::string expenses = Sjis("経費精算");
  const std::string samples = Sjis("全項目サンプル");
  // The three demo tables in the order they were loaded; no other user table exists without
  // --demo-tables.
  ASSERT_EQ(names, (std::vector<std::string>{customers, expenses, samples}));

  // Rights as the screens ask for them: user before group before all.
  struct AccessCase {
    const char* login;
    const char* level;  // "1" and "2" are administrators, who see every table
    int customers;
    int expenses;
    int samples;
  };
  // The expected kinds are compared as numbers. A 0 means the table is hidden: tanaka has 0 for
  // expenses, and VisibleTables("tanaka") below leaves expenses out.
  const AccessCase access_cases[] = {
      {"admin", "2", 31, 0, 31},
      {"tanaka", "0", 31, 0, 31},
      {"suzuki", "0", 31, 15, 31},
      {"sato", "1", 31, 0, 31},
  };
  CdDBAcc access("QUVO", Dialect());
  for (const AccessCase& c : access_cases) {
    std::string user_id = UserId(c.login);
    QVOdbUser user("QUVO", Dialect());
    ASSERT_EQ(user.SelectUser(connection_.get(), "ID", user_id.c_str()), 0) << c.login;
    // COL000000003 of the user row holds the level that the struct compares.
    EXPECT_EQ(Value(user, 1, "COL000000003"), c.level) << c.login;
    std::string groups = GroupIds(user_id);
    const std::pair<std::string, int> expected[] = {
        {customers, c.customers}, {expenses, c.expenses}, {samples, c.samples}};
    for (const auto& [table, kind] : expected) {
      EXPECT_EQ(access.GetAccessKind(connection_.get(), "QUVOTM_ACCU_DB", "QUVOTM_ACCG_DB",
                                     "QUVOTM_ACCA_DB", tables[table].c_str(), user_id.c_str(),
                                     groups.c_str()),
                kind)
          << c.login << " " << tables[table];
    }
    // The demo users log in with the administrator's password, and only with it.
    QVOdbUser login("QUVO", Dialect());
    EXPECT_EQ(login.Authenticate(connection_.get(), c.login, kPassword), 0) << c.login;
    // A wrong password gives -10052, not 0, for every demo user.
    EXPECT_EQ(login.Authenticate(connection_.get(), c.login, "wrong"), -10052) << c.login;
  }
  EXPECT_EQ(VisibleTables("tanaka"), Sorted({tables[customers], tables[samples]}));
  EXPECT_EQ(VisibleTables("suzuki"),
            Sorted({tables[customers], tables[expenses], tables[samples]}));
  // Equal strings mean the same group ids in the same order, both coming from GroupIds.
  EXPECT_EQ(GroupIds(UserId("tanaka")), GroupIds(UserId("sato")));  // both in 営業部

  // Each table has one view of kinds 0, 1 and 4 and its saved search views (kind 3).
  struct ViewCase {
    std::string table;
    std::vector<std::string> saved;
  };
  const ViewCase view_cases[] = {
      {customers, {Sjis("東京の顧客"), Sjis("今月の商談")}},
      {expenses, {Sjis("未承認")}},
      {samples, {Sjis("優先度が高")}},
  };
  for (const ViewCase& c : view_cases) {
    CdSysDBView views("QUVO", Dialect());
    std::string where = "TABLE_ID='" + tables[c.table] + "'";
    ASSERT_EQ(views.LoadViews(connection_.get(), where.c_str(), 0, 0, true), 0);
    std::map<std::string, int> kinds;
    std::vector<std::string> saved;
    for (int row = 1; row <= views.GetRowCount(); ++row) {
      std::string kind = Value(views, row, "VIEW_KIND");
      ++kinds[kind];
      // Each stored statement names the table and keeps a " %s " slot right after it.
      std::string statement = Value(views, row, "SQL_REAL");
      EXPECT_NE(statement.find("QUVO_TBL" + tables[c.table] + " %s "), std::string::npos)
          << statement;
      std::string view_id = Value(views, row, "VIEW_ID");
      CdSysDBViewCol columns("QUVO", Dialect(), view_id.c_str(), nullptr);
      ASSERT_EQ(columns.LoadListColumns(connection_.get(), nullptr), 0);
      std::vector<std::string> column_ids;
      for (int i = 1; i <= columns.GetRowCount(); ++i) {
        column_ids.push_back(Value(columns, i, "COLUMN_ID"));
      }
      // Saved search views list four columns, and their NOTE holds the name the user gave them.
      if (kind == "3") {
        saved.push_back(Value(views, row, "NOTE"));
        EXPECT_EQ(column_ids.size(), 4u) << view_id;
      } else if (kind == "1") {
        EXPECT_TRUE(column_ids.empty()) << view_id;
      } else {
        // Views of kinds 0 and 4 open with the ids -1, -2, -3, -5 and -4, followed by the first
        // user column, 1.
        ASSERT_GE(column_ids.size(), 6u) << view_id;
        EXPECT_EQ(std::vector<std::string>(column_ids.begin(), column_ids.begin() + 6),
                  (std::vector<std::string>{"-1", "-2", "-3", "-5", "-4", "1"}))
            << view_id;
      }
    }
    // Comparing the whole map also proves that no other view kind exists for the table.
    EXPECT_EQ(kinds, (std::map<std::string, int>{
                         {"0", 1}, {"1", 1}, {"3", static_cast<int>(c.saved.size())}, {"4", 1}}));
    EXPECT_EQ(saved, c.saved);
  }
}

TEST_P(QvoctlDemoTest, SavedViewsSelectTheirRows) {
  MakeDemo("--demo");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  std::map<std::string, std::string> tables = StartedTables(&names);
  // The month is taken from the local clock when the test runs. 今月の商談 selects rows whose
  // COL000000007 begins with these six digits, so the check follows the current month.
  char month[16];
  time_t now = time(nullptr);
  struct tm today {};
  ASSERT_NE(localtime_r(&now, &today), nullptr);
  strftime(month, sizeof(month), "%Y%m", &today);
  struct Case {
    std::string table;
    std::string view;
    const char* column;  // the column of the view's condition
    std::function<bool(const std::string&)> selects;
    std::vector<std::string> named;  // 会社名 or 申請者 of the named rows it selects, in order
  };
  const Case cases[] = {
      {Sjis("顧客リスト"),
       Sjis("東京の顧客"),
       "COL000000003",
       [](const std::string& value) { return value == Sjis("東京都"); },
       {Sjis("株式会社さくら商事"), Sjis("株式会社ひかりシステム"), Sjis("株式会社銀座デザイン")}},
      {Sjis("顧客リスト"),
       Sjis("今月の商談"),
       "COL000000007",
       [&month](const std::string& value) { return value.rfind(month, 0) == 0; },
       {Sjis("株式会社さくら商事"), Sjis("有限会社みなと物流"), Sjis("株式会社ひかりシステム")}},
      {Sjis("経費精算"),
       Sjis("未承認"),
       "COL000000006",
       [](const std::string& value) { return value == Sjis("未承認"); },
       {Sjis("田中 一郎"), Sjis("佐藤 健"), Sjis("佐藤 健")}},
      {Sjis("全項目サンプル"),
       Sjis("優先度が高"),
       "COL000000005",
       [](const std::string& value) { return value == Sjis("高"); },
       {Sjis("新製品の発表会")}},
  };
  for (const Case& c : cases) {
    CdSysDBView views("QUVO", Dialect());
    std::string where = "TABLE_ID='" + tables[c.table] + "' AND VIEW_KIND='3'";
    ASSERT_EQ(views.LoadViews(connection_.get(), where.c_str(), 0, 0, false), 0);
    // FindRowByName gives a 1-based row, or a value below 1 when no view has that name.
    int row = views.FindRowByName("NOTE", c.view.c_str());
    ASSERT_GE(row, 1) << c.view;
    // The view selects exactly the rows whose value matches, the named ones first.
    CdSysDBDynamic all("QUVO", Dialect(), nullptr, tables[c.table].c_str());
    ASSERT_EQ(all.SelectAll(connection_.get(), "SEQNO"), 0);
    std::vector<std::string> expected;
    for (int i = 1; i <= all.GetRowCount(); ++i) {
      if (c.selects(Value(all, i, c.column))) expected.push_back(Value(all, i, "COL000000001"));
    }
    // More matches than named rows and fewer than all rows: the condition must both select some
    // rows and leave some out.
    EXPECT_GT(expected.size(), c.named.size()) << c.view;
    EXPECT_LT(expected.size(), static_cast<size_t>(all.GetRowCount())) << c.view;
    // The named rows are the first matches in SEQNO order.
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + c.named.size()),
              c.named)
        << c.view;
    // The view must return exactly the filtered rows, in the same order.
    EXPECT_EQ(RowsOfView(tables[c.table], Value(views, row, "VIEW_ID"), "COL000000001"), expected)
        << c.view;
  }

  // Every row is readable, with its registrant and the stored forms of dates and choices.
  CdSysDBDynamic customers("QUVO", Dialect(), nullptr, tables[Sjis("顧客リスト")].c_str());
  ASSERT_EQ(customers.SelectAll(connection_.get(), "SEQNO"), 0);
  ASSERT_EQ(customers.GetRowCount(), 250);
  // A char column comes back padded with blanks from PostgreSQL.
  std::string registrant = Value(customers, 1, "UPDATE_USER_NM");
  // find_last_not_of gives npos for an all-blank value, and npos + 1 wraps to 0, so such a value
  // trims to "".
  EXPECT_EQ(registrant.substr(0, registrant.find_last_not_of(' ') + 1), Sjis("田中 一郎"));
  EXPECT_EQ(Value(customers, 1, "UPDATE_USER_ID"), UserId("tanaka"));
  // A multiple choice is stored with a tab before and after each choice.
  EXPECT_EQ(Value(customers, 1, "COL000000008"), Sjis("\t会計ソフト\t保守サービス\t"));
  std::string date = Value(customers, 1, "COL000000007");
  EXPECT_EQ(date.size(), 8u) << date;
  EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
  // Value turns a null field into "", so an amount never entered compares equal to "".
  EXPECT_EQ(Value(customers, 7, "COL000000006"), "");  // no amount yet
  CdSysDBDynamic expenses("QUVO", Dialect(), nullptr, tables[Sjis("経費精算")].c_str());
  ASSERT_EQ(expenses.SelectAll(connection_.get(), "SEQNO"), 0);
  EXPECT_EQ(expenses.GetRowCount(), 36);
}

// The table for trying the entry form: a column of every entry type with its flags and
// attributes, its rows, and a unique column that the database holds to it.
TEST_P(QvoctlDemoTest, EntrySamplesHaveEveryEntryType) {
  MakeDemo("--demo");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  const std::string table_id = StartedTables(&names)[Sjis("全項目サンプル")];
  std::unique_ptr<CdSysDBTableDef> def;
  // Load fills def with the table's columns in their defined order, which the expected list
  // follows.
  ASSERT_EQ(CdSysDBTableDef::Load(connection_.get(), "QUVO", table_id.c_str(), &def), 0);
  struct ColumnCase {
    const char* name;
    int type;
    bool must;
    bool unique;
    const char* attr;
  };
  const ColumnCase expected[] = {
      {"件名", kCdColumnText, true, false, ""},
      {"説明", kCdColumnTextArea, false, false, "ROW=3\tCOL=50\t"},
      {"数量", kCdColumnNumber, false, false, "UNIT_R=個\t"},
      {"期日", kCdColumnDate, false, false, ""},
      {"優先度", kCdColumnSingleChoice, false, false, ""},
      {"分類", kCdColumnListChoice, false, false, "ROW=1\t"},
      {"対象曜日", kCdColumnMultiChoice, false, false, ""},
      {"暗証番号", kCdColumnPassword, false, false, ""},
      {"管理番号", kCdColumnText, false, true, ""},
      {"添付資料", kCdColumnAttachmentText, false, false, "THUMBNAIL=1\t"},
      {"担当ユーザー", kCdColumnUser, false, false, ""},
  };
  std::vector<const CdColumn*> columns;
  // Keeps only the columns with positive ids, dropping those with the negative ids that head the
  // list views.
  for (const auto& column : def->columns) {
    if (column->ColumnId() > 0) columns.push_back(column.get());
  }
  ASSERT_EQ(columns.size(), std::size(expected));
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnCase& c = expected[i];
    EXPECT_EQ(columns[i]->Get(CdColumnField::kName), Sjis(c.name)) << i;
    EXPECT_EQ(columns[i]->ColumnType(), c.type) << c.name;
    EXPECT_EQ(columns[i]->IsMust(), c.must) << c.name;
    EXPECT_EQ(columns[i]->IsUnique(), c.unique) << c.name;
    // Attributes are tab-terminated pairs compared in CP932, e.g. "UNIT_R=個\t" for 数量.
    EXPECT_EQ(columns[i]->Get(CdColumnField::kColumnAttr), Sjis(c.attr)) << c.name;
  }

  CdSysDBDynamic rows("QUVO", Dialect(), nullptr, table_id.c_str());
  ASSERT_EQ(rows.SelectAll(connection_.get(), "SEQNO"), 0);
  ASSERT_EQ(rows.GetRowCount(), 4);

  // The new row sets the required first column and the unique column 管理番号 to EV-0001, and
  // AddRecord is expected to refuse it.
  CdSysDBDynamic duplicate("QUVO", Dialect(), nullptr, table_id.c_str());
  ASSERT_EQ(duplicate.SetStrValue("COL000000001", "x"), 0);
  ASSERT_EQ(duplicate.SetStrValue("COL000000009", "EV-0001"), 0);
  EXPECT_NE(duplicate.AddRecord(connection_.get(), table_id.c_str(), true, nullptr, nullptr), 0);
}

TEST_P(QvoctlDemoTest, FailureOnTheWayLeavesNoInstallation) {
  // A fixed column name too long for the dictionary fails the first table, after the
  // schema, the administrator, the groups and the users were written.
  std::string source = dir_.File("source");
  // The install source is copied so that its catalogue can be changed without touching the shared
  // one.
  fs::copy(QVO_INSTALL_SOURCE, source, fs::copy_options::recursive);
  std::string catalogue = source + "/qvolocal.jp/qvocdb";
  std::string text = qvotest::ReadFile(catalogue);
  size_t line = text.find("cdbseqno=");
  ASSERT_NE(line, std::string::npos);
  // Replaces the whole cdbseqno= line up to its newline with a 200-character value; if no newline
  // followed, replace would clamp the count to the end of the text.
  text.replace(line, text.find('\n', line) - line, "cdbseqno=" + std::string(200, 'x'));
  qvotest::WriteFile(catalogue, text);
  std::string home = dir_.File("broken");
  CommandResult result =
      Init(home, "--admin admin:" + std::string(kPassword) + " --demo --source " + source);
  // Exit code 1, with the home directory removed, shows that init undid its partial work.
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("cannot add the demo content"), std::string::npos) << result.output;
  EXPECT_FALSE(fs::exists(home));
  // Nothing stayed in the database either: a new installation on it succeeds.
  MakeDemo("--demo");
}

TEST_P(QvoctlDemoTest, ExtraTablesAreStartedAndOpenToAll) {
  MakeDemo("--demo --demo-tables 3");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  std::map<std::string, std::string> tables = StartedTables(&names);
  ASSERT_EQ(names,
            (std::vector<std::string>{Sjis("顧客リスト"), Sjis("経費精算"), Sjis("全項目サンプル"),
                                      Sjis("テーブル01"), Sjis("テーブル02"), Sjis("テーブル03")}));
  // These tables start the expected list; the loop adds each extra table, so tanaka must see every
  // one of them.
  std::vector<std::string> open = {tables[Sjis("顧客リスト")], tables[Sjis("全項目サンプル")]};
  // Names from index 3 on are the extra tables, in order テーブル01, 02, 03.
  for (size_t i = 3; i < names.size(); ++i) {
    open.push_back(tables[names[i]]);
    CdSysDBView views("QUVO", Dialect());
    std::string where = "TABLE_ID='" + tables[names[i]] + "' AND VIEW_KIND='3'";
    ASSERT_EQ(views.LoadViews(connection_.get(), where.c_str(), 0, 0, false), 0);
    ASSERT_EQ(views.GetRowCount(), 1) << i;
    EXPECT_EQ(Value(views, 1, "NOTE"), Sjis("サンプル"));
    // Each extra table's single saved view, サンプル, selects none of its rows.
    EXPECT_TRUE(RowsOfView(tables[names[i]], Value(views, 1, "VIEW_ID"), "COL000000001").empty());
  }
  EXPECT_EQ(VisibleTables("tanaka"), Sorted(open));
}

// Whether a stored value fits its column: its length, and the form of its type.
bool FitsColumn(const CdColumn& column, std::string value) {
  // A char column comes back padded with blanks from PostgreSQL; no generated value ends in one.
  value.resize(value.find_last_not_of(' ') + 1);
  // The length is compared in stored bytes, so a CP932 kanji counts as two against kColumnLen.
  if (value.size() > static_cast<size_t>(atoi(column.Get(CdColumnField::kColumnLen).c_str()))) {
    return false;
  }
  // Choice lists are tab-delimited with a tab at both ends, as the searches below require.
  const std::string& selval = column.Get(CdColumnField::kSelVal);
  switch (column.ColumnType()) {
    case kCdColumnNumber:
      return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    case kCdColumnDate:
      // YYYYMMDD: eight digits, a month from 01 to 12 and a day from 01 to 31. Two-digit strings
      // of digits compare in the same order as numbers.
      return value.size() == 8 && value.find_first_not_of("0123456789") == std::string::npos &&
             value.substr(4, 2) >= "01" && value.substr(4, 2) <= "12" &&
             value.substr(6, 2) >= "01" && value.substr(6, 2) <= "31";
    case kCdColumnSingleChoice:
    case kCdColumnListChoice:
      // With selval "\tA\tB\t" and value "B", the search for "\tB\t" succeeds.
      return selval.find("\t" + value + "\t") != std::string::npos;
    case kCdColumnMultiChoice: {
      // Each choice is checked together with its surrounding tabs. For "\tA\tB\t": start 1, tab 2,
      // piece "\tA\t"; start 3, tab 4, piece "\tB\t"; start 5 equals the size, so the loop ends.
      if (value.size() < 3 || value.front() != '\t' || value.back() != '\t') return false;
      for (size_t start = 1; start < value.size();) {
        size_t tab = value.find('\t', start);
        if (selval.find(value.substr(start - 1, tab - start + 2)) == std::string::npos)
          return false;
        start = tab + 1;
      }
      return true;
    }
    default:
      // Every other type only needs some value.
      return !value.empty();
  }
}

// A fill large enough to build the sort indexes again and to count its rows at the end leaves
// the same indexes and a counter that still follows every row.
TEST_P(QvoctlDemoTest, ALargeFillKeepsTheSortIndexesAndTheRowCounter) {
  MakeDemo("--demo");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  const std::string expenses = StartedTables(&names)[Sjis("経費精算")];
  const std::string table = "QUVO_TBL" + expenses;
  // PostgreSQL folds unquoted table names to lower case, hence lower() on the name; SQLite keeps
  // the name as written.
  const std::string sql = IsPg()
                              ? "SELECT indexname FROM pg_indexes WHERE tablename=lower('" + table +
                                    "') ORDER BY indexname"
                              : "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='" +
                                    table + "' ORDER BY name";
  auto indexes = [&] {
    CdDB rows("QUVO", Dialect());
    rows.SetSQL(sql.c_str());
    std::vector<std::string> names;
    if (rows.Select(connection_.get(), 0, 0) != 0) return names;
    for (int row = 1; row <= rows.GetRowCount(); ++row) {
      const char* name = nullptr;
      if (rows.GetValue(row, 0, &name) == 0 && name != nullptr) names.emplace_back(name);
    }
    return names;
  };
  const std::vector<std::string> before = indexes();
  ASSERT_GT(before.size(), 3u);
  // Closed before qvoctl fill writes to the same database from another process; it is reopened
  // before the checks.
  ASSERT_EQ(connection_->Close(), 0);

  CommandResult fill = RunQvoctl("fill " + home_ + " --table " + expenses + " --rows 10000");
  ASSERT_EQ(fill.exit_code, 0) << fill.output;

  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(indexes(), before);
  CdSysDBDynamic rows("QUVO", Dialect(), nullptr, expenses.c_str());
  // 36 demo rows plus the 10000 filled ones.
  EXPECT_EQ(rows.CountAll(connection_.get()), 36 + 10000);
  auto counted = [&] {
    CdSysDBRowCount count;
    EXPECT_EQ(CdSysDBReadRowCounter(connection_.get(), "QUVO", expenses.c_str(), &count), 0);
    return count.rows;
  };
  EXPECT_EQ(counted(), 36 + 10000);
  // One more row through AddRecord must raise the counter to 10037, so the counter still follows
  // rows added after the fill.
  ASSERT_EQ(rows.AddRecord(connection_.get(), expenses.c_str(), true, nullptr, nullptr), 0);
  EXPECT_EQ(counted(), 36 + 10001);
}

TEST_P(QvoctlDemoTest, FillAddsRowsThatFitTheirColumns) {
  MakeDemo("--demo");
  ASSERT_EQ(Open(), 0);
  std::vector<std::string> names;
  std::map<std::string, std::string> tables = StartedTables(&names);
  const std::string customers = tables[Sjis("顧客リスト")];
  const std::string expenses = tables[Sjis("経費精算")];
  ASSERT_EQ(connection_->Close(), 0);

  // By name and by id.
  CommandResult by_name = RunQvoctl("fill " + home_ + " --table 顧客リスト --rows 500 --seed 7");
  ASSERT_EQ(by_name.exit_code, 0) << by_name.output;
  EXPECT_NE(by_name.output.find("added 500 rows to the table " + customers), std::string::npos)
      << by_name.output;
  CommandResult by_id = RunQvoctl("fill " + home_ + " --table " + expenses + " --rows 40");
  ASSERT_EQ(by_id.exit_code, 0) << by_id.output;

  ASSERT_EQ(Open(), 0);
  std::set<std::string> user_ids;
  QVOdbUser users("QUVO", Dialect());
  ASSERT_EQ(users.SelectUsers(connection_.get()), 0);
  for (int row = 1; row <= users.GetRowCount(); ++row) user_ids.insert(Value(users, row, "ID"));
  // 250 + 500 = 750 customers and 36 + 40 = 76 expenses.
  const std::pair<std::string, int> filled[] = {{customers, 250 + 500}, {expenses, 36 + 40}};
  for (const auto& [table_id, count] : filled) {
    std::unique_ptr<CdSysDBTableDef> def;
    ASSERT_EQ(CdSysDBTableDef::Load(connection_.get(), "QUVO", table_id.c_str(), &def), 0);
    CdSysDBDynamic rows("QUVO", Dialect(), nullptr, table_id.c_str());
    ASSERT_EQ(rows.SelectAll(connection_.get(), "SEQNO"), 0);
    ASSERT_EQ(rows.GetRowCount(), count) << table_id;
    std::set<std::string> ids;
    for (int row = 1; row <= count; ++row) ids.insert(Value(rows, row, "ID"));
    // Every ID is distinct across the old and the filled rows.
    EXPECT_EQ(ids.size(), static_cast<size_t>(count)) << table_id;
    // The table's last id lies past every row, so that the next row gets a new one.
    EXPECT_EQ(CdSysDBDynamic("QUVO", Dialect(), nullptr, table_id.c_str())
                  .AddRecord(connection_.get(), table_id.c_str(), true, nullptr, nullptr),
              0);
    // rows was fetched before the extra AddRecord, so its numbering still ends at count; the last
    // 40 rows are all filled ones (rows 37 to 76 for expenses).
    for (int row = count - 39; row <= count; ++row) {
      EXPECT_EQ(Value(rows, row, "SEQNO"), Value(rows, row, "ID"));
      EXPECT_EQ(user_ids.count(Value(rows, row, "UPDATE_USER_ID")), 1u) << row;
      // The registration stamp is stored as 14 characters.
      EXPECT_EQ(Value(rows, row, "REGIST_DATE").size(), 14u) << row;
      for (const auto& column : def->columns) {
        std::string value = Value(rows, row, column->Get(CdColumnField::kNameA).c_str());
        EXPECT_TRUE(FitsColumn(*column, value))
            << table_id << " row " << row << " " << column->Get(CdColumnField::kNameA) << ": "
            << value;
      }
    }
  }
  ASSERT_EQ(connection_->Close(), 0);

  // Refused: nothing is added.
  struct Case {
    std::string args;
    int exit_code;
    std::string output;
  };
  // Exit code 1 means a refused table, and 2 a refused option. 000000000011 is the table that
  // UserColumn reads users from, and fill does not take it as a user table.
  const Case cases[] = {
      {"--table nosuchtable --rows 5", 1, "no user table has the id or name nosuchtable"},
      {"--table 000000000011 --rows 5", 1, "no user table has the id or name 000000000011"},
      {"--table " + customers + " --rows 0", 2, "--rows needs a number from 1"},
      {"--table " + customers + " --rows -3", 2, "--rows needs a number from 1"},
      {"--table " + customers + " --rows abc", 2, "--rows needs a number from 1"},
      {"--table " + customers + " --rows 5x", 2, "--rows needs a number from 1"},
      {"--table " + customers + " --rows 5 --seed -1", 2, "--seed needs a number"},
      {"--table " + customers, 2, "usage:"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl("fill " + home_ + " " + c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args << ": " << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << c.args << ": " << result.output;
  }
  ASSERT_EQ(Open(), 0);
  CdSysDBDynamic rows("QUVO", Dialect(), nullptr, customers.c_str());
  EXPECT_EQ(rows.CountAll(connection_.get()), 750);
}

// Runs every TEST_P above once for each backend, with its name as the parameter.
CDDB_INSTANTIATE_BACKENDS(QvoctlDemoTest);

TEST(QvoctlDemoOptionsTest, RefusesTheDemoWithoutWhatItNeeds) {
  qvotest::TempDir dir;
  const std::string home = dir.File("home");
  struct Case {
    std::string args;
    std::string output;  // expected within the output
  };
  const Case cases[] = {
      {"--demo", "--demo needs --admin"},
      {"--demo --demo-tables 2", "--demo needs --admin"},
      {"--admin a:pw --demo-tables 2", "--demo-tables needs --demo"},
      {"--admin a:pw --demo --demo-tables x", "--demo-tables needs a number"},
      {"--admin a:pw --demo --demo-tables -1", "--demo-tables needs a number"},
      {"--admin a:pw --demo --demo-tables 1000", "--demo-tables needs a number"},
      {"--admin a:pw --demo --demo-tables", "needs a value"},
  };
  // Every case must exit with 2 and leave no home directory behind.
  for (const Case& c : cases) {
    CommandResult result = RunQvoctl("init " + home + " " + c.args);
    EXPECT_EQ(result.exit_code, 2) << c.args << ": " << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << c.args << ": " << result.output;
    EXPECT_FALSE(fs::exists(home)) << c.args;
  }
}

}  // namespace
