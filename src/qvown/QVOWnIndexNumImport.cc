/*
 * Reads an uploaded comma-separated file into the selected columns of a table, either as a check
 * that lists faults on the page or as a real import. Both paths use OpenUpload and RunLines. For
 * "s_check", rows is null: every line is converted and checked, and faults are kept for
 * SetPageValues. For "s_ok", RunSelection saves converted lines through a CdSysDBImportRows in
 * batches, and the first fault stops the run. Field n of a line belongs to the n-th selected
 * column, and a fault's column reports that 1-based position.
 */
#include "qvown/QVOWnIndexNumImport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDBEscape.h"
#include "qvoappcgi/HtmlEscape.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnCsvField.h"
#include "qvown/QVOWnImportStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The longest file name of an upload that is taken.
constexpr size_t kMostFileNameBytes = 512;
// New rows written by one batch statement, and saved lines between two commits. A batch of
// 10,000 rows or more builds the table's sort indexes again once instead of keeping them in
// order row by row: an import of 100,000 rows takes a third of the time on SQLite and
// PostgreSQL (bench/import_bench.sh).
constexpr int kBatchLines = 50000;

bool IsNewRow(const std::string& id) { return id.empty() || id == "0"; }

// The label with its "%d" marks replaced by the numbers in order; the label comes from the
// catalogue, so it is never used as a format.
std::string FillNumbers(const char* label, std::initializer_list<int> numbers) {
  std::string text = label != nullptr ? label : "";
  for (int number : numbers) {
    const size_t mark = text.find("%d");
    if (mark == std::string::npos) break;
    text.replace(mark, 2, std::to_string(number));
  }
  return text;
}

}  // namespace

QVOWnIndexNumImport::QVOWnIndexNumImport(QVOAppCgi* app, QVOWnIndexNumSettings settings)
    : QVOWnIndexNum(app, std::move(settings)) {}

QVOWnIndexNumImport::~QVOWnIndexNumImport() = default;

int QVOWnIndexNumImport::DoCommand() {
  const char* button = PressedButton();
  if (button == nullptr || strcmp(button, "s_check") != 0) return QVOWnIndexNum::DoCommand();
  // This flag makes Prepare run the check and SetPageValues show the check block.
  check_only_ = true;
  return ShowPage();
}

int QVOWnIndexNumImport::Prepare() {
  int rc = QVOWnIndexNum::Prepare();
  if (rc != 0 || !check_only_) return rc;
  QVOWnImportFile file;
  QVOWnImportFault fault;
  rc = OpenUpload(&file, &fault);
  if (rc == 0) rc = RunLines(&file, nullptr, &fault);
  // A file that cannot be read at all is the check's one fault.
  if (rc != 0) faults_.push_back(fault);
  // The check never refuses the page; its faults are listed instead.
  return 0;
}

int QVOWnIndexNumImport::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnIndexNum::SetPageValues(renderer);
  std::string list;
  for (const QVOWnImportFault& fault : faults_) {
    // A refused value is told by the rule it broke, as the message screen tells it.
    const int code = fault.detail != 0 ? fault.detail : fault.status;
    NUString message;
    NUString kind;
    App()->GetMessage(code, &message, &kind);
    // Each entry is the located label, the message of the status and its code in brackets, escaped
    // before it joins the list.
    const std::string line = FaultLabel("comimprowcolerr", "comimprowerr", fault) + message.CStr() +
                             " err[" + std::to_string(code) + "]";
    std::string escaped;
    if (rc == 0) rc = HtmlEscape(line.c_str(), HtmlEscapeFlags{}, &escaped);
    list += "<li>" + escaped + "</li>\n";
  }
  // A failure of the base values or of any escape ends as kWnErrTemplate.
  if (rc != 0) return kWnErrTemplate;
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"implist", list},
      {"impcount", std::to_string(faults_.size())},
      {"ifcheck_s", check_only_ ? "" : "<!--"},
      {"ifcheck_e", check_only_ ? "" : "-->"},
  };
  for (const auto& value : values) {
    if (rc == 0) rc = StoreValue(renderer, value.name, value.value.c_str(), 0);
  }
  return rc;
}

