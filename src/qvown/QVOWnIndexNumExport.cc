/*
 * Streams the selected columns of a table as a comma-separated download. RunSelection gathers the
 * distinct data columns to read and opens the rows through OpenRows. It writes the download
 * header, an optional byte order mark, a line of column names, then the rows page by page. All
 * text goes into one buffer that Flush converts and emits every 64 KiB and at the end. Once the
 * header is out, a failure becomes a message line inside the file instead of an error page. The
 * selection is saved as the import view's only after every row is written.
 */
#include "qvown/QVOWnIndexNumExport.h"

#include <algorithm>
#include <utility>

#include "cddb/CdDB.h"
#include "nu/NUCp932.h"
#include "qvoappcgi/OutputDownloadHeader.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnCsvField.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kContentType = "application/unknown";
constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// A page of lines is written once it holds this many bytes, so the download flows.
constexpr size_t kFlushBytes = size_t{64} * 1024;

}  // namespace

QVOWnIndexNumExport::QVOWnIndexNumExport(QVOAppCgi* app, QVOWnIndexNumSettings settings,
                                         std::string file_name)
    : QVOWnIndexNum(app, std::move(settings)), file_name_(std::move(file_name)) {}

QVOWnIndexNumExport::~QVOWnIndexNumExport() = default;

int QVOWnIndexNumExport::RunSelection(std::string* /*query*/) {
  std::vector<std::string> columns;
  for (const QVOWnDictColumn* dict : SelectedColumns()) {
    const std::string source = SourceColumn(*dict);
    // A code name column reads its code column. If both are selected, that data column is read
    // once. An empty source adds nothing.
    if (!source.empty() && std::find(columns.begin(), columns.end(), source) == columns.end()) {
      columns.push_back(source);
    }
  }
  QVOWnExportRows* rows = nullptr;
  int rc = OpenRows(columns, &rows);
  if (rc != 0) return rc;
  const char* charset = StoreText("sv_charset");
  // Any value other than exactly "utf8", including an empty one, keeps the stored bytes.
  utf8_ = std::string(charset) == "utf8";
  rc = OutputDownloadHeader(kContentType, file_name_.c_str(), true, true, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] header", rc);
    return kWnErrTemplate;
  }
  std::string out = utf8_ ? kUtf8ByteOrderMark : "";
  // The mark is written as it is; what follows is converted.
  rc = Emit(out);
  out.clear();
  if (rc == 0) rc = WriteHeaderLine(&out);
  if (rc == 0) rc = WriteRows(rows, &out);
  if (rc == 0) rc = SaveSelection();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] after the header", rc, TableId().c_str());
    // WriteFailure returns 0, so the message line is flushed and the request still ends as
    // kWnIndexNumWritten, since the download has already begun.
    rc = WriteFailure(rc, &out);
  }
  if (rc == 0) rc = Flush(&out);
  return rc == 0 ? kWnIndexNumWritten : rc;
}

int QVOWnIndexNumExport::WriteHeaderLine(std::string* out) const {
  const char* separator = "";
  for (const QVOWnDictColumn* dict : SelectedColumns()) {
    *out += separator;
    QVOWnAppendCsvField(dict->column.Get(CdColumnField::kName), true, out);
    separator = ",";
  }
  *out += '\n';
  return 0;
}

int QVOWnIndexNumExport::WriteRows(QVOWnExportRows* rows, std::string* out) {
  const std::vector<const QVOWnDictColumn*>& selected = SelectedColumns();
  std::vector<int> indices(selected.size());
  std::string text;
  for (;;) {
    const CdDB* page = nullptr;
    int first = 1;
    int last = 0;
    int rc = rows->NextRows(&page, &first, &last);
    if (rc != 0) return rc;
    if (first > last) return 0;
    for (size_t i = 0; i < selected.size(); ++i) {
      const std::string source = SourceColumn(*selected[i]);
      // Positions are looked up again for every page by each column's source name. -1 marks a
      // column with no source, and its value reaches ValueText as null.
      indices[i] = source.empty() ? -1 : page->GetColumnIndex(source.c_str());
    }
    for (int row = first; row <= last; ++row) {
      // Fields follow the selected order, the same order as the header line.
      for (size_t i = 0; i < selected.size(); ++i) {
        const char* value = nullptr;
        if (indices[i] >= 0 && page->GetValue(row, indices[i], &value) != 0) {
          QVO_LOG_LINE("[%s:%d] row=[%d] col=[%s]", row, selected[i]->NameA().c_str());
          return kWnErrColumn;
        }
        rc = ValueText(*selected[i], value, &text);
        if (rc != 0) return rc;
        if (i > 0) *out += ',';
        QVOWnAppendCsvField(text, !selected[i]->type->IsNumber(), out);
      }
      *out += '\n';
      // The check runs only after a whole row, so one line is never split between two conversions.
      if (out->size() >= kFlushBytes) {
        rc = Flush(out);
        if (rc != 0) return rc;
      }
    }
  }
}

std::string QVOWnIndexNumExport::SourceColumn(const QVOWnDictColumn& dict) const {
  // The code column of a code name column is sought at offset -1 in the dictionary.
  if (!dict.type->IsCodeName()) return dict.NameA();
  const QVOWnDictColumn* code = QVOWnCodePartner(Dictionary(), dict, -1);
  return code != nullptr ? code->NameA() : "";
}

int QVOWnIndexNumExport::ValueText(const QVOWnDictColumn& dict, const char* value,
                                   std::string* text) {
  const std::string stored = value != nullptr ? value : "";
  if (dict.type->IsCodeName()) {
    // A code the table no longer holds leaves the field empty.
    bool found = false;
    if (!stored.empty()) return codes_.NameOf(App(), stored, text, &found);
    text->clear();
    return 0;
  }
  // An empty user id is not looked up.
  if (!dict.type->HoldsUserId() || stored.empty()) {
    *text = dict.type->ExportText(dict.column, stored.c_str());
    return 0;
  }
  // A user deleted since leaves the field empty: the id would not import as a name.
  return users_.NameOf(App()->GetConnection(), stored, text);
}

int QVOWnIndexNumExport::WriteFailure(int status, std::string* out) const {
  NUString message;
  NUString kind;
  App()->GetMessage(status, &message, &kind);
  *out += '\n';
  *out += message.CStr();
  *out += '\n';
  return 0;
}

int QVOWnIndexNumExport::Flush(std::string* out) const {
  // Shift_JIS output is emitted as it is.
  if (!utf8_) {
    const int rc = Emit(*out);
    out->clear();
    return rc;
  }
  std::string converted;
  // A byte that is no Shift_JIS character cannot stop a file already under way.
  if (!NUCp932ToUtf8(*out, "?", &converted)) {
    QVO_LOG_LINE("[%s:%d] bytes=[%zu] not converted", out->size());
    return kWnErrTemplate;
  }
  out->clear();
  return Emit(converted);
}
