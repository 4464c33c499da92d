/*
 * Drives the entry form of one table row. Prepare reads the row key from the store field named by
 * selection_field_, and SelectRows and Open load that row, or none for a new one. Each user column
 * is then written as a field holding the value typed before or the row's value. Command handles
 * save, delete, download and back; save checks unique columns before inserting or updating, then
 * stores the attachment sets under the row's key. The attachment columns live in a work area named
 * by the page, held in one lazily made store that FieldValue, ReadField, AfterField, Download and
 * EndForm share. After a download the file is the response, so both redirects do nothing.
 */
#include "qvown/QVOWnInput.h"

#include <cstring>
#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "nu/NUCp932.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvoappcgi/SendFile.h"
#include "qvobase/QVOReferPath.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnRowAttachments.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnThumbnails.h"

namespace {

// Prefix of every form field in the store: a column with NAME_A "TITLE" is the field "sv_TITLE",
// and its attachment set in the work area has the same name.
constexpr char kFieldPrefix[] = "sv_";
// The form shows the user columns; the fixed columns (ID, dates, ...) have ids below 1.
constexpr int kFirstUserColumn = 1;

// Turns a missing request parameter or argument into "", so callers can index [0] or build strings
// without a null check.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

std::string FieldName(const QVOWnDictColumn& dict) { return kFieldPrefix + dict.NameA(); }

// A column without a type is never an attachment column; every attachment branch below rests on
// this test.
bool IsAttachment(const QVOWnDictColumn& dict) {
  return dict.type != nullptr && dict.type->HasAttachmentTable();
}

}  // namespace

// A null back page becomes "" and a null or empty selection field falls back to "sv_ID", so later
// concatenations and c_str() calls never see null.
QVOWnInput::QVOWnInput(QVOAppCgi* app, const char* view_id, const char* template_name,
                       const char* back_page, const char* table_id, const char* selection_field,
                       const char* store_page, const char* key_column)
    : QVOWnDetail(app, view_id, template_name, table_id, store_page, key_column),
      back_page_(OrEmpty(back_page)),
      selection_field_(selection_field != nullptr && selection_field[0] != '\0' ? selection_field
                                                                                : "sv_ID") {}

QVOWnInput::~QVOWnInput() = default;

int QVOWnInput::Prepare() {
  int rc = QVOWnDetail::Prepare();
  if (rc != 0) return rc;
  // An empty key means a new row; a non-empty one must pass CdDBCheckId before it reaches any
  // query.
  row_key_ = StoreText(selection_field_.c_str());
  if (!row_key_.empty()) {
    rc = CdDBCheckId(row_key_.c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s]", rc, row_key_.c_str());
      return rc;
    }
  }
  // Any non-empty "init" parameter marks the first display, which makes FieldValue show the row's
  // values instead of those typed before.
  first_display_ = OrEmpty(App()->GetParam("init"))[0] != '\0';
  return 0;
}

int QVOWnInput::SelectRows() {
  if (row_key_.empty()) return 0;
  CdDBConnection* connection = App()->GetConnection();
  const int rc = DataRecord()->SelectByKey(connection, row_key_.c_str(), nullptr, true);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s] db=[%d:%s]", rc, row_key_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  return 0;
}

int QVOWnInput::Open(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWnDetail::Open(renderer);
  if (rc != 0) return rc;
  // A key whose row SelectRows did not find is refused after the base Open, rather than showing an
  // empty form under that key.
  if (!row_key_.empty() && !HasRow()) {
    QVO_LOG_LINE("[%s:%d] key=[%s] no row", row_key_.c_str());
    return kWnErrNameMissing;
  }
  return 0;
}

int QVOWnInput::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnDetail::SetPageValues(renderer);
  // The key is written back into the selection field so the next request of this form still names
  // the same row.
  if (rc == 0) rc = StoreValue(renderer, selection_field_.c_str(), row_key_.c_str(), 1);
  if (rc == 0) rc = SetGuidance(renderer, kFirstUserColumn);
  return rc;
}

