/*
 * Tests the page table of the CDB CGI program and how its Main answers a page it cannot serve.
 * QVOCdbPages hands out the whole table and QVOFindCdbPage looks a name up in it: exact rows are
 * compared first, then containment rows match the name anywhere, in table order. Main reports an
 * unserved page with kAppErrUnknownPage and writes the requested name into the error detail of the
 * QVOioObjApp singleton, which the last test reads back through Unhex.
 */
#include "mainqvocdb/QVOAppCgiCdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvoapp/QVOAppStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

TEST(QVOAppCgiCdbTest, EveryExactRowIsReachedByItsOwnName) {
  int count = 0;
  const QVOCdbPage* pages = QVOCdbPages(&count);
  // The table size is fixed here, so adding or removing a row means updating this count.
  ASSERT_EQ(count, 28);
  bool containment_seen = false;
  for (int i = 0; i < count; ++i) {
    const QVOCdbPage& page = pages[i];
    // The exact names come first: a containment row before them would shadow them.
    if (page.match == QVOPageMatch::kContains) containment_seen = true;
    EXPECT_FALSE(containment_seen && page.match == QVOPageMatch::kExact) << page.name;
    // Pointer identity: the lookup must return this very row. That fails if any earlier row also
    // matches this name, for example a containment row whose text lies inside a later row's name.
    EXPECT_EQ(QVOFindCdbPage(page.name), &page) << "row " << i << " [" << page.name << "]";
  }
}

TEST(QVOAppCgiCdbTest, PageNamesFindTheirScreens) {
  struct Case {
    const char* page;
    const char* screen;  // null: no row serves it
  };
  // Empty and null names both give the frame. "attselusersel" and "csmsearchlistcsmsel" each
  // contain two containment names, and the row listed first wins.
  const Case cases[] = {
      {"", "QVOWnFrame"},
      {nullptr, "QVOWnFrame"},
      {"cdbhd", "QVOWnCDBHead"},
      {"cdbsysdispset", "QVOWnCDBDispSet"},
      {"cdbsystbllist", "QVOWnCDBTableList"},
      {"cdbtbllist", "QVOWnCDBTableList"},
      {"cdbhlistcolset", "QVOWnCDBListColSet"},
      {"cdbhlistcolsettmp", "QVOWnCDBListColSet"},
      {"cdbdatalist", "QVOWnCDBDataList"},
      {"cdbsearchlist", "QVOWnCDBDataList"},
      {"cdbdatacpyentry", "QVOWnCDBDataEntryCopy"},
      {"cdbimp", "QVOWnCDBImp"},
      // Exact rows compare byte for byte.
      {"CDBHD", nullptr},
      {"cdbhd ", nullptr},
      {"cdbimpx", nullptr},
      {"cdbsys", nullptr},
      // Containment rows match anywhere, in table order.
      {"usersel", "QVOWnSelUser"},
      {"xxusersel2", "QVOWnSelUser"},
      {"cdbattsel", "QVOWnSelAtt"},
      {"attselusersel", "QVOWnSelUser"},
      {"csmsearchlist", "QVOWnSelSearchCSM"},
      {"csmsel", "QVOWnSelListCSM"},
      {"csmsearchlistcsmsel", "QVOWnSelSearchCSM"},
      {"csmgrpsel", "QVOWnSelCSMGroup"},
      {"cdbcsmgrpselx", "QVOWnSelCSMGroup"},
      {"attse", nullptr},
  };
  for (const Case& c : cases) {
    const QVOCdbPage* page = QVOFindCdbPage(c.page);
    const std::string label = c.page != nullptr ? c.page : "(null)";
    if (c.screen == nullptr) {
      EXPECT_EQ(page, nullptr) << label;
    } else {
      // ASSERT stops the case before a null page would be dereferenced below.
      ASSERT_NE(page, nullptr) << label;
      EXPECT_STREQ(page->screen, c.screen) << label;
    }
  }
}

// Exposes the page name so that Main can be run without a request.
class TestCdbApp : public QVOAppCgiCdb {
 public:
  // SetPageName is reached only through a subclass, so the test gets its own one.
  void Page(const char* name) { SetPageName(name); }
};

// Rebuilds the error detail from its hex text, two digits per byte. A pair that starts with a
// carriage return is skipped whole, and a lone trailing digit is dropped.
std::string Unhex(const char* detail) {
  std::string text;
  for (const char* p = detail; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (p[0] == '\r') continue;
    text.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return text;
}

TEST(QVOAppCgiCdbTest, PagesWithoutAScreenAnswerUnknownPageAndLogTheName) {
  ASSERT_NE(QVOioObjApp::Instance(), nullptr);
  const std::string long_name(5000, 'q');
  // The 5000-byte name checks that the whole name reaches the log.
  for (const char* name : {"nosuchpage", "xcsmsel", long_name.c_str()}) {
    TestCdbApp app;
    app.Page(name);
    EXPECT_EQ(app.Main(), kAppErrUnknownPage) << name;
    const std::string log = Unhex(QVOioObjApp::Existing()->GetErrorDetail());
    // The log must hold the full name between "] cmd=[" and "]".
    EXPECT_NE(log.find(std::string("] cmd=[") + name + "]"), std::string::npos) << name;
    // Release then Instance gives the next name a fresh singleton whose error detail holds only
    // its own run.
    QVOioObjApp::Release();
    ASSERT_NE(QVOioObjApp::Instance(), nullptr);
  }
  QVOioObjApp::Release();
}

}  // namespace
