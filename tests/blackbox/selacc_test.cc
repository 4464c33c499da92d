// The access selection of a user table (cdbselacc) as an administrator drives it from the
// table list, on SQLite and PostgreSQL: the working selection, its rights, saving and leaving,
// and the requests it refuses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBTableAccess.h"

namespace qvotest {
namespace {

// The values and the three blocks, one entry on a line of its own; a chosen entry shows its
// five right boxes in bit order.
constexpr const char* kSelAccTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "group=[$selgrp$]\ntarget=[$sv_acctgtid$]\n[groups]\n<!--gid_s-->\n"
    "g=[$opt_id$|$opt_nm$|$selected$]\n<!--gid_e-->\n[chosen]\n<!--selid_s-->\n"
    "c=[$opt_id$|$opt_nm$|$checked$|$acc_1$,$acc_2$,$acc_4$,$acc_8$,$acc_16$]\n<!--selid_e-->\n"
    "[options]\n<!--uid_s-->\no=[$opt_id$|$opt_nm$]\n<!--uid_e-->\n[tail]\n</body></html>\n";

// Every request of these tests starts with this query; Press adds "&<button>=1", so pressing add
// for a group sends "pg=cdbselacc&s_acc_p=1&ds_optid=<group id>".
constexpr const char* kPage = "pg=cdbselacc";

// Shift_JIS labels of the rights text.
const std::string kSee = "\x8e\x51\x8f\xc6";
const std::string kAdd = "\x92\xc7\x89\xc1";
const std::string kModify = "\x95\xcf\x8d\x58";
const std::string kDelete = "\x8d\xed\x8f\x9c";
const std::string kDelimiter = "\x81\x45";
const std::string kAllUsers = "\x91\x53\x83\x86\x81\x5b\x83\x55\x81\x5b";

// The lines of one block of the page, in order.
std::vector<std::string> Lines(const std::string& page, const std::string& block,
                               const std::string& next) {
  // The block runs from its own "[name]\n" header up to the next block's header, so every line in
  // between is taken as one entry, the last one ending with the newline before "[next]".
  const std::string lines = Between(page, "[" + block + "]\n", "[" + next + "]");
  std::vector<std::string> found;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    found.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  return found;
}

// The chosen entries by page id: the kind their boxes show.
std::map<std::string, int> ChosenKinds(const std::string& page) {
  std::map<std::string, int> kinds;
  for (const std::string& line : Lines(page, "chosen", "options")) {
    // The page id is everything between "c=[" and the first '|': "0" for the all-users entry, a
    // bare id for a group and "_" plus the id for a user.
    const std::string id = Between(line, "c=[", "|");
    // After the last '|' come the five boxes up to the closing ']'; "checked,checked,,,]" splits
    // at ',' and ']' into fields for bits 1, 2, 4, 8 and 16, so the kind is 1|2 = 3.
    const std::string boxes = line.substr(line.rfind('|') + 1);
    int kind = 0;
    size_t at = 0;
    for (int bit = 1; bit <= 16; bit <<= 1) {
      const size_t end = boxes.find_first_of(",]", at);
      if (boxes.substr(at, end - at) == "checked") kind |= bit;
      at = end + 1;
    }
    kinds[id] = kind;
  }
  return kinds;
}

// The shown name of each chosen entry, by page id.
std::map<std::string, std::string> ChosenNames(const std::string& page) {
  std::map<std::string, std::string> names;
  for (const std::string& line : Lines(page, "chosen", "options")) {
    // The shown name sits between the first and the second '|', so it is read correctly only while
    // the name itself holds no '|'.
    const size_t open = line.find('|') + 1;
    names[Between(line, "c=[", "|")] = line.substr(open, line.find('|', open) - open);
  }
  return names;
}

// The offered entries: page id and shown name.
std::map<std::string, std::string> Offered(const std::string& page) {
  std::map<std::string, std::string> offered;
  for (const std::string& line : Lines(page, "options", "tail")) {
    // The name is read from the first '|' up to the first ']' of the line.
    offered[Between(line, "o=[", "|")] = Between(line, "|", "]");
  }
  return offered;
}

// Each test runs once per backend value given by INSTANTIATE_TEST_SUITE_P, with a fresh table and
// fresh users.
class SelAccTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // When the base fixture has skipped the test, nothing more is set up.
    if (testing::Test::IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbselacc.html", kSelAccTemplate);
    // admin_ is the user every helper sends requests as unless another user is passed.
    admin_ = AddUser("admin2", "2");
    taro_ = AddUser("taro");
    hanako_ = AddUser("hanako");
    // taro is the only member of sales, so rights given to sales reach taro and never hanako.
    sales_ = AddGroup("sales", taro_);
    // The new table has one column; no column names are asked back, so nullptr is passed.
    table_ = AddTable("tasks", {{3, "40", "title", "1"}}, nullptr);
  }

