/*
 * Keeps pairs as separately allocated NUNVPair objects in a vector whose reserved size is tracked
 * by capacity_ and doubled before an insert would exceed it. Values are copied through AllocValue
 * and FreeValue unless stored as references, which the list never frees. Removals, Release and
 * Reset free pairs through the overridable FreePair. After Release no array is left, so inserts
 * and lookups fail until Reset, InitCapacity or Grow sets one up again.
 */
#include "nu/NUNVList.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "nu/NUStatus.h"

namespace {

// Used by the default constructor, for a requested capacity below 1, by Reset, and by Grow
// starting from capacity 0.
constexpr int kDefaultCapacity = 128;

}  // namespace

NUNVList::NUNVList() : NUNVList(kDefaultCapacity) {}

NUNVList::NUNVList(int capacity) {
  // A new list without an array behaves as a released one; allocation failure shows there.
  (void)NUNVList::InitCapacity(capacity < 1 ? kDefaultCapacity : capacity);
}

NUNVList::~NUNVList() {
  // Virtual dispatch is gone here; a derived allocator has released its pairs already.
  for (NUNVPair* pair : entries_) {
    // A referenced value (owns_value false) is left to its owner; deleting a null owned value does
    // nothing.
    if (pair->owns_value) delete[] pair->value;
    delete pair;
  }
}

// Frees every pair through FreePair and empties the vector while keeping its reserved storage.
void NUNVList::FreeAllPairs() {
  for (NUNVPair* pair : entries_) FreePair(pair);
  entries_.clear();
}

int NUNVList::Release() {
  FreeAllPairs();
  // shrink_to_fit returns the reserved storage; with has_array_ false, Insert then gives -4 and
  // Find -5 until the array is set up again.
  entries_.shrink_to_fit();
  capacity_ = 0;
  has_array_ = false;
  return kNUOk;
}

int NUNVList::Reset() {
  FreeAllPairs();
  return InitCapacity(kDefaultCapacity);
}

int NUNVList::InitCapacity(int capacity) {
  // Entries are dropped without being freed, so callers free them first as Reset does; on
  // bad_alloc the list is left without an array.
  entries_.clear();
  capacity_ = 0;
  has_array_ = false;
  try {
    entries_.reserve(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    return kNUListErrMemory;
  }
  capacity_ = capacity;
  has_array_ = true;
  return kNUOk;
}

int NUNVList::Grow() {
  // From 0 (after Release) it starts at 128, otherwise it doubles, so 128 becomes 256; a
  // successful Grow also restores has_array_.
  int doubled = capacity_ < 1 ? kDefaultCapacity : capacity_ * 2;
  try {
    entries_.reserve(static_cast<size_t>(doubled));
  } catch (const std::bad_alloc&) {
    return kNUListErrMemory;
  }
  capacity_ = doubled;
  has_array_ = true;
  return kNUOk;
}

char* NUNVList::AllocValue(size_t size) {
  // Callers pass length + 1, which is at least 1 once negative lengths are rejected.
  if (size == 0) return nullptr;
  return new (std::nothrow) char[size];
}

void NUNVList::FreeValue(char* value) { delete[] value; }

void NUNVList::FreePair(NUNVPair* pair) {
  if (pair == nullptr) return;
  if (pair->owns_value) FreeValue(pair->value);
  delete pair;
}

int NUNVList::MakePair(std::unique_ptr<NUNVPair>* slot, const char* name, const void* value,
                       int length, bool reference) {
  // A negative length passes for a reference, whose length is unused, and for a null value, which
  // stores no value.
  if (length < 0 && !reference && value != nullptr) return kNUListErrPosition;
  auto pair = std::unique_ptr<NUNVPair>(new (std::nothrow) NUNVPair);
  if (pair == nullptr) return kNUListErrMemory;
  try {
    if (name != nullptr) {
      // Assigning the name may throw; the unique_ptr frees the half-built pair on every early
      // return.
      pair->name = name;
      pair->has_name = true;
    }
  } catch (const std::bad_alloc&) {
    return kNUListErrMemory;
  }
  if (reference) {
    // owns_value false keeps FreePair and ReplaceValue from freeing the borrowed buffer.
    pair->value = static_cast<char*>(const_cast<void*>(value));
    pair->owns_value = false;
  } else if (value != nullptr) {
    // One byte more than asked, so that every stored value is a terminated text.
    char* copy = AllocValue(static_cast<size_t>(length) + 1);
    if (copy == nullptr) return kNUListErrMemory;
    memcpy(copy, value, static_cast<size_t>(length));
    copy[length] = '\0';
    pair->value = copy;
  }
  *slot = std::move(pair);
  return kNUOk;
}

// A negative length or failed allocation leaves the pair unchanged; on success the pair owns its
// value even if it held a reference, and a null value leaves it null.
int NUNVList::ReplaceValue(NUNVPair* pair, const void* value, int length) {
  char* copy = nullptr;
  if (value != nullptr) {
    if (length < 0) return kNUListErrPosition;
    copy = AllocValue(static_cast<size_t>(length) + 1);
    if (copy == nullptr) return kNUListErrMemory;
    memcpy(copy, value, static_cast<size_t>(length));
    copy[length] = '\0';
  }
  if (pair->owns_value) FreeValue(pair->value);
  pair->value = copy;
  pair->owns_value = true;
  return kNUOk;
}

int NUNVList::Insert(const char* name, const void* value, int length, int position,
                     bool reference) {
  if (position < 0 || position > Count()) return kNUListErrPosition;
  if (!has_array_) return kNUListErrNoArray;
  // Growing first keeps the size below the reserved size, so the vector insert below never
  // reallocates and cannot throw after pair.release(); any Grow failure is reported as -6.
  if (Count() >= capacity_) {
    int rc = Grow();
    if (rc != kNUOk) return kNUListErrMemory;
  }
  std::unique_ptr<NUNVPair> pair;
  int rc = MakePair(&pair, name, value, length, reference);
  if (rc != kNUOk) return rc;
  entries_.insert(entries_.begin() + position, pair.release());
  return kNUOk;
}

int NUNVList::Add(const char* name, const void* value, int length) {
  return Insert(name, value, length, Count(), false);
}

int NUNVList::AddRef(const char* name, const char* value) {
  // For a reference only the pointer is kept; the length is computed but unused.
  int length = value == nullptr ? 0 : static_cast<int>(strlen(value)) + 1;
  return Insert(name, value, length, Count(), true);
}

int NUNVList::AddString(const char* name, const char* value) {
  // Counting the terminator copies it too; a null value is stored as a null value.
  int length = value == nullptr ? 0 : static_cast<int>(strlen(value)) + 1;
  return Add(name, value, length);
}

int NUNVList::SetValueByName(const char* name, const void* value, int length) {
  int replaced = 0;
  for (NUNVPair* pair : entries_) {
    // A null name selects every pair, named or not; a failure part-way leaves the earlier pairs
    // already replaced.
    if (name != nullptr && (!pair->has_name || pair->name != name)) continue;
    int rc = ReplaceValue(pair, value, length);
    if (rc != kNUOk) return rc;
    ++replaced;
  }
  return replaced;
}

int NUNVList::SetValueAt(const void* value, int length, int index) {
  if (index < 0 || index >= Count() || entries_[index] == nullptr) return kNUListErrIndex;
  return ReplaceValue(entries_[index], value, length);
}

int NUNVList::Remove(const char* name) {
  auto matches = [name](const NUNVPair* pair) {
    return name == nullptr || (pair->has_name && pair->name == name);
  };
  // stable_partition moves matching pairs to the end and keeps both groups in order: [a, b, a, c]
  // with name a leaves [b, c] and returns 2.
  auto kept = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&matches](const NUNVPair* pair) { return !matches(pair); });
  int removed = static_cast<int>(entries_.end() - kept);
  for (auto it = kept; it != entries_.end(); ++it) FreePair(*it);
  entries_.erase(kept, entries_.end());
  return removed;
}

