// QVOioObjAttach::GetImageSize: the header readers of the image kinds shown as attachments.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"

namespace {

struct Size {
  int64_t width = 0;
  int64_t height = 0;
};

// Reads exactly `count` bytes at `offset`; clear() first resets the eof and fail flags an earlier
// short read left, without which the seek and read would do nothing. False on a short read.
bool ReadAt(std::ifstream& file, std::streamoff offset, unsigned char* bytes, size_t count) {
  file.clear();
  file.seekg(offset);
  file.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<size_t>(file.gcount()) == count;
}

int64_t Little16(const unsigned char* b) { return b[0] | (b[1] << 8); }
int64_t Big16(const unsigned char* b) { return (b[0] << 8) | b[1]; }
int64_t Big32(const unsigned char* b) {
  return (static_cast<int64_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}
// Assembles the four bytes unsigned, then reinterprets them as int32_t so that a set top bit gives
// a negative value, as the BMP height needs.
int64_t Little32Signed(const unsigned char* b) {
  auto value = static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) |
               (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(value);
}

bool ReadGif(std::ifstream& file, Size* size) {
  unsigned char header[10];
  if (!ReadAt(file, 0, header, sizeof(header))) return false;
  if (memcmp(header, "GIF87a", 6) != 0 && memcmp(header, "GIF89a", 6) != 0) return false;
  size->width = Little16(header + 6);
  size->height = Little16(header + 8);
  return true;
}

// Bytes 0-7 are the signature, 8-11 the first chunk's length, 12-15 its type, which must be IHDR,
// and 16-23 the big-endian width and height.
bool ReadPng(std::ifstream& file, Size* size) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char header[24];
  if (!ReadAt(file, 0, header, sizeof(header))) return false;
  if (memcmp(header, kSignature, sizeof(kSignature)) != 0) return false;
  if (memcmp(header + 12, "IHDR", 4) != 0) return false;
  size->width = Big32(header + 16);
  size->height = Big32(header + 20);
  return true;
}

// Width and height are the signed little-endian fields at 18 and 22, inside the info header that
// follows the 14-byte file header.
bool ReadBmp(std::ifstream& file, Size* size) {
  unsigned char header[26];
  if (!ReadAt(file, 0, header, sizeof(header)) || memcmp(header, "BM", 2) != 0) return false;
  size->width = Little32Signed(header + 18);
  // A negative height marks rows stored top-down.
  int64_t height = Little32Signed(header + 22);
  size->height = height < 0 ? -height : height;
  return true;
}

bool ReadJpeg(std::ifstream& file, Size* size) {
  unsigned char bytes[2];
  if (!ReadAt(file, 0, bytes, 2) || bytes[0] != 0xff || bytes[1] != 0xd8) return false;
  std::streamoff offset = 2;
  for (;;) {
    // `offset` points at a marker; a first byte other than 0xff there means the walk has lost its
    // place, so it fails.
    if (!ReadAt(file, offset, bytes, 2) || bytes[0] != 0xff) return false;
    unsigned char marker = bytes[1];
    ++offset;
    if (marker == 0xff) continue;  // fill byte before a marker
    ++offset;
    // Restart markers and TEM stand alone; there is no frame header after the scan starts.
    if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;
    if (marker == 0xd9 || marker == 0xda) return false;
    unsigned char segment[7];
    // Length, precision, then in a frame header the big-endian height and width.
    if (!ReadAt(file, offset, segment, sizeof(segment))) return false;
    if (marker == 0xc0 || marker == 0xc2) {
      size->height = Big16(segment + 3);
      size->width = Big16(segment + 5);
      return true;
    }
    int64_t length = Big16(segment);
    if (length < 2) return false;
    // The length counts its own two bytes, so a marker at 2 with length 16 puts the next marker at
    // 20; a length under 2 would keep the walk in place.
    offset += length;
  }
}

bool ReadSize(const char* path, Size* size) {
  const char* slash = strrchr(path, '/');
  // Only the part after the last "/" is searched, so a dot in a directory name does not count; the
  // reader is chosen by extension, not content, so a mismatched file fails.
  const char* dot = strrchr(slash == nullptr ? path : slash, '.');
  if (dot == nullptr) return false;
  bool (*reader)(std::ifstream&, Size*) = nullptr;
  if (strcasecmp(dot, ".gif") == 0) {
    reader = ReadGif;
  } else if (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0 ||
             strcasecmp(dot, ".jpe") == 0) {
    reader = ReadJpeg;
  } else if (strcasecmp(dot, ".png") == 0) {
    reader = ReadPng;
  } else if (strcasecmp(dot, ".bmp") == 0) {
    reader = ReadBmp;
  } else {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  // A zero or negative width or height, as a BMP's signed width can give, counts as unreadable.
  return file.is_open() && reader(file, size) && size->width > 0 && size->height > 0;
}

// numerator / denominator rounded half up; at least 1, so that a thin image still shows.
int64_t DivideRounded(int64_t numerator, int64_t denominator) {
  // Example: 100 / 1000 gives (200 + 1000) / 2000 = 0, raised to 1.
  return std::max<int64_t>(1, (2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

// Outputs are zeroed first, so a failure leaves 0 x 0. A limit of zero or less leaves that side
// unbounded; the image is only shrunk, never enlarged, and keeps its aspect ratio.
int QVOioObjAttach::GetImageSize(const char* path, int max_width, int max_height, int* width,
                                 int* height) {
  *width = 0;
  *height = 0;
  Size size;
  if (path == nullptr || !ReadSize(path, &size)) return kQVOErrImageSize;
  int64_t box_width = max_width > 0 ? max_width : size.width;
  int64_t box_height = max_height > 0 ? max_height : size.height;
  if (size.width > box_width || size.height > box_height) {
    // The side that overflows its limit most sets the scale.
    if (size.width * box_height >= size.height * box_width) {
      // Example: 800 x 600 into 400 x 400 compares 320000 with 240000, so width sets the scale and
      // height becomes (480000 + 800) / 1600 = 300.
      size.height = DivideRounded(size.height * box_width, size.width);
      size.width = box_width;
    } else {
      size.width = DivideRounded(size.width * box_height, size.height);
      size.height = box_height;
    }
  }
  // A header value beyond int on an unbounded side fails here rather than being truncated.
  if (size.width > INT32_MAX || size.height > INT32_MAX) return kQVOErrImageSize;
  *width = static_cast<int>(size.width);
  *height = static_cast<int>(size.height);
  return kNUOk;
}