int QVOWnIndexNumImport::RunSelection(std::string* query) {
  QVOWnImportFile file;
  QVOWnImportFault fault;
  int rc = OpenUpload(&file, &fault);
  if (rc != 0) return NameTheStop(fault, rc);
  std::string user_id;
  std::string user_name;
  rc = ImportUser(&user_id, &user_name);
  if (rc != 0) return rc;
  CdSysDBImportRows rows(App()->GetConnection(), kCdDBTablePrefix, TableId().c_str(), user_id,
                         user_name, kBatchLines);
  rc = RunLines(&file, &rows, &fault);
  // The lines before a fault stay saved: they are committed before the run rolls back.
  long failed_line = 0;
  const int finished = rows.Finish(&failed_line);
  // When every line converted but the last batch failed at some line, that line is reported as an
  // insert fault.
  if (rc == 0 && failed_line > 0) rc = SaveFault(finished, failed_line, true, &fault);
  // A failure without a line number is a commit failure and is returned without a located message.
  if (finished != 0 && failed_line == 0) {
    CdDBConnection* connection = App()->GetConnection();
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", finished, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrImportCommit;
  }
  if (rc != 0) return NameTheStop(fault, rc);
  // The selection becomes the import view's only after the whole file is in.
  rc = SaveSelection();
  if (rc == 0) *query = BackQuery();
  return rc;
}

int QVOWnIndexNumImport::OpenUpload(QVOWnImportFile* file, QVOWnImportFault* fault) {
  *fault = QVOWnImportFault{};
  int index = -1;
  // Only a file part names a saved upload: an ordinary field "attach" is the browser's text.
  for (int i = 0; i < App()->GetParamCount() && index < 0; ++i) {
    const char* file_name = App()->GetParamFileName(i);
    if (strcmp(App()->GetParamName(i), "attach") == 0 && file_name != nullptr &&
        file_name[0] != '\0') {
      index = i;
    }
  }
  // The assignment records the status in the fault and returns it. The line stays 0, so
  // NameTheStop adds no located message.
  if (index < 0) return fault->status = kWnErrImportNoFile;
  if (strlen(App()->GetParamFileName(index)) > kMostFileNameBytes) {
    return fault->status = kWnErrImportNameLong;
  }
  const char* path = App()->GetParamValue(index);
  struct stat info {};
  const int ret = stat(path, &info);
  // A failed stat and a zero-length file are both reported as empty.
  if (ret != 0 || info.st_size == 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d] file=[%s]", ret, errno, path);
    return fault->status = kWnErrImportEmpty;
  }
  return file->Open(path, fault);
}

int QVOWnIndexNumImport::RunLines(QVOWnImportFile* file, CdSysDBImportRows* rows,
                                  QVOWnImportFault* fault) {
  // Built again for every run and kept for NameTheStop's message.
  missing_must_ = MissingMustColumns();
  bool unique_selected = false;
  // If any selected column is unique, pending rows must be flushed before each line is checked.
  for (const QVOWnDictColumn* dict : SelectedColumns()) unique_selected |= dict->column.IsUnique();
  for (bool first = true;; first = false) {
    std::vector<std::string> fields;
    bool end = false;
    int rc = file->NextLine(&fields, &end, fault);
    if (rc == 0 && end) return 0;
    // Only the first line can be skipped as a header, and only when it matches the selected names
    // exactly.
    if (rc == 0 && first && IsHeaderLine(fields)) continue;
    CdSysDBImportLine line;
    if (rc == 0) rc = ConvertLine(fields, &line, &fault->column);
    const bool new_row = IsNewRow(line.id);
    // Must columns missing from the selection refuse new rows only.
    if (rc == 0 && new_row && !missing_must_.empty()) {
      fault->column = 0;
      rc = kWnErrImportMustMissing;
    }
    if (rc == 0) rc = CheckLineRight(new_row);
    const long number = file->LineNumber();
    long failed_line = 0;
    // A unique value must be looked for among the rows waiting to be written as well.
    if (rc == 0 && rows != nullptr && unique_selected) {
      // Example: with a unique column selected, a line repeating the value of a line still waiting
      // in the batch is found taken only once that batch is written.
      rc = rows->Flush(&failed_line);
      if (rc != 0) return SaveFault(rc, failed_line, true, fault);
    }
    if (rc == 0) rc = CheckRow(line, &fault->column);
    if (rc == 0 && rows != nullptr) {
      rc = rows->SaveLine(line, number, &failed_line);
      // The status is kWnErrRowSave only when the failing line is this line and names an existing
      // row. A failure at an earlier line of the batch counts as an insert.
      if (rc != 0) return SaveFault(rc, failed_line, new_row || failed_line != number, fault);
    }
    if (rc == 0) continue;
    // The column was set by ConvertLine or CheckRow, or set to 0 above.
    fault->line = static_cast<int>(number);
    fault->status = rc;
    fault->detail = rc == kWnErrImportValue ? refused_rule_ : 0;
    // The must columns stop a check as well: every new line would fail the same way.
    if (rows != nullptr || rc == kWnErrImportMustMissing) return rc;
    // A check goes on after a fault but keeps at most kWnImportMostFaults of them, so impcount
    // shows no more than that.
    if (faults_.size() < kWnImportMostFaults) faults_.push_back(*fault);
  }
}

