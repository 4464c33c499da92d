/*
 * Checks and builds the file paths of qvorefer.exe links. QVOParseReferPath screens the whole text
 * (length, bytes, no "..") before splitting it at "/" and handing three components to
 * ParseWorkArea or four to ParseSavedRow, each of which fills the struct only once every component
 * has its form. The two makers join their parts into a path and then parse it back through
 * KeepIfReadBack, so a maker never returns a path that the parser would refuse or read
 * differently. QVOMakeReferUrl only encodes and joins its values.
 */
#include "qvobase/QVOReferPath.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "qvobase/QVOStatus.h"
#include "qvobase/QVOUrlEncode.h"

namespace {

constexpr size_t kMaxPathLength = 2048;
constexpr std::string_view kAreaPrefix = "att";
constexpr std::string_view kColumnPrefix = "COL";
constexpr size_t kTableIdLength = 12;
constexpr size_t kMaxRowIdLength = 12;
constexpr size_t kColumnDigits = 9;
constexpr size_t kMinNumberDigits = 4;
constexpr size_t kMaxNumberDigits = 9;
constexpr size_t kMaxExtensionLength = 16;
constexpr size_t kMaxAttachIdDigits = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

bool AllLettersOrDigits(std::string_view text) {
  for (char c : text) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return !text.empty();
}

// Printable ASCII without the space and the backslash, which Windows-minded clients and
// servers take as a separator.
bool IsPathByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Rejects every control byte, the space, DEL and every byte at or above 0x80, so a NUL or a
  // non-ASCII byte cannot reach a component.
  return byte > 0x20 && byte < 0x7F && c != '\\';
}

// The components between the "/" of `text`; false when one is empty, "." or "..".
bool SplitComponents(std::string_view text, std::vector<std::string_view>* parts) {
  for (;;) {
    const size_t slash = text.find('/');
    const std::string_view part = text.substr(0, slash);
    // A leading "/" gives an empty first part, and a trailing or doubled "/" an empty later one,
    // so absolute paths fail here.
    if (part.empty() || part == "." || part == "..") return false;
    parts->push_back(part);
    if (slash == std::string_view::npos) return true;
    text.remove_prefix(slash + 1);
  }
}

