#ifndef QVO_QVOWN_QVOWNCSVFIELD_H_
#define QVO_QVOWN_QVOWNCSVFIELD_H_

#include <string>
#include <string_view>

// The formula guard of exported files: a spreadsheet runs a field that begins with "=", "+",
// "-" or "@" as a formula, so such a text is written with a leading single quote ("'=SUM(A1)")
// and shows as the text it is. A text that already begins with quotes before such a character
// gets one quote more, so that the import's unguarding gives every text back unchanged.

// True when the text would be guarded: after any leading single quotes comes "=", "+", "-" or
// "@".
bool QVOWnCsvNeedsGuard(std::string_view text);

// Appends text to *out as one field of an exported line: with `guard` (text values, not
// numbers) guarded as above, then quoted as CSV requires (CdAppendCsvField).
void QVOWnAppendCsvField(std::string_view text, bool guard, std::string* out);

// The text of an imported field with the export's guard taken off: one leading single quote
// less when what follows it needs the guard; any other text as it is.
std::string QVOWnCsvUnguard(std::string_view text);

#endif  // QVO_QVOWN_QVOWNCSVFIELD_H_
