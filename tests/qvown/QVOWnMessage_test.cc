/*
 * Checks the store-name rule and the message screen. The screen tests share one SQLite
 * installation made once per suite, with users of three levels, a module colour, fixture templates
 * and extra catalogue lines, so every case reads the same settings. Each case starts an
 * application for a query and user, runs the screen for a status through Show with stdout
 * captured, and cuts values out of the page with Between at the marks MessageTemplate prints.
 * Expected values come from the query (HiddenCopies), the installation's catalogue text or the
 * application's log detail.
 */
#include "qvown/QVOWnMessage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CgiHarness.h"
#include "CgiTestSupport.h"
#include "ScreenTestSupport.h"
#include "TempDir.h"
#include "cddb/CdSysDBDynamic.h"
#include "qvoapp/QVOApp.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnStatus.h"

namespace {

using qvotest::Installation;
using qvotest::ScreenApp;
using qvotest::StdoutCapture;

// As the cases pin it, a store name is an optional single leading '-', at least one digit, then
// only trailing blanks or tabs, at most 25 characters counting the sign; null and empty pass, so a
// request without a store name is not refused.
TEST(QVOWnMessageTest, StoreNameCheck) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Boundary pair: 25 digits pass and 26 fail, and the sign counts toward the 25, so "-" plus 24
  // digits is the longest signed name.
  const std::string longest(25, '7');
  const std::string too_long(26, '7');
  const std::string longest_signed = "-" + std::string(24, '7');
  const Case cases[] = {
      {nullptr, true},
      {"", true},
      {"42", true},
      {"-42", true},
      {"42 ", true},
      {"42\t", true},
      {"0", true},
      {longest.c_str(), true},
      {longest_signed.c_str(), true},
      {too_long.c_str(), false},
      {"-", false},
      {" 42", false},
      {"4 2", false},
      {"42a", false},
      {"+42", false},
      {"--4", false},
      {"../x", false},
      {"4.2", false},
  };
  // A null name is streamed as "(null)" because inserting a null char pointer into a stream is
  // undefined.
  for (const Case& c : cases) {
    EXPECT_EQ(QVOWnIsStoreName(c.name), c.valid) << (c.name != nullptr ? c.name : "(null)");
  }
}

// Message kinds of the fixture's catalogue lines (the installation's own catalogue has
// no "c", "R" or "P" entries).
constexpr int kBackConfirm = 20101;
// Each value must match a line appended to the catalogue in SetUpTestSuite; this "R" kind picks
// qvomsgconfirm2.html even on a menu page.
constexpr int kReconfirm = 20102;
// The "P" kind is shown with the error template.
constexpr int kPrinted = -20991;
// One %s: the message argument takes its place.
constexpr int kOneArgument = -20992;
// A %d beside the %s: the text is shown unformatted.
constexpr int kNumberFormat = -20993;
// "%%" with one %s: formatted, so the page shows a single %.
constexpr int kPercent = -20994;
// Two %s: shown unformatted.
constexpr int kTwoArguments = -20995;

// Every template the screen can choose, plus "own.html" as a given page; SetUpTestSuite overwrites
// each with MessageTemplate so the page names the template it came from.
const char* const kTemplates[] = {
    "qvomsgwarn.html",     "qvomsgerr.html",     "qvomsgconfirm.html",     "qvomsgconfirm2.html",
    "qvomsgwarnmenu.html", "qvomsgerrmenu.html", "qvomsgconfirmmenu.html", "own.html",
};

// A message template that names itself and shows each value on a line of its own; the
// confirmation templates have the input marks, the others the detail marks, and "own.html"
// has both.
std::string MessageTemplate(const std::string& name) {
  // "own.html" counts as both kinds, so one given page serves confirmation and warning cases
  // alike.
  const bool own = name == "own.html";
  const bool confirm = own || name.find("confirm") != std::string::npos;
  std::string text = "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n";
  text += "</head><body>\ntemplate=[" + name + "]\ncno=[$cno$]\nmsg=[$msg$]\n";
  text += "msgadd=[$msgadd$]\ncancel=[$cancelhref$]\ncode=[$msgcode$]\n";
  // The bracketed lines around each mark pair let Between cut out exactly what the screen inserted
  // there.
  if (confirm) text += "[inputs]\n<!--input_s-->\n<!--input_e-->\n[/inputs]\n";
  if (own || !confirm) text += "[detail]\n<!--dmsg_s-->\n<!--dmsg_e-->\n[/detail]\n";
  return text + "</body></html>\n";
}

