/*
 * Formats into an exactly sized buffer and writes the bytes to stdout.
 */
#include "nu/NUOutput.h"

#include <cstdarg>
#include <cstdio>
#include <string>

int Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // vsnprintf consumes its va_list, so the size is measured on a copy; a formatting error returns
  // -1 without writing.
  int needed = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  int rc = -1;
  if (needed >= 0) {
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    rc = OutputBytes(text.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  return rc;
}

int OutputBytes(const char* bytes, size_t length) {
  if (length == 0) return 0;
  return fwrite(bytes, 1, length, stdout) == length ? 0 : -1;
}
