#ifndef QVO_NU_NUSTRING_H_
#define QVO_NU_NUSTRING_H_

#include <cstddef>
#include <cstdint>
#include <string>

// A byte string, growable or of fixed capacity. Holds bytes and converts no character
// set; the cutting operations count UTF-8 sequences. Failures are negative results.
class NUString {
 public:
  NUString() = default;
  // fixed_capacity > 0: the text is kept to fixed_capacity - 1 bytes.
  explicit NUString(uint32_t fixed_capacity) : fixed_capacity_(fixed_capacity) {}
  NUString(const NUString&) = default;
  NUString& operator=(const NUString&) = default;
  virtual ~NUString() = default;

  // The text; never null (an empty string gives "").
  virtual const char* CStr() const { return text_.c_str(); }
  // Assigns the first n bytes of text (fewer when a zero byte comes first; null is empty).
  // Fixed capacity c: -30 and no change when both the text and n reach c, else cut to c - 1.
  [[nodiscard]] virtual int AssignN(const char* text, size_t n);
  // AssignN with the length of the text.
  [[nodiscard]] virtual int Assign(const char* text);
  // Keeps at most byte_limit bytes; a longer text is cut (on a UTF-8 boundary) to
  // byte_limit minus the suffix length and the suffix is appended.
  [[nodiscard]] virtual int AssignCut(const char* text, size_t byte_limit, const char* suffix);
  // Keeps at most char_limit - strlen(suffix) UTF-8 characters, appending the suffix when cut.
  // With count_wide_as_one false a sequence of four or more bytes counts as two characters.
  [[nodiscard]] virtual int AssignCutChars(const char* text, int char_limit, const char* suffix,
                                           bool count_wide_as_one);
  virtual bool IsEmpty() const { return text_.empty(); }
  virtual void Clear() { text_.clear(); }

  // Byte-wise comparison: -1, 0 or 1. Null counts as the empty text.
  int Compare(const char* text) const;
  // Appends a text; null or empty is a no-op. -2 when memory runs out.
  [[nodiscard]] int Append(const char* text);
  // Appends n bytes (the binary-safe form of Append).
  [[nodiscard]] int AppendN(const char* bytes, size_t n);
  // Replaces the text by a printf-style formatted text. -2 when memory runs out.
  [[nodiscard]] int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Removes trailing tab, line feed, carriage return and space.
  void TrimRight();
  // Keeps the rightmost `columns` display columns (wide characters count two).
  void KeepTail(int columns);
  void ReplaceChar(char from, char to);
  // Copies into buffer (size bytes with its zero), cut on a character boundary.
  void CopyTo(char* buffer, size_t size) const;

  size_t Length() const { return text_.size(); }
  const std::string& Str() const { return text_; }

 protected:
  uint32_t fixed_capacity() const { return fixed_capacity_; }

 private:
  std::string text_;
  uint32_t fixed_capacity_ = 0;
};

// True when `text` begins with `prefix` (byte for byte; both must not be null).
bool NUStartsWith(const char* text, const char* prefix);

// Length of the UTF-8 sequence that starts with `lead` (1 for ASCII and stray bytes).
int NUUtf8SequenceLength(unsigned char lead);

#endif  // QVO_NU_NUSTRING_H_
