/*
 * Tests the text catalogues and date formatting. Each test builds a home folder with a qvolocal.jp
 * directory, points the QVOioObjApp singleton at it with LoadConfiguration and releases it
 * afterwards. LoadCatalogue reads key=value files from that directory and GetText looks the keys
 * up. The Format functions fill one catalogue pattern with one argument, and QVOioObjMsg reads
 * numbered messages that may carry a kind prefix.
 */
#include "qvobase/QVOLocalize.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TempDir.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjMsg.h"

namespace {

// Long names, two-letter short names, and colours for Sunday and Saturday only.
const char kWeekdays[] =
    "comweeksunday=SUNDAY\ncomweekmonday=MONDAY\ncomweektuesday=TUESDAY\n"
    "comweekwednesday=WEDNESDAY\ncomweekthursday=THURSDAY\ncomweekfriday=FRIDAY\n"
    "comweeksaturday=SATURDAY\ncomweeksun=su\ncomweekmon=mo\ncomweektue=tu\ncomweekwed=we\n"
    "comweekthu=th\ncomweekfri=fr\ncomweeksat=sa\ncomweekcolorsun=red\ncomweekcolorsat=blue\n";

class LocalizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(home_.File("qvolocal.jp").c_str(), 0700), 0);
    app_ = QVOioObjApp::Instance();
    ASSERT_NE(app_, nullptr);
    ASSERT_EQ(app_->LoadConfiguration(home_.path().c_str()), kNUOk);
  }
  void TearDown() override { QVOioObjApp::Release(); }
  void WriteCatalogue(const std::string& name, const std::string& text) {
    qvotest::WriteFile(home_.File("qvolocal.jp/" + name), text);
  }

  qvotest::TempDir home_;
  QVOioObjApp* app_ = nullptr;
};

TEST_F(LocalizeTest, EarlierCatalogueWins) {
  WriteCatalogue("com", "shared=from com\ncomonly=c\n");
  WriteCatalogue("qvocdb", "shared=from qvocdb\ncdbonly=q\n");
  EXPECT_EQ(GetText("shared"), nullptr);  // nothing loaded yet
  ASSERT_EQ(LoadCatalogue("com"), kNUOk);
  ASSERT_EQ(LoadCatalogue("version"), kNUOk);  // missing file is fine
  ASSERT_EQ(LoadCatalogue("qvocdb"), kNUOk);
  // The key is in both files, and the value from the file loaded first is kept, so later
  // catalogues only add keys.
  EXPECT_STREQ(GetText("shared"), "from com");
  EXPECT_STREQ(GetText("cdbonly"), "q");
  EXPECT_EQ(GetText("absent"), nullptr);
  // A null catalogue name is refused with kQVOErrArgument.
  EXPECT_EQ(LoadCatalogue(nullptr), kQVOErrArgument);
}

TEST_F(LocalizeTest, WeekdayNamesAreLocalised) {
  WriteCatalogue("com", std::string(kWeekdays) +
                            "short=%a %Y/%m/%d\nlong=%A, %d\nboth=%a %A\nnoday=%Y\n"
                            "stamp=%Y-%m-%d %H:%M:%S\n");
  ASSERT_EQ(LoadCatalogue("com"), kNUOk);
  struct Case {
    const char* key;
    const char* date;
    const char* expected;
  };
  // An absent key or an empty date gives an empty string. In "both" the long weekday name is left
  // unlocalised.
  const Case cases[] =
      {
          {"short", "20241227", "fr 2024/12/27"},  // Friday
          {"long", "20241227", "FRIDAY, 27"},
          {"both", "20241229", "su Sunday"},  // only the first name found is replaced
          {"noday", "20241229", "2024"},
          {"absent", "20241229", ""},
          {"short", "", ""},
      };
  for (const Case& c : cases) {
    NUString out;
    ASSERT_EQ(FormatDate(c.key, c.date, &out), kNUOk);
    EXPECT_STREQ(out.CStr(), c.expected) << c.key << " " << c.date;
  }
  NUString out;
  ASSERT_EQ(FormatDateTime("stamp", "20241227093005", &out), kNUOk);
  EXPECT_STREQ(out.CStr(), "2024-12-27 09:30:05");
  // Weekday numbers start at 0 for Sunday, so 5 is Friday and 7 is out of range. Only Saturday and
  // Sunday have colours, so a Friday date gives null.
  EXPECT_STREQ(GetWeekdayName(5), "FRIDAY");
  EXPECT_STREQ(GetWeekdayShortName(0), "su");
  EXPECT_EQ(GetWeekdayName(7), nullptr);
  EXPECT_STREQ(GetWeekdayColor("20241228"), "blue");
  EXPECT_EQ(GetWeekdayColor("20241227"), nullptr);
}