int QVOWnIndexNumImport::SaveFault(int status, long failed_line, bool new_row,
                                   QVOWnImportFault* fault) {
  CdDBConnection* connection = App()->GetConnection();
  QVO_LOG_LINE("[%s:%d] ret=[%d] line=[%ld] tid=[%s] db=[%d:%s]", status, failed_line,
               TableId().c_str(), connection->GetErrorCode(), connection->GetErrorMessage());
  // The database's failing line replaces the current one, and no column is named.
  fault->line = static_cast<int>(failed_line);
  fault->column = 0;
  return fault->status = new_row ? kWnErrRowInsert : kWnErrRowSave;
}

int QVOWnIndexNumImport::ConvertLine(const std::vector<std::string>& fields,
                                     CdSysDBImportLine* line, int* column) {
  *column = 0;
  const std::vector<const QVOWnDictColumn*>& selected = SelectedColumns();
  // Fields beyond the selected columns are ignored.
  for (size_t n = 0; n < fields.size() && n < selected.size(); ++n) {
    // Example: a fault in the third field sets *column to 3, the third selected column.
    const int rc = ConvertField(*selected[n], fields[n], line);
    if (rc != 0) {
      *column = static_cast<int>(n) + 1;
      return rc;
    }
  }
  return 0;
}

int QVOWnIndexNumImport::ConvertField(const QVOWnDictColumn& dict, const std::string& field,
                                      CdSysDBImportLine* line) {
  const CdColumnType& type = *dict.type;
  if (dict.column.ColumnId() == kCdColumnIdId) {
    line->id = field;
    // An empty or "0" ID means a new row. Any other ID must pass CdDBCheckId, or the line is
    // refused as naming no row.
    return IsNewRow(field) || CdDBCheckId(field.c_str()) == 0 ? 0 : kWnErrImportNoRow;
  }
  // What the system fills (the updating user, the dates) is stamped by the save.
  if (type.IsFilledBySystem()) return 0;
  // A code name is filled from its code.
  if (type.IsCodeName()) return 0;
  if (type.HoldsCompanyCode()) return ConvertCode(dict, field, line);
  if (type.HoldsUserId()) {
    std::string id;
    const int rc = UserIdOfName(field, &id);
    if (rc != 0) return rc;
    line->values.push_back({dict.NameA(), id});
    return 0;
  }
  // Number fields are taken as they are; other text has its export guard removed first.
  const std::string text = type.IsNumber() ? field : QVOWnCsvUnguard(field);
  std::string value;
  bool made = false;
  int rc = type.ConvertImport(dict.column, text.c_str(), QVOdbUser::HashPassword, &value, &made);
  if (rc != 0) {
    SetLastDBError(rc);
    // The rule's status is kept so the fault's detail can name it.
    refused_rule_ = rc;
    return kWnErrImportValue;
  }
  // A password left as its mask, or empty, keeps the stored one.
  if (type.IsSecret()) {
    if (made) line->values.push_back({dict.NameA(), value});
    return 0;
  }
  // When the type made no value, the field's text is stored as it is.
  if (!made) value = text;
  rc = type.CheckEntry(dict.column, value);
  if (rc != 0) {
    SetLastDBError(rc);
    refused_rule_ = rc;
    return kWnErrImportValue;
  }
  // The third member is set only for an empty number field.
  line->values.push_back({dict.NameA(), value, value.empty() && type.IsNumber()});
  return 0;
}

int QVOWnIndexNumImport::UserIdOfName(const std::string& name, std::string* id) {
  id->clear();
  // An empty name clears the user column; a name that matches no user is refused.
  if (name.empty()) return 0;
  bool found = false;
  const int rc = users_.IdOf(App()->GetConnection(), name, id, &found);
  if (rc != 0) return rc;
  return found ? 0 : kWnErrImportUserName;
}

