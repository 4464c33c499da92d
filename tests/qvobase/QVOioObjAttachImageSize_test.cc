/*
 * These tests cover QVOioObjAttach::GetImageSize, which reads width and height from GIF, PNG, JPEG
 * or BMP headers. The kind comes from the file name's extension, in any case, and the content must
 * match it. It then fits the size into a maximum box while keeping the aspect ratio. A failure
 * returns kQVOErrImageSize and sets both outputs to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"

namespace {

// Bytes builds a string from int values, so NUL and bytes above 0x7F can be written literally.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text += static_cast<char>(byte);
  return text;
}

// Only the PNG signature and the start of the IHDR chunk are present. The e.png case expects 1000
// by 500 from it, and cutting it to 20 bytes must fail.
const std::string kPng = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}) +
                         "IHDR" + Bytes({0, 0, 0x03, 0xe8, 0, 0, 0x01, 0xf4, 8, 6, 0, 0, 0});
// An APP0 segment before a progressive frame header: 0x1e0 wide, 0x10e high.
const std::string kJpeg = Bytes({0xff, 0xd8, 0xff, 0xe0, 0, 6,    'J',  'F',  'I',  'F', 0xff,
                                 0xff, 0xc2, 0,    11,   8, 0x01, 0x0e, 0x01, 0xe0, 3});
// The n.bmp case expects 64 by 32 from this header, and changing "BM" must fail.
const std::string kBmp = "BM" + std::string(16, '\0') + Bytes({0x40, 0, 0, 0}) +
                         Bytes({0xe0, 0xff, 0xff, 0xff}) + std::string(28, '\0');

TEST(QVOioObjAttachImageSizeTest, ReadsTheHeaderOfEachKind) {
  struct Case {
    const char* file;
    std::string bytes;
    int result;
    int width;
    int height;
  };
  // GIF sizes are two little-endian 16-bit values, so 20, 1 gives 20 + 1 × 256 = 276. Only
  // versions 87a and 89a are taken. Content that does not match its extension, a name without a
  // dot and a JPEG that ends before a frame header all fail.
  const Case cases[] = {
      {"a.gif", "GIF87a" + Bytes({10, 0, 20, 1}), kNUOk, 10, 276},
      {"b.GIF", "GIF89a" + Bytes({0, 1, 2, 0}), kNUOk, 256, 2},
      {"c.gif", "GIF88a" + Bytes({10, 0, 20, 0}), kQVOErrImageSize, 0, 0},
      {"d.gif", "GIF89a" + Bytes({10}), kQVOErrImageSize, 0, 0},
      {"e.png", kPng, kNUOk, 1000, 500},
      {"f.png", kPng.substr(0, 20), kQVOErrImageSize, 0, 0},
      {"g.png", "GIF89a" + kPng.substr(6), kQVOErrImageSize, 0, 0},
      {"h.jpg", kJpeg, kNUOk, 0x1e0, 0x10e},
      {"i.JPEG", kJpeg, kNUOk, 0x1e0, 0x10e},
      {"j.jpe", kJpeg, kNUOk, 0x1e0, 0x10e},
      {"k.jpg", kJpeg.substr(2), kQVOErrImageSize, 0, 0},
      {"l.jpg", Bytes({0xff, 0xd8, 0xff, 0xda, 0, 2}), kQVOErrImageSize, 0, 0},
      {"m.jpg", kJpeg.substr(0, 14), kQVOErrImageSize, 0, 0},
      {"n.bmp", kBmp, kNUOk, 64, 32},
      {"o.bmp", "XX" + kBmp.substr(2), kQVOErrImageSize, 0, 0},
      {"p.txt", kPng, kQVOErrImageSize, 0, 0},
      {"png", kPng, kQVOErrImageSize, 0, 0},
  };
  qvotest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = dir.File(c.file);
    qvotest::WriteFile(path, c.bytes);
    int width = -1;
    // Both outputs start at -1, so each failing case shows they were reset to 0.
    int height = -1;
    EXPECT_EQ(QVOioObjAttach::GetImageSize(path.c_str(), 0, 0, &width, &height), c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  int width = -1;
  int height = -1;
  // A missing file fails the same way and still zeroes the width.
  EXPECT_EQ(QVOioObjAttach::GetImageSize(dir.File("missing.png").c_str(), 0, 0, &width, &height),
            kQVOErrImageSize);
  EXPECT_EQ(width, 0);
}

TEST(QVOioObjAttachImageSizeTest, FitsTheBoxKeepingTheAspectRatio) {
  struct Case {
    int width;
    int height;
    int max_width;
    int max_height;
    int fitted_width;
    int fitted_height;
  };
  // The box scales down only, by the smaller of the two ratios, and a limit of 0 leaves that side
  // unbounded. 3x2 in 2x2 scales by 2/3 and gives 1.33, which rounds to 1. 1000x1 in 10x10 gives
  // 0.01 but keeps the height at 1.
  const Case cases[] = {
      {1000, 500, 200, 200, 200, 100},
      {500, 1000, 200, 200, 100, 200},
      {100, 50, 200, 200, 100, 50},
      {4, 3, 2, 2, 2, 2},  // 1.5 rounds up
      {3, 2, 2, 2, 2, 1},
      {1000, 500, 0, 100, 200, 100},
      {1000, 500, 300, 0, 300, 150},
      {1000, 1, 10, 10, 10, 1},
  };
  qvotest::TempDir dir;
  std::string path = dir.File("image.gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                 std::to_string(c.max_width) + "x" + std::to_string(c.max_height));
    qvotest::WriteFile(
        path, "GIF89a" + Bytes({c.width & 0xff, c.width >> 8, c.height & 0xff, c.height >> 8}));
    int width = 0;
    int height = 0;
    ASSERT_EQ(
        QVOioObjAttach::GetImageSize(path.c_str(), c.max_width, c.max_height, &width, &height),
        kNUOk);
    EXPECT_EQ(width, c.fitted_width);
    EXPECT_EQ(height, c.fitted_height);
  }
}

}  // namespace
