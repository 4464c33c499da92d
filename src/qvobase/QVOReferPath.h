#ifndef QVO_QVOBASE_QVOREFERPATH_H_
#define QVO_QVOBASE_QVOREFERPATH_H_

#include <string>
#include <string_view>

// The file path ("fp") that the file delivery program qvorefer.exe takes, in one of two forms:
//   "att<area>/<set key>/<stored name>"  a stored file of the user's own attachment work area
//                                        (QVOioObjAttach: area, set key, "att" + number +
//                                        extension), relative to the user's temporary directory;
//   "<table id>/<row id>/<column>/<n>"   attachment n of a saved row's attachment column.
// The screens build the path with the makers below and the program reads it with the parser,
// so both apply the same rules. Every path the parser accepts is relative, of printable ASCII
// without "\", with no empty, "." or ".." component, so it can never name a place outside the
// directory it is taken from.

enum class QVOReferKind {
  kWorkArea,  // a file of the user's attachment work area
  kSavedRow,  // an attachment stored with a row of a user table
};

struct QVOReferPath {
  QVOReferKind kind = QVOReferKind::kWorkArea;
  std::string area;         // work area: the name after "att", as QVOioObjAttach::SetArea takes it
  std::string set_key;      // work area: the attachment set
  std::string stored_name;  // work area: "att", four to nine digits, "." and 1-16 letters/digits
  std::string table_id;     // saved row: twelve letters and digits
  std::string row_id;       // saved row: 1 to 12 letters and digits
  std::string column;       // saved row: the physical column name, "COL" and nine digits
  int attach_id = 0;        // saved row: 1 to 9999
};

// Reads `text` into *path (reset first, left reset on failure). -10151 when it is not one of
// the two forms with the rules above (an absolute path, "..", an empty component, a
// backslash, a NUL or other control byte, a byte outside ASCII, a component out of its form).
[[nodiscard]] int QVOParseReferPath(std::string_view text, QVOReferPath* path);

// The path of a stored file of a work area. -10151 (*path empty) when the parts do not make
// a path that QVOParseReferPath takes.
[[nodiscard]] int QVOMakeWorkAreaReferPath(const char* area, const char* set_key,
                                           const char* stored_name, std::string* path);

// The path of attachment `attach_id` of the row's column. -10151 (*path empty) when the parts
// do not make a path that QVOParseReferPath takes.
[[nodiscard]] int QVOMakeSavedReferPath(const char* table_id, const char* row_id,
                                        const char* column, int attach_id, std::string* path);

// The link to the file: "qvorefer.exe?fp=<path>&mt=<content type>&lnm=<name>", each value
// URL-encoded (null taken as empty). The program takes the type and name from the stored
// entry; the link carries them for the page's own use.
std::string QVOMakeReferUrl(const std::string& path, const char* content_type, const char* name);

#endif  // QVO_QVOBASE_QVOREFERPATH_H_
