// The display setting (cdbsysdispset): the rows per page of the custom database's lists, on
// SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DataListFixture.h"

namespace qvotest {
namespace {

// The template the tests write for the page: it shows the stored rows per page between "maxrow=["
// and "]", which Between reads back.
constexpr const char* kDispSetTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "maxrow=[$cdbmaxrow$]\n[tail]\n</body></html>\n";
// Serves as both the table ID and the row ID of the setting row that Stored reads and
// MissingRowIsInserted removes.
constexpr const char* kSetting = "000000000061";
constexpr const char* kRowsColumn = "COL000000099";

class DispSetTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    // The template must be in the install's qvopage folder before any cdbsysdispset page is
    // requested.
    WriteFile(install_->home() + "/qvopage/qvocdbdispset.html", kDispSetTemplate);
    admin_ = AddUser("hanako", "2");
  }

  // The stored rows per page by row ID.
  std::map<std::string, std::string> Stored() { return Column(kSetting, kRowsColumn); }

  std::string admin_;
};

TEST_P(DispSetTest, SavedValueIsStoredShownAndPagesTheDataList) {
  // Before any save the setting row holds 100, and the page shows it.
  EXPECT_EQ(Between(Page("pg=cdbsysdispset", admin_), "maxrow=[", "]"), "100");
  // A valid save redirects to the system menu instead of rendering the page again.
  const CgiResult saved = Get("pg=cdbsysdispset&cdbmaxrow=2&s_ok=OK", admin_);
  EXPECT_TRUE(Has(saved.Header(), "Location: qvo.exe?pg=sysrmenu")) << saved.Header();
  EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{kSetting, "2"}}));
  EXPECT_EQ(Between(Page("pg=cdbsysdispset", admin_), "maxrow=[", "]"), "2");

  const std::string table = AddTable("items", {{kCdColumnText, "20", "name", "1"}}, nullptr);
  // With 2 rows per page, these three rows fill a first page of 2, while hitnum still counts all
  // 3.
  AddRows(table, {{{"COL000000001", "a"}}, {{"COL000000001", "b"}}, {{"COL000000001", "c"}}});
  const std::string page = Page("pg=cdbdatalist&init=1&sv_c_tid=" + table, admin_);
  EXPECT_EQ(FirstCells(page).size(), 2u) << page;
  EXPECT_EQ(Between(page, "hitnum=[", "]"), "3");
}

TEST_P(DispSetTest, MissingRowIsInserted) {
  RemoveRows(kSetting, {kSetting});
  // Without the row the page shows an empty value, and the save below inserts the row instead of
  // failing.
  EXPECT_EQ(Between(Page("pg=cdbsysdispset", admin_), "maxrow=[", "]"), "");
  EXPECT_TRUE(Has(Get("pg=cdbsysdispset&cdbmaxrow=1000&s_ok=OK", admin_).Header(),
                  "Location: qvo.exe?pg=sysrmenu"));
  EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{kSetting, "1000"}}));
}

TEST_P(DispSetTest, ValueThatIsNotARowCountIsRefused) {
  // Each value here is refused, including 1001, "+5" and "2.5"; 2 and 1000 are accepted in the
  // other tests.
  for (const char* value : {"0", "-5", "abc", "1e3", "", "1001", "99999", "%2B5", "2.5"}) {
    const CgiResult result =
        Get(std::string("pg=cdbsysdispset&cdbmaxrow=") + value + "&s_ok=OK", admin_);
    EXPECT_EQ(Code(result), "-24003") << value << ": " << result.Body();
    // A refused value leaves the stored 100 untouched.
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{kSetting, "100"}})) << value;
  }
}

TEST_P(DispSetTest, OnlyFullAdministratorsReachThePage) {
  struct Case {
    const char* level;
    const char* status;
  };
  // Level 0 gets -20025 and level 1 gets -10118; in both cases the setting keeps 100.
  for (const Case& c : {Case{"0", "-20025"}, Case{"1", "-10118"}}) {
    const std::string user = AddUser(std::string("user") + c.level, c.level);
    const CgiResult result = Get("pg=cdbsysdispset&cdbmaxrow=5&s_ok=OK", user);
    EXPECT_EQ(Code(result), c.status) << c.level;
  }
  EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{kSetting, "100"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DispSetTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