int QVOWnInput::WriteBody(DovNUTemplateToOutput* renderer) {
  const int rc = WriteInputBlock(renderer, kWnModeEntry, kFirstUserColumn);
  // Only a negative status of the input block stops the page; zero or a positive status goes on to
  // the rest of the template.
  if (rc < 0) return rc;
  return QVOWnDetail::WriteBody(renderer);
}

int QVOWnInput::AttachStore(QVOioObjAttachPid** store) {
  // The store is made once and kept only after SetArea succeeds; a failed SetArea leaves
  // attachments_ null, so the next call tries again.
  if (attachments_ == nullptr) {
    std::unique_ptr<QVOioObjAttachPid> made(new (std::nothrow) QVOioObjAttachPid());
    if (made == nullptr) return kWnErrNoMemory;
    const int rc = made->SetArea(PageName());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] area=[%s]", rc, PageName());
      return rc;
    }
    attachments_ = std::move(made);
  }
  *store = attachments_.get();
  return 0;
}

int QVOWnInput::LoadAttachments(const QVOWnDictColumn& dict, const char* source_key) {
  QVOioObjAttachPid* store = nullptr;
  int rc = AttachStore(&store);
  if (rc == 0) {
    rc = LoadRowAttachments(App()->GetConnection(), PageName(), TableId().c_str(),
                            FieldName(dict).c_str(), source_key, store);
  }
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
  return rc;
}

void QVOWnInput::EndForm() {
  // The form has ended whatever becomes of its files: a failure is only logged.
  QVOioObjAttachPid* store = nullptr;
  // AttachStore may make the store just to remove the area; if the store cannot be made, the
  // removal is skipped without a log line.
  if (AttachStore(&store) == 0 && store->RemoveArea(PageName()) != 0) {
    QVO_LOG_LINE("[%s:%d] area=[%s] not removed", PageName());
  }
}

int QVOWnInput::FieldValue(int row, std::string* value, bool* has_value) {
  const QVOWnDictColumn& dict = Dictionary()[row];
  // An attachment column always has a value, the file count ReadField finds, whatever was typed or
  // stored in the row.
  if (IsAttachment(dict)) {
    bool changed = false;
    *has_value = true;
    return ReadField(row, kFieldPrefix, nullptr, value, &changed);
  }
  const std::string name = FieldName(dict);
  // A column counts as typed when its field, or the name CdColumnFieldName builds from it with 1,
  // is present in the store.
  const bool typed = Store()->Get(name.c_str()) != nullptr ||
                     Store()->Get(CdColumnFieldName(name, nullptr, 1).c_str()) != nullptr;
  // Typed values win only after the first display and only for columns the system does not fill; a
  // read that reports no change falls through to the row's value.
  if (!first_display_ && typed && !dict.type->IsFilledBySystem()) {
    bool changed = false;
    const int rc = ReadField(row, kFieldPrefix, nullptr, value, &changed);
    if (rc == 0 && changed) {
      *has_value = true;
      return 0;
    }
  }
  return QVOWnDetail::FieldValue(row, value, has_value);
}

int QVOWnInput::ReadField(int row, const char* prefix, const char* suffix, std::string* value,
                          bool* changed) {
  const QVOWnDictColumn& dict = Dictionary()[row];
  if (!IsAttachment(dict)) return QVOWnDetail::ReadField(row, prefix, suffix, value, changed);
  // The value of an attachment column is the number of files of its set.
  int rc = LoadAttachments(dict, AttachmentSourceKey().c_str());
  int count = 0;
  // Counts the files by stepping NextNumber from 0 until it fails, so a set of three files gives
  // "3"; when loading failed the loop never runs and kWnErrFieldRead follows.
  for (int number = 0; rc == 0;) {
    QVOAttachEntry entry;
    if (attachments_->NextNumber(number, &number, &entry) != 0) break;
    ++count;
  }
  if (rc != 0) return kWnErrFieldRead;
  *value = std::to_string(count);
  *changed = true;
  // The form's field carries the count the page was shown with; the checks read the set's.
  const std::string field =
      CdColumnFieldName((prefix != nullptr ? prefix : "") + dict.NameA(), suffix);
  return Store()->SetValue(field.c_str(), value->c_str()) == 0 ? 0 : kWnErrFieldRead;
}

