#include "qvoappcgi/MultipartReader.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvoappcgi/RequestText.h"
#include "qvoappcgi/UploadFile.h"

namespace {

constexpr size_t kReadBuffer = 10240;
constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxScan = 1023;
constexpr int kMaxHeaderLines = 3;
constexpr int kEndOfInput = 1;

bool Contains(const char* text, const char* part) {
  return text != nullptr && strstr(text, part) != nullptr;
}

bool EndsWithLineEnd(std::string_view line) {
  return line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n';
}

// Splits the body into lines of at most kMaxLine bytes, each ending after its CR LF (or
// where the limit, the boundary cut or the end of the input falls).
class LineReader {
 public:
  LineReader(int fd, long long length) : fd_(fd), remaining_(length), buffer_(kReadBuffer) {}

  // Old Mac IE sent the boundary and the next line without a line end between them.
  void CutAfterBoundary(std::string boundary) { cut_boundary_ = std::move(boundary); }

  // Sets *line to the next line, valid until the next call. 0 a line, kEndOfInput when
  // nothing is left, kCgiErrMalformed on a read error.
  int Next(std::string_view* line) {
    for (;;) {
      const char* start = buffer_.data() + begin_;
      size_t available = end_ - begin_;
      size_t length = FindLineEnd(start, std::min(available, kMaxLine));
      if (length == 0 && available >= kMaxLine) {
        // Never split a CR LF pair: a CR at the limit waits for the next line.
        length = start[kMaxLine - 1] == '\r' ? kMaxLine - 1 : kMaxLine;
      }
      if (length == 0 && done_) {
        if (available == 0) return kEndOfInput;
        length = available;
      }
      if (length > 0) {
        length = ApplyBoundaryCut(start, length);
        *line = std::string_view(start, length);
        begin_ += length;
        return 0;
      }
      int rc = Fill();
      if (rc != 0) return rc;
    }
  }

  // True when the input ended before the announced length.
  bool cut_off() const { return cut_off_; }

 private:
  // Length of the line that ends with the first CR LF within `window` bytes, or 0.
  static size_t FindLineEnd(const char* start, size_t window) {
    size_t from = 1;
    while (from < window) {
      const void* found = memchr(start + from, '\n', window - from);
      if (found == nullptr) return 0;
      size_t at = static_cast<const char*>(found) - start;
      if (start[at - 1] == '\r') return at + 1;
      from = at + 1;
    }
    return 0;
  }

  size_t ApplyBoundaryCut(const char* start, size_t length) const {
    size_t size = cut_boundary_.size();
    if (size == 0 || length <= size || memcmp(start, cut_boundary_.data(), size) != 0) {
      return length;
    }
    return (start[size] == '\r' || start[size] == '-') ? length : size;
  }

