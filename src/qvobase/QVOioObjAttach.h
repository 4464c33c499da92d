#ifndef QVO_QVOBASE_QVOIOOBJATTACH_H_
#define QVO_QVOBASE_QVOIOOBJATTACH_H_

#include <memory>
#include <vector>

#include "nu/NUString.h"
#include "qvobase/QVOioObj.h"

// One attachment of a set, as its list file holds it.
struct QVOAttachEntry {
  NUString stored_name;     // "attach" n: the stored file's name
  NUString shown_name;      // "attachdisp" n: the name the user sees
  NUString content_type;    // "mimetype" n
  NUString size;            // "attsize" n, optional
  NUString attribute_type;  // "atttype" n, optional, the caller's own type
  NUString encoding;        // "attencode" n, optional, the caller's own encoding
};

// The files attached to a record while it is being entered: a work area "att" + name under
// the user's temporary directory holds, per set key, a directory of numbered files
// (key + "/att" + four-digit number + safe extension of the shown name) and the list file
// key + "att" of their entries. The shown name is never part of a path beyond its
// extension. Directories are made 0700, files 0600.
class QVOioObjAttach : public QVOioObj {
 public:
  // area name = "att" + name. -10001 for a null or empty name, -10135 (logged) for a name
  // that cannot be part of a path.
  [[nodiscard]] int SetArea(const char* name);
  // -10001 (key unchanged) for a null key, one of more than 1024 bytes, or one that cannot be
  // part of a path; an empty key means no set.
  [[nodiscard]] int SetSetKey(const char* key);
  // The set key + "att"; -10001 while the set key is empty.
  [[nodiscard]] int GetKind(NUString* kind) const override;
  // The user's temporary directory + area name + "/"; -10135 before an area is set.
  [[nodiscard]] int GetDirectory(NUString* directory) const override;
  // A new empty store of the same class and page; -10001 when it cannot be made.
  [[nodiscard]] virtual int CreateLike(std::unique_ptr<QVOioObjAttach>* store) const;

  // Replaces the entries by those of the set `key` (read under its lock). -10121 for a bad
  // key, -10136 when the list path cannot be set, NUFileIO::Read's failures; -16 (a missing
  // list: an empty set) leaves the store empty.
  [[nodiscard]] int Load(const char* key);
  // The highest number with a shown name after Load (0 for an empty set), raised by adds.
  int LastNumber() const { return last_number_; }

  // Stores a copy of `source` (moved there when `move`) as attachment `number` of set `key`
  // (0: the last number + 1) and writes the list. -10001 for a missing argument, -10130 when
  // the paths cannot be formed, -10003 when a directory cannot be made, -10126 when the file
  // cannot be stored, -10127 when an entry cannot be set, NUFileIO::Write's failures.
  [[nodiscard]] int Add(const char* source, const char* browser_name, const char* content_type,
                        const char* key, int number, const char* attribute_type, bool move);
  // Adds an uploaded file under `current_key`; when an attachment of the same shown name
  // (any case) exists, the file becomes attachment 1 of a fresh set `target_key` instead,
  // awaiting the user's confirmation. 0 added, 1 put aside; -10001 missing argument, -10139
  // shown name over 255 bytes, -10150 empty or missing source, -10122 load failure, -10129
  // search failure, -10135/-10136 bad target key, -10130/-10132 the target set directory
  // cannot be formed or deleted, -10128 add failure.
  [[nodiscard]] int AddOrReplace(const char* source, const char* browser_name,
                                 const char* content_type, const char* current_key,
                                 const char* target_key);
  // Sets the entries of `number` (0: the last number + 1) without touching files; the
  // stored name, shown name and content type are required (-10001), the other fields are
  // set when not empty. -10126 when an entry cannot be set.
  [[nodiscard]] int AddEntry(const QVOAttachEntry& entry, int number);
  // The entries of `number`. -10124 (logged, *entry empty) when its shown name, stored name
  // or content type is missing.
  [[nodiscard]] int GetEntry(int number, QVOAttachEntry* entry) const;
  // The first number above `number` that has a shown name, with its entries. -10010 (*found
  // 0, *entry empty) when there is none.
  [[nodiscard]] int NextNumber(int number, int* found, QVOAttachEntry* entry) const;
  // *number: the attachment whose shown name equals `shown_name` ignoring case, or 0.
  // *first_free: the first number up to the last one without a shown name, or 0.
  // -10001 for a null name.
  [[nodiscard]] int FindByName(const char* shown_name, int* number, int* first_free) const;
  // Removes the attachments numbered by the non-empty texts of `numbers` from set `key`,
  // their files with them, and writes the list. -10122 load failure, -10132 a number without
  // entries, -10133 its file path cannot be formed, NUFileIO::Write's failures.
  [[nodiscard]] int Remove(const char* key, const std::vector<const char*>& numbers);
  // The set directory of `key` and the stored path of attachment `number` with the extension
  // of `shown_name`, both directories made when missing. -10001 missing argument, -10003
  // (logged) a directory cannot be made, -10130 a path cannot be formed; outputs empty then.
  [[nodiscard]] int GetFilePathOf(const char* key, const char* shown_name, int number,
                                  NUString* set_directory, NUString* stored_path) const;