int NUNVList::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return kNUListErrIndex;
  FreePair(entries_[index]);
  entries_.erase(entries_.begin() + index);
  return kNUOk;
}

int NUNVList::Find(const char* name, const char** value) const {
  if (value == nullptr) return kNUListErrNoOutput;
  *value = nullptr;
  if (!has_array_) return kNUListErrLookupNoArray;
  for (const NUNVPair* pair : entries_) {
    // Linear scan stopping at the first match, so later pairs of a duplicate name are reached only
    // by index through GetValue.
    if (name == nullptr || (pair->has_name && pair->name == name)) {
      *value = pair->value;
      return 1;
    }
  }
  return 0;
}

int NUNVList::FindNoCase(const char* name, const char** value) const {
  if (value == nullptr) return kNUListErrNoOutput;
  *value = nullptr;
  if (!has_array_) return kNUListErrLookupNoArray;
  for (const NUNVPair* pair : entries_) {
    // strcasecmp folds ASCII letters only.
    if (name == nullptr || (pair->has_name && strcasecmp(pair->name.c_str(), name) == 0)) {
      *value = pair->value;
      return 1;
    }
  }
  return 0;
}

int NUNVList::GetName(int index, const char** name) const {
  if (name == nullptr) return kNUListErrNoOutput;
  *name = nullptr;
  if (index < 0 || index >= Count()) return kNUListErrIndex;
  *name = entries_[index]->Name();
  return kNUOk;
}

int NUNVList::GetValue(int index, const char** value) const {
  if (value == nullptr) return kNUListErrNoOutput;
  *value = nullptr;
  if (index < 0 || index >= Count()) return kNUListErrIndex;
  *value = entries_[index]->value;
  return kNUOk;
}

std::unique_ptr<NUNVList> NUNVList::Clone() const {
  // The copy gets the same capacity; each value is copied only up to its first zero byte, since
  // lengths are not kept.
  auto copy = std::unique_ptr<NUNVList>(new (std::nothrow) NUNVList(capacity_));
  if (copy == nullptr) return nullptr;
  for (const NUNVPair* pair : entries_) {
    if (copy->AddString(pair->Name(), pair->value) != kNUOk) return nullptr;
  }
  return copy;
}

void NUNVList::SortEntries(int (*compare)(const NUNVPair& a, const NUNVPair& b)) {
  // stable_sort keeps pairs that compare equal in their current order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [compare](const NUNVPair* a, const NUNVPair* b) { return compare(*a, *b) < 0; });
}

int NUNVCompareIntValue(const NUNVPair& a, const NUNVPair& b) {
  // strtol reads only the leading integer: "12abc" counts as 12, and a null or non-numeric value
  // as 0.
  long left = a.value == nullptr ? 0 : strtol(a.value, nullptr, 10);
  long right = b.value == nullptr ? 0 : strtol(b.value, nullptr, 10);
  return left < right ? -1 : (left > right ? 1 : 0);
}