  int Fill() {
    if (begin_ > 0) {
      memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (remaining_ <= 0) {
      done_ = true;
      return 0;
    }
    size_t room = std::min(buffer_.size() - end_,
                           static_cast<size_t>(std::min<long long>(remaining_, kReadBuffer)));
    for (;;) {
      ssize_t n = read(fd_, buffer_.data() + end_, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return kCgiErrMalformed;
      if (n == 0) {
        done_ = true;
        cut_off_ = true;
        return 0;
      }
      end_ += static_cast<size_t>(n);
      remaining_ -= n;
      return 0;
    }
  }

  int fd_;
  long long remaining_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool done_ = false;
  bool cut_off_ = false;
  std::string cut_boundary_;
};

// Matches a scanf literal at *pos: a blank in `pattern` matches any run of white space
// (also none), every other character itself.
bool MatchLiteral(std::string_view text, size_t* pos, std::string_view pattern) {
  for (char p : pattern) {
    if (isspace(static_cast<unsigned char>(p))) {
      while (*pos < text.size() && isspace(static_cast<unsigned char>(text[*pos]))) ++*pos;
    } else {
      if (*pos >= text.size() || text[*pos] != p) return false;
      ++*pos;
    }
  }
  return true;
}

// scanf "%1023[^\"]": one to kMaxScan bytes other than a double quote.
bool ScanUnquoted(std::string_view text, size_t* pos, std::string* out) {
  size_t start = *pos;
  while (*pos < text.size() && *pos - start < kMaxScan && text[*pos] != '"') ++*pos;
  if (*pos == start) return false;
  out->assign(text.substr(start, *pos - start));
  return true;
}

// scanf "%1023s": skips white space, then one to kMaxScan bytes of non-white space.
bool ScanWord(std::string_view text, size_t* pos, std::string* out) {
  while (*pos < text.size() && isspace(static_cast<unsigned char>(text[*pos]))) ++*pos;
  size_t start = *pos;
  while (*pos < text.size() && *pos - start < kMaxScan &&
         !isspace(static_cast<unsigned char>(text[*pos]))) {
    ++*pos;
  }
  if (*pos == start) return false;
  out->assign(text.substr(start, *pos - start));
  return true;
}

// Header lines are texts: a zero byte ends them.
std::string_view HeaderText(std::string_view line) {
  size_t zero = line.find('\0');
  return zero == std::string_view::npos ? line : line.substr(0, zero);
}

enum class PartKind { kNone, kField, kFile };

PartKind ParseDisposition(std::string_view line, std::string* name, std::string* file_name) {
  static constexpr std::string_view kPrefixes[] = {"Content-Disposition: form-data; name=\"",
                                                   "content-disposition: form-data; name=\""};
  std::string_view text = HeaderText(line);
  for (std::string_view prefix : kPrefixes) {
    size_t pos = 0;
    if (MatchLiteral(text, &pos, prefix) && ScanUnquoted(text, &pos, name) &&
        MatchLiteral(text, &pos, "\"; filename=\"") && ScanUnquoted(text, &pos, file_name)) {
      return PartKind::kFile;
    }
  }
  for (std::string_view prefix : kPrefixes) {
    size_t pos = 0;
    if (MatchLiteral(text, &pos, prefix) && ScanUnquoted(text, &pos, name)) {
      return PartKind::kField;
    }
  }
  return PartKind::kNone;
}

bool ParseContentType(std::string_view line, std::string* type) {
  static constexpr std::string_view kPrefixes[] = {"Content-Type: ", "content-type: "};
  std::string_view text = HeaderText(line);
  for (std::string_view prefix : kPrefixes) {
    size_t pos = 0;
    if (MatchLiteral(text, &pos, prefix) && ScanWord(text, &pos, type)) return true;
  }
  return false;
}

struct BrowserFlags {
  bool safari_or_chrome = false;
  bool old_mac_ie = false;
  bool decode_file_name = false;
};

BrowserFlags ReadBrowserFlags(const char* agent) {
  BrowserFlags flags;
  flags.safari_or_chrome =
      Contains(agent, "Safari/") || Contains(agent, "CFNetwork/3") || Contains(agent, "Chrome");
  if (!flags.safari_or_chrome) {
    flags.old_mac_ie = Contains(agent, "MSIE") && Contains(agent, "Mac");
    flags.decode_file_name =
        Contains(agent, "Mozilla") && Contains(agent, "Macintosh") && !Contains(agent, "MSIE");
  }
  return flags;
}

class MultipartParser {
 public:
  MultipartParser(int fd, long long length, const BrowserFlags& flags, QVORequest* request,
                  const char* upload_dir, const std::vector<std::string>& exempt_names,
                  int field_max)
      : reader_(fd, length),
        flags_(flags),
        request_(request),
        upload_dir_(upload_dir),
        exempt_names_(exempt_names),
        field_max_(field_max) {}

  int Run() {
    std::string_view line;
    int rc = reader_.Next(&line);
    if (rc == kEndOfInput) return EndOfInput();
    if (rc != 0) return rc;
    if (!EndsWithLineEnd(line)) return kCgiErrMalformed;
    boundary_.assign(line.substr(0, line.size() - 2));
    if (flags_.old_mac_ie) reader_.CutAfterBoundary(boundary_);
    bool last = false;
    while (!last) {
      rc = reader_.Next(&line);
      // Input that ends right after a boundary line ends the parts.
      if (rc == kEndOfInput) return reader_.cut_off() ? kCgiErrCutOff : request_->Count();
      if (rc != 0) return rc;
      rc = ReadPart(line, &last);
      if (rc != 0) return rc;
    }
    return request_->Count();
  }

 private:
  int EndOfInput() const { return reader_.cut_off() ? kCgiErrCutOff : kCgiErrMalformed; }

  bool IsBoundary(std::string_view line, bool* last) const {
    if (line.size() < boundary_.size()) return false;
    // The first byte rules out almost every data line without a call.
    if (!boundary_.empty() &&
        (line[0] != boundary_[0] || line.compare(0, boundary_.size(), boundary_) != 0)) {
      return false;
    }
    *last = line.compare(boundary_.size(), 2, "--") == 0;
    return true;
  }

  int ReadPart(std::string_view disposition, bool* last) {
    // Refused before the part is read, so that a file beyond the limit is never written.
    if (request_->Count() >= field_max_) return kCgiErrTooManyFields;
    std::string name;
    std::string file_name;
    PartKind kind = ParseDisposition(disposition, &name, &file_name);
    if (kind == PartKind::kNone) return kCgiErrMalformed;
    std::optional<std::string> type;
    int rc = SkipHeaders(kind == PartKind::kFile ? &type : nullptr);
    if (rc != 0) return rc;
    if (kind == PartKind::kFile)
      return ReadFile(std::move(name), std::move(file_name), std::move(type), last);
    return ReadField(std::move(name), last);
  }

  // Reads header lines up to the empty line, at most kMaxHeaderLines of them.
  int SkipHeaders(std::optional<std::string>* type) {
    for (int i = 0; i < kMaxHeaderLines; ++i) {
      std::string_view line;
      int rc = reader_.Next(&line);
      if (rc == kEndOfInput) return EndOfInput();
      if (rc != 0) return rc;
      if (line == "\r\n") return 0;
      std::string parsed;
      if (type != nullptr && !*type && ParseContentType(line, &parsed)) *type = std::move(parsed);
    }
    return kCgiErrMalformed;
  }

  int ReadField(std::string name, bool* last) {
    std::string value;
    for (;;) {
      std::string_view line;
      int rc = reader_.Next(&line);
      if (rc == kEndOfInput) return EndOfInput();
      if (rc != 0) return rc;
      if (IsBoundary(line, last)) break;
      value.append(line);
    }
    if (EndsWithLineEnd(value)) value.resize(value.size() - 2);
    if (std::find(exempt_names_.begin(), exempt_names_.end(), name) == exempt_names_.end()) {
      CleanRequestValue(&value);
    }
    return request_->AddField(std::move(name), std::move(value));
  }

  int ReadFile(std::string name, std::string file_name, std::optional<std::string> type,
               bool* last) {
    std::string dir;
    int rc = request_->UploadDirectory(upload_dir_, &dir);
    if (rc != 0) return rc;
    std::string path;
    rc = MakeUploadPath(dir, request_->Count() + 1, static_cast<long>(getpid()), UploadStamp(),
                        &path);
    if (rc != 0) return rc;
    UploadFile file;
    rc = file.Create(path);
    if (rc != 0) return rc;
    // The CR LF before the boundary belongs to the boundary, so a line end is held back
    // until the next line shows it is data.
    bool held_line_end = false;
    for (;;) {
      std::string_view line;
      rc = reader_.Next(&line);
      if (rc == kEndOfInput) return EndOfInput();
      if (rc != 0) return rc;
      if (IsBoundary(line, last)) break;
      if (held_line_end) {
        rc = file.Write("\r\n", 2);
        if (rc != 0) return rc;
      }
      held_line_end = EndsWithLineEnd(line);
      rc = file.Write(line.data(), held_line_end ? line.size() - 2 : line.size());
      if (rc != 0) return rc;
    }
    rc = file.Finish();
    if (rc != 0) return rc;
    if (flags_.decode_file_name) file_name = UrlDecode(file_name);
    rc = request_->AddFile(std::move(name), file.path(), std::move(file_name), std::move(type));
    if (rc != 0) return rc;
    file.Keep();
    return 0;
  }

  LineReader reader_;
  BrowserFlags flags_;
  QVORequest* request_;
  const char* upload_dir_;
  const std::vector<std::string>& exempt_names_;
  int field_max_;
  std::string boundary_;
};

}  // namespace

int ReadMultipart(int fd, const char* agent, QVORequest* request, const char* upload_dir,
                  const std::vector<std::string>& exempt_names, int field_max) {
  const char* length_text = getenv("CONTENT_LENGTH");
  if (length_text == nullptr) return kCgiErrNoLength;
  long long length = strtoll(length_text, nullptr, 10);
  if (length <= 0) return kCgiErrBadLength;
  request->SetHasFileArrays();
  MultipartParser parser(fd, length, ReadBrowserFlags(agent), request, upload_dir, exempt_names,
                         field_max);
  return parser.Run();
}
