#ifndef QVO_QVOCDB_QVOWNCDBCOLUMNORDER_H_
#define QVO_QVOCDB_QVOWNCDBCOLUMNORDER_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cddb/CdColumnType.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// A page that picks and orders columns of one user table ("ds_tid"): the columns it offers
// ("optid" block), the chosen ones in their order ("selid" block), kept in a working list of
// the session that the buttons change and OK writes where the page keeps its choice.
class QVOWnCDBColumnOrder : public QVOWn {
 public:
  ~QVOWnCDBColumnOrder() override;

  // -24001 without a database connection; -20025 (logged) for anyone but an administrator on
  // a page for administrators; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The store (-20017), "sv_bpg" (-20013 unless letters and digits), the table: -20017
  // without "ds_tid", -1108 / -1109 for an id that is too long / not safe, -20018 when the
  // table or its columns cannot be read or it is not a user table, -24004 for a stopped
  // table, the page's own access check. Then the working list: with "init" (or when it holds
  // another table) filled afresh, else read back; -20034 when a file cannot be read, -20033
  // when it cannot be written.
  [[nodiscard]] int Prepare() override;
  // "ds_tid", "sv_bpg" and "tblname".
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The offered columns ("optid" block) and the working list ("selid" block); -20023 when the
  // template cannot be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_seladd" ("ds_cdboptid"), "s_seldel", "s_up.x" and "s_down.x" ("ds_cdbselid") change
  // the working list and show the page again; "s_ok" writes it and "s_back" does not, both
  // then go to the back page. A chosen id that is not a whole number naming a column of the
  // table: -1109 and nothing changes. -20033 when the working list cannot be written.
  [[nodiscard]] int Command(std::string* query) override;

 protected:
  // A column of the table as the page offers it.
  struct TableColumn {
    std::string id;
    std::string name;
    const CdColumnType* type = nullptr;
    bool must = false;
    bool unique = false;
  };
  // A working list entry: COLUMN_ID and COLVIEW ("1", or "2" where a page gives it a meaning).
  using Entry = std::pair<std::string, std::string>;

  // The page's template, the suffix of its parameter store, its working file and the page
  // that OK and back return to when "sv_bpg" is empty.
  QVOWnCDBColumnOrder(QVOAppCgi* app, const char* page_template, const char* store_name,
                      const char* work_file, const char* default_back_page);

  virtual bool ForAdministratorsOnly() const = 0;
  // The page's own access check of the table, 0 when it may go on.
  [[nodiscard]] virtual int CheckTableAccess() { return 0; }
  // The working list a fresh start begins with.
  [[nodiscard]] virtual int LoadInitialList(std::vector<Entry>* entries) const = 0;
  // Writes the working list where OK puts it.
  [[nodiscard]] virtual int SaveWorkList() = 0;
  // True for a column the page may offer and list.
  virtual bool Offers(const TableColumn& column) const = 0;
  // The text a column shows: offered (entry null) or listed as the working list's entry.
  virtual std::string ShownName(const TableColumn& column, const Entry* entry) const = 0;
  // A button other than the common ones: changes the working list and puts the ids that stay
  // chosen in *chosen. Keeps the list and the chosen selected columns.
  [[nodiscard]] virtual int OtherCommand(const char* button, std::vector<std::string>* chosen);

  // The view of a kind (kCdViewKind...) of the table: -20018 when it cannot be read, -24002
  // without one.
  int FindView(const char* kind, std::string* view_id) const;
  // The columns of the table's view of a kind listed with COLVIEW "1" or "2", in their order;
  // -10021 when they cannot be read.
  int LoadViewList(const char* kind, std::vector<Entry>* entries) const;
  // Makes the working list the listed columns of the table's view of a kind; -20019 when
  // they cannot be written.
  int SaveIntoView(const char* kind) const;
  // Reads a list file into *entries (the offered columns of the table only); -16 for a
  // missing file.
  int ReadListFile(const std::string& name, std::vector<Entry>* entries) const;
  // Writes the entries as a list file of the session; -20033 on failure.
  int WriteListFile(const std::string& name, const std::vector<Entry>& entries) const;
  // The request's chosen ids of a field, each checked to name an offered column of the table
  // (-1109, logged).
  int ChosenIds(const char* field, std::vector<std::string>* ids) const;
  const TableColumn* FindColumn(const std::string& column_id) const;

  const std::string& table_id() const { return table_id_; }
  std::vector<Entry>& work_list() { return work_list_; }

 private:
  int ReadTableColumns();
  // The working list's index of a column, or -1.
  int ListIndex(const std::string& column_id) const;
  int InitWorkList();
  int StoreWorkList() const;
  // Moves each chosen listed column one place towards the front (step -1) or the end (+1).
  void MoveChosen(const std::vector<std::string>& chosen, int step);
  int WriteOption(DovNUTemplateToOutput* renderer, const char* block, const std::string& id,
                  const std::string& name, bool selected);

  const char* store_name_;
  const char* work_file_;
  const char* default_back_page_;
  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  std::string table_name_;
  std::string back_page_;
  std::vector<TableColumn> columns_;
  std::vector<Entry> work_list_;
};

#endif  // QVO_QVOCDB_QVOWNCDBCOLUMNORDER_H_
