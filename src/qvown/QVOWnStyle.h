#ifndef QVO_QVOWN_QVOWNSTYLE_H_
#define QVO_QVOWN_QVOWNSTYLE_H_

// The twelve colour schemes of the screens and the style sheet written from them.

// The colours of one scheme: backgrounds normal, dark and light, and the matching font
// colours ("#rrggbb").
struct QVOWnSchemeColours {
  const char* normal;
  const char* dark;
  const char* light;
  const char* font_normal;
  const char* font_dark;
  const char* font_light;
};

// The colours of scheme `scheme` (1 to 12; any other number gives scheme 9).
const QVOWnSchemeColours& QVOWnColours(int scheme);

// The row highlight colour ("overcol") of a scheme (1 to 12; any other gives scheme 9's).
const char* QVOWnOverColour(int scheme);

// The scheme number of a page: 1 when the page name begins with "sys"; otherwise the
// decimal module colour when it is a whole number from 1 to 12; else 9 (no module record,
// a missing, empty or malformed value, or one out of range). Null texts count as empty.
int QVOWnSchemeNumber(const char* page_name, const char* module_colour);

// The module record id of a page name by its first letters ("eml" 000000000001, "tel",
// "cdb", "csm", "dml", "ust", "inf" 000000000007), or null for a page of no module.
const char* QVOWnModuleId(const char* page_name);

// Writes the <style> block of a scheme to the response; small_font selects the "smaller"
// cell font size used for Internet Explorer. 0, or -1 when writing fails.
[[nodiscard]] int QVOWnWriteStyleSheet(int scheme, bool small_font);

#endif  // QVO_QVOWN_QVOWNSTYLE_H_
