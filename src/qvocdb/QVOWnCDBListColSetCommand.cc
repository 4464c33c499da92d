// The buttons of the list column setting: the changes of the working list, OK and back.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cddb/CdDBStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOWnCDBListColSet.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kListed = "1";
constexpr const char* kEditable = "2";

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Collects the value of every parameter named field and skips empty ones. A single value that is
// not a non-negative number, or not a column FindColumn knows, fails the whole call with
// kCdDBErrIdUnsafe.
int QVOWnCDBListColSet::ChosenIds(const char* field, std::vector<std::string>* ids) const {
  ids->clear();
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    if (strcmp(App()->GetParamName(i), field) != 0 || value == nullptr || value[0] == '\0') {
      continue;
    }
    int number = 0;
    // Only a column of this table that the page may offer is taken.
    if (CdColumnParseInt(value, &number) != 0 || number < 0 || FindColumn(value) == nullptr) {
      QVO_LOG_LINE("[%s:%d] %s=[%s] tid=[%s]", field, value, table_id_.c_str());
      // The ids already collected are dropped, so a caller never acts on part of a request.
      ids->clear();
      return kCdDBErrIdUnsafe;
    }
    ids->emplace_back(value);
  }
  return 0;
}

void QVOWnCDBListColSet::MoveChosen(const std::vector<std::string>& chosen, int step) {
  const int count = static_cast<int>(work_list_.size());
  // Walking from the end the columns move towards, a block of chosen columns moves together
  // and one that has reached that end stays.
  for (int k = 0; k < count; ++k) {
    // Example with A B C D, where B and C are chosen and step is -1. Index 1 swaps B with A, then
    // index 2 swaps C with A, giving B C A D. Pressed again, B has no place above 0, and C's
    // target B is chosen, so nothing moves.
    const int index = step < 0 ? k : count - 1 - k;
    const int target = index + step;
    if (target < 0 || target >= count || !Contains(chosen, work_list_[index].first) ||
        Contains(chosen, work_list_[target].first)) {
      continue;
    }
    std::swap(work_list_[index], work_list_[target]);
  }
}

int QVOWnCDBListColSet::ToggleEditable() {
  std::vector<std::string> chosen;
  int rc = ChosenIds("ds_cdbselid", &chosen);
  if (rc != 0) return rc;
  // ChosenIds keeps only ids that FindColumn knows, so column is never null here.
  for (const std::string& id : chosen) {
    const TableColumn* column = FindColumn(id);
    if (column->type == nullptr || !column->type->EditableInList()) {
      QVO_LOG_LINE("[%s:%d] cid=[%s] not editable in a list", id.c_str());
      if (App()->MessageColumnName().Assign(column->name.c_str()) != 0) return kWnErrNoMemory;
      return kCdbErrListEdit;
    }
  }
  // This loop runs only once every chosen column has passed, so a refusal changes nothing. Each
  // chosen entry flips between "1" and "2".
  for (Entry& entry : work_list_) {
    if (Contains(chosen, entry.first))
      entry.second = entry.second == kEditable ? kListed : kEditable;
  }
  return 0;
}

// After back, or after OK once the list is saved, this returns 0 with "pg=" plus the back page.
// Otherwise it returns 1 with a query that shows this page again. It also returns 1 when no button
// was pressed.
int QVOWnCDBListColSet::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_ok") || NUStartsWith(button, "s_back")) {
    if (NUStartsWith(button, "s_ok")) {
      const int rc = SaveListColumns();
      if (rc != 0) return rc;
    }
    *query = "pg=" + back_page_;
    return 0;
  }
  std::vector<std::string> chosen;
  int rc = 0;
  if (NUStartsWith(button, "s_seladd")) {
    rc = ChosenIds("ds_cdboptid", &chosen);
    for (const std::string& id : chosen) {
      // A column already in the list is not added twice; a new one joins at the end as a listed
      // column.
      if (rc == 0 && ListIndex(id) < 0) work_list_.emplace_back(id, kListed);
    }
    // Added columns come from the options, not from the list, so none of them is passed on as
    // chosen.
    chosen.clear();
  } else if (NUStartsWith(button, "s_chgsts")) {
    rc = ToggleEditable();
    if (rc == 0) rc = ChosenIds("ds_cdbselid", &chosen);
  } else {
    rc = ChosenIds("ds_cdbselid", &chosen);
    if (rc == 0 && NUStartsWith(button, "s_seldel")) {
      work_list_.erase(std::remove_if(work_list_.begin(), work_list_.end(),
                                      [&](const Entry& e) { return Contains(chosen, e.first); }),
                       work_list_.end());
      // The deleted columns are no longer in the list, so none of them stays chosen.
      chosen.clear();
    } else if (rc == 0 && NUStartsWith(button, "s_up")) {
      MoveChosen(chosen, -1);
    } else if (rc == 0 && NUStartsWith(button, "s_down")) {
      MoveChosen(chosen, 1);
    }
  }
  // The working list is stored only when the whole command succeeded.
  if (rc == 0) rc = StoreWorkList();
  if (rc != 0) return rc;
  // The page shows the same table again with the moved or toggled columns still chosen.
  *query = "ds_tid=" + table_id_;
  for (const std::string& id : chosen) *query += "&ds_cdbselid=" + id;
  return 1;
}
