#ifndef QVO_TEMPLATE_DOVNUTEMPLATETOOUTPUT_H_
#define QVO_TEMPLATE_DOVNUTEMPLATETOOUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nu/NUNVList.h"

// Renders an HTML template file piece by piece. The file is read on the first Output and
// kept; each Output cuts a run of whole lines out of it (between the start and end marks,
// or lines), replaces $name$ placeholders with stored values, fills the INPUT, SELECT /
// OPTION and TEXTAREA controls from the stored values, and writes the result to standard
// output or hands it back.
//
// Text is Shift_JIS bytes: a lead byte followed by a trail byte is a two-byte character
// (nu/NUSjis.h), and the second byte of such a character is never taken for markup.
//
// Every operation returns a status of DovNUTemplateStatus.h (0 success) unless its comment
// says otherwise, and never throws. Out-parameters are reset (emptied) on failure.
class DovNUTemplateToOutput {
 public:
  // Longest template path kept; a longer path is refused.
  static constexpr size_t kMaxPathLength = 1023;
  // Longest start or end mark; a longer mark is refused.
  static constexpr size_t kMaxMarkLength = 127;
  // Longest placeholder name or attribute value (NAME, TYPE) looked up in the values; a
  // longer one counts as not stored, so a placeholder stays as written.
  static constexpr size_t kMaxNameLength = 511;
  // Longest INPUT NAME remembered for radio numbering, and longest SELECT value; an INPUT
  // with a longer NAME is written unchanged, a longer SELECT value selects nothing.
  static constexpr size_t kMaxInputNameLength = 63;

  // Calls Init(0).
  DovNUTemplateToOutput();
  virtual ~DovNUTemplateToOutput();
  DovNUTemplateToOutput(const DovNUTemplateToOutput&) = delete;
  DovNUTemplateToOutput& operator=(const DovNUTemplateToOutput&) = delete;

