#ifndef QVO_QVOWN_QVOWNIMPORTENCODING_H_
#define QVO_QVOWN_QVOWNIMPORTENCODING_H_

#include <cstddef>
#include <string_view>

// The encodings an import file may have. Stored text is Shift_JIS; a UTF-8 file (with or
// without a byte order mark, as spreadsheets save it) is converted line by line.
enum class QVOWnImportEncoding { kShiftJis, kUtf8 };

// The UTF-8 byte order mark.
constexpr std::string_view kWnUtf8Bom = "\xEF\xBB\xBF";

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF); *multibyte (may be null) counts the characters of two bytes or more up to
// the first broken sequence.
bool QVOWnIsUtf8(std::string_view text, size_t* multibyte);
// True when every byte is a Shift_JIS (CP932) character: ASCII, half-width katakana, or a
// lead byte followed by a trail byte (nu/NUSjis.h).
bool QVOWnIsShiftJis(std::string_view text);

// Finds the encoding of a file from its lines, given in order (the first with its byte order
// mark, if any). UTF-8 is taken when it has a byte order mark, or when it is well-formed and
// has a character of two bytes or more (Shift_JIS text is hardly ever well-formed UTF-8);
// otherwise Shift_JIS, so that an ASCII file is read as it is.
class QVOWnImportEncodingScan {
 public:
  // Looks at the next line (numbered from 1).
  void AddLine(std::string_view line, int line_number);
  // The encoding, or a status with the first line (*fault_line) that shows it:
  // kWnErrImportUtf16 a UTF-16 byte order mark, kWnErrImportNulByte a NUL byte,
  // kWnErrImportBadUtf8 a broken UTF-8 file (a byte order mark, or well-formed UTF-8
  // characters before the broken bytes), kWnErrImportBadSjis bytes of neither encoding.
  [[nodiscard]] int Result(QVOWnImportEncoding* encoding, int* fault_line) const;

 private:
  bool utf16_ = false;
  bool bom_ = false;
  int nul_line_ = 0;
  int bad_utf8_line_ = 0;
  int bad_sjis_line_ = 0;
  // UTF-8 characters of two bytes or more before the first broken UTF-8 line.
  size_t multibyte_ = 0;
};

#endif  // QVO_QVOWN_QVOWNIMPORTENCODING_H_
