#ifndef QVO_QVOBASE_QVOLOCALIZE_H_
#define QVO_QVOBASE_QVOLOCALIZE_H_

#include "nu/NUString.h"

// Text lookups and formatting through the run's localisation catalogue (owned by the
// settings object). Formatted texts are kept to at most 1023 bytes.

// Loads the catalogue `name` ("com", "version", "qvocdb") into the run's catalogue,
// creating the settings and the catalogue when needed (-10002 when that fails). -10001 for
// a null name; a missing file is success.
[[nodiscard]] int LoadCatalogue(const char* name);

// The text of `key`; null when it is missing or no catalogue is loaded.
const char* GetText(const char* key);

// The key's text as a strftime format applied to a date YYYYMMDD (FormatDate) or a time
// YYYYMMDDhhmmss (FormatDateTime), its weekday computed, English weekday names then
// replaced by the catalogue's. Empty for a missing date or key; the date text itself when
// no catalogue is loaded.
[[nodiscard]] int FormatDate(const char* key, const char* date, NUString* out);
[[nodiscard]] int FormatDateTime(const char* key, const char* date_time, NUString* out);
// The current local time with the key's format, weekday names localised.
[[nodiscard]] int FormatNow(const char* key, NUString* out);

// The key's text as a printf format with one "%s" (FormatText) or one "%d" (FormatNumber)
// argument. Empty when the key is missing, its text is not a format with exactly that one
// conversion, or the result would need 8192 bytes or more (numbers: format length + 32).
[[nodiscard]] int FormatText(const char* key, const char* text, NUString* out);
[[nodiscard]] int FormatNumber(const char* key, int number, NUString* out);
// The key's text as a format with one "%s" filled with the short weekday name of a date.
[[nodiscard]] int FormatWeekday(const char* key, const char* date, NUString* out);

// The catalogue's full and short names of a weekday (0 = Sunday .. 6 = Saturday), and the
// colour of a date's weekday; null outside 0-6 or when missing.
const char* GetWeekdayName(int weekday);
const char* GetWeekdayShortName(int weekday);
const char* GetWeekdayColor(const char* date);

// Replaces the first English weekday name of `text` (short names tried Sunday first; a
// full name where one begins there) by the catalogue's name, when the result stays below
// `size` - 1 bytes and the rest after the name is shorter than 4096 bytes.
void LocalizeWeekday(NUString* text, size_t size);

#endif  // QVO_QVOBASE_QVOLOCALIZE_H_