int QVOWnIndexNumImport::ConvertCode(const QVOWnDictColumn& dict, const std::string& field,
                                     CdSysDBImportLine* line) {
  const std::string code = QVOWnCsvUnguard(field);
  std::string name;
  // An empty code needs no lookup and stores an empty code and name.
  bool found = code.empty();
  if (!found) {
    const int rc = codes_.NameOf(App(), code, &name, &found);
    if (rc != 0) return rc;
  }
  if (!found) return kWnErrImportCode;
  line->values.push_back({dict.NameA(), code});
  // The code name column is sought right after the code column (offset 1), matching the export's
  // offset -1.
  const QVOWnDictColumn* name_column = QVOWnCodePartner(Dictionary(), dict, 1);
  if (name_column != nullptr) line->values.push_back({name_column->NameA(), name});
  return 0;
}

int QVOWnIndexNumImport::CheckRow(const CdSysDBImportLine& line, int* column) {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBDynamic* rows = DataRecord();
  const bool new_row = IsNewRow(line.id);
  int rc = 0;
  if (!new_row) {
    // An existing row must be found by its ID before its unique values are checked.
    rc = rows->SelectByKey(connection, line.id.c_str(), "ID", true);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s] db=[%d:%s]", rc, line.id.c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrDbSelect;
    }
    if (rows->GetRowCount() == 0) return kWnErrImportNoRow;
  }
  const std::vector<const QVOWnDictColumn*>& selected = SelectedColumns();
  for (size_t n = 0; n < selected.size(); ++n) {
    if (!selected[n]->column.IsUnique()) continue;
    for (const CdSysDBImportValue& value : line.values) {
      // Empty values are not checked. An update passes its own id so its own row does not count as
      // taken.
      if (value.column != selected[n]->NameA() || value.text.empty()) continue;
      bool taken = false;
      rc = rows->IsValueTaken(connection, value.column.c_str(), value.text.c_str(),
                              new_row ? "" : line.id.c_str(), &taken);
      if (rc != 0) {
        QVO_LOG_LINE("[%s:%d] ret=[%d] col=[%s] db=[%d:%s]", rc, value.column.c_str(),
                     connection->GetErrorCode(), connection->GetErrorMessage());
        return kWnErrDbSelect;
      }
      if (taken) {
        *column = static_cast<int>(n) + 1;
        return kWnErrImportTaken;
      }
    }
  }
  return 0;
}

bool QVOWnIndexNumImport::IsHeaderLine(const std::vector<std::string>& fields) const {
  const std::vector<const QVOWnDictColumn*>& selected = SelectedColumns();
  // The field count must equal the selection's, and each unguarded field must equal that column's
  // NAME. An empty selection never matches.
  if (fields.size() != selected.size() || selected.empty()) return false;
  for (size_t n = 0; n < selected.size(); ++n) {
    if (QVOWnCsvUnguard(fields[n]) != selected[n]->column.Get(CdColumnField::kName)) return false;
  }
  return true;
}

std::string QVOWnIndexNumImport::MissingMustColumns() const {
  std::string names;
  for (const QVOWnDictColumn& dict : Dictionary()) {
    // The ID of a new row is the system's.
    if (!dict.column.IsMust() || dict.column.ColumnId() == kCdColumnIdId || dict.type == nullptr ||
        dict.type->IsFilledBySystem()) {
      continue;
    }
    bool chosen = false;
    // Compared by address, because the selection's pointers point into Dictionary().
    for (const QVOWnDictColumn* selected : SelectedColumns()) chosen |= selected == &dict;
    if (chosen) continue;
    // Names are joined by commas, for example "A,B".
    if (!names.empty()) names += ",";
    names += dict.column.Get(CdColumnField::kName);
  }
  return names;
}

int QVOWnIndexNumImport::NameTheStop(const QVOWnImportFault& fault, int status) {
  if (fault.line == 0) return status;
  std::string message = FaultLabel("comimprowcolerrend", "comimprowerrend", fault);
  // A missing must column is named by the list RunLines built.
  if (status == kWnErrImportMustMissing) message += " " + missing_must_;
  return App()->AdditionalMessage().Assign(message.c_str()) == 0 ? status : kWnErrNoMemory;
}

std::string QVOWnIndexNumImport::FaultLabel(const char* with_column, const char* without_column,
                                            const QVOWnImportFault& fault) {
  // The label naming a column is used only when the fault has one.
  if (fault.column > 0) return FillNumbers(GetText(with_column), {fault.line, fault.column});
  return FillNumbers(GetText(without_column), {fault.line});
}
