// The buttons of a column order page: the changes of the working list, OK and back.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cddb/CdDBStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvocdb/QVOWnCDBColumnOrder.h"

namespace {

constexpr const char* kListed = "1";

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int QVOWnCDBColumnOrder::ChosenIds(const char* field, std::vector<std::string>* ids) const {
  ids->clear();
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    if (strcmp(App()->GetParamName(i), field) != 0 || value == nullptr || value[0] == '\0') {
      continue;
    }
    int number = 0;
    const TableColumn* column = FindColumn(value);
    // Only a column of this table that the page may offer is taken.
    if (CdColumnParseInt(value, &number) != 0 || column == nullptr || !Offers(*column)) {
      QVO_LOG_LINE("[%s:%d] %s=[%s] tid=[%s]", field, value, table_id_.c_str());
      ids->clear();
      return kCdDBErrIdUnsafe;
    }
    ids->emplace_back(value);
  }
  return 0;
}

void QVOWnCDBColumnOrder::MoveChosen(const std::vector<std::string>& chosen, int step) {
  const int count = static_cast<int>(work_list_.size());
  // Walking from the end the columns move towards, a block of chosen columns moves together
  // and one that has reached that end stays.
  for (int k = 0; k < count; ++k) {
    const int index = step < 0 ? k : count - 1 - k;
    const int target = index + step;
    if (target < 0 || target >= count || !Contains(chosen, work_list_[index].first) ||
        Contains(chosen, work_list_[target].first)) {
      continue;
    }
    std::swap(work_list_[index], work_list_[target]);
  }
}

int QVOWnCDBColumnOrder::OtherCommand(const char* /*button*/, std::vector<std::string>* chosen) {
  return ChosenIds("ds_cdbselid", chosen);
}

int QVOWnCDBColumnOrder::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_ok") || NUStartsWith(button, "s_back")) {
    if (NUStartsWith(button, "s_ok")) {
      const int rc = SaveWorkList();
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
      if (rc == 0 && ListIndex(id) < 0) work_list_.emplace_back(id, kListed);
    }
    chosen.clear();
  } else if (NUStartsWith(button, "s_seldel") || NUStartsWith(button, "s_up") ||
             NUStartsWith(button, "s_down")) {
    rc = ChosenIds("ds_cdbselid", &chosen);
    if (rc == 0 && NUStartsWith(button, "s_seldel")) {
      work_list_.erase(std::remove_if(work_list_.begin(), work_list_.end(),
                                      [&](const Entry& e) { return Contains(chosen, e.first); }),
                       work_list_.end());
      chosen.clear();
    } else if (rc == 0) {
      MoveChosen(chosen, NUStartsWith(button, "s_up") ? -1 : 1);
    }
  } else {
    rc = OtherCommand(button, &chosen);
  }
  if (rc == 0) rc = StoreWorkList();
  if (rc != 0) return rc;
  // The page shows the same table again with the moved or toggled columns still chosen.
  *query = "ds_tid=" + table_id_;
  for (const std::string& id : chosen) *query += "&ds_cdbselid=" + id;
  return 1;
}