  // Copies the whole work area `from` (a name as for SetArea) into area `to`; nothing to do
  // when `from` does not exist. The store is left in area `to`. -10001 missing name, -10130
  // (logged) when an area or its directory cannot be set, -10138 copy failure.
  [[nodiscard]] int CopyArea(const char* from, const char* to);
  // Removes the work area `name` with everything in it; nothing to do when there is none.
  // The store is left in that area. -10001 missing name, -10135 (logged) a name that cannot
  // be part of a path, -10132 (logged) when it cannot be removed.
  [[nodiscard]] int RemoveArea(const char* name);
  // Renames the work area `from` to `to`, which must not hold files. The store is left in
  // area `to`. -10001 missing name, -10130 (logged) as CopyArea, -10010 `from` does not
  // exist, -10131 (logged) rename failure.
  [[nodiscard]] int RenameArea(const char* from, const char* to);
  // Puts the file set aside by AddOrReplace (attachment 1 of set `key_b`) in place of the
  // file of the same shown name in set `key_a`, then deletes set `key_b`. The entries of
  // `key_a` stay as they are. -10001 missing key, -10002 (logged) no store can be made,
  // -10137 no area, a load failure of either set, -10129 search failure, -10124 an entry is
  // missing, -10121 a path cannot be formed, -10131 (logged) rename failure, -10132 set
  // `key_b` cannot be deleted.
  [[nodiscard]] int ReplaceFromSet(const char* key_a, const char* key_b);
  // Adds to this store's entries (AddEntry, list not written) every readable attachment of
  // set `key` of work area `area`, each pointing at that area's file by its full path; no
  // file is copied. -10001 missing argument or no store, -10135 bad area, the set's load
  // failure, AddEntry's failure (logged).
  [[nodiscard]] int ImportEntries(const char* area, const char* key);
  // Writes the list of the set loaded last under its lock, for entries set by AddEntry or
  // ImportEntries, which leave the file alone. NUFileIO::Write's failures (logged).
  [[nodiscard]] int Store();

  // The size of the GIF, JPEG (.jpg, .jpeg, .jpe), PNG or BMP image at `path`, chosen by the
  // extension in any case, fitted into max_width by max_height (a side of 0 or less is not
  // limited) keeping the aspect ratio, each side rounded half up; an image inside the box
  // keeps its size. -4 (sizes 0) for another extension, a file that cannot be read or one
  // whose header is not of its kind.
  [[nodiscard]] static int GetImageSize(const char* path, int max_width, int max_height, int* width,
                                        int* height);

 protected:
  // parent + area name + "/"; -10135 before an area is set.
  [[nodiscard]] int AreaDirectory(const char* parent, NUString* directory) const;

 private:
  // The directories of areas `from` and `to` without final "/", the store left in area
  // `to`; the failing step's status, logged.
  [[nodiscard]] int AreaPaths(const char* from, const char* to, NUString* from_directory,
                              NUString* to_directory);
  // Sets last_number_ to the highest number with a shown name.
  void FindLastNumber();
  // Deletes the list file and the set directory of the current key.
  [[nodiscard]] int DeleteSet();

  int last_number_ = 0;
  NUString set_key_;
  NUString area_;
};

#endif  // QVO_QVOBASE_QVOIOOBJATTACH_H_
