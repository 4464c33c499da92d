/*
 * Holds a page id and turns it into a two-level directory path: Set either checks an id given by a
 * caller or builds one from the local date and the monotonic clock, and GetPath splits the id
 * after its eight-character date part.
 */
#include "qvobase/QVOPageId.h"

#include <cstring>
#include <ctime>

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

namespace {

constexpr size_t kDateLength = 8;
constexpr size_t kMinLength = kDateLength + 1;

bool IsDigits(const char* text) { return strspn(text, "0123456789") == strlen(text); }

}  // namespace

int QVOPageId::Set(const char* page_id) {
  if (page_id != nullptr && *page_id != '\0') {
    // A given id must be all digits and at least nine long, so GetPath can always split it and the
    // path it makes holds no "/" or ".".
    if (strlen(page_id) < kMinLength || !IsDigits(page_id)) return kQVOErrArgument;
    return id_.Assign(page_id);
  }
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char date[16];
  strftime(date, sizeof(date), "%Y%m%d", &local);
  struct timespec tick {};
  clock_gettime(CLOCK_MONOTONIC, &tick);
  // Seconds times 1000 plus nanoseconds over a million, cut to unsigned: tv_sec 12 and tv_nsec
  // 345000000 give 12345, which follows the date text in the id.
  auto milliseconds =
      static_cast<unsigned>(static_cast<unsigned long long>(tick.tv_sec) * 1000U +
                            static_cast<unsigned long long>(tick.tv_nsec) / 1000000U);
  return id_.Format("%s%u", date, milliseconds);
}

int QVOPageId::GetPath(NUString* path) const {
  path->Clear();
  if (id_.Length() < kMinLength) {
    QVO_LOG_LINE("[%s:%d]");
    return kQVOErrPageId;
  }
  const std::string& id = id_.Str();
  return path->Format("%s/%s/", id.substr(0, kDateLength).c_str(), id.substr(kDateLength).c_str());
}
