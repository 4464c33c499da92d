/*
 * Turns a colour scheme number into the colours of one of the kSchemes entries and writes them as
 * a CSS style sheet. QVOWnSchemeNumber derives the number from a page name and a module's colour
 * text, and QVOWnModuleId maps a page name's prefix to a module id. Every lookup goes through
 * SchemeIndex, so an unknown number takes kDefaultScheme's colours.
 */
#include "qvown/QVOWnStyle.h"

#include <cstring>
#include <iterator>

#include "cddb/CdSysTables.h"
#include "nu/NUOutput.h"
#include "nu/NUString.h"

namespace {

constexpr int kDefaultScheme = 9;
constexpr const char* kWhite = "#ffffff";
constexpr const char* kLinkColour = "#3366cc";

// Entry n-1 belongs to scheme n, so the number of entries sets the highest valid scheme number.
constexpr QVOWnSchemeColours kSchemes[] = {
    {"#cccccc", "#666666", "#f5f5f5", "#000000", "#ffffff", "#000000"},
    {"#f4a460", "#a52a2a", "#f5deb3", "#000000", "#ffffff", "#000000"},
    {"#ff6666", "#dc143c", "#ffcccc", "#ffffff", "#ffffff", "#000000"},
    {"#ffcccc", "#ff6699", "#fff0f5", "#000000", "#000000", "#000000"},
    {"#ffcc33", "#ff9933", "#fff8dc", "#000000", "#000000", "#000000"},
    {"#f0e68c", "#deb887", "#fafad2", "#000000", "#000000", "#000000"},
    {"#90ee90", "#66cc99", "#f0fff0", "#000000", "#000000", "#000000"},
    {"#99cc66", "#556b2f", "#eee8aa", "#000000", "#ffffff", "#000000"},
    {"#408080", "#004040", "#99cccc", "#ffffff", "#ffffff", "#000000"},
    {"#3366cc", "#00008b", "#99ccff", "#ffffff", "#ffffff", "#000000"},
    {"#99ccff", "#6495ed", "#f0f8ff", "#000000", "#ffffff", "#000000"},
    {"#ccccff", "#9999ff", "#e6e6fa", "#000000", "#ffffff", "#000000"},
};

// Indexed through SchemeIndex like kSchemes, so it must keep as many entries as kSchemes.
constexpr const char* kOverColours[] = {"#f5f5f5", "#faf0e6", "#fff0f5", "#ffe4e1",
                                        "#ffffcc", "#fff8dc", "#f0fff0", "#f5f5dc",
                                        "#f0fff0", "#f0f8ff", "#f0f8ff", "#e6e6fa"};

struct ModulePrefix {
  const char* prefix;
  const char* id;
};

// The first prefix that the page name starts with wins; a name matching none gets a null id.
constexpr ModulePrefix kModules[] = {
    {"eml", kCdSysModuleMail},     {"tel", kCdSysModulePhone}, {"cdb", kCdSysModuleCdb},
    {"csm", kCdSysModuleCustomer}, {"dml", kCdSysModuleDm},    {"ust", kCdSysModulePersonal},
    {"inf", kCdSysModuleNotice},
};

int SchemeIndex(int scheme) {
  const bool known = scheme >= 1 && scheme <= static_cast<int>(std::size(kSchemes));
  // Scheme 3 gives index 2; 0 or a number above the table's size gives kDefaultScheme - 1.
  return (known ? scheme : kDefaultScheme) - 1;
}

}  // namespace

const QVOWnSchemeColours& QVOWnColours(int scheme) { return kSchemes[SchemeIndex(scheme)]; }

const char* QVOWnOverColour(int scheme) { return kOverColours[SchemeIndex(scheme)]; }

