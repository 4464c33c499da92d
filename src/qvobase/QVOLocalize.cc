/*
 * Looks up localised texts and formats dates, times, numbers and weekday names through the
 * catalogue held by the application settings object. LoadCatalogue has to run first; until then
 * Catalogue() and GetText return null, and the formatters then yield empty text, or the raw text
 * for the date forms. Date and date-time text (YYYYMMDD[hhmmss]) becomes a struct tm and goes
 * through strftime with the catalogue's format. LocalizeWeekday then swaps one English weekday
 * name for the catalogue's. A catalogue format reaches printf-style formatting only after
 * HasOneConversion accepts it.
 */
#include "qvobase/QVOLocalize.h"

#include <cstring>
#include <ctime>
#include <string>

#include "nu/NUDate.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjLocalize.h"

namespace {

// This is both the strftime buffer size and the size limit passed to LocalizeWeekday.
constexpr size_t kFormattedSize = 1024;
// This caps format plus argument in FormatText and FormatNumber.
constexpr size_t kTextFormatLimit = 8192;
// If more than this remains after a weekday name, LocalizeWeekday leaves the text as it is.
constexpr size_t kRestLimit = 4096;

// These are the names searched for in strftime output, indexed 0 = Sunday like tm_wday.
const char* const kEnglishShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kEnglishFull[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
// These are color keys, indexed by weekday like the names above.
const char* const kColorKeys[7] = {"comweekcolorsun", "comweekcolormon", "comweekcolortue",
                                   "comweekcolorwed", "comweekcolorthu", "comweekcolorfri",
                                   "comweekcolorsat"};

QVOioObjLocalize* Catalogue() {
  // This is null when QVOioObjApp::Existing gives no object or the object holds no catalogue.
  QVOioObjApp* settings = QVOioObjApp::Existing();
  return settings == nullptr ? nullptr : settings->GetCatalogue();
}

// True when `format` holds exactly one conversion, `conversion`, with optional flags, width
// and precision, and otherwise only "%%": catalogue texts must not make printf read
// arguments that are not there.
bool HasOneConversion(const char* format, char conversion) {
  int found = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    // "%%" is a literal percent sign and is skipped.
    if (*p == '%') continue;
    while (*p != '\0' && strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // A trailing lone "%" also fails here, because *p is then the terminator.
    if (*p != conversion) return false;
    ++found;
  }
  // A format with no conversion, such as "Hello", fails, and so does one with two conversions,
  // such as "%s%s".
  return found == 1;
}

// Formats a broken-down time with the key's strftime format, weekday names localised.
int FormatTime(const char* key, const struct tm& fields, NUString* out) {
  const char* format = GetText(key);
  // A missing key returns success and leaves the output as the caller left it.
  if (format == nullptr) return kNUOk;
  char buffer[kFormattedSize];
  // strftime returns 0 when the result does not fit or is empty, so the output is empty then.
  size_t length = strftime(buffer, sizeof(buffer), format, &fields);
  int rc = out->AssignN(buffer, length);
  if (rc != kNUOk) return rc;
  LocalizeWeekday(out, kFormattedSize);
  return kNUOk;
}

// The broken-down time of YYYYMMDD[hhmmss] with its weekday.
struct tm TimeFields(const char* text, bool with_time) {
  struct tm fields {};
  // strftime takes the fields as given: the year counts from 1900 and the month from 0.
  fields.tm_year = DateYear(text) - 1900;
  fields.tm_mon = DateMonth(text) - 1;
  fields.tm_mday = DateDay(text);
  // No normalisation runs, so the weekday has to be set here for "%a" and "%A".
  fields.tm_wday = Weekday(DateYear(text), DateMonth(text), DateDay(text));
  // Time fields are read only from text of at least 14 characters (YYYYMMDDhhmmss); shorter text
  // keeps 00:00:00.
  if (with_time && strlen(text) >= 14) {
    fields.tm_hour = TimeHour(text + 8);
    fields.tm_min = TimeMinute(text + 8);
    fields.tm_sec = TimeSecond(text + 8);
  }
  return fields;
}

int FormatStamp(const char* key, const char* text, bool with_time, NUString* out) {
  out->Clear();
  // Without a catalogue, the raw text is copied unformatted.
  if (Catalogue() == nullptr) return out->Assign(text);
  // Empty input gives empty output.
  if (text == nullptr || *text == '\0') return kNUOk;
  return FormatTime(key, TimeFields(text, with_time), out);
}

}  // namespace

int LoadCatalogue(const char* name) {
  QVOioObjApp* settings = QVOioObjApp::Instance();
  // kQVOErrNoSettings is returned when there is no settings object or no catalogue can be had.
  if (settings == nullptr) return kQVOErrNoSettings;
  QVOioObjLocalize* catalogue = settings->GetOrCreateCatalogue();
  if (catalogue == nullptr) return kQVOErrNoSettings;
  return catalogue->Load(name);
}

const char* GetText(const char* key) {
  QVOioObjLocalize* catalogue = Catalogue();
  return catalogue == nullptr ? nullptr : catalogue->Lookup(key);
}

int FormatDate(const char* key, const char* date, NUString* out) {
  return FormatStamp(key, date, false, out);
}

int FormatDateTime(const char* key, const char* date_time, NUString* out) {
  return FormatStamp(key, date_time, true, out);
}

int FormatNow(const char* key, NUString* out) {
  out->Clear();
  time_t now = time(nullptr);
  struct tm fields {};
  // If localtime_r fails, the output stays empty with a success status.
  if (localtime_r(&now, &fields) == nullptr) return kNUOk;
  return FormatTime(key, fields, out);
}

int FormatText(const char* key, const char* text, NUString* out) {
  out->Clear();
  const char* format = GetText(key);
  // A missing or unfit format gives empty text with a success status, never an error.
  if (format == nullptr || !HasOneConversion(format, 's')) return kNUOk;
  if (text == nullptr) text = "";
  // A 100-byte format with an 8092-byte argument makes 8192, which reaches the limit, so the
  // output stays empty.
  if (strlen(format) + strlen(text) >= kTextFormatLimit) return kNUOk;
  return out->Format(format, text);  // NOLINT: the format was checked above
}

int FormatNumber(const char* key, int number, NUString* out) {
  out->Clear();
  const char* format = GetText(key);
  if (format == nullptr || !HasOneConversion(format, 'd')) return kNUOk;
  // This leaves 32 bytes for the formatted int.
  if (strlen(format) + 32 >= kTextFormatLimit) return kNUOk;
  return out->Format(format, number);  // NOLINT: the format was checked above
}

int FormatWeekday(const char* key, const char* date, NUString* out) {
  out->Clear();
  // A date shorter than eight characters gives empty output.
  if (date == nullptr || strlen(date) < 8) return kNUOk;
  // Without a catalogue the name is null; FormatText then finds no format and leaves the output
  // empty.
  const char* name = GetWeekdayShortName(Weekday(DateYear(date), DateMonth(date), DateDay(date)));
  return FormatText(key, name, out);
}

const char* GetWeekdayName(int weekday) {
  QVOioObjLocalize* catalogue = Catalogue();
  return catalogue == nullptr ? nullptr : catalogue->WeekdayName(weekday, false);
}

const char* GetWeekdayShortName(int weekday) {
  QVOioObjLocalize* catalogue = Catalogue();
  return catalogue == nullptr ? nullptr : catalogue->WeekdayName(weekday, true);
}

const char* GetWeekdayColor(const char* date) {
  if (date == nullptr || strlen(date) < 8) return nullptr;
  int weekday = Weekday(DateYear(date), DateMonth(date), DateDay(date));
  return GetText(kColorKeys[weekday]);
}

void LocalizeWeekday(NUString* text, size_t size) {
  // This refers to the text being changed, so the replacement is built as a separate string before
  // Assign.
  const std::string& original = text->Str();
  for (int day = 0; day < 7; ++day) {
    // Days are tried from Sunday on. The first day whose short name appears has only its first
    // occurrence replaced, then the function returns. In "Mon, Tuesday", only "Mon" changes.
    size_t at = original.find(kEnglishShort[day]);
    if (at == std::string::npos) continue;
    // The full name is checked at the same position, because "Wednesday" also begins with "Wed".
    bool full = original.compare(at, strlen(kEnglishFull[day]), kEnglishFull[day]) == 0;
    const char* localized = full ? GetWeekdayName(day) : GetWeekdayShortName(day);
    size_t english_length = strlen(full ? kEnglishFull[day] : kEnglishShort[day]);
    size_t rest = original.size() - at - english_length;
    // A name missing from the catalogue, or too much text after the match, leaves the English name
    // in place.
    if (localized == nullptr || rest >= kRestLimit) return;
    std::string replaced =
        original.substr(0, at) + localized + original.substr(at + english_length);
    // The replacement, with its terminator, has to fit in `size`; otherwise the text stays
    // unchanged. With a size of 1024, up to 1022 characters fit.
    if (replaced.size() + 1 < size) static_cast<void>(text->Assign(replaced.c_str()));
    return;
  }
}