// "att", four to nine digits, then nothing or "." and 1 to 16 letters and digits: the names
// that the attachment store gives its files.
bool IsStoredName(std::string_view name) {
  if (name.substr(0, kAreaPrefix.size()) != kAreaPrefix) return false;
  name.remove_prefix(kAreaPrefix.size());
  // Only the first dot splits: "att1234.tar.gz" leaves "tar.gz", whose dot is no letter or digit,
  // so it fails; "att123.pdf" fails on having only three digits.
  const size_t dot = name.find('.');
  const std::string_view number = name.substr(0, dot);
  if (number.size() < kMinNumberDigits || number.size() > kMaxNumberDigits) return false;
  if (!AllDigits(number)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return extension.size() <= kMaxExtensionLength && AllLettersOrDigits(extension);
}

bool ParseWorkArea(const std::vector<std::string_view>& parts, QVOReferPath* path) {
  const std::string_view area = parts[0].substr(kAreaPrefix.size());
  // The area must not be empty; the set key is held only to the byte and component rules checked
  // before the split.
  if (parts[0].substr(0, kAreaPrefix.size()) != kAreaPrefix || area.empty()) return false;
  if (!IsStoredName(parts[2])) return false;
  path->kind = QVOReferKind::kWorkArea;
  path->area = area;
  path->set_key = parts[1];
  path->stored_name = parts[2];
  return true;
}

bool ParseSavedRow(const std::vector<std::string_view>& parts, QVOReferPath* path) {
  const std::string_view table_id = parts[0];
  const std::string_view row_id = parts[1];
  const std::string_view column = parts[2];
  const std::string_view attach_id = parts[3];
  // AllLettersOrDigits and AllDigits are false for empty text, so each of these components needs
  // at least one character.
  if (table_id.size() != kTableIdLength || !AllLettersOrDigits(table_id)) return false;
  if (row_id.size() > kMaxRowIdLength || !AllLettersOrDigits(row_id)) return false;
  // "COL" and nine digits make twelve characters, such as "COL000000042".
  if (column.size() != kColumnPrefix.size() + kColumnDigits ||
      column.substr(0, kColumnPrefix.size()) != kColumnPrefix ||
      !AllDigits(column.substr(kColumnPrefix.size()))) {
    return false;
  }
  // One spelling per number, so that a link is a single key.
  if (attach_id.size() > kMaxAttachIdDigits || !AllDigits(attach_id) || attach_id[0] == '0') {
    return false;
  }
  path->kind = QVOReferKind::kSavedRow;
  path->table_id = table_id;
  path->row_id = row_id;
  path->column = column;
  // With at most four digits and no leading zero, atoi cannot overflow and yields 1 to 9999.
  path->attach_id = atoi(std::string(attach_id).c_str());
  return true;
}

bool SameParts(const QVOReferPath& a, const QVOReferPath& b) {
  // Every field is compared, including those of the other kind, which both sides leave at their
  // defaults.
  return a.kind == b.kind && a.area == b.area && a.set_key == b.set_key &&
         a.stored_name == b.stored_name && a.table_id == b.table_id && a.row_id == b.row_id &&
         a.column == b.column && a.attach_id == b.attach_id;
}

// *text when it reads back as exactly `expected`; else -10151 with *text emptied.
int KeepIfReadBack(const QVOReferPath& expected, std::string* text) {
  QVOReferPath parsed;
  // A set key "a/b" makes "attX/a/b/att0001", which splits into four parts and fails as a saved
  // row, so the maker gives -10151 instead of a path read differently.
  if (QVOParseReferPath(*text, &parsed) != 0 || !SameParts(parsed, expected)) {
    text->clear();
    return kQVOErrReferPath;
  }
  return 0;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

int QVOParseReferPath(std::string_view text, QVOReferPath* path) {
  *path = QVOReferPath();
  // An empty text or one over 2048 bytes is refused before any byte is examined.
  if (text.empty() || text.size() > kMaxPathLength) return kQVOErrReferPath;
  for (char c : text) {
    if (!IsPathByte(c)) return kQVOErrReferPath;
  }
  // Any "..", even inside a component such as "a..b", is refused before splitting.
  if (text.find("..") != std::string_view::npos) return kQVOErrReferPath;
  std::vector<std::string_view> parts;
  if (!SplitComponents(text, &parts)) return kQVOErrReferPath;
  // Three components can only be a work-area path and four only a saved-row path; any other count
  // fails.
  const bool parsed = (parts.size() == 3 && ParseWorkArea(parts, path)) ||
                      (parts.size() == 4 && ParseSavedRow(parts, path));
  if (!parsed) {
    *path = QVOReferPath();
    return kQVOErrReferPath;
  }
  return 0;
}

int QVOMakeWorkAreaReferPath(const char* area, const char* set_key, const char* stored_name,
                             std::string* path) {
  QVOReferPath expected;
  expected.kind = QVOReferKind::kWorkArea;
  expected.area = Text(area);
  expected.set_key = Text(set_key);
  expected.stored_name = Text(stored_name);
  *path = std::string(kAreaPrefix) + expected.area + "/" + expected.set_key + "/" +
          expected.stored_name;
  return KeepIfReadBack(expected, path);
}

int QVOMakeSavedReferPath(const char* table_id, const char* row_id, const char* column,
                          int attach_id, std::string* path) {
  QVOReferPath expected;
  expected.kind = QVOReferKind::kSavedRow;
  expected.table_id = Text(table_id);
  expected.row_id = Text(row_id);
  expected.column = Text(column);
  expected.attach_id = attach_id;
  *path = expected.table_id + "/" + expected.row_id + "/" + expected.column + "/" +
          std::to_string(attach_id);
  return KeepIfReadBack(expected, path);
}

std::string QVOMakeReferUrl(const std::string& path, const char* content_type, const char* name) {
  // Each value is URL-encoded so that characters such as "&" or "=" in a name stay inside its own
  // value.
  return "qvorefer.exe?fp=" + QVOUrlEncode(path) + "&mt=" + QVOUrlEncode(Text(content_type)) +
         "&lnm=" + QVOUrlEncode(Text(name));
}
