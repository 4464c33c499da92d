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

// What a screen asks of an access kind. The screens test a kind coarsely: reading needs any
// of the four low bits; adding, modifying and deleting need the four low bits, read as a
// number, to be 4 or more; exporting needs the export bit.
enum class CdDBRight { kRead, kAdd, kModify, kDelete, kExport };

// True when the kind grants the right by the coarse rule above.
[[nodiscard]] constexpr bool CdDBHasRight(int kind, CdDBRight right) {
  constexpr int kLowBits = kCdDBRightSee | kCdDBRightAdd | kCdDBRightModify | kCdDBRightDelete;
  switch (right) {
    case CdDBRight::kRead:
      return (kind & kLowBits) != 0;
    case CdDBRight::kAdd:
    case CdDBRight::kModify:
    case CdDBRight::kDelete:
      return (kind & kLowBits) >= kCdDBRightModify;
    case CdDBRight::kExport:
      return (kind & kCdDBRightExport) != 0;
  }
  return false;
}

#endif  // QVO_CDDB_CDDBRIGHT_H_
