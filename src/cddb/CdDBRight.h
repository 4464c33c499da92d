#ifndef QVO_CDDB_CDDBRIGHT_H_
#define QVO_CDDB_CDDBRIGHT_H_

// The bits of an access kind (ACCKIND of the access tables), as the access screens set them.
enum CdDBRightBit : int {
  kCdDBRightSee = 1,
  kCdDBRightAdd = 2,
  kCdDBRightModify = 4,
  kCdDBRightDelete = 8,
  kCdDBRightExport = 16,
};

// The access kind that administrators hold on every table.
inline constexpr int kCdDBAdministratorKind = 255;

// What a screen asks of an access kind. Reading needs any of the four low bits (a kind that
// grants a change lets its holder see the rows changed); adding, modifying, deleting and
// exporting each need their own bit, so that a grant of "see and add" adds but never deletes.
enum class CdDBRight { kRead, kAdd, kModify, kDelete, kExport };

// True when the kind grants the right by the rule above.
[[nodiscard]] constexpr bool CdDBHasRight(int kind, CdDBRight right) {
  constexpr int kLowBits = kCdDBRightSee | kCdDBRightAdd | kCdDBRightModify | kCdDBRightDelete;
  switch (right) {
    case CdDBRight::kRead:
      return (kind & kLowBits) != 0;
    case CdDBRight::kAdd:
      return (kind & kCdDBRightAdd) != 0;
    case CdDBRight::kModify:
      return (kind & kCdDBRightModify) != 0;
    case CdDBRight::kDelete:
      return (kind & kCdDBRightDelete) != 0;
    case CdDBRight::kExport:
      return (kind & kCdDBRightExport) != 0;
  }
  return false;
}

#endif  // QVO_CDDB_CDDBRIGHT_H_