  // The first display, opened as the table list opens it.
  std::string Open(const std::string& user = "") {
    // init=1 loads the working selection from the stored rights of sv_acctgtid, and sv_bpg names
    // the table list as the page that OK and back return to.
    return Shown(Get(std::string(kPage) + "&init=1&sv_acctgtid=" + table_ + "&sv_bpg=cdbtbllist",
                     user.empty() ? admin_ : user));
  }

  // The pop-up again, as its own redirect shows it.
  std::string Again() { return Shown(Get(kPage, admin_)); }

  // A rendered pop-up always ends with the template's "[tail]" line; anything else is reported
  // with its code and message, and the body is returned either way.
  std::string Shown(const CgiResult& result) {
    EXPECT_TRUE(Has(result.Body(), "[tail]\n"))
        << Code(result) << " " << Between(result.Body(), "msg=[", "]\n");
    return result.Body();
  }

  CgiResult Press(const std::string& button, const std::string& extra = "",
                  const std::string& user = "") {
    return Get(std::string(kPage) + "&" + button + "=1" + (extra.empty() ? "" : "&" + extra),
               user.empty() ? admin_ : user);
  }

  // A button that must show the pop-up again.
  void Apply(const std::string& button, const std::string& extra) {
    // A button that changes the working selection answers with a redirect to the bare pop-up page
    // instead of a page body.
    const CgiResult result = Press(button, extra);
    ASSERT_TRUE(Has(result.Header(), "Location: qvocdb.exe?pg=cdbselacc\n"))
        << button << " " << extra << ": " << Code(result) << " " << result.output;
  }

  // The stored rights of the table: "all:1 g:<id>:3 u:<id>:15".
  std::string Stored() {
    std::vector<CdSysDBAccessEntry> entries;
    Write([&](CdDBConnection* connection) {
      // The rights are read straight from the database, so they show what OK stored and not the
      // working selection.
      return CdSysDBLoadTableAccess(connection, kPrefix, table_.c_str(), &entries);
    });
    std::string text;
    for (const CdSysDBAccessEntry& entry : entries) {
      if (!text.empty()) text += ' ';
      // Entries appear in load order; a group id is prefixed "g:", a user id "u:", and the
      // all-users entry is written "all".
      text += entry.holder == CdSysDBAccessHolder::kAllUsers ? "all"
              : entry.holder == CdSysDBAccessHolder::kGroup  ? "g:" + entry.id
                                                             : "u:" + entry.id;
      text += ":" + std::to_string(entry.kind);
    }
    return text;
  }

  bool ReturnsToTheTableList(const CgiResult& result) const {
    // The table list is reached again with the target table preselected through sv_tid.
    return Has(result.Header(), "Location: qvocdb.exe?pg=cdbtbllist&sv_tid=" + table_ + "\n");
  }

