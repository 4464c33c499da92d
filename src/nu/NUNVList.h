#ifndef QVO_NU_NUNVLIST_H_
#define QVO_NU_NUNVLIST_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One name-value pair. The name may be absent (null); the value is a zero-terminated
// copy of the bytes given at insertion (null when a null value was stored), or a borrowed
// pointer when the pair was added as a reference.
struct NUNVPair {
  std::string name;
  bool has_name = false;
  char* value = nullptr;
  bool owns_value = true;

  const char* Name() const { return has_name ? name.c_str() : nullptr; }
};

// An ordered list of name-value pairs. Names are not unique: adding an existing name adds
// a second pair, and every lookup returns the first. Value lengths are not kept.
//
// Results: 0 success unless said otherwise; -4 no entry array (after Release); -5 bad
// position or negative length; -6 allocation failure (or a missing output argument);
// -7 index out of range.
//
// A derived class that replaces the memory or pair operations must call Release() in its
// own destructor, because the base destructor can only reach the base operations.
class NUNVList {
 public:
  NUNVList();
  // A capacity below 1 means 128.
  explicit NUNVList(int capacity);
  virtual ~NUNVList();
  NUNVList(const NUNVList&) = delete;
  NUNVList& operator=(const NUNVList&) = delete;

  // Removes all pairs and frees the entry array (capacity 0).
  virtual int Release();
  // Removes all pairs and starts again with an empty array of 128 entries.
  [[nodiscard]] virtual int Reset();
  // Inserts a pair at position 0..Count(). The value's `length` bytes are copied (and a
  // zero added) unless `reference` is set, in which case the pointer itself is kept and
  // must outlive the pair.
  [[nodiscard]] virtual int Insert(const char* name, const void* value, int length, int position,
                                   bool reference);
  // Insert at the end, value copied.
  [[nodiscard]] virtual int Add(const char* name, const void* value, int length);
  // Insert at the end, keeping a reference to `value`.
  [[nodiscard]] virtual int AddRef(const char* name, const char* value);
  // Insert at the end, copying the text with its terminating zero.
  [[nodiscard]] virtual int AddString(const char* name, const char* value);
  // Replaces the value of every pair named `name` (every pair when null); the number
  // replaced, or the first error.
  virtual int SetValueByName(const char* name, const void* value, int length);
  // Replaces the value of one pair; -7 when out of range.
  [[nodiscard]] virtual int SetValueAt(const void* value, int length, int index);
  // Removes every pair named `name` (all pairs when null), keeping the order of the
  // others; the number removed.
  virtual int Remove(const char* name);
  // Removes one pair; -7 when out of range.
  virtual int RemoveAt(int index);
  // 1 and the first value named `name` (exact comparison; null matches the first pair),
  // 0 and *value = null when none; -6 for a null output, -5 without an entry array.
  virtual int Find(const char* name, const char** value) const;
  // As Find, comparing names without regard to ASCII case.
  virtual int FindNoCase(const char* name, const char** value) const;
  // The name or value at an index; -7 (and null) when out of range.
  virtual int GetName(int index, const char** name) const;
  virtual int GetValue(int index, const char** value) const;
  // Doubles the capacity.
  [[nodiscard]] virtual int Grow();
  // A value buffer of `size` bytes (null for 0), and its release.
  virtual char* AllocValue(size_t size);
  virtual void FreeValue(char* value);
  // A new list with copies of every pair (values copied as zero-terminated texts); null
  // when a copy fails.
  virtual std::unique_ptr<NUNVList> Clone() const;
  // Sets the capacity, drops the entries (the caller has freed them) and allocates anew.
  [[nodiscard]] virtual int InitCapacity(int capacity);
  virtual void FreePair(NUNVPair* pair);
  // Builds a pair as Insert does; -5 for a negative length, -6 on allocation failure.
  [[nodiscard]] virtual int MakePair(std::unique_ptr<NUNVPair>* slot, const char* name,
                                     const void* value, int length, bool reference);
  // Copies the new value first, then frees the old one; a null value stores null.
  [[nodiscard]] virtual int ReplaceValue(NUNVPair* pair, const void* value, int length);

  int Count() const { return static_cast<int>(entries_.size()); }
  int Capacity() const { return capacity_; }
  // Sorts the entries with a comparison returning <0, 0 or >0 (stable).
  void SortEntries(int (*compare)(const NUNVPair& a, const NUNVPair& b));

 private:
  void FreeAllPairs();

  int capacity_ = 0;
  bool has_array_ = false;
  std::vector<NUNVPair*> entries_;
};

// Orders two pairs by the integer value of their value texts, ascending.
int NUNVCompareIntValue(const NUNVPair& a, const NUNVPair& b);

#endif  // QVO_NU_NUNVLIST_H_
