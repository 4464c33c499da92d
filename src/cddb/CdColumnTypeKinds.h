/*
 * Declares one accessor per column type, each returning a shared type object. The trailing number
 * is that type's COLUMN_TYPE code. Codes left out of this list, such as 10, 11 and 21, have no
 * accessor here.
 */
#ifndef QVO_CDDB_CDCOLUMNTYPEKINDS_H_
#define QVO_CDDB_CDCOLUMNTYPEKINDS_H_

#include "cddb/CdColumnType.h"

// The type objects, one accessor per COLUMN_TYPE, listed once in CdFindColumnType's table.
const CdColumnType& CdColumnTypeText();            // 3
const CdColumnType& CdColumnTypeTextArea();        // 4
const CdColumnType& CdColumnTypeNumber();          // 5
const CdColumnType& CdColumnTypeDate();            // 6
const CdColumnType& CdColumnTypeMultiChoice();     // 7
const CdColumnType& CdColumnTypeSingleChoice();    // 8
const CdColumnType& CdColumnTypeListChoice();      // 9
const CdColumnType& CdColumnTypeDateTime();        // 12
const CdColumnType& CdColumnTypeAttachment();      // 16
const CdColumnType& CdColumnTypeAttachmentText();  // 17
const CdColumnType& CdColumnTypeUser();            // 18
const CdColumnType& CdColumnTypeLinkText();        // 19
const CdColumnType& CdColumnTypePassword();        // 20
const CdColumnType& CdColumnTypeCustomer();        // 22
const CdColumnType& CdColumnTypeCompanyCode();     // 23
const CdColumnType& CdColumnTypeSideText();        // 24

#endif  // QVO_CDDB_CDCOLUMNTYPEKINDS_H_
