// Every action of the data screens checks the user's right on the server, whatever the page
// showed: a table of (access kind, action) pairs run as a browser would send them.

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataListFixture.h"

namespace qvotest {
namespace {

// The kinds tried: nothing, see, see and add, see and modify, see and delete, export alone,
// see and export.
constexpr int kKinds[] = {0, 1, 3, 5, 9, 16, 17};

// The kinds that grant reading, adding, modifying, deleting and exporting.
constexpr const char* kReaders = "1 3 5 9 17";
constexpr const char* kAdders = "3";
constexpr const char* kModifiers = "5";
constexpr const char* kDeleters = "9";
// Exporting writes the rows of the list, so it needs reading as well as its own bit.
constexpr const char* kExporters = "17";

std::set<int> Kinds(const char* list) {
  std::set<int> kinds;
  std::istringstream in(list);
  for (int kind = 0; in >> kind;) kinds.insert(kind);
  return kinds;
}

// What one action needs: the row it works on, the user who sends it.
struct Target {
  std::string table;
  std::string row;
  std::string user;
};

class RightsTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (testing::Test::IsSkipped()) return;
    table_ = AddTable("orders", {{3, "10", "name", "1"}, {3, "10", "note", "2"}}, &names_);
    Grant(table_, "", 0);
  }

  // The rows of the table with their names, to see that a refused action changed nothing.
  std::map<std::string, std::string> Rows() { return Column(table_, names_[0]); }

  // The entry form posted with every field.
  std::string EntryForm(const Target& t, const std::string& button) {
    return "pg=cdbdataentry&ds_tid=" + t.table + "&sv_bpg=cdbdatalist&sv_cdbid=" + t.row + "&" +
           button + "=1&sv_" + names_[0] + "=changed&sv_" + names_[1] + "=x";
  }

  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(RightsTest, EveryActionChecksItsRightOnTheServer) {
  struct Action {
    const char* name;
    const char* granted_to;  // the kinds that may do it
    std::function<std::string(const Target&)> query;
  };
  const Action actions[] = {
      {"open the list", kReaders,
       [](const Target& t) { return "pg=cdbdatalist&init=1&sv_c_tid=" + t.table; }},
      {"save in the list", kModifiers,
       [&](const Target& t) {
         return "pg=cdbdatalist&sv_c_tid=" + t.table + "&ds_hID=" + t.row + "&ds_" + names_[1] +
                "_" + t.row + "=y&s_mod=x";
       }},
      {"delete in the list", kDeleters,
       [](const Target& t) {
         return "pg=cdbdatalist&sv_c_tid=" + t.table + "&sv_selarea=2&ds_cdbchkid=" + t.row +
                "&s_del=x&confirm=1";
       }},
      {"open a row", kReaders,
       [](const Target& t) {
         return "pg=cdbdataentry&init=1&ds_tid=" + t.table + "&sv_cdbid=" + t.row;
       }},
      {"open a new row", kAdders,
       [](const Target& t) { return "pg=cdbdataentry&init=1&ds_tid=" + t.table; }},
      {"add a row", kAdders,
       [&](const Target& t) {
         return EntryForm({t.table, "", t.user}, "s_ok");
       }},
      {"change a row", kModifiers, [&](const Target& t) { return EntryForm(t, "s_ok"); }},
      {"copy a row", kAdders, [&](const Target& t) { return EntryForm(t, "s_copy"); }},
      {"open the copy form", kAdders,
       [](const Target& t) {
         return "pg=cdbdatacpyentry&init=1&ds_tid=" + t.table + "&sv_cdbid=" + t.row;
       }},
      {"open the search form", kReaders,
       [](const Target& t) { return "pg=cdbsearch&init=1&ds_tid=" + t.table; }},
      {"search", kReaders,
       [&](const Target& t) {
         return "pg=cdbsearch&ds_tid=" + t.table + "&sv_" + names_[0] + "=x&s_ok=1";
       }},
      {"open the saved searches", kReaders,
       [](const Target& t) { return "pg=cdbviewlist&sv_c_tid=" + t.table; }},
      {"open a new saved search", kReaders,
       [](const Target& t) { return "pg=cdbviewentry&init=1&sv_tid=" + t.table; }},
      {"choose the list's columns", kReaders,
       [](const Target& t) { return "pg=cdbhlistcolsettmp&init=1&ds_tid=" + t.table; }},
      {"open the import", kReaders,
       [](const Target& t) { return "pg=cdbimp&init=1&ds_tid=" + t.table; }},
      {"export", kExporters, [](const Target& t) { return "pg=cdbexp&init=1&ds_tid=" + t.table; }},
      {"delete a row", kDeleters, [&](const Target& t) { return EntryForm(t, "s_del"); }},
  };
  int number = 0;
  for (int kind : kKinds) {
    const std::string user = AddUser("user" + std::to_string(++number));
    Grant(table_, user, kind);
    for (const Action& action : actions) {
      // A row of its own, so that an allowed delete leaves the next action its row.
      const Target target{table_, AddRows(table_, {{{names_[0], "kept"}}})[0], user};
      const std::string label = std::string(action.name) + ", kind " + std::to_string(kind);
      const std::map<std::string, std::string> before = Rows();
      const CgiResult result = Get(action.query(target), user);
      ASSERT_EQ(result.exit_code, 0) << label;
      if (Kinds(action.granted_to).count(kind) != 0) {
        EXPECT_EQ(Code(result), "(none)") << label << ": " << result.output;
        continue;
      }
      EXPECT_EQ(Code(result), "-20025") << label << ": " << result.output;
      EXPECT_EQ(Rows(), before) << label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, RightsTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