// The text of the page between two markers, or "(none)".
std::string Between(const std::string& page, const std::string& open, const std::string& close) {
  // The close marker is searched only after the open one; for "a=[x]\n" with "a=[" and "]\n" the
  // result is "x". A missing marker gives "(none)", which differs from an empty value.
  const size_t start = page.find(open);
  if (start == std::string::npos) return "(none)";
  const size_t end = page.find(close, start + open.size());
  if (end == std::string::npos) return "(none)";
  return page.substr(start + open.size(), end - start - open.size());
}

// The hidden copies of a query whose names and values need no decoding.
std::string HiddenCopies(const std::string& query) {
  std::string lines;
  size_t at = 0;
  // Runs while at is at most the size, so a last pair with an empty value still gets its line:
  // "pg=x&tmpnm=" gives two lines, the second with value "".
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t equals = pair.find('=');
    lines += "<INPUT type=\"hidden\" name=\"" + pair.substr(0, equals) + "\" value=\"" +
             pair.substr(equals + 1) + "\">\n";
    at = end + 1;
  }
  return lines;
}

// One SQLite installation for the suite: the module of "cdb" pages has colour 5, the
// message templates are the fixture's, and the catalogue has entries for every kind.
class QVOWnMessageScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    install_ = new Installation("sqlite");
    ASSERT_TRUE(install_->ok()) << install_->error();
    // One user per level; the ids are kept in user_ids_ for the tests to sign in with.
    for (const char* level : {"0", "1", "2"}) {
      user_ids_[level] = install_->AddUser(std::string("level") + level, level);
    }
    ASSERT_TRUE(install_->ok()) << install_->error();
    std::unique_ptr<CdDBConnection> connection;
    ASSERT_EQ(install_->Connect(&connection), 0);
    // Sets colour 5 on the module record of "cdb" pages; cases that open that record expect cno
    // "05", those that open none "09".
    CdSysDBDynamic modules(kCdDBTablePrefix, connection->Dialect(), nullptr, "000000000014");
    ASSERT_EQ(modules.SetStrValue("COL000000002", "5"), 0);
    ASSERT_EQ(modules.ModifyRecord(connection.get(), "ID", "000000000003"), 0);
    ASSERT_EQ(connection->Commit(), 0);
    connection.reset();
    QVOioObjApp::Release();
    const std::string home = install_->home();
    for (const char* name : kTemplates) {
      qvotest::WriteFile(home + "/qvopage/" + name, MessageTemplate(name));
    }
    // Appends the fixture's kinds to the installation's catalogue; the file keeps "%%" as written,
    // which the -20994 case expects shown as one %.
    const std::string catalogue = home + "/qvolocal.jp/message";
    qvotest::WriteFile(catalogue, qvotest::ReadFile(catalogue) +
                                      "20101=c,Go back?\n20102=R,Confirm again?\n"
                                      "-20991=P,Printed failure\n-20992=W,Table %s is missing\n"
                                      "-20993=W,%d rows of %s\n-20994=W,100%% of %s\n"
                                      "-20995=W,%s and %s\n");
  }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }

  static std::string Home() { return install_->home(); }

  // Runs the message screen of a status in a run of the query; *page gets the response.
  static int Show(ScreenApp* app, int status, const char* given_template, std::string* page) {
    StdoutCapture capture;
    int rc = 0;
    if (given_template != nullptr) {
      QVOWnMessage screen(app, status, given_template);
      rc = screen.Run();
    } else {
      QVOWnMessage screen(app, status);
      rc = screen.Run();
    }
    *page = capture.Finish();
    return rc;
  }

  static Installation* install_;
  // The ids of a user of each level ("0", "1", "2").
  static std::map<std::string, std::string> user_ids_;
};

Installation* QVOWnMessageScreenTest::install_ = nullptr;
std::map<std::string, std::string> QVOWnMessageScreenTest::user_ids_;