bool QVOWnInput::IsEditable(int row) const {
  // Fixed columns have ids below kFirstUserColumn and are not editable: a column with id 0 is
  // read-only, id 1 is editable.
  return Dictionary()[row].column.ColumnId() >= kFirstUserColumn;
}

int QVOWnInput::WriteFieldCell(int row, const char* value, const char* mode, std::string* out) {
  // With no row key (a new row) a secret column's cell gets "" as its value; for an existing row
  // the value passes unchanged.
  const bool hidden = row_key_.empty() && Dictionary()[row].type->IsSecret();
  return QVOWnDetail::WriteFieldCell(row, hidden ? "" : value, mode, out);
}

std::string QVOWnInput::DownloadUrl(const std::string& column) const {
  return "&colnm=" + column + "&s_download=1";
}

int QVOWnInput::AfterField(int row, const char* value, std::string* out) {
  const QVOWnDictColumn& dict = Dictionary()[row];
  if (!IsAttachment(dict)) return QVOWnDetail::AfterField(row, value, out);
  QVOWnHtml html(out);
  // Each link reaches Command's "s_download" branch: for program "x.cgi", page "P", column "FILE"
  // and file 2 it is "x.cgi?pg=P&colnm=FILE&s_download=1&attno=2".
  const std::string link =
      std::string(ProgramName()) + "?pg=" + PageName() + DownloadUrl(dict.NameA());
  html.Raw("<UL class=\"att\">");
  QVOAttachEntry entry;
  // Walks the set already held in attachments_, which the field's read through ReadField made and
  // loaded for this row.
  for (int number = 0; attachments_->NextNumber(number, &number, &entry) == 0;) {
    html.Raw("<LI>");
    std::string path;
    // A thumbnail is added only for a picture type whose work-area path could be made; any other
    // file gets just its link. Text escapes the URL and name, Raw writes markup as is.
    if (QVOWnIsPicture(entry.content_type.CStr()) &&
        QVOMakeWorkAreaReferPath(PageName(), FieldName(dict).c_str(), entry.stored_name.CStr(),
                                 &path) == 0) {
      html.Raw("<IMG src=\"")
          .Text(QVOMakeReferUrl(path, entry.content_type.CStr(), entry.shown_name.CStr()))
          .Raw("\" alt=\"\" style=\"max-width:80px;max-height:80px\">");
    }
    html.Raw("<A href=\"")
        .Text(link + "&attno=" + std::to_string(number))
        .Raw("\">")
        .Text(entry.shown_name.CStr())
        .Raw("</A></LI>");
  }
  html.Raw("</UL>\n");
  // The writes are not checked one by one; a non-zero status() after all of them is reported as
  // kWnErrNoMemory.
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

int QVOWnInput::SelectColumnButton(const QVOWnDictColumn& dict, const std::string& /*field*/,
                                   std::string* query) {
  // Other columns return 1 and leave query untouched.
  if (!IsAttachment(dict)) return 1;
  *query = std::string("pg=") + PageName() + "attsel&sv_attcolnm=" + FieldName(dict) + "&init=1";
  return 0;
}

int QVOWnInput::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  int rc = 0;
  // Each writing branch checks access with CheckAccess(false) before touching the table; a failing
  // step returns before EndForm, so the work area and its files stay.
  if (strcmp(button, "s_ok") == 0) {
    rc = CheckAccess(false);
    if (rc == 0) rc = Save(query);
    if (rc != 0) return rc;
    EndForm();
    if (MenuReload()) *query += "&menureload=on";
    return 0;
  }
  if (strcmp(button, "s_del") == 0) {
    rc = CheckAccess(false);
    if (rc == 0 && row_key_.empty()) {
      QVO_LOG_LINE("[%s:%d] no row to delete");
      rc = kWnErrBadName;
    }
    if (rc == 0) rc = OpenTable();
    if (rc == 0) rc = DeleteRow();
    if (rc != 0) return rc;
    EndForm();
    *query = "pg=" + back_page_ + (MenuReload() ? "&menureload=on" : "");
    return 0;
  }
  if (strcmp(button, "s_download") == 0) {
    rc = CheckAccess(false);
    if (rc == 0) rc = OpenTable();
    if (rc == 0) rc = Download();
    if (rc != 0) return rc;
    // The file was already sent as the response, so download_done_ makes both redirects do
    // nothing, and 1 is returned in place of a query.
    download_done_ = true;
    return 1;
  }
  if (strcmp(button, "s_back") == 0) {
    // Back needs no access check: it writes nothing to the table and only drops the work area.
    EndForm();
    *query = "pg=" + back_page_;
    return 0;
  }
  return QVOWnDetail::Command(query);
}

