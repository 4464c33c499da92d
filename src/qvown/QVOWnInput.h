#ifndef QVO_QVOWN_QVOWNINPUT_H_
#define QVO_QVOWN_QVOWNINPUT_H_

#include <memory>
#include <string>

#include "qvobase/QVOioObjAttachPid.h"
#include "qvown/QVOWnDetail.h"

// The entry screen of one row: an existing row (its key in the selection field of the store)
// or an empty form for a new one. OK saves (insert or update, then the files of the
// attachment columns), delete deletes, back returns; each ends the form, whose attachment work
// area (named by the page) is then removed.
//
// While the form is open the files of an attachment column are the set "sv_" + NAME_A of the
// page's work area, loaded from the row once per editing.
class QVOWnInput : public QVOWnDetail {
 public:
  // selection_field: the store name of the row key (null or empty: "sv_ID").
  QVOWnInput(QVOAppCgi* app, const char* view_id, const char* template_name, const char* back_page,
             const char* table_id, const char* selection_field, const char* store_page,
             const char* key_column);
  ~QVOWnInput() override;

  // The store, the row key and the first display flag (a request with "init").
  [[nodiscard]] int Prepare() override;
  // -20031 when the row of the key does not exist.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "s_del_" (the delete button of an existing row), the selection field and the guidance.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The form's rows, then the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok" save, "s_del" delete, "s_download" a file of an attachment column, "s_back";
  // other buttons as QVOWnDetail.
  [[nodiscard]] int Command(std::string* query) override;
  // Nothing after a download: the file was the response.
  [[nodiscard]] int RedirectToPage(const std::string& query) override;
  [[nodiscard]] int RedirectWithQuery(const std::string& query) override;
  // The row with the key, or no row for a new one.
  [[nodiscard]] int SelectRows() override;

  // A value typed before (the store) unless the form is shown for the first time; else the
  // row's value, or none (the default) for a new row. An attachment column shows the number
  // of files of its set.
  [[nodiscard]] int FieldValue(int row, std::string* value, bool* has_value) override;
  // A password is never shown for a new row.
  [[nodiscard]] int WriteFieldCell(int row, const char* value, const char* mode,
                                   std::string* out) override;
  // The files of an attachment column: a download link each, images as thumbnails.
  [[nodiscard]] int AfterField(int row, const char* value, std::string* out) override;
  // The attachment selection of the page for an attachment column.
  [[nodiscard]] int SelectColumnButton(const QVOWnDictColumn& dict, const std::string& field,
                                       std::string* query) override;
  // An attachment column reads the number of files of its set.
  [[nodiscard]] int ReadField(int row, const char* prefix, const char* suffix, std::string* value,
                              bool* changed) override;

  // Only the user columns are fields of the form: the fixed ones (ID, dates, SEQNO) are the
  // system's.
  bool IsEditable(int row) const override;

  // Inserts or updates the row from the form, then saves the attachment sets; the query
  // goes back. -20036 a refused value (the column named), -20019 / -20020 the insert /
  // update failed (a duplicate of a unique column is named), attachment statuses.
  [[nodiscard]] virtual int Save(std::string* query);
  // Deletes the row of the key. -20021 (logged).
  [[nodiscard]] virtual int DeleteRow();
  // Sends attachment "attno" of the column "colnm" from the work area. -20022 for a column
  // that is not an attachment column, -20031 for a file that is not in the set.
  [[nodiscard]] virtual int Download();
  // The query a download link appends to the page's URL.
  virtual std::string DownloadUrl(const std::string& column) const;
  [[nodiscard]] virtual int UpdateRow(const char* key);
  // with_seqno: the new row's SEQNO is its id (the form has no SEQNO field).
  [[nodiscard]] virtual int InsertRow(const char* table_id, bool with_seqno, std::string* new_key);

 protected:
  const std::string& RowKey() const { return row_key_; }
  // The row whose files an attachment set starts with: the form's own row here.
  virtual const std::string& AttachmentSourceKey() const { return row_key_; }
  void SetRowKey(const std::string& key) { row_key_ = key; }
  // The form shows the row's values, not those typed before.
  void SetFirstDisplay() { first_display_ = true; }
  // The attachment store of the page's work area, set to the page's area.
  [[nodiscard]] int AttachStore(QVOioObjAttachPid** store);
  // The set of the attachment column: loaded from the row `source_key` when it is not there
  // yet (an empty set for a new row).
  [[nodiscard]] int LoadAttachments(const QVOWnDictColumn& dict, const char* source_key);
  // Removes the page's attachment work area: the form has ended.
  void EndForm();

 private:
  // Saves the attachment sets of every attachment column into the row.
  int SaveAttachments(const std::string& key);
  // Refuses a value that another row of a unique column already holds, naming the column.
  int CheckUnique(const std::string& key, int status);

  std::string back_page_;
  std::string selection_field_;
  std::string row_key_;
  bool first_display_ = false;
  bool download_done_ = false;
  std::unique_ptr<QVOioObjAttachPid> attachments_;
};

#endif  // QVO_QVOWN_QVOWNINPUT_H_