TEST_F(QVOWnMessageScreenTest, KindChoosesTemplateCancelLinkAndBody) {
  struct Case {
    const char* label;
    const char* query;
    const char* given_template;  // null: the one-argument constructor
    const char* link_page;       // the application's message link page, or null
    const char* tmpl;
    const char* cancel;
    const char* cno;
    int status;
    bool hidden;  // hidden copies, else the detail
  };
  // The cases pin these rules: confirmation kinds copy the query into hidden inputs and cancel to
  // the page's own query, "&" escaped and an empty tmpnm dropped; kBackConfirm cancels through
  // history.back; menu pages pick the menu template; a given template is used except for errors;
  // warnings and errors cancel nowhere unless the application has a link page.
  const Case cases[] = {
      {"confirm", "pg=cdbdatalist&tmpnm=42", nullptr, nullptr, "qvomsgconfirm.html",
       "qvocdb.exe?pg=cdbdatalist&amp;tmpnm=42", "05", 20000, true},
      {"confirm, empty tmpnm", "pg=cdbdatalist&tmpnm=", nullptr, nullptr, "qvomsgconfirm.html",
       "qvocdb.exe?pg=cdbdatalist", "05", 20000, true},
      {"confirm on a menu page", "pg=cdbmenutbl", nullptr, nullptr, "qvomsgconfirmmenu.html",
       "qvocdb.exe?pg=cdbmenutbl", "05", 20000, true},
      {"confirm on a page of no module", "pg=nosuchpage", nullptr, nullptr, "qvomsgconfirm.html",
       "qvocdb.exe?pg=nosuchpage", "09", 20000, true},
      {"confirm with history", "pg=cdbdatalist&tmpnm=42", nullptr, nullptr, "qvomsgconfirm.html",
       "javascript:history.back();", "05", kBackConfirm, true},
      {"confirm again", "pg=cdbdatalist&tmpnm=-7", nullptr, nullptr, "qvomsgconfirm2.html",
       "qvocdb.exe?pg=cdbdatalist&amp;tmpnm=-7", "05", kReconfirm, true},
      {"confirm again on a menu page", "pg=cdbmenutbl", nullptr, nullptr, "qvomsgconfirm2.html",
       "qvocdb.exe?pg=cdbmenutbl", "05", kReconfirm, true},
      {"own confirmation page", "pg=cdbsystbllist", "own.html", nullptr, "own.html",
       "qvocdb.exe?pg=cdbsystbllist", "05", 24000, true},
      {"own confirmation without a page", "pg=cdbsystbllist", nullptr, nullptr,
       "qvomsgconfirm.html", "qvocdb.exe?pg=cdbsystbllist", "05", 24000, true},
      {"own confirmation on a menu page", "pg=cdbmenutbl", "own.html", nullptr, "own.html",
       "qvocdb.exe?pg=cdbmenutbl", "05", 24000, true},
      // Warnings and errors open no module record on ordinary pages.
      {"warning", "pg=cdbdatalist", nullptr, nullptr, "qvomsgwarn.html", "", "09", -10110, false},
      {"warning on a menu page", "pg=cdbmenutbl", nullptr, nullptr, "qvomsgwarnmenu.html", "", "05",
       -10110, false},
      {"warning with a given page", "pg=cdbdatalist", "own.html", nullptr, "own.html", "", "09",
       -10110, false},
      {"warning with a link page", "pg=cdbdatalist", nullptr, "cdbmain", "qvomsgwarn.html",
       "qvocdb.exe?pg=cdbmain", "09", -10110, false},
      {"error", "pg=cdbdatalist", nullptr, nullptr, "qvomsgerr.html", "", "09", -20018, false},
      {"error with a given page", "pg=cdbdatalist", "own.html", nullptr, "qvomsgerr.html", "", "09",
       -20018, false},
      {"error on a menu page", "pg=emlmenu", nullptr, nullptr, "qvomsgerrmenu.html", "", "10",
       -20018, false},
      {"printed error", "pg=cdbdatalist", nullptr, nullptr, "qvomsgerr.html", "", "09", kPrinted,
       false},
      {"no catalogue entry", "pg=cdbdatalist", nullptr, nullptr, "qvomsgwarn.html", "", "09",
       -29999, false},
      {"system page", "pg=systbl", nullptr, nullptr, "qvomsgerr.html", "", "01", -20018, false},
  };
  for (const Case& c : cases) {
    // Read before the run: reading the catalogue from here releases the settings object.
    const std::string catalogue_text = install_->MessageText(c.status);
    // A full administrator, who sees the detail.
    ScreenApp app(Home(), c.query, user_ids_["2"]);
    ASSERT_EQ(app.Start(), 0) << c.label << ": " << qvotest::LogText();
    if (c.link_page != nullptr) {
      ASSERT_EQ(app.MessageLinkPage().Assign(c.link_page), 0);
    }
    // A line with markup is logged before the run; warning and error cases then find it in the log
    // but no '<' in the page's detail.
    ASSERT_EQ(QVOLogLine("[%s:%d] probe=[%s]", "test", 1, "<b>"), 0);
    std::string page;
    ASSERT_EQ(Show(&app, c.status, c.given_template, &page), 0)
        << c.label << ": " << qvotest::LogText();
    // rfind from position 0 matches only at the start, so this checks the response begins with the
    // frame and sniff headers, no-store caching and the Shift_JIS content type, then the blank
    // line.
    EXPECT_EQ(page.rfind(qvotest::kFrameAndSniff + "Cache-Control: no-store\n" +
                             "Content-Type: text/html; charset=Shift_JIS\n\n",
                         0),
              0u)
        << c.label;
    EXPECT_EQ(Between(page, "code=[", "]\n"), std::to_string(c.status)) << c.label;
    EXPECT_EQ(Between(page, "template=[", "]"), c.tmpl) << c.label;
    EXPECT_EQ(Between(page, "cancel=[", "]\n"), c.cancel) << c.label;
    EXPECT_EQ(Between(page, "cno=[", "]"), c.cno) << c.label;
    EXPECT_EQ(Between(page, "msg=[", "]\n"), catalogue_text) << c.label;
    if (c.hidden) {
      // A confirmation page carries the query as hidden inputs and must not show the error detail
      // anywhere.
      EXPECT_EQ(Between(page, "[inputs]\n", "[/inputs]"), HiddenCopies(c.query)) << c.label;
      EXPECT_EQ(page.find(QVOioObjApp::Existing()->GetErrorDetail()), std::string::npos) << c.label;
    } else {
      // The detail is the run's log as it is kept: hexadecimal, so no markup gets through.
      const std::string detail = Between(page, "[detail]\n", "[/detail]");
      EXPECT_EQ(detail, QVOioObjApp::Existing()->GetErrorDetail()) << c.label;
      EXPECT_NE(qvotest::LogText().find("] probe=[<b>]"), std::string::npos) << c.label;
      EXPECT_EQ(detail.find('<'), std::string::npos) << c.label;
      EXPECT_EQ(page.find("<INPUT"), std::string::npos) << c.label;
    }
  }
}

