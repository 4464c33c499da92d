#ifndef QVO_QVOWN_QVOWNTABLESET_H_
#define QVO_QVOWN_QVOWNTABLESET_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDBDuplicateValues.h"
#include "cddb/CdSysDBTableDef.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The table setting screen: the columns of one table definition, each with a check box, its
// caption (a link to the column setting page), its marks and its field as a form shows it.
// The definition is edited in a work file (qvown/QVOWnTableDefFile.h) by deleting and moving
// the checked columns ("ds_cid"), and written to the database only by "s_ok".
class QVOWnTableSet : public QVOWn {
 public:
  // list_page: where "s_ok" and "s_back" return; column_page: the column setting page;
  // definition_name: the work file's name.
  QVOWnTableSet(QVOAppCgi* app, const char* template_name, const char* list_page,
                const char* column_page, const char* definition_name);
  ~QVOWnTableSet() override;

  // The definition being edited: read from the dictionary on "init" or when there is no work
  // file yet (and written there), else from the work file. Needs the store and the table id
  // (SetStore, SetTableId): -20001 without them. -20018 when the dictionary cannot be read,
  // -20034 when the work file cannot be read or written.
  [[nodiscard]] int Prepare() override;
  // The user columns between "<!--input_s-->" and "<!--input_e-->", the fixed columns between
  // "<!--inputd_s-->" and "<!--inputd_e-->", then the rest. -20035 when a field cannot be
  // shown, -20023 when the template cannot be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok" writes the definition (CdSysDBSaveTableDef) and returns to the list page; a
  // failure gives -20020, or -1111 when a unique setting meets repeated values (up to 20 of
  // them listed in the additional message). "s_back"
  // drops the work file and returns to the list page. "s_new" opens the column setting page.
  // "s_del" removes the checked columns, "s_up_d", "s_up", "s_down", "s_down_d" move them by
  // 5 or 1 places; each shows the page again (-20034 when the work file cannot be written).
  [[nodiscard]] int Command(std::string* query) override;

 protected:
  void SetStore(std::unique_ptr<QVOioParamMgr> store) { store_ = std::move(store); }
  QVOioParamMgr* Store() const { return store_.get(); }
  // The table being set up: an id that passed CdColumnCheckTableId.
  void SetTableId(const std::string& table_id) { table_id_ = table_id; }
  const std::string& TableId() const { return table_id_; }

 private:
  int LoadDefinition();
  int AppendRow(const CdColumn& column, bool chosen, std::string* out) const;
  bool IsChecked(const std::string& column_id) const;
  std::vector<std::string> CheckedColumns() const;
  // -1111 with the message argument naming the table and the additional message listing the
  // repeated values with their counts.
  int ExplainDuplicates(const std::vector<CdSysDBDuplicate>& duplicates);
  int DeleteChecked();
  int MoveChecked(int shift);
  int Save();

  std::string list_page_;
  std::string column_page_;
  std::string definition_name_;
  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  CdSysDBTableDef def_;
};

#endif  // QVO_QVOWN_QVOWNTABLESET_H_