  std::string admin_;
  std::string taro_;
  std::string hanako_;
  std::string sales_;
  std::string table_;
};

// An empty user id grants to all users, which the page shows as entry "0"; kind 3 lists two labels
// joined by kDelimiter, and kind 15 lists four.
TEST_P(SelAccTest, TheFirstDisplayStartsFromTheStoredRights) {
  Grant(table_, "", 3);
  GrantGroup(table_, sales_, 1);
  Grant(table_, taro_, 15);
  const std::string page = Open();
  EXPECT_EQ(Between(page, "target=[", "]"), table_);
  EXPECT_EQ(ChosenKinds(page),
            (std::map<std::string, int>{{"0", 3}, {sales_, 1}, {"_" + taro_, 15}}));
  const std::map<std::string, std::string> names = ChosenNames(page);
  EXPECT_EQ(names.at("0"), kAllUsers + "(" + kSee + kDelimiter + kAdd + ")");
  EXPECT_EQ(names.at(sales_), "sales(" + kSee + ")");
  EXPECT_EQ(names.at("_" + taro_),
            "taro(" + kSee + kDelimiter + kAdd + kDelimiter + kModify + kDelimiter + kDelete + ")");

  // Later round trips show the working selection, not what the tables hold meanwhile.
  Grant(table_, hanako_, 1);
  // Without init the page keeps the working selection loaded earlier, so the grant to hanako made
  // meanwhile is not shown.
  EXPECT_EQ(ChosenKinds(Again()).count("_" + hanako_), 0U);
  // Opening again with init reloads from the tables and picks the new grant up.
  EXPECT_EQ(ChosenKinds(Open()).count("_" + hanako_), 1U);
}

// Each toggle button flips the bits in its number: s_acc_12 flips 4 and 8, so 3 becomes 15 and
// then 3 again, and s_acc_16 turns 3 into 19.
TEST_P(SelAccTest, AddRemoveAndToggleChangeTheWorkingSelection) {
  Open();
  const std::string taro = "_" + taro_;
  const struct {
    const char* what;
    std::string button;
    std::string extra;
    std::string entry;
    int kind;  // 0: not chosen
  } steps[] = {
      {"a group is added with see", "s_acc_p", "ds_optid=" + sales_, sales_, 1},
      {"adding it again keeps it", "s_acc_p", "ds_optid=" + sales_, sales_, 1},
      {"add toggled on", "s_acc_2", "ds_selid=" + sales_, sales_, 3},
      {"modify and delete toggled on", "s_acc_12", "ds_selid=" + sales_, sales_, 15},
      {"toggled twice restores", "s_acc_12", "ds_selid=" + sales_, sales_, 3},
      {"export toggled on", "s_acc_16", "ds_selid=" + sales_, sales_, 19},
      {"removing see removes the entry", "s_acc_1", "ds_selid=" + sales_, sales_, 0},
      {"a new entry asked with add only gets see", "s_acc_2", "ds_selid=" + taro, taro, 3},
      {"remove", "s_acc_m", "ds_selid=" + taro, taro, 0},
      {"the entry for all users is removed", "s_acc_m", "ds_selid=0", "0", 0},
      {"and added again", "s_acc_p", "ds_optid=0", "0", 1},
  };
  for (const auto& step : steps) {
    Apply(step.button, step.extra);
    // An entry missing from the chosen block counts as kind 0, which is how the steps check a
    // removal.
    const std::map<std::string, int> kinds = ChosenKinds(Again());
    const auto found = kinds.find(step.entry);
    EXPECT_EQ(found == kinds.end() ? 0 : found->second, step.kind) << step.what;
  }
}

TEST_P(SelAccTest, TheGroupChooserListsItsUsersAndAllUsersForZero) {
  Open();
  // Choosing a group offers that group itself plus its members, here sales and taro.
  Apply("s_chg", "ds_gid=" + sales_);
  std::string page = Again();
  EXPECT_EQ(Between(page, "group=[", "]"), "sales");
  EXPECT_TRUE(Has(page, "g=[" + sales_ + "|sales|selected]")) << page;
  EXPECT_EQ(Offered(page),
            (std::map<std::string, std::string>{{sales_, "sales"}, {"_" + taro_, "taro"}}));

  // Group id 0 offers every user, each id prefixed with "_".
  Apply("s_chg", "ds_gid=0");
  page = Again();
  // Every user; the entry for all users is chosen already, as a new table starts with it.
  std::map<std::string, std::string> expected;
  // The expected list is built from every row of that column, each id given the "_" prefix used
  // for users.
  for (const auto& [id, name] : Column("000000000011", "COL000000004")) expected["_" + id] = name;
  EXPECT_EQ(Offered(page), expected);
}

TEST_P(SelAccTest, LongNamesAreCutToSixtyBytesWithoutSplittingACharacter) {
  // A name of 61 bytes is cut to 60 bytes and marked with "..".
  SetValue("000000000011", taro_, "COL000000004", std::string(61, 'a').c_str());
  // Here the last two bytes form one character, so a cut at 60 would split it; the cut falls at 59
  // instead.
  SetValue("000000000011", hanako_, "COL000000004", (std::string(59, 'b') + "\x82\xa0").c_str());
  Open();
  Apply("s_chg", "ds_gid=0");
  const std::map<std::string, std::string> offered = Offered(Again());
  EXPECT_EQ(offered.at("_" + taro_), std::string(60, 'a') + "..");
  EXPECT_EQ(offered.at("_" + hanako_), std::string(59, 'b') + "..");
}

TEST_P(SelAccTest, OkStoresTheSelectionAndItsMembersMayReadTheTable) {
  Open();
  Apply("s_acc_m", "ds_selid=0");
  // sales gets kind 1 on add, and the toggle of bit 16 then makes it 17, the only entry left once
  // all users is removed.
  Apply("s_acc_p", "ds_optid=" + sales_);
  Apply("s_acc_16", "ds_selid=" + sales_);
  EXPECT_TRUE(ReturnsToTheTableList(Press("s_ok")));
  EXPECT_EQ(Stored(), "g:" + sales_ + ":17");

  // taro reads the table through his membership in sales, while hanako, with no entry, is refused
  // with -20025.
  EXPECT_TRUE(Has(Page("pg=cdbdatalist&sv_c_tid=" + table_, taro_), "table=[" + table_ + "]"));
  EXPECT_EQ(Code(Get("pg=cdbdatalist&sv_c_tid=" + table_, hanako_)), "-20025");

  Open();
  Apply("s_acc_p", "ds_optid=0");
  // Back leaves without storing, so the all-users entry added just before is never saved.
  EXPECT_TRUE(ReturnsToTheTableList(Press("s_back")));
  EXPECT_EQ(Stored(), "g:" + sales_ + ":17");
}

TEST_P(SelAccTest, BadRequestsAreRefusedAndChangeNothing) {
  Open();
  Apply("s_acc_p", "ds_optid=" + sales_);
  // Only the working selection has changed so far; nothing has been stored.
  const std::string before = Stored();
  // "%27" decodes to an apostrophe, so the id arrives as 1'or'1 and is refused as a bad id.
  const std::string quote = "1%27or%271";
  // Thirteen digits is one longer than the twelve-digit ids used elsewhere, and it is refused as
  // too long.
  const std::string long_id(13, '1');
  const struct {
    std::string query;
    std::string user;
    const char* code;
  } refused[] = {
      {"s_acc_32=1&ds_selid=" + sales_, admin_, "-20013"},
      {"s_acc_x=1&ds_selid=" + sales_, admin_, "-20013"},
      {"s_acc_-1=1&ds_selid=" + sales_, admin_, "-20013"},
      {"s_acc_p=1&ds_optid=" + quote, admin_, "-1109"},
      {"s_acc_p=1&ds_optid=" + long_id, admin_, "-1108"},
      {"s_acc_p=1&ds_optid=_" + long_id, admin_, "-1108"},
      {"s_acc_2=1&ds_selid=_" + quote, admin_, "-1109"},
      {"s_acc_m=1&ds_selid=" + quote, admin_, "-1109"},
      {"s_chg=1&ds_gid=" + quote, admin_, "-1109"},
      {"s_chg=1&ds_gid=" + long_id, admin_, "-1108"},
      {"s_acc_p=1&ds_optid=999999999999", admin_, "-20031"},
      {"s_acc_2=1&ds_selid=_999999999999", admin_, "-20031"},
      {"s_ok=1", taro_, "-20025"},
      {"s_acc_p=1&ds_optid=0", taro_, "-20025"},
      {"init=1&sv_acctgtid=" + table_, taro_, "-20025"},
  };
  for (const auto& c : refused) {
    const CgiResult result = Get(std::string(kPage) + "&" + c.query, c.user);
    EXPECT_EQ(Code(result), c.code) << c.query << ": " << result.output;
  }
  // After all the refusals, the working selection still holds the all-users entry from Open and
  // the added sales entry.
  EXPECT_EQ(ChosenKinds(Again()), (std::map<std::string, int>{{"0", 1}, {sales_, 1}}));
  EXPECT_EQ(Stored(), before);

  // A target that is no id, no user table or missing refuses the pop-up.
  const struct {
    std::string target;
    const char* code;
  } targets[] = {{quote, "-1109"}, {long_id, "-1108"}, {"000000000011", "-1106"}, {"", "-20013"}};
  for (const auto& c : targets) {
    const CgiResult result = Get(std::string(kPage) + "&init=1&sv_acctgtid=" + c.target, admin_);
    EXPECT_EQ(Code(result), c.code) << c.target << ": " << result.output;
  }
}

// Every test is run against both backends by name.
INSTANTIATE_TEST_SUITE_P(Backends, SelAccTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