// The detail is filled only for levels "1" and "2"; level "0" and a request without a user get an
// empty block, while the code shows for all.
TEST_F(QVOWnMessageScreenTest, DetailOnlyForAdministrators) {
  struct Case {
    const char* level;  // "": no user
    bool detail;
  };
  for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"1", true}, Case{"2", true}}) {
    // user_ids_ is not indexed for the empty level, since operator[] would add an empty key to the
    // shared map.
    ScreenApp app(Home(), "pg=cdbdatalist", *c.level == '\0' ? "" : user_ids_[c.level]);
    ASSERT_EQ(app.Start(), 0) << c.level << ": " << qvotest::LogText();
    ASSERT_EQ(QVOLogLine("[%s:%d] db=[%s]", "test", 1, "host=db.internal user=quvo"), 0);
    std::string page;
    ASSERT_EQ(Show(&app, -20018, nullptr, &page), 0) << qvotest::LogText();
    const std::string detail = Between(page, "[detail]\n", "[/detail]");
    EXPECT_EQ(detail, c.detail ? QVOioObjApp::Existing()->GetErrorDetail() : "") << c.level;
    EXPECT_EQ(Between(page, "code=[", "]\n"), "-20018") << c.level;
  }
}

// Every parameter, the repeated sv_b, s_del.x and the empty one included, is copied in query
// order; names and values are decoded, then written with <, &, " and > as numeric references, so
// "%3Cx%26%22y%22%3E" becomes "&#60;x&#38;&#34;y&#34;&#62;".
TEST_F(QVOWnMessageScreenTest, HiddenCopiesKeepEveryParameterInOrderEscaped) {
  ScreenApp app(Home(),
                "pg=cdbdatalist&sv_b=%3Cx%26%22y%22%3E&a%22%3Eb=2&sv_b=again&s_del.x=3&"
                "tmpnm=42&empty=",
                "");
  ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
  std::string page;
  ASSERT_EQ(Show(&app, 20000, nullptr, &page), 0) << qvotest::LogText();
  EXPECT_EQ(Between(page, "[inputs]\n", "[/inputs]"),
            "<INPUT type=\"hidden\" name=\"pg\" value=\"cdbdatalist\">\n"
            "<INPUT type=\"hidden\" name=\"sv_b\" value=\"&#60;x&#38;&#34;y&#34;&#62;\">\n"
            "<INPUT type=\"hidden\" name=\"a&#34;&#62;b\" value=\"2\">\n"
            "<INPUT type=\"hidden\" name=\"sv_b\" value=\"again\">\n"
            "<INPUT type=\"hidden\" name=\"s_del.x\" value=\"3\">\n"
            "<INPUT type=\"hidden\" name=\"tmpnm\" value=\"42\">\n"
            "<INPUT type=\"hidden\" name=\"empty\" value=\"\">\n");
}

