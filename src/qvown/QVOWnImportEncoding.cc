#include "qvown/QVOWnImportEncoding.h"

#include "nu/NUSjis.h"
#include "qvown/QVOWnImportStatus.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at `at`, or 0 when it is broken.
size_t Utf8CharLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // The range of the second byte that excludes overlong forms, surrogates and code points
  // past U+10FFFF.
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  // 0xC0 and 0xC1 fall to the final else because they could only start overlong two-byte forms;
  // leads of 0xF5 and above are rejected the same way.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return 0;
  }
  // The length check comes before any trailing byte is read, so a sequence cut short at the end of
  // the text counts as broken instead of being read past the end.
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < second_min || second > second_max) return 0;
  // The second byte was already checked against its narrower range, so only bytes three and four
  // need the plain continuation pattern.
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

}  // namespace

bool QVOWnIsUtf8(std::string_view text, size_t* multibyte) {
  size_t count = 0;
  bool good = true;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8CharLength(text, at);
    if (length == 0) {
      good = false;
      break;
    }
    if (length > 1) ++count;
    at += length;
  }
  if (multibyte != nullptr) *multibyte = count;
  return good;
}

bool QVOWnIsShiftJis(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (NUSjisIsLeadByte(byte)) {
      if (NUSjisCharLength(text.data() + at, text.data() + text.size()) != 2) return false;
      at += 2;
      continue;
    }
    // 0x80, 0xA0 and 0xFD-0xFF are no character of their own.
    if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) return false;
    ++at;
  }
  return true;
}

void QVOWnImportEncodingScan::AddLine(std::string_view line, int line_number) {
  if (line_number == 1) {
    const std::string_view start = line.substr(0, 2);
    utf16_ = start == "\xFF\xFE" || start == "\xFE\xFF";
    bom_ = line.substr(0, kWnUtf8Bom.size()) == kWnUtf8Bom;
    if (bom_) line.remove_prefix(kWnUtf8Bom.size());
  }
  if (nul_line_ == 0 && line.find('\0') != std::string_view::npos) nul_line_ = line_number;
  if (bad_utf8_line_ == 0) {
    size_t multibyte = 0;
    if (!QVOWnIsUtf8(line, &multibyte)) bad_utf8_line_ = line_number;
    multibyte_ += multibyte;
  }
  if (bad_sjis_line_ == 0 && !QVOWnIsShiftJis(line)) bad_sjis_line_ = line_number;
}

int QVOWnImportEncodingScan::Result(QVOWnImportEncoding* encoding, int* fault_line) const {
  *encoding = QVOWnImportEncoding::kShiftJis;
  *fault_line = 0;
  if (utf16_) {
    *fault_line = 1;
    return kWnErrImportUtf16;
  }
  if (nul_line_ != 0) {
    *fault_line = nul_line_;
    return kWnErrImportNulByte;
  }
  const bool looks_utf8 = bom_ || multibyte_ > 0;
  if (bad_utf8_line_ == 0 && looks_utf8) {
    *encoding = QVOWnImportEncoding::kUtf8;
    return 0;
  }
  // A broken UTF-8 file is reported only when it has a byte order mark or fails the Shift_JIS
  // check too. Without a mark, a file that passes as Shift_JIS falls through and is read as
  // Shift_JIS.
  if (bad_utf8_line_ != 0 && looks_utf8 && (bom_ || bad_sjis_line_ != 0)) {
    *fault_line = bad_utf8_line_;
    return kWnErrImportBadUtf8;
  }
  if (bad_sjis_line_ != 0) {
    *fault_line = bad_sjis_line_;
    return kWnErrImportBadSjis;
  }
  // A pure ASCII file has no multibyte character and passes both checks, so it ends here as
  // Shift_JIS with status 0.
  return 0;
}
