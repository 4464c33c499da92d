#ifndef QVO_NU_NUPARAMMGR_H_
#define QVO_NU_NUPARAMMGR_H_

#include <string>
#include <utility>
#include <vector>

#include "nu/NUFileIO.h"
#include "nu/NUNVList.h"
#include "nu/NUioObjList.h"

// A parameter store: the request parameters of a page kept in a record file, so that the
// page finds its earlier choices on the next request. Values named "sv_..." are saved;
// "ds_..." values only when the request carries "delay". A request parameter "exist_N"
// clears the stored N unless the request sends N itself, which is how an unchecked check
// box (sent as nothing) is forgotten.
class NUParamMgr {
 public:
  NUParamMgr() = default;
  virtual ~NUParamMgr() = default;
  NUParamMgr(const NUParamMgr&) = delete;
  NUParamMgr& operator=(const NUParamMgr&) = delete;

  // Opens the store at `path` for the decoded request parameters: an "init" parameter
  // deletes the stored file, otherwise the file is read without lock (a missing file is an
  // empty store); then Merge and Save. "delay" sets the delay flag. `writer` (borrowed, may
  // be null for the store's own writer) deletes and writes the file. Results: -1 for a null
  // path or one of 1024 bytes or more, or the failure of NUFileIO::Read, Delete or Write.
  [[nodiscard]] int Setup(const NUNVList& request, const char* path, NUFileIO* writer);
  // Merges request parameters into the store (see the class comment); every parameter
  // other than "exist_..." replaces the stored values of its name, in request order.
  [[nodiscard]] int Merge(const NUNVList& request);
  // Writes the "sv_" pairs, and with the delay flag the "ds_" pairs, through the writer;
  // when they are those the file already holds (as read or last written), nothing is
  // written.
  [[nodiscard]] int Save();
  // The first value named `name` in the store (this request's parameters included); null
  // when there is none. Borrowed until the store changes.
  const char* Get(const char* name) const;
  // Every value named `name`, borrowed as by Get; the count.
  int GetAll(const char* name, std::vector<const char*>* values) const;
  // Replaces the values named `name` (or adds the pair); saved by the next Save.
  [[nodiscard]] int SetValue(const char* name, const char* value);
  // Whether the request given to Setup carried "delay" / "init".
  bool IsDelay() const { return delay_; }
  bool IsInit() const { return init_; }

 private:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  NUFileIO& Writer() { return writer_ != nullptr ? *writer_ : own_writer_; }
  // The pairs of the store that Save keeps, in store order.
  Pairs SavedPairs() const;

  NUioObjList record_;
  bool delay_ = false;
  bool init_ = false;
  NUFileIO own_writer_;
  NUFileIO* writer_ = nullptr;
  // What the file holds, known after Setup: most requests change nothing, and a write
  // costs a lock and a sync.
  Pairs stored_;
  bool stored_known_ = false;
};

#endif  // QVO_NU_NUPARAMMGR_H_
