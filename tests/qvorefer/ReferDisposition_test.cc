/*
 * Checks ReferShowsInline against a table of content types. It expects true only for the listed
 * png, jpeg, gif and icon types, whatever their case, leading spaces or parameters. It expects
 * false for SVG, for non-image types, for a value carrying a CR LF or a non-ASCII byte, for the
 * empty string and for null.
 */
#include "qvorefer/ReferDisposition.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferDispositionTest, OnlyImagesThatCannotRunAsPagesAreShownInline) {
  struct Case {
    const char* type;
    bool shown;
  };
  const Case cases[] = {
      {"image/png", true},
      {"image/jpeg", true},
      {"IMAGE/GIF", true},
      {" image/png ; name=x", true},
      {"image/x-icon", true},
      {"image/vnd.microsoft.icon", true},
      {"image/svg+xml", false},
      {"Image/SVG+XML", false},
      {"image/svg+xml; charset=utf-8", false},
      {"image/svg", false},
      {"image/xhtml", false},
      {"image/", false},
      {"image/png\r\nContent-Type: text/html", false},
      {"image/p\xe7ng", false},
      {"text/html", false},
      {"text/plain", false},
      {"application/xhtml+xml", false},
      {"text/xml", false},
      {"application/pdf", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    // The failure message names the case and prints (null) for the null pointer, since streaming a
    // null char pointer is undefined.
    EXPECT_EQ(ReferShowsInline(c.type), c.shown) << (c.type != nullptr ? c.type : "(null)");
  }
}

}  // namespace