  // Stores `value` under `name` (a null value is the empty text). Mode 0 (or below) stores
  // the value as given; mode 1 to 3 stores Escape(value, mode). Storing a name again adds a
  // second pair, and lookups keep returning the first. -50 for a null or empty name.
  [[nodiscard]] virtual int SetValue(const char* name, const char* value, int mode);
  // Removes every pair named `name` (every pair when null). Returns the number removed.
  virtual int RemoveValue(const char* name);
  // Sets the template path and drops the loaded content. -50 (and no change) for a null or
  // empty path or one longer than kMaxPathLength bytes.
  [[nodiscard]] virtual int SetFile(const char* path);
  // First line (from 1) of the piece when no start mark is set.
  [[nodiscard]] virtual int SetStartLine(int line);
  // Text that opens the piece at the start of a line; null or empty clears it. -50 (and no
  // change) for a mark longer than kMaxMarkLength bytes.
  [[nodiscard]] virtual int SetStartMark(const char* mark);
  // Last line of the piece when no end mark is set; 0 or below means none.
  [[nodiscard]] virtual int SetEndLine(int line);
  // Text that closes the piece at the start of a line; null or empty clears it. -50 (and no
  // change) for a mark longer than kMaxMarkLength bytes.
  [[nodiscard]] virtual int SetEndMark(const char* mark);
  // Loads the file if needed, cuts the current piece and fills it. With `out` null the
  // piece is written to standard output (-52 when that fails); otherwise it replaces *out.
  // An empty piece writes nothing. On failure nothing of the piece is written.
  [[nodiscard]] virtual int Output(std::string* out);
  // Resets every member to its initial state and creates an empty value list with room for
  // `list_capacity` pairs (below 1: 128). -51 when the list cannot be made.
  [[nodiscard]] virtual int Init(int list_capacity);
  // Bytes of the character that starts at `at` in the text that ends before `end`: 2 for a
  // lead byte followed by a trail byte, else 1; 0 for null arguments or at not before end.
  [[nodiscard]] virtual int CharLength(const char* at, const char* end) const;
  // The first `c` in [begin, end) that is a character of its own (not the second byte of a
  // two-byte character), or null. `begin` must be a character boundary; a `c` that can
  // only start a two-byte character is never found.
  [[nodiscard]] virtual const char* FindChar(const char* begin, const char* end, char c) const;
  // HTML-escapes [begin, end) (end null: up to the terminating zero) into *out by `mode`:
  // 1 the characters & " < > ' (the apostrophe as "&#39;"), 2 also line breaks to "<BR>\n"
  // with carriage returns dropped, 3 also web and mail addresses to links. Two-byte
  // characters are copied whole; a lead byte before any other byte is copied alone, so the
  // character after it is escaped all the same. -50 for a null begin or out, end before
  // begin, or a mode below 1.
  [[nodiscard]] virtual int Escape(const char* begin, const char* end, std::string* out, int mode);
  // Reads the whole file into *content. -50 null argument or empty path, -53 cannot open,
  // -54 cannot read, -55 2,147,483,647 bytes or more, -51 out of memory.
  [[nodiscard]] virtual int LoadFile(const char* path, std::string* content);
  // Sets *piece to the lines of the loaded content between the marks (or lines): the view
  // points into the content and stays valid until SetFile, Init or destruction. The end
  // mark is searched from the top; of the start mark lines above it the last counts; an
  // end above the start gives an empty piece.
  [[nodiscard]] virtual int CutPiece(std::string_view* piece);
  // Reserves room for `size` bytes in *buffer, keeping its text; size 0 doubles the
  // capacity.
  [[nodiscard]] virtual int GrowBuffer(std::string* buffer, size_t size);
  // Appends `length` bytes of `text`, growing the buffer to twice (capacity + length) when
  // it would fill up.
  [[nodiscard]] virtual int AppendText(std::string* buffer, const char* text, size_t length);
  // Upper-cases, in place, the ASCII letters of tag and attribute names: letters inside a
  // tag that are neither in double quotes nor in an unquoted value after "=". Comments and
  // text outside tags are left alone.
  [[nodiscard]] virtual int UpperTags(std::string* text);
  // Finds `attribute` followed by "=" (for example "NAME") in `tag` before its first ">"
  // and sets *value to the quoted value (without quotes) or the unquoted value up to the
  // next blank, never past the ">" (or the end of `tag`). 1 found, 0 not found, -50 for a
  // null attribute or value.
  [[nodiscard]] virtual int FindAttr(std::string_view tag, const char* attribute,
                                     std::string_view* value) const;
  // Takes the value of `attribute` in `tag` as a name and sets *value to the value stored
  // under it. 1 found, 0 no such attribute or nothing stored, -50 as FindAttr. The view is
  // valid until the values change.
  [[nodiscard]] virtual int LookupAttr(std::string_view tag, const char* attribute,
                                       std::string_view* value);
  // Replaces *out with `text` in which each $name$ with a stored value is replaced by the
  // value; unknown placeholders stay as written and a lone "$" is dropped.
  [[nodiscard]] virtual int ReplaceVars(std::string_view text, std::string* out);
  // The form-control steps of FillForm. Each gets one whole upper-cased tag (from "<"
  // through its ">", its line feed or the end of the text) and appends its filled form to
  // *out. FillTextarea sets *filled when it wrote a stored value, so that FillForm drops
  // the template's own text up to "</TEXTAREA>".
  [[nodiscard]] virtual int FillSelect(std::string_view tag, std::string* out);
  [[nodiscard]] virtual int FillTextarea(std::string_view tag, std::string* out, bool* filled);
  [[nodiscard]] virtual int FillOption(std::string_view tag, std::string* out);
  [[nodiscard]] virtual int FillInput(std::string_view tag, std::string* out);
  // Replaces *out with the filled piece: placeholders, upper-cased tags, form controls.
  // `piece` must not point into *out.
  [[nodiscard]] virtual int FillForm(std::string_view piece, std::string* out);

 private:
  // A value as stored in the list, found without walking the list.
  struct StoredValue {
    const char* text;
    size_t length;
  };

  bool FindValue(std::string_view name, std::string_view* value);
  // The positions of the lines of the content that begin with `mark`, in file order;
  // found once per mark, as a page cuts many pieces out of one file.
  const std::vector<size_t>& MarkLines(const std::string& mark);
  int FillTags(std::string_view text, std::string* out);

  std::string template_path_;
  int32_t start_line_ = 1;
  int32_t end_line_ = 0;
  std::string start_mark_;
  std::string end_mark_;
  std::string content_;
  bool content_loaded_ = false;
  std::unordered_map<std::string, std::vector<size_t>> mark_lines_;
  std::unique_ptr<NUNVList> values_;
  std::string last_input_name_;
  std::string select_value_;
  int32_t option_counter_ = 1;
  int32_t input_counter_ = 1;

  // The first stored value of each name; kept in step with values_ by SetValue and
  // RemoveValue so that a lookup does not walk the list.
  std::unordered_map<std::string, StoredValue> first_values_;
  std::string lookup_key_;
  // Placeholder output of the current piece, reused from piece to piece.
  std::string replaced_;
  std::string piece_out_;
};

#endif  // QVO_TEMPLATE_DOVNUTEMPLATETOOUTPUT_H_
