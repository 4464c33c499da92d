#ifndef QVO_QVOWN_QVOWNTHUMBNAILS_H_
#define QVO_QVOWN_QVOWNTHUMBNAILS_H_

#include <string>

#include "cddb/CdColumn.h"

class CdDBConnection;

// True for a content type that a browser shows as a picture (SVG, which may carry scripts,
// is not one).
bool QVOWnIsPicture(const char* content_type);

// True for an attachment column whose cells show the row's images (COLUMN_ATTR THUMBNAIL=1).
bool QVOWnShowsThumbnails(const CdColumn& column);

// Appends the saved attachments of the row's column as links to the file delivery program:
// an image as a picture scaled by the browser into 80 by 80 pixels, any other file as the
// "no preview" icon; after the first each begins a new line. -20022 (logged) when the row's
// attachments cannot be read.
[[nodiscard]] int QVOWnWriteThumbnails(CdDBConnection* connection, const std::string& table_id,
                                       const char* row_id, const CdColumn& column,
                                       std::string* out);

#endif  // QVO_QVOWN_QVOWNTHUMBNAILS_H_
