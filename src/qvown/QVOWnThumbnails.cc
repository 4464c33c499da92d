/*
 * Draws the attachments of one row's column as thumbnails. QVOWnShowsThumbnails decides from the
 * column's type and COLUMN_ATTR whether a column shows them. QVOWnWriteThumbnails lists the row's
 * saved files and links each one to its delivery URL. QVOWnIsPicture decides, for each file,
 * between showing that URL as the image and showing the fixed "no preview" icon.
 */
#include "qvown/QVOWnThumbnails.h"

#include <strings.h>

#include <cstdlib>

#include "cddb/CdColumnType.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "qvobase/QVOReferPath.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kNoPreview[] = "/qvoimg/common/ic_nodef.gif";

}  // namespace

bool QVOWnIsPicture(const char* content_type) {
  // The test ignores case: "IMAGE/PNG" counts as a picture, while "image/svg+xml" in any case does
  // not.
  return strncasecmp(content_type, "image/", 6) == 0 &&
         strcasecmp(content_type, "image/svg+xml") != 0;
}

bool QVOWnShowsThumbnails(const CdColumn& column) {
  // Only an attachment column that counts its files in a data column shows them in a list.
  const CdColumnType* type = CdFindColumnType(column.ColumnType());
  // The column type must have an attachment table and an SQL type, and the attribute THUMBNAIL
  // must then read exactly "1".
  if (type == nullptr || !type->HasAttachmentTable() || type->SqlType() == nullptr) return false;
  std::string value;
  return CdColumnAttr(column.Get(CdColumnField::kColumnAttr).c_str(), "THUMBNAIL", 0, &value) ==
             0 &&
         value == "1";
}

int QVOWnWriteThumbnails(CdDBConnection* connection, const std::string& table_id,
                         const char* row_id, const CdColumn& column, std::string* out) {
  const std::string& name = column.Get(CdColumnField::kNameA);
  CdSysDBDynamicAtt files(kCdDBTablePrefix, connection->Dialect(), table_id.c_str(), name.c_str());
  int rc = files.ListAttachments(connection, row_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] id=[%s] db=[%d:%s]", rc, row_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrColumn;
  }
  QVOWnHtml html(out);
  // Rows are numbered from 1. A file whose saved path cannot be made is skipped without a failure.
  for (int row = 1; row <= files.GetRowCount(); ++row) {
    const char* number = QVOWnRowText(&files, row, "ATTACH_ID");
    const char* type = QVOWnRowText(&files, row, "MIMETYPE");
    std::string path;
    if (QVOMakeSavedReferPath(table_id.c_str(), row_id, name.c_str(), atoi(number), &path) != 0) {
      continue;
    }
    const std::string url = QVOMakeReferUrl(path, type, QVOWnRowText(&files, row, "DISPNAME"));
    // Each row after the first starts with a line break.
    if (row > 1) html.Raw("<BR>");
    html.Raw("<A href=\"").Text(url).Raw("\" target=\"image\"><IMG src=\"");
    if (QVOWnIsPicture(type)) {
      html.Text(url).Raw("\" style=\"max-width:80px;max-height:80px\"");
    } else {
      html.Raw(kNoPreview).Raw("\"");
    }
    html.Raw(" border=\"0\"></A>");
  }
  // Writer failures are checked once at the end and become kWnErrNoMemory.
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}
