/*
 * Checks the page style helpers against tables of cases. They cover the scheme number picked from
 * a page name and a module colour setting, the six colours and the over colour of each scheme, the
 * module id of a page name, and the style sheet written to standard output. Scheme 9 is the result
 * whenever a number or setting cannot be used, and scheme 1 is forced for the listed system pages.
 * StyleSheet captures what the writer prints, and Has is the substring check the sheet cases rely
 * on.
 */
#include "qvown/QVOWnStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CgiTestSupport.h"

namespace {

using qvotest::StdoutCapture;

// The colour text must be a whole decimal number from 1 to 12. A leading zero is accepted, so "05"
// gives 5, but a leading blank, a trailing letter, a sign, an overflowing number, empty text or
// null all give 9. The system rule covers "sys" and "systbl" but not "cdbsystbllist", and a null
// page just follows the colour.
TEST(QVOWnStyleTest, SchemeNumberOfAPage) {
  struct Case {
    const char* page;
    const char* colour;
    int scheme;
  };
  const Case cases[] = {
      {"cdbmain", "5", 5},
      {"cdbmain", "1", 1},
      {"cdbmain", "12", 12},
      {"cdbmain", "05", 5},
      {"cdbmain", "0", 9},
      {"cdbmain", "13", 9},
      {"cdbmain", "abc", 9},
      {"cdbmain", "5x", 9},
      {"cdbmain", " 5", 9},
      {"cdbmain", "-1", 9},
      {"cdbmain", "99999999999999999999", 9},
      {"cdbmain", "", 9},
      {"cdbmain", nullptr, 9},
      {"nomodule", nullptr, 9},
      // System pages always take scheme 1, whatever the module says.
      {"sys", "5", 1},
      {"systbl", nullptr, 1},
      {"cdbsystbllist", "5", 5},
      {nullptr, "7", 7},
      {nullptr, nullptr, 9},
  };
  for (const Case& c : cases) {
    // A null const char* cannot be streamed into the failure message, so each pointer is swapped
    // for a label first.
    EXPECT_EQ(QVOWnSchemeNumber(c.page, c.colour), c.scheme)
        << (c.page != nullptr ? c.page : "(null)") << " / "
        << (c.colour != nullptr ? c.colour : "(null)");
  }
}

// Three background colours and three font colours come as one struct per scheme and are checked
// field by field, with the over colour. 0, 13 and -1 all give scheme 9's set, so both ends of the
// range fall back.
TEST(QVOWnStyleTest, ColoursOfEachScheme) {
  struct Case {
    int scheme;
    QVOWnSchemeColours colours;
    const char* over;
  };
  const Case cases[] = {
      {1, {"#cccccc", "#666666", "#f5f5f5", "#000000", "#ffffff", "#000000"}, "#f5f5f5"},
      {2, {"#f4a460", "#a52a2a", "#f5deb3", "#000000", "#ffffff", "#000000"}, "#faf0e6"},
      {3, {"#ff6666", "#dc143c", "#ffcccc", "#ffffff", "#ffffff", "#000000"}, "#fff0f5"},
      {4, {"#ffcccc", "#ff6699", "#fff0f5", "#000000", "#000000", "#000000"}, "#ffe4e1"},
      {5, {"#ffcc33", "#ff9933", "#fff8dc", "#000000", "#000000", "#000000"}, "#ffffcc"},
      {6, {"#f0e68c", "#deb887", "#fafad2", "#000000", "#000000", "#000000"}, "#fff8dc"},
      {7, {"#90ee90", "#66cc99", "#f0fff0", "#000000", "#000000", "#000000"}, "#f0fff0"},
      {8, {"#99cc66", "#556b2f", "#eee8aa", "#000000", "#ffffff", "#000000"}, "#f5f5dc"},
      {9, {"#408080", "#004040", "#99cccc", "#ffffff", "#ffffff", "#000000"}, "#f0fff0"},
      {10, {"#3366cc", "#00008b", "#99ccff", "#ffffff", "#ffffff", "#000000"}, "#f0f8ff"},
      {11, {"#99ccff", "#6495ed", "#f0f8ff", "#000000", "#ffffff", "#000000"}, "#f0f8ff"},
      {12, {"#ccccff", "#9999ff", "#e6e6fa", "#000000", "#ffffff", "#000000"}, "#e6e6fa"},
      // Numbers outside 1 to 12 take scheme 9.
      {0, {"#408080", "#004040", "#99cccc", "#ffffff", "#ffffff", "#000000"}, "#f0fff0"},
      {13, {"#408080", "#004040", "#99cccc", "#ffffff", "#ffffff", "#000000"}, "#f0fff0"},
      {-1, {"#408080", "#004040", "#99cccc", "#ffffff", "#ffffff", "#000000"}, "#f0fff0"},
  };
  for (const Case& c : cases) {
    const QVOWnSchemeColours& got = QVOWnColours(c.scheme);
    // EXPECT_STREQ compares the text, not the pointers, so the table may hold its own copies of
    // the strings.
    EXPECT_STREQ(got.normal, c.colours.normal) << c.scheme;
    EXPECT_STREQ(got.dark, c.colours.dark) << c.scheme;
    EXPECT_STREQ(got.light, c.colours.light) << c.scheme;
    EXPECT_STREQ(got.font_normal, c.colours.font_normal) << c.scheme;
    EXPECT_STREQ(got.font_dark, c.colours.font_dark) << c.scheme;
    EXPECT_STREQ(got.font_light, c.colours.font_light) << c.scheme;
    EXPECT_STREQ(QVOWnOverColour(c.scheme), c.over) << c.scheme;
  }
}

// Seven page names map to twelve-digit module ids. The match is exact and case sensitive, so
// "xcdbmain", "CDBMAIN", the short "cd", the empty name and null all give no module.
TEST(QVOWnStyleTest, ModuleOfAPageName) {
  struct Case {
    const char* page;
    const char* module;
  };
  const Case cases[] = {
      {"emlmenu", "000000000001"},
      {"tel", "000000000002"},
      {"cdbtidx", "000000000003"},
      {"csmsel", "000000000004"},
      {"dmlx", "000000000005"},
      {"ustframe", "000000000006"},
      {"infframe", "000000000007"},
      {"cd", nullptr},
      {"xcdbmain", nullptr},
      {"CDBMAIN", nullptr},
      {"", nullptr},
      {"sysrmenu", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const char* module = QVOWnModuleId(c.page);
    const char* label = c.page != nullptr ? c.page : "(null)";
    if (c.module == nullptr) {
      EXPECT_EQ(module, nullptr) << label;
    } else {
      EXPECT_STREQ(module, c.module) << label;
    }
  }
}

// Captures everything the writer prints to standard output while capture lives. A nonzero return
// is reported, but the captured text is still returned for the line checks.
std::string StyleSheet(int scheme, bool small_font) {
  StdoutCapture capture;
  EXPECT_EQ(QVOWnWriteStyleSheet(scheme, small_font), 0);
  return capture.Finish();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(QVOWnStyleTest, StyleSheetOfAScheme) {
  struct Case {
    int scheme;
    // Lines that must be there, and lines that must not.
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      // Normal font not white: only a.n gets the link colour, a.lt only its decoration.
      {1,
       {"td.n {background-color:#cccccc;}\n", "td.d {background-color:#666666;}\n",
        "td.l {background-color:#f5f5f5;}\n", "table.d {background-color:#666666;}\n",
        "tr.l {background-color:#f5f5f5;}\n",
        "td.list_n {border-right: 1px solid #cccccc; border-bottom: 1px solid #cccccc;}\n",
        "td.list_d {border-right: 1px solid #666666; border-bottom: 1px solid #666666;}\n",
        "td.list_l {border-right: 1px solid #f5f5f5; border-bottom: 1px solid #f5f5f5;}\n",
        "td.list_db {border-right: none; border-bottom: 1px solid #666666;}\n",
        "td.list_dr {border-right: 1px solid #666666; border-bottom: none;}\n",
        "td.list_dt {border-top: 1px solid #666666; border-bottom: none;}\n",
        "font.n {color:#000000;}\nfont.d {color:#ffffff;}\nfont.l {color:#000000;}\n",
        "a.n {color:#3366cc;}\na.d {color:#ffffff;}\na.l {color:#3366cc;}\n",
        std::string("a.lt {text-decoration:none;}\na.lt:hover {text-decoration:underline;}\n") +
            "a.lt:link {font-weight: bold;}\na.lt:visited {font-weight: bold;}\n"},
       {"a.lt {color:"}},
      // White normal font: a.n and a.lt both white.
      {9,
       {"td.n {background-color:#408080;}\n",
        "a.n {color:#ffffff;}\na.lt {color:#ffffff;}\na.d {color:#ffffff;}\n"
        "a.l {color:#3366cc;}\n"},
       {"a.n {color:#3366cc;}"}},
      // Dark font not white: a.d takes the link colour.
      {4, {"a.n {color:#3366cc;}\na.d {color:#3366cc;}\na.l {color:#3366cc;}\n"}, {"#ffffff"}},
      // An unknown scheme is scheme 9.
      {0, {"td.n {background-color:#408080;}\n", "a.lt {color:#ffffff;}\n"}, {}},
  };
  for (const Case& c : cases) {
    const std::string sheet = StyleSheet(c.scheme, false);
    // rfind starting at position 0 can only match at 0, so this is a starts-with test for the
    // opening style and comment lines.
    EXPECT_EQ(sheet.rfind("<style type=\"text/css\">\n<!--\n", 0), 0u) << c.scheme;
    // The closing text "-->\n</style>\n" is 13 bytes; the size test keeps substr in range for a
    // short sheet.
    EXPECT_TRUE(sheet.size() > 13 && sheet.substr(sheet.size() - 13) == "-->\n</style>\n")
        << c.scheme;
    for (const std::string& part : c.present) EXPECT_TRUE(Has(sheet, part)) << c.scheme << part;
    for (const std::string& part : c.absent) EXPECT_FALSE(Has(sheet, part)) << c.scheme << part;
  }
}

// With small_font the cell rule uses the relative "smaller" size, otherwise a fixed 13px; each
// variant must carry no trace of the other.
TEST(QVOWnStyleTest, CellFontSizeForInternetExplorer) {
  const std::string small = StyleSheet(1, true);
  const std::string normal = StyleSheet(1, false);
  EXPECT_TRUE(Has(small, "td { font-size: smaller }\n")) << small;
  EXPECT_FALSE(Has(small, "13px")) << small;
  EXPECT_TRUE(Has(normal, "td { font-size: 13px }\n")) << normal;
  EXPECT_FALSE(Has(normal, "smaller")) << normal;
}

}  // namespace