int QVOWnInput::RedirectToPage(const std::string& query) {
  return download_done_ ? 0 : QVOWnDetail::RedirectToPage(query);
}

int QVOWnInput::RedirectWithQuery(const std::string& query) {
  return download_done_ ? 0 : QVOWnDetail::RedirectWithQuery(query);
}

int QVOWnInput::Save(std::string* query) {
  // Without the application, its connection or the store nothing can be read or written, so
  // kWnErrNoApplication comes before any table access.
  if (App() == nullptr || App()->GetConnection() == nullptr || Store() == nullptr) {
    return kWnErrNoApplication;
  }
  int rc = OpenTable();
  bool has_sequence = false;
  // FillRecord reads the "sv_" fields into the record and reports whether the form carried a
  // sequence value; without one InsertRow is told to set SEQNO itself.
  if (rc == 0) rc = FillRecord(kFieldPrefix, row_key_.c_str(), nullptr, &has_sequence);
  if (rc != 0) return rc;
  // key is a copy because InsertRow fills it with the new row's key, which SaveAttachments then
  // needs; row_key_ stays empty.
  std::string key = row_key_;
  // Uniqueness is checked before anything is written, so a duplicate is refused with its column
  // named, using the insert or update status that matches the key.
  rc = CheckUnique(key, key.empty() ? kWnErrRowInsert : kWnErrRowSave);
  if (rc != 0) return rc;
  rc = key.empty() ? InsertRow(TableId().c_str(), !has_sequence, &key) : UpdateRow(key.c_str());
  if (rc == 0) rc = SaveAttachments(key);
  if (rc != 0) return rc;
  *query = "pg=" + back_page_;
  return 0;
}

int QVOWnInput::CheckUnique(const std::string& key, int status) {
  CdDBConnection* connection = App()->GetConnection();
  for (size_t index = 0; index < Dictionary().size(); ++index) {
    const QVOWnDictColumn& dict = Dictionary()[index];
    // Only unique columns with a SQL type are checked; an unchanged field leaves value empty, and
    // an empty or unreadable value is skipped rather than refused.
    if (!dict.column.IsUnique() || dict.type == nullptr || dict.type->SqlType() == nullptr)
      continue;
    std::string posted;
    std::string value;
    bool changed = false;
    int rc = ReadField(static_cast<int>(index), kFieldPrefix, nullptr, &posted, &changed);
    if (rc == 0 && changed) rc = dict.type->Normalize(dict.column, posted.c_str(), &value);
    if (rc != 0 || value.empty()) continue;
    bool taken = false;
    rc = DataRecord()->IsValueTaken(connection, dict.NameA().c_str(), value.c_str(), key.c_str(),
                                    &taken);
    // A database error ends the whole check as kWnErrDbSelect; a taken value returns the caller's
    // status after NameTheColumn puts the column into the message.
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s] db=[%d:%s]", rc, dict.NameA().c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrDbSelect;
    }
    if (taken) {
      NameTheColumn(dict, status);
      QVO_LOG_LINE("[%s:%d] fld=[%s] duplicate", dict.NameA().c_str());
      return status;
    }
  }
  return 0;
}

