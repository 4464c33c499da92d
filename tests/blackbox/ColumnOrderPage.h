// The page of a column order screen (list columns, export and import columns) as the black-box
// tests write and read it.
#ifndef QVO_TESTS_BLACKBOX_COLUMNORDERPAGE_H_
#define QVO_TESTS_BLACKBOX_COLUMNORDERPAGE_H_

#include <string>
#include <vector>

#include "DataListFixture.h"

namespace qvotest {

// The screen's template: the table, the back page, the offered ("opt") and the chosen ("sel")
// columns.
constexpr const char* kColumnOrderTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nbpg=[$sv_bpg$]\nname=[$tblname$]\n"
    "<!--optid_s-->\nopt=[$opt_nm$|$selected$]\n<!--optid_e-->\n"
    "<!--selid_s-->\nsel=[$opt_nm$|$selected$]\n<!--selid_e-->\n[tail]\n</body></html>\n";

// The entries of one list of the page ("opt" or "sel"): "name" or "name|selected".
inline std::vector<std::string> ListedColumns(const std::string& page, const std::string& list) {
  std::vector<std::string> names;
  const std::string open = list + "=[";
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    std::string entry = Between(page.substr(at), open, "]\n");
    if (entry.back() == '|') entry.pop_back();
    names.push_back(entry);
  }
  return names;
}

}  // namespace qvotest

#endif  // QVO_TESTS_BLACKBOX_COLUMNORDERPAGE_H_