int QVOWnSchemeNumber(const char* page_name, const char* module_colour) {
  // Any page starting with "sys" gets scheme 1, whatever its module's colour.
  if (page_name != nullptr && NUStartsWith(page_name, "sys")) return 1;
  if (module_colour == nullptr || module_colour[0] == '\0') return kDefaultScheme;
  int value = 0;
  for (const char* p = module_colour; *p != '\0'; ++p) {
    // Only decimal digits are accepted, so "3a" or "-2" falls back to the default, while "007"
    // gives 7.
    if (*p < '0' || *p > '9') return kDefaultScheme;
    value = value * 10 + (*p - '0');
    // Checked on each digit, so a long digit string stops before the int can overflow. With twelve
    // schemes, "13" stops here.
    if (value > static_cast<int>(std::size(kSchemes))) return kDefaultScheme;
  }
  // "0" or "00" gives 0, which names no scheme.
  return value >= 1 ? value : kDefaultScheme;
}

const char* QVOWnModuleId(const char* page_name) {
  if (page_name == nullptr) return nullptr;
  for (const ModulePrefix& module : kModules) {
    if (NUStartsWith(page_name, module.prefix)) return module.id;
  }
  return nullptr;
}

int QVOWnWriteStyleSheet(int scheme, bool small_font) {
  const QVOWnSchemeColours& c = QVOWnColours(scheme);
  const bool white_normal = strcmp(c.font_normal, kWhite) == 0;
  // A dark or light font that is white also makes that background's links white; any other font
  // colour gives the links kLinkColour.
  const char* link_dark = strcmp(c.font_dark, kWhite) == 0 ? c.font_dark : kLinkColour;
  const char* link_light = strcmp(c.font_light, kWhite) == 0 ? c.font_light : kLinkColour;
  // The rules sit inside an HTML comment within the style element. Each Output stops the sheet at
  // its first failure and returns that status.
  int rc = Output("<style type=\"text/css\">\n<!--\n");
  if (rc != 0) return rc;
  rc = Output(
      "td.n {background-color:%s;}\ntd.d {background-color:%s;}\ntd.l {background-color:%s;}\n"
      "table.n {background-color:%s;}\ntable.d {background-color:%s;}\n"
      "table.l {background-color:%s;}\n"
      "tr.n {background-color:%s;}\ntr.d {background-color:%s;}\ntr.l {background-color:%s;}\n",
      c.normal, c.dark, c.light, c.normal, c.dark, c.light, c.normal, c.dark, c.light);
  if (rc != 0) return rc;
  rc = Output(
      "td.list_n {border-right: 1px solid %s; border-bottom: 1px solid %s;}\n"
      "td.list_d {border-right: 1px solid %s; border-bottom: 1px solid %s;}\n"
      "td.list_l {border-right: 1px solid %s; border-bottom: 1px solid %s;}\n"
      "td.list_db {border-right: none; border-bottom: 1px solid %s;}\n"
      "td.list_dr {border-right: 1px solid %s; border-bottom: none;}\n"
      "td.list_dt {border-top: 1px solid %s; border-bottom: none;}\n",
      c.normal, c.normal, c.dark, c.dark, c.light, c.light, c.dark, c.dark, c.dark);
  if (rc != 0) return rc;
  // A 13 px base in table cells: 9 pt (12 px) read as cramped on today's screens.
  rc = Output(small_font ? "td { font-size: smaller }\n" : "td { font-size: 13px }\n");
  if (rc != 0) return rc;
  rc = Output("font.n {color:%s;}\nfont.d {color:%s;}\nfont.l {color:%s;}\n", c.font_normal,
              c.font_dark, c.font_light);
  if (rc != 0) return rc;
  // With a white normal font, links of class n and lt are white too; otherwise only class n gets
  // kLinkColour.
  rc = white_normal ? Output("a.n {color:%s;}\na.lt {color:%s;}\n", kWhite, kWhite)
                    : Output("a.n {color:%s;}\n", kLinkColour);
  if (rc != 0) return rc;
  rc = Output("a.d {color:%s;}\na.l {color:%s;}\n", link_dark, link_light);
  if (rc != 0) return rc;
  // Class lt links lose their underline except on hover and are always bold. This part also closes
  // the comment and the style element.
  return Output(
      "a.lt {text-decoration:none;}\na.lt:hover {text-decoration:underline;}\n"
      "a.lt:link {font-weight: bold;}\na.lt:visited {font-weight: bold;}\n-->\n</style>\n");
}
