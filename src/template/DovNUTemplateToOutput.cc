/*
 * Fills an HTML template and writes the result out. SetFile names the template, SetValue stores
 * named values, and the line and mark setters choose which piece of the file Output renders.
 * Output loads the file once and cuts the piece. FillForm then runs three steps: $name$
 * replacement, upper-casing inside tags, and filling INPUT, SELECT/OPTION and TEXTAREA controls
 * from the stored values. All scanning goes by Shift_JIS characters, and Guarded turns allocation
 * failures into status codes.
 */
#include "template/DovNUTemplateToOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "nu/NUOutput.h"
#include "nu/NUSjis.h"
#include "nu/NUStatus.h"
#include "template/DovNUSjisScan.h"
#include "template/DovNUTemplateStatus.h"

namespace {

using dovnu_sjis::FindByte;
using dovnu_sjis::FindText;

// The content length is a 32-bit signed count, so the file must stay below this.
constexpr size_t kMaxContentLength = 2147483647;
constexpr size_t kNoPosition = std::string_view::npos;

struct FileCloser {
  // Closes the template file on every return path of LoadFile.
  void operator()(FILE* file) const { fclose(file); }
};

// Runs a step and turns an allocation failure into a status, so nothing is thrown out.
template <typename Body>
int Guarded(Body&& body) {
  // Each step that allocates runs inside Guarded, so a failed allocation or an over-long string
  // returns -51 instead of throwing.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kTplErrNoMemory;
  } catch (const std::length_error&) {
    return kTplErrNoMemory;
  }
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// `upper` must already be upper case, since only the letters of `text` are folded: "type" matches
// "TYPE", but "TYPE" never matches "Type".
inline bool EqualsNoCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// Case-insensitive prefix test against an upper-case ASCII prefix.
inline bool StartsWithNoCase(const char* at, const char* end, std::string_view upper) {
  if (static_cast<size_t>(end - at) < upper.size()) return false;
  return EqualsNoCase(std::string_view(at, upper.size()), upper);
}

// The decimal value of a text as atoi reads it (leading blanks, a sign, digits), held to
// a range that no counter reaches.
long long DecimalValue(std::string_view text) {
  // Example: " -12x" gives -12 and "abc" gives 0, as with atoi.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Past ten billion the value stops growing instead of overflowing, so a long digit run still
    // differs from every counter.
    if (value < 10000000000LL) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

inline void AppendBytes(std::string* buffer, const char* text, size_t length) {
  if (length == 0) return;
  // Example: with capacity 15 and size 10, appending 10 bytes reserves 50, so a run of small
  // appends rarely reallocates.
  if (buffer->size() + length >= buffer->capacity()) {
    buffer->reserve(2 * (buffer->capacity() + length));
  }
  buffer->append(text, length);
}

inline void AppendBytes(std::string* buffer, std::string_view text) {
  AppendBytes(buffer, text.data(), text.size());
}

inline void AppendRange(std::string* buffer, const char* begin, const char* end) {
  AppendBytes(buffer, begin, static_cast<size_t>(end - begin));
}

// Appends `text` with every occurrence of `needle` left out.
void AppendWithout(std::string* buffer, std::string_view text, std::string_view needle) {
  const char* from = text.data();
  const char* end = from + text.size();
  // Example: removing " SELECTED" from " SELECTED VALUE=1>" leaves " VALUE=1>".
  while (const char* at = FindText(from, end, needle)) {
    AppendRange(buffer, from, at);
    from = at + needle.size();
  }
  AppendRange(buffer, from, end);
}

// Position of the first occurrence of `mark` at the start of a line, at or after `from`.
size_t FindMarkLine(std::string_view text, std::string_view mark, size_t from) {
  while (from < text.size()) {
    // memmem finds the mark anywhere. Only a hit at the start of the text or right after a line
    // feed counts; otherwise the search goes on one byte later.
    const void* hit = memmem(text.data() + from, text.size() - from, mark.data(), mark.size());
    if (hit == nullptr) return kNoPosition;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    if (at == 0 || text[at - 1] == '\n') return at;
    from = at + 1;
  }
  return kNoPosition;
}

// Position of the first byte of line `line` (from 1), or none when the text is shorter.
size_t LineBegin(std::string_view text, long long line) {
  size_t at = 0;
  for (long long number = 1; number < line; ++number) {
    const void* feed = memchr(text.data() + at, '\n', text.size() - at);
    if (feed == nullptr) return kNoPosition;
    at = static_cast<size_t>(static_cast<const char*>(feed) - text.data()) + 1;
  }
  return at < text.size() ? at : kNoPosition;
}

// Bytes that end a run inside a tag: the markup that changes the upper-casing state, and
// lead bytes, whose second byte must not be taken for such markup.
constexpr std::array<bool, 256> MakeTagStops() {
  // The blank is the only whitespace here, so tabs and line feeds in a tag are upper-cased along
  // with the run.
  std::array<bool, 256> stops{};
  for (int byte = 0; byte < 256; ++byte) {
    stops[byte] = byte == '"' || byte == '=' || byte == ' ' || byte == '<' || byte == '>' ||
                  NUSjisIsLeadByte(static_cast<unsigned char>(byte));
  }
  return stops;
}
// Built at compile time, so UpperTags needs just one table lookup per byte.
constexpr std::array<bool, 256> kTagStops = MakeTagStops();

constexpr std::array<char, 256> MakeUpperCase() {
  std::array<char, 256> upper{};
  for (int byte = 0; byte < 256; ++byte) {
    upper[byte] = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
  }
  return upper;
}
constexpr std::array<char, 256> kUpperCase = MakeUpperCase();

inline bool IsCommentOpen(const char* at, const char* end) {
  return end - at >= 4 && memcmp(at, "<!--", 4) == 0;
}

// Appends the entity of one of the characters that are never written into a page as they
// are, or the character itself; true when it was one of them.
inline bool AppendEntity(std::string* buffer, char c) {
  switch (c) {
    case '&':
      AppendBytes(buffer, "&amp;");
      return true;
    case '"':
      AppendBytes(buffer, "&quot;");
      return true;
    case '<':
      AppendBytes(buffer, "&lt;");
      return true;
    case '>':
      AppendBytes(buffer, "&gt;");
      return true;
    case '\'':
      AppendBytes(buffer, "&#39;");
      return true;
    default:
      return false;
  }
}

// The position after the "-->" that closes a comment whose text starts at `from`, or `end`.
const char* SkipComment(const char* from, const char* end) {
  // An unclosed comment runs to the end, so everything after "<!--" is left alone.
  while (const char* dash = FindByte(from, end, '-')) {
    if (end - dash >= 3 && dash[1] == '-' && dash[2] == '>') return dash + 3;
    from = dash + 1;
  }
  return end;
}

// Where the text of a tag stops: its first ">", else its first line feed, else its end.
const char* TagClose(std::string_view tag) {
  const char* end = tag.data() + tag.size();
  // A tag with no ">" ends at its line feed, the same rule FillTags uses.
  if (const char* close = FindByte(tag.data(), end, '>')) return close;
  if (const char* feed = FindByte(tag.data(), end, '\n')) return feed;
  return end;
}

}  // namespace

DovNUTemplateToOutput::DovNUTemplateToOutput() {
  // A failed Init leaves no value list: SetValue then reports -51 and nothing is found.
  (void)DovNUTemplateToOutput::Init(0);
}

DovNUTemplateToOutput::~DovNUTemplateToOutput() = default;

int DovNUTemplateToOutput::Init(int list_capacity) {
  template_path_.clear();
  start_line_ = 1;
  end_line_ = 0;
  start_mark_.clear();
  end_mark_.clear();
  // Swapping with an empty string releases the old template's memory, which clear alone would
  // keep.
  std::string().swap(content_);
  content_loaded_ = false;
  first_values_.clear();
  values_.reset();
  last_input_name_.clear();
  select_value_.assign(1, '-');
  option_counter_ = 1;
  input_counter_ = 1;
  auto list = std::unique_ptr<NUNVList>(new (std::nothrow) NUNVList(list_capacity));
  // A list that reports no capacity counts as out of memory, and values_ stays empty.
  if (list == nullptr || list->Capacity() < 1) return kTplErrNoMemory;
  return Guarded([&] {
    // Room for the longest name looked up, so that a lookup never allocates.
    lookup_key_.reserve(kMaxNameLength + 1);
    last_input_name_.reserve(kMaxInputNameLength + 1);
    select_value_.reserve(kMaxInputNameLength + 1);
    values_ = std::move(list);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::SetValue(const char* name, const char* value, int mode) {
  if (name == nullptr || *name == '\0') return kTplErrArgument;
  if (values_ == nullptr) return kTplErrNoMemory;
  return Guarded([&] {
    int rc = kTplOk;
    const char* text = value == nullptr ? "" : value;
    std::string escaped;
    // From mode 1 the value is escaped before it is stored (see Escape), so the stored text is
    // already page text.
    if (mode >= 1) {
      rc = Escape(text, nullptr, &escaped, mode);
      if (rc != 0) return rc;
      text = escaped.c_str();
    }
    // Longer names are never looked up, so only shorter ones are indexed.
    bool indexed = strlen(name) <= kMaxNameLength;
    // Only the first SetValue of a name creates an index entry. Later ones also go into the list,
    // but lookups keep returning the first.
    auto [slot, first] = indexed ? first_values_.try_emplace(name, StoredValue{"", 0})
                                 : std::make_pair(first_values_.end(), false);
    rc = values_->AddString(name, text);
    if (rc != 0) {
      // If the list refuses the value, the index entry just made is removed, so no name is left
      // pointing at nothing.
      if (first) first_values_.erase(slot);
      return kTplErrNoMemory;
    }
    if (first) {
      const char* stored = "";
      // The index keeps a pointer to the text as the list holds it, taken from the newest entry,
      // together with its length.
      if (values_->GetValue(values_->Count() - 1, &stored) == kNUOk && stored != nullptr) {
        slot->second = StoredValue{stored, strlen(stored)};
      }
    }
    return kTplOk;
  });
}

int DovNUTemplateToOutput::RemoveValue(const char* name) {
  if (values_ == nullptr) return 0;
  // A null name drops the whole index; a name too long to index has no entry to drop.
  if (name == nullptr) {
    first_values_.clear();
  } else if (strlen(name) <= kMaxNameLength) {
    lookup_key_.assign(name);  // fits the room reserved by Init
    auto slot = first_values_.find(lookup_key_);
    if (slot != first_values_.end()) first_values_.erase(slot);
  }
  return values_->Remove(name);
}

int DovNUTemplateToOutput::SetFile(const char* path) {
  if (path == nullptr || *path == '\0') return kTplErrArgument;
  // A cut path could name another file, so a path that does not fit is refused.
  if (strlen(path) > kMaxPathLength) return kTplErrArgument;
  return Guarded([&] {
    // A new path also drops the loaded content, so the next Output reads the file again.
    template_path_.assign(path);
    std::string().swap(content_);
    content_loaded_ = false;
    return kTplOk;
  });
}

int DovNUTemplateToOutput::SetStartLine(int line) {
  // Lines count from 1. A start line below 1 starts the piece at the top, and an end line of 0 or
  // less sets no end (see CutPiece).
  start_line_ = line;
  return kTplOk;
}

int DovNUTemplateToOutput::SetEndLine(int line) {
  end_line_ = line;
  return kTplOk;
}

int DovNUTemplateToOutput::SetStartMark(const char* mark) {
  // A cut mark would match other lines, so a mark that does not fit is refused.
  if (mark != nullptr && strlen(mark) > kMaxMarkLength) return kTplErrArgument;
  return Guarded([&] {
    // A null mark is stored as empty, which turns the mark off so the line numbers apply.
    start_mark_.assign(mark == nullptr ? "" : mark);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::SetEndMark(const char* mark) {
  if (mark != nullptr && strlen(mark) > kMaxMarkLength) return kTplErrArgument;
  return Guarded([&] {
    end_mark_.assign(mark == nullptr ? "" : mark);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::Output(std::string* out) {
  if (out != nullptr) out->clear();
  int rc = kTplOk;
  // The file is read once per SetFile. The cached mark positions refer to the old content, so they
  // are cleared with it.
  if (!content_loaded_) {
    mark_lines_.clear();
    rc = LoadFile(template_path_.c_str(), &content_);
    if (rc != 0) return rc;
    content_loaded_ = true;
  }
  std::string_view piece;
  rc = CutPiece(&piece);
  if (rc != 0) return rc;
  // Without `out`, the filled piece goes into piece_out_ and then to standard output; an empty
  // piece writes nothing.
  std::string* filled = out != nullptr ? out : &piece_out_;
  rc = FillForm(piece, filled);
  if (rc != 0) return rc;
  if (out != nullptr || filled->empty()) return kTplOk;
  // Standard output has no text mode here: the bytes go out as they are.
  rc = OutputBytes(filled->data(), filled->size());
  // Any write failure is reported as -52.
  if (rc != 0) return kTplErrWrite;
  return kTplOk;
}

int DovNUTemplateToOutput::CharLength(const char* at, const char* end) const {
  // 0 for a null or empty range, else NUSjisCharLength's count for the character at `at`.
  return at != nullptr && end != nullptr && at < end ? static_cast<int>(NUSjisCharLength(at, end))
                                                     : 0;
}

const char* DovNUTemplateToOutput::FindChar(const char* begin, const char* end, char c) const {
  // A lead byte only ever begins a two-byte character, so it is never searched for alone.
  if (begin == nullptr || end == nullptr || NUSjisIsLeadByte(static_cast<unsigned char>(c))) {
    return nullptr;
  }
  return FindByte(begin, end, c);
}

int DovNUTemplateToOutput::Escape(const char* begin, const char* end, std::string* out, int mode) {
  if (out != nullptr) out->clear();
  if (begin == nullptr || out == nullptr || mode < 1) return kTplErrArgument;
  // A null end means the text runs to its terminating zero.
  if (end == nullptr) end = begin + strlen(begin);
  if (end < begin) return kTplErrArgument;
  return Guarded([&] {
    // Reserves eight bytes for each input byte plus 256 up front.
    out->reserve(8 * static_cast<size_t>(end - begin) + 256);
    const char* at = begin;
    while (at < end) {
      // Only a real two-byte character is copied whole; a lead byte before markup is a
      // stray byte of its own and the markup after it is escaped.
      if (NUSjisCharLength(at, end) == 2) {
        AppendBytes(out, at, 2);
        at += 2;
        continue;
      }
      if (mode >= 3) {
        size_t scheme = StartsWithNoCase(at, end, "HTTP://")    ? 7
                        : StartsWithNoCase(at, end, "HTTPS://") ? 8
                        : StartsWithNoCase(at, end, "FTP://")   ? 6
                                                                : 0;
        if (scheme > 0) {
          const char* stop = at + scheme;
          while (stop < end && *stop >= 0x21 && *stop <= 0x7E &&
                 strchr("<>\"{}|\\^[]`", *stop) == nullptr) {
            ++stop;
          }
          std::string_view address(at, static_cast<size_t>(stop - at));
          // The address goes into HREF as it stands and into the link text with entities; the stop
          // set above keeps quotes and angle brackets out of it.
          AppendBytes(out, "<A HREF=\"");
          AppendBytes(out, address);
          AppendBytes(out, "\" target=\"new\">");
          for (char c : address) {
            if (!AppendEntity(out, c)) out->push_back(c);
          }
          AppendBytes(out, "</A>");
          at = stop;
          continue;
        }
        // A "MAILTO:" address runs over letters, digits, "-", ".", "@" and "_" only, so it holds
        // no character that needs an entity.
        if (StartsWithNoCase(at, end, "MAILTO:")) {
          const char* stop = at + 7;
          while (stop < end && ((*stop >= 'a' && *stop <= 'z') || (*stop >= 'A' && *stop <= 'Z') ||
                                (*stop >= '0' && *stop <= '9') || *stop == '-' || *stop == '.' ||
                                *stop == '@' || *stop == '_')) {
            ++stop;
          }
          std::string_view address(at, static_cast<size_t>(stop - at));
          AppendBytes(out, "<A HREF=\"");
          AppendBytes(out, address);
          AppendBytes(out, "\">");
          AppendBytes(out, address);
          AppendBytes(out, "</A>");
          at = stop;
          continue;
        }
      }
      // From mode 2, a line feed becomes "<BR>" plus the line feed, and carriage returns are
      // dropped; mode 1 keeps both.
      if (*at == '\n') {
        AppendBytes(out, mode >= 2 ? "<BR>\n" : "\n");
      } else if (*at != '\r' || mode < 2) {
        // Single bytes other than the five entity characters, including a stray lead byte at the
        // end, are copied as they are.
        if (!AppendEntity(out, *at)) out->push_back(*at);
      }
      ++at;
    }
    return kTplOk;
  });
}

int DovNUTemplateToOutput::LoadFile(const char* path, std::string* content) {
  if (content == nullptr) return kTplErrArgument;
  content->clear();
  if (path == nullptr || *path == '\0') return kTplErrArgument;
  // "rb" reads the bytes unchanged, and "e" asks for close-on-exec.
  std::unique_ptr<FILE, FileCloser> file(fopen(path, "rbe"));
  if (file == nullptr) return kTplErrOpen;
  int rc = Guarded([&] {
    struct stat info {};
    // The fstat size is used only to size the buffer and to reject an oversized regular file
    // early; for other files the limit is checked as chunks arrive.
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
      if (static_cast<unsigned long long>(info.st_size) >= kMaxContentLength) {
        return kTplErrTooLarge;
      }
      content->reserve(static_cast<size_t>(info.st_size));
    }
    std::array<char, 16384> chunk{};
    for (;;) {
      size_t got = fread(chunk.data(), 1, chunk.size(), file.get());
      // Example: a file of exactly 2,147,483,647 bytes fails here, since the content must stay
      // below that count.
      if (content->size() + got >= kMaxContentLength) return kTplErrTooLarge;
      content->append(chunk.data(), got);
      // A short read ends the loop: end of file is success, and a stream error gives -54.
      if (got < chunk.size()) return ferror(file.get()) != 0 ? kTplErrRead : kTplOk;
    }
  });
  // On any failure the partial content is discarded.
  if (rc != 0) content->clear();
  return rc;
}

int DovNUTemplateToOutput::CutPiece(std::string_view* piece) {
  if (piece == nullptr) return kTplErrArgument;
  *piece = std::string_view();
  std::string_view text = content_;
  // The end: the first line that begins with the end mark, or the line after the end line.
  size_t end = kNoPosition;
  // When both are set, only the end mark counts. When neither the mark nor the end line is found,
  // the piece runs to the end of the text.
  if (!end_mark_.empty()) {
    const std::vector<size_t>& ends = MarkLines(end_mark_);
    if (!ends.empty()) end = ends.front();
  } else if (end_line_ > 0) {
    end = LineBegin(text, static_cast<long long>(end_line_) + 1);
  }
  bool end_found = end != kNoPosition;
  if (!end_found) end = text.size();

  size_t start = 0;
  // When there is no start mark line above the end but there is one below it, the piece is empty.
  // When there is no start mark line at all, the piece starts at the top.
  if (!start_mark_.empty()) {
    // The last start mark line above the end counts; the piece begins on the next line.
    const std::vector<size_t>& starts = MarkLines(start_mark_);
    // Only marks strictly above the end qualify, because lower_bound finds the first mark line at
    // or after the end position. Example: with marks at 0 and 40 and the end at 30, the piece
    // starts on the line after the mark at 0.
    auto above_end = std::lower_bound(starts.begin(), starts.end(), end);
    if (above_end != starts.begin()) {
      size_t mark_line = *std::prev(above_end);
      const void* feed = memchr(text.data() + mark_line, '\n', text.size() - mark_line);
      // A mark on the last line leaves nothing after it: the piece is empty.
      start = feed == nullptr
                  ? text.size()
                  : static_cast<size_t>(static_cast<const char*>(feed) - text.data()) + 1;
    } else if (end_found && !starts.empty() && starts.back() > end) {
      start = text.size();  // the start lies below the end
    }
  } else if (start_line_ >= 1) {
    // A start line past the end of the text is ignored, and the piece starts at the top.
    size_t at = LineBegin(text, start_line_);
    if (at != kNoPosition) start = at;
  }
  // A start at or after the end gives an empty piece, which is not an error.
  if (start < end) *piece = text.substr(start, end - start);
  return kTplOk;
}

const std::vector<size_t>& DovNUTemplateToOutput::MarkLines(const std::string& mark) {
  auto found = mark_lines_.find(mark);
  // Positions are found once per mark and reused until the content is reloaded.
  if (found != mark_lines_.end()) return found->second;
  std::vector<size_t>& lines = mark_lines_[mark];
  // Each search resumes one byte after the last hit, so positions come in ascending order, which
  // CutPiece's lower_bound needs.
  for (size_t at = FindMarkLine(content_, mark, 0); at != kNoPosition;
       at = FindMarkLine(content_, mark, at + 1)) {
    lines.push_back(at);
  }
  return lines;
}

int DovNUTemplateToOutput::GrowBuffer(std::string* buffer, size_t size) {
  if (buffer == nullptr) return kTplErrArgument;
  return Guarded([&] {
    // A size of 0 doubles the capacity; otherwise at least `size` bytes are reserved.
    buffer->reserve(size == 0 ? 2 * buffer->capacity() : size);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::AppendText(std::string* buffer, const char* text, size_t length) {
  // A null text is allowed with length 0, which appends nothing.
  if (buffer == nullptr || (text == nullptr && length > 0)) return kTplErrArgument;
  return Guarded([&] {
    AppendBytes(buffer, text, length);
    return kTplOk;
  });
}

// Example: `<input type="text" name=abc>` becomes `<INPUT TYPE="text" NAME=abc>`. Names are
// upper-cased, while quoted text and an unquoted value after "=" up to the next blank stay as they
// are. Text outside tags and inside comments never changes.
int DovNUTemplateToOutput::UpperTags(std::string* text) {
  if (text == nullptr) return kTplErrArgument;
  // The text is changed in place and its size never changes, so base and end stay valid.
  char* const base = text->data();
  const char* const end = base + text->size();
  const char* at = base;
  bool in_tag = false;
  bool in_quotes = false;
  bool after_equals = false;
  while (at < end) {
    if (!in_tag) {
      // Outside a tag only "<" matters: quotes and "=" there are reset by the next "<".
      at = FindByte(at, end, '<');
      if (at == nullptr) break;
      // A comment is skipped whole, so tags written inside it are not upper-cased.
      if (IsCommentOpen(at, end)) {
        at = SkipComment(at + 4, end);
        continue;
      }
      in_tag = true;
      in_quotes = false;
      after_equals = false;
      ++at;
      continue;
    }
    // Runs between the bytes that change the state are upper-cased (or passed) whole.
    char* run = base + (at - base);
    if (!in_quotes && !after_equals) {
      while (run < end && !kTagStops[static_cast<unsigned char>(*run)]) {
        *run = kUpperCase[static_cast<unsigned char>(*run)];
        ++run;
      }
    } else {
      while (run < end && !kTagStops[static_cast<unsigned char>(*run)]) ++run;
    }
    at = run;
    if (at == end) break;
    auto byte = static_cast<unsigned char>(*at);
    // A two-byte character is passed whole, so its second byte can never close a quote or end the
    // tag.
    if (NUSjisIsLeadByte(byte)) {
      at += NUSjisCharLength(at, end);
      continue;
    }
    switch (byte) {
      case '<':
        if (IsCommentOpen(at, end)) {
          at = SkipComment(at + 4, end);
          continue;
        }
        // A "<" inside a tag resets the quote and "=" state, but the tag stays open.
        in_quotes = false;
        after_equals = false;
        break;
      case '>':
        in_tag = false;
        break;
      case '"':
        in_quotes = !in_quotes;
        break;
      case '=':
        after_equals = true;
        break;
      // Only the blank reaches here, as it is the one other stop byte; it ends an unquoted value.
      default:  // the blank
        after_equals = false;
        break;
    }
    ++at;
  }
  return kTplOk;
}

int DovNUTemplateToOutput::FindAttr(std::string_view tag, const char* attribute,
                                    std::string_view* value) const {
  if (value != nullptr) *value = std::string_view();
  if (attribute == nullptr || *attribute == '\0' || value == nullptr) return kTplErrArgument;
  std::string_view name(attribute);
  const char* end = tag.data() + tag.size();
  // Only the part before the first ">" is searched, so attributes of a following tag are never
  // taken.
  const char* close = FindByte(tag.data(), end, '>');
  const char* limit = close != nullptr ? close : end;
  const char* from = tag.data();
  // Names are compared byte for byte, so callers pass upper-case names, which match once UpperTags
  // has run.
  while (const char* at = FindText(from, limit, name)) {
    const char* equals = at + name.size();
    // Example: in `<INPUT NAME="a b" TYPE=x>`, "NAME" gives `a b` and "TYPE" gives `x`, ending at
    // ">". An unclosed quote runs to ">" or to the end.
    if (equals < limit && *equals == '=') {
      const char* begin = equals + 1;
      const char* stop = nullptr;
      if (begin < limit && *begin == '"') {
        ++begin;
        stop = FindByte(begin, limit, '"');
      } else {
        stop = FindByte(begin, limit, ' ');
      }
      if (stop == nullptr) stop = limit;
      *value = std::string_view(begin, static_cast<size_t>(stop - begin));
      // 1 when found; 0 with an empty value when not found; negative only for bad arguments.
      return 1;
    }
    from = at + NUSjisCharLength(at, limit);
  }
  return 0;
}

bool DovNUTemplateToOutput::FindValue(std::string_view name, std::string_view* value) {
  // A longer name cannot match any indexed one, and refusing it keeps lookup_key_ within the room
  // Init reserved.
  if (name.size() > kMaxNameLength) return false;
  lookup_key_.assign(name.data(), name.size());  // fits the room reserved by Init
  auto slot = first_values_.find(lookup_key_);
  if (slot == first_values_.end()) return false;
  *value = std::string_view(slot->second.text, slot->second.length);
  return true;
}

int DovNUTemplateToOutput::LookupAttr(std::string_view tag, const char* attribute,
                                      std::string_view* value) {
  std::string_view name;
  int rc = FindAttr(tag, attribute, &name);
  if (rc != 1) return rc;
  // 1 when the attribute names a stored value; 0 when the attribute or the value is missing.
  return FindValue(name, value) ? 1 : 0;
}

int DovNUTemplateToOutput::ReplaceVars(std::string_view text, std::string* out) {
  if (out == nullptr) return kTplErrArgument;
  out->clear();
  return Guarded([&] {
    out->reserve(4 * text.size() + 8192);
    const char* from = text.data();
    const char* end = from + text.size();
    // Example: with x set to "1", "a$x$b" gives "a1b". "a$y$b" with y unset stays as written. In
    // "a$b" the lone "$" is dropped, giving "ab".
    while (const char* open = FindByte(from, end, '$')) {
      AppendRange(out, from, open);
      const char* close = FindByte(open + 1, end, '$');
      if (close == nullptr) {
        from = open + 1;  // a lone "$" is dropped
        break;
      }
      std::string_view value;
      if (FindValue(std::string_view(open + 1, static_cast<size_t>(close - open - 1)), &value)) {
        AppendBytes(out, value);
      } else {
        AppendRange(out, open, close + 1);
      }
      // The closing "$" is used up, so "$x$y$" replaces "$x$" and leaves "y" followed by a lone
      // "$", which is dropped.
      from = close + 1;
    }
    AppendRange(out, from, end);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::FillSelect(std::string_view tag, std::string* out) {
  if (out == nullptr) return kTplErrArgument;
  return Guarded([&] {
    AppendBytes(out, tag);
    // Each SELECT restarts the option count at 1 and takes the position to select from the value
    // stored under its NAME. "-" means no stored value, which leaves its options as written.
    option_counter_ = 1;
    select_value_.assign(1, '-');
    std::string_view value;
    int rc = LookupAttr(tag, "NAME", &value);
    if (rc < 0) return rc;
    // A longer value is no option position, so it selects nothing.
    if (rc == 1 && value.size() <= kMaxInputNameLength) select_value_.assign(value);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::FillTextarea(std::string_view tag, std::string* out, bool* filled) {
  if (out == nullptr || filled == nullptr) return kTplErrArgument;
  *filled = false;
  return Guarded([&] {
    AppendBytes(out, tag);
    std::string_view value;
    int rc = LookupAttr(tag, "NAME", &value);
    if (rc < 0) return rc;
    if (rc == 1) {
      // The stored value follows the tag after a line feed, and FillTags then drops the template's
      // own text up to "</TEXTAREA>".
      out->push_back('\n');
      AppendBytes(out, value);
      *filled = true;
    }
    return kTplOk;
  });
}

int DovNUTemplateToOutput::FillOption(std::string_view tag, std::string* out) {
  static constexpr std::string_view kOpen = "<OPTION";
  static constexpr std::string_view kSelected = " SELECTED";
  if (out == nullptr || !StartsWith(tag, kOpen)) return kTplErrArgument;
  return Guarded([&] {
    std::string_view rest = tag.substr(kOpen.size());
    AppendBytes(out, kOpen);
    // Example: with the select's value "2", the second OPTION gains " SELECTED" unless it already
    // has it, and every other OPTION loses any " SELECTED".
    if (select_value_ == "-") {
      AppendBytes(out, rest);
    } else if (option_counter_ == DecimalValue(select_value_)) {
      if (FindText(rest, kSelected) == nullptr) AppendBytes(out, kSelected);
      AppendBytes(out, rest);
    } else {
      AppendWithout(out, rest, kSelected);
    }
    ++option_counter_;
    return kTplOk;
  });
}

int DovNUTemplateToOutput::FillInput(std::string_view tag, std::string* out) {
  static constexpr std::string_view kOpen = "<INPUT";
  static constexpr std::string_view kChecked = " CHECKED";
  static constexpr std::string_view kValue = " VALUE=";
  if (out == nullptr || !StartsWith(tag, kOpen)) return kTplErrArgument;
  return Guarded([&] {
    std::string_view rest = tag.substr(kOpen.size());
    AppendBytes(out, kOpen);
    std::string_view name;
    int rc = FindAttr(tag, "NAME", &name);
    if (rc < 0) return rc;
    // A NAME too long to remember is treated as no NAME: the tag stays as written.
    bool named = rc == 1 && name.size() <= kMaxInputNameLength;
    if (named) {
      // Consecutive INPUTs with one NAME are counted from 1. A different NAME restarts the count,
      // so a radio group split by other inputs counts from 1 again.
      if (name != last_input_name_) {
        last_input_name_.assign(name);
        input_counter_ = 1;
      } else {
        ++input_counter_;
      }
    }
    std::string_view value;
    // An INPUT whose NAME has no stored value is copied as written.
    if (!named || !FindValue(name, &value)) {
      AppendBytes(out, rest);
      return kTplOk;
    }
    std::string_view type;
    rc = FindAttr(tag, "TYPE", &type);
    if (rc < 0) return rc;
    bool checkbox = EqualsNoCase(type, "CHECKBOX");
    if (checkbox || EqualsNoCase(type, "RADIO")) {
      // A check box is checked by the value "1"; a radio button by the value naming its place in
      // the group, so "2" checks the second of three.
      bool checked = checkbox ? value == "1" : DecimalValue(value) == input_counter_;
      if (!checked) {
        AppendWithout(out, rest, kChecked);
      } else {
        if (FindText(rest, kChecked) == nullptr) AppendBytes(out, kChecked);
        AppendBytes(out, rest);
      }
      return kTplOk;
    }
    const char* rest_end = rest.data() + rest.size();
    // Other INPUTs get the stored value, after " VALUE=" when the tag has one, else right after
    // "<INPUT". The search is case-sensitive and relies on UpperTags.
    const char* old_value = FindText(rest, kValue);
    if (old_value == nullptr) {
      // Example: `<INPUT NAME=a>` with a = "x" becomes `<INPUT VALUE="x"  NAME=a>`.
      AppendBytes(out, " VALUE=\"");
      AppendBytes(out, value);
      AppendBytes(out, "\" ");
      AppendBytes(out, rest);
      return kTplOk;
    }
    old_value += kValue.size();
    AppendRange(out, rest.data(), old_value);
    out->push_back('"');
    AppendBytes(out, value);
    AppendBytes(out, "\" ");
    // Skip the old value; without its end inside the tag, keep the tag's close.
    const char* close = TagClose(rest);
    const char* resume = nullptr;
    // The old value ends at its closing quote or, when unquoted, at the next blank, and the text
    // resumes after that byte. Example: ` VALUE="old" NAME=a>` becomes ` VALUE="x"  NAME=a>`.
    if (old_value < close && *old_value == '"') {
      resume = FindByte(old_value + 1, close, '"');
    } else {
      resume = FindByte(old_value, close, ' ');
    }
    // When the old value has no end before the tag's close, the text resumes at the close itself,
    // keeping the ">".
    resume = resume != nullptr ? resume + 1 : close;
    AppendRange(out, resume, rest_end);
    return kTplOk;
  });
}

int DovNUTemplateToOutput::FillForm(std::string_view piece, std::string* out) {
  if (out == nullptr) return kTplErrArgument;
  out->clear();
  // The control counters and the select position are reset for each piece, so no piece inherits a
  // group from an earlier Output.
  last_input_name_.clear();
  select_value_.assign(1, '-');
  option_counter_ = 1;
  input_counter_ = 1;
  // Replacement comes first, so the form filling sees the tags already upper-cased. A value placed
  // in a tag outside quotes and not after "=" is upper-cased along with the tag.
  int rc = ReplaceVars(piece, &replaced_);
  if (rc != 0) return rc;
  rc = UpperTags(&replaced_);
  if (rc != 0) return rc;
  rc = Guarded([&] { return FillTags(replaced_, out); });
  // On failure no partial result is returned.
  if (rc != 0) out->clear();
  return rc;
}

// The tag scan of FillForm. Text between form controls is appended in one piece when the
// next control (or the end) comes, so plain tags cost only the search for their ends.
int DovNUTemplateToOutput::FillTags(std::string_view text, std::string* out) {
  static constexpr std::string_view kTextareaClose = "</TEXTAREA>";
  out->reserve(2 * text.size());
  const char* const end = text.data() + text.size();
  const char* pending = text.data();  // first byte not yet appended
  const char* scan = text.data();
  // No ">" starts a character at or after this position; saves rescanning a text without.
  const char* no_close_from = end;
  bool filled_textarea = false;
  int rc = kTplOk;
  while (const char* open = FindByte(scan, end, '<')) {
    std::string_view rest(open, static_cast<size_t>(end - open));
    // The closing tag is matched in upper case, which UpperTags has produced.
    if (rest.size() > 1 && rest[1] == '/' && StartsWith(rest, kTextareaClose)) {
      // After a filled TEXTAREA, pending stays just past the opening tag until here, so the
      // template's text in between is never appended.
      if (filled_textarea) pending = open;  // the stored value replaced the template's text
      filled_textarea = false;
      scan = open + kTextareaClose.size();
      continue;
    }
    // Inside a filled TEXTAREA no tag is examined; only the search for its close goes on.
    if (filled_textarea) {
      scan = open + 1;
      continue;
    }
    // Once a search has found no ">" after some position, tags past it are not searched again and
    // end at their line feed or at the last byte of the text.
    const char* last = open + 1 < no_close_from ? FindByte(open + 1, end, '>') : nullptr;
    if (last == nullptr) {
      no_close_from = std::min(no_close_from, open + 1);
      last = FindByte(open + 1, end, '\n');
      if (last == nullptr) last = end - 1;
    }
    std::string_view tag(open, static_cast<size_t>(last + 1 - open));
    scan = last + 1;
    char kind = tag.size() > 1 ? tag[1] : '\0';
    // Only these four tags are filled; any other tag stays in the pending text and is later copied
    // unchanged with it.
    bool control = (kind == 'T' && StartsWith(tag, "<TEXTAREA")) ||
                   (kind == 'I' && StartsWith(tag, "<INPUT")) ||
                   (kind == 'S' && StartsWith(tag, "<SELECT")) ||
                   (kind == 'O' && StartsWith(tag, "<OPTION"));
    if (!control) continue;
    // The text before a control is flushed, and pending skips the control tag itself, because its
    // Fill method writes its own version.
    AppendRange(out, pending, open);
    pending = scan;
    if (kind == 'T') {
      rc = FillTextarea(tag, out, &filled_textarea);
    } else if (kind == 'I') {
      rc = FillInput(tag, out);
    } else if (kind == 'S') {
      rc = FillSelect(tag, out);
    } else {
      rc = FillOption(tag, out);
    }
    if (rc != 0) return rc;
  }
  // The text after the last control, or the whole text when there is no control, is appended in
  // one piece.
  AppendRange(out, pending, end);
  return kTplOk;
}