TEST_F(LocalizeTest, WithoutCatalogueDatesAreCopied) {
  NUString out;
  ASSERT_EQ(FormatDate("short", "20241227", &out), kNUOk);
  // With no catalogue loaded, FormatDate copies the raw date and weekday names are null.
  EXPECT_STREQ(out.CStr(), "20241227");
  EXPECT_EQ(GetWeekdayName(1), nullptr);
}

TEST_F(LocalizeTest, FormatsTakeExactlyTheirOneArgument) {
  WriteCatalogue("com", std::string(kWeekdays) +
                            "text=[%s]\nwidth=[%-4s]\nnumber=%05d items\npercent=100%% %d\n"
                            "two=%s and %s\nwrong=%d\nwrite=%n\nday=(%s)\n");
  ASSERT_EQ(LoadCatalogue("com"), kNUOk);
  struct Case {
    const char* key;
    bool number;
    const char* expected;
  };
  // A pattern must hold exactly one conversion of the matching kind, %s for text and %d for
  // numbers, with flags and width allowed and %% as a literal. Two conversions, a mismatch, %n, or
  // a number given to a %s pattern all give empty output.
  const Case cases[] = {
      {"text", false, "[abc]"},     {"width", false, "[abc ]"}, {"number", true, "00042 items"},
      {"percent", true, "100% 42"}, {"two", false, ""},         {"wrong", false, ""},
      {"write", false, ""},         {"text", true, ""},         {"absent", false, ""},
  };
  for (const Case& c : cases) {
    NUString out;
    ASSERT_EQ(c.number ? FormatNumber(c.key, 42, &out) : FormatText(c.key, "abc", &out), kNUOk);
    EXPECT_STREQ(out.CStr(), c.expected) << c.key;
  }
  NUString out;
  // A result too long to fit is dropped whole, not cut short.
  ASSERT_EQ(FormatText("text", std::string(9000, 'x').c_str(), &out), kNUOk);
  EXPECT_STREQ(out.CStr(), "");  // 8192 bytes or more
  // FormatWeekday fills the %s with the short name of the date's weekday.
  ASSERT_EQ(FormatWeekday("day", "20241227", &out), kNUOk);
  EXPECT_STREQ(out.CStr(), "(fr)");
}

TEST_F(LocalizeTest, LocalizeWeekdayRespectsSizeAndRest) {
  WriteCatalogue("com", kWeekdays);
  ASSERT_EQ(LoadCatalogue("com"), kNUOk);
  NUString text;
  ASSERT_EQ(text.Assign("Mon Sun"), kNUOk);
  LocalizeWeekday(&text, 100);
  EXPECT_STREQ(text.CStr(), "Mon su");  // Sunday is tried first
  ASSERT_EQ(text.Assign("Sat"), kNUOk);
  LocalizeWeekday(&text, 3);  // "sa" and its zero do not fit below size - 1
  EXPECT_STREQ(text.CStr(), "Sat");
  // With 4096 bytes after the name, "Sat" is left unchanged rather than becoming "sa".
  ASSERT_EQ(text.Assign(("Sat" + std::string(4096, 'x')).c_str()), kNUOk);
  LocalizeWeekday(&text, 10000);
  EXPECT_EQ(text.Str().substr(0, 3), "Sat");
}

TEST_F(LocalizeTest, MessagesGiveTextAndKind) {
  // A value that begins with a letter and a comma followed by text gives that text as the message
  // and the whole value as the kind. A value without that prefix, or with nothing after the comma,
  // is the message itself and the kind stays empty. Unknown codes give their number as the text.
  WriteCatalogue("message",
                 "-10110,E,unknown page\n-20025=W,needs an administrator\n"
                 "-10011=session expired\n-5=E,\n");
  // The first line has no "=" and is ignored.
  QVOioObjMsg messages;
  struct Case {
    int code;
    const char* text;
    const char* kind;
  };
  const Case cases[] = {
      {-20025, "needs an administrator", "W,needs an administrator"},
      {-10011, "session expired", ""},
      {-10110, "-10110", ""},
      {-5, "E,", ""},
      {-10110, "-10110", ""},  // the number was kept as the entry
  };
  for (const Case& c : cases) {
    NUString text;
    NUString kind;
    messages.GetMessage(c.code, &text, &kind);
    EXPECT_STREQ(text.CStr(), c.text) << c.code;
    EXPECT_STREQ(kind.CStr(), c.kind) << c.code;
  }
}

TEST_F(LocalizeTest, MissingMessageCatalogueGivesNumbers) {
  // The language "xx" points at qvolocalxx in the home folder, which does not exist, so every
  // lookup gives the code as text and an empty kind.
  QVOioObjMsg messages("xx");
  NUString directory;
  ASSERT_EQ(messages.GetDirectory(&directory), kNUOk);
  EXPECT_EQ(directory.Str(), home_.path() + "/qvolocalxx");
  NUString text;
  NUString kind;
  messages.GetMessage(-10110, &text, &kind);
  EXPECT_STREQ(text.CStr(), "-10110");
  EXPECT_STREQ(kind.CStr(), "");
}

}  // namespace