// For a confirmation whose cancel link carries tmpnm, a name QVOWnIsStoreName rejects makes Run
// return kWnErrBadName and log the name without writing the template; the list covers letters, a
// path, quote and bracket, and 26 digits.
TEST_F(QVOWnMessageScreenTest, InvalidStoreNameRefusesTheConfirmation) {
  const std::string too_long = "tmpnm=" + std::string(26, '1');
  for (const std::string& tmpnm : {std::string("tmpnm=abc"), std::string("tmpnm=..%2Fx"),
                                   std::string("tmpnm=1%22%3E"), too_long}) {
    ScreenApp app(Home(), "pg=cdbdatalist&" + tmpnm, "");
    ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
    std::string page;
    EXPECT_EQ(Show(&app, 20000, nullptr, &page), kWnErrBadName) << tmpnm;
    EXPECT_NE(qvotest::LogText().find("] tmpnm=["), std::string::npos) << qvotest::LogText();
    EXPECT_EQ(page.find("cancel=["), std::string::npos) << tmpnm << ": " << page;
  }
  // The check is only for the kinds whose cancel link carries the store name.
  ScreenApp app(Home(), "pg=cdbdatalist&tmpnm=abc", "");
  ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
  std::string page;
  // A warning, and kBackConfirm whose cancel is history.back, both succeed with the same bad name.
  EXPECT_EQ(Show(&app, -10110, nullptr, &page), 0) << qvotest::LogText();
  EXPECT_EQ(Show(&app, kBackConfirm, nullptr, &page), 0) << qvotest::LogText();
}

// Text with one %s, alone or beside "%%", is formatted: the argument is HTML-escaped, its line
// breaks gain <BR> and its own % signs stay, so "<T&1>" gives "Table &lt;T&amp;1&gt; is missing".
TEST_F(QVOWnMessageScreenTest, TextIsFormattedWithTheMessageArgument) {
  struct Case {
    int status;
    const char* argument;  // null: none set
    const char* msg;
  };
  const Case cases[] = {
      {kOneArgument, "Orders", "Table Orders is missing"},
      {kOneArgument, "<T&1>", "Table &lt;T&amp;1&gt; is missing"},
      {kOneArgument, "a\nb", "Table a<BR>\nb is missing"},
      // Raised without an argument, the place stays empty.
      {kOneArgument, nullptr, "Table  is missing"},
      {kOneArgument, "%s%d%n", "Table %s%d%n is missing"},
      // Any other conversion, or more than one "%s": the text as it is.
      {kNumberFormat, "Orders", "%d rows of %s"},
      {kTwoArguments, "Orders", "%s and %s"},
      {kPercent, "Orders", "100% of Orders"},
      {-10110, "Orders", nullptr},
  };
  for (const Case& c : cases) {
    // A null msg stands for the installation's own catalogue text, used for -10110, which has no
    // fixture line.
    const std::string expected =
        c.msg != nullptr ? std::string(c.msg) : install_->MessageText(c.status);
    ScreenApp app(Home(), "pg=cdbdatalist", "");
    ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
    if (c.argument != nullptr) {
      ASSERT_EQ(app.MessageArgument().Assign(c.argument), 0);
    }
    std::string page;
    ASSERT_EQ(Show(&app, c.status, nullptr, &page), 0) << c.status << ": " << qvotest::LogText();
    EXPECT_EQ(Between(page, "msg=[", "]\n"), expected) << c.status << " / " << c.argument;
  }
}

// msgadd is the additional text, escaped with line breaks gaining <BR>, followed by the column
// name in square brackets when one is set; either part may be empty.
TEST_F(QVOWnMessageScreenTest, FailedColumnFollowsTheAdditionalText) {
  struct Case {
    const char* additional;
    const char* column;
    const char* msgadd;
  };
  const Case cases[] = {
      {"", "", ""},
      {"", "Price", "[Price]"},
      {"Too long\n", "<Name>", "Too long<BR>\n[&lt;Name&gt;]"},
      {"Checked", "", "Checked"},
  };
  for (const Case& c : cases) {
    ScreenApp app(Home(), "pg=cdbdatalist", "");
    ASSERT_EQ(app.Start(), 0) << qvotest::LogText();
    ASSERT_EQ(app.AdditionalMessage().Assign(c.additional), 0);
    ASSERT_EQ(app.MessageColumnName().Assign(c.column), 0);
    std::string page;
    ASSERT_EQ(Show(&app, -20018, nullptr, &page), 0) << qvotest::LogText();
    // The close marker is "]\ncancel" because the value itself can end in "]", as "[Price]" does.
    EXPECT_EQ(Between(page, "msgadd=[", "]\ncancel"), c.msgadd) << c.column;
  }
}

}  // namespace