int QVOWnInput::UpdateRow(const char* key) {
  CdDBConnection* connection = App()->GetConnection();
  // The row is found by its "ID" column; any failure is logged with the database error and becomes
  // kWnErrRowSave.
  const int rc = DataRecord()->ModifyRecord(connection, "ID", key);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s:%s] db=[%d:%s]", rc, "ID", key,
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowSave;
  }
  return 0;
}

int QVOWnInput::InsertRow(const char* table_id, bool with_seqno, std::string* new_key) {
  CdDBConnection* connection = App()->GetConnection();
  const int rc = DataRecord()->AddRecord(connection, table_id, with_seqno, new_key, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, table_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowInsert;
  }
  return 0;
}

int QVOWnInput::SaveAttachments(const std::string& key) {
  QVOioObjAttachPid* store = nullptr;
  int rc = AttachStore(&store);
  // The rc of AttachStore gates the loop; columns are saved in dictionary order and the first
  // failure stops the rest, leaving the sets saved before it in place.
  for (size_t index = 0; rc == 0 && index < Dictionary().size(); ++index) {
    const QVOWnDictColumn& dict = Dictionary()[index];
    if (!IsAttachment(dict)) continue;
    rc = SaveRowAttachments(App()->GetConnection(), PageName(), TableId().c_str(), key.c_str(),
                            dict.NameA().c_str(), kFieldPrefix, nullptr, "", store);
    if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
  }
  return rc;
}

int QVOWnInput::DeleteRow() {
  CdDBConnection* connection = App()->GetConnection();
  const int rc = DataRecord()->RemoveRecord(connection, "ID", row_key_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s:%s] db=[%d:%s]", rc, "ID", row_key_.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowDelete;
  }
  return 0;
}

int QVOWnInput::Download() {
  // colnm must name a field of an attachment column; an unknown name (row below 0) or a column of
  // another type gives kWnErrColumn.
  const int row = FindFieldRow(App()->GetParam("colnm"));
  if (row < 0 || !IsAttachment(Dictionary()[row])) {
    QVO_LOG_LINE("[%s:%d] colnm=[%s]", OrEmpty(App()->GetParam("colnm")));
    return kWnErrColumn;
  }
  const QVOWnDictColumn& dict = Dictionary()[row];
  int number = 0;
  // attno must parse as an integer of at least 1: "0", "-2" or "x" are all refused with
  // kWnErrNameMissing.
  if (CdColumnParseInt(OrEmpty(App()->GetParam("attno")), &number) != 0 || number < 1) {
    QVO_LOG_LINE("[%s:%d] attno=[%s]", OrEmpty(App()->GetParam("attno")));
    return kWnErrNameMissing;
  }
  QVOioObjAttachPid* store = nullptr;
  int rc = AttachStore(&store);
  QVOAttachEntry entry;
  NUString directory;
  NUString path;
  const std::string key = FieldName(dict);
  // The set is loaded from the work area under its field name, so the file sent is the one in the
  // form's current set; any failure in loading, finding the entry or its path gives
  // kWnErrNameMissing.
  if (rc == 0) rc = store->Load(key.c_str());
  if (rc == 0) rc = store->GetEntry(number, &entry);
  if (rc == 0) {
    rc = store->GetFilePathOf(key.c_str(), entry.shown_name.CStr(), number, &directory, &path);
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s] no=[%d]", rc, key.c_str(), number);
    return kWnErrNameMissing;
  }
  std::string name;
  // The shown name is converted from CP932 to UTF-8 for the response; if the conversion fails the
  // file is sent under the name "attachment".
  if (!NUCp932ToUtf8(entry.shown_name.Str(), "_", &name)) name = "attachment";
  rc = SendAttachment(entry.content_type.CStr(), name.c_str(), path.CStr(), false, false, true,
                      nullptr);
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] path=[%s]", rc, path.CStr());
  return rc;
}
