/*
 * Picks the requested page from the decoded parameters and tests whether a page name can go into a
 * redirect unchanged.
 */
#include "qvoappcgi/PageName.h"

#include <strings.h>

#include <cstring>

#include "qvoappcgi/QVOAppCgiStatus.h"

int ChoosePageName(const QVORequest& request, bool session_lookup_failed, NUString* page_name) {
  page_name->Clear();
  const char* page = "";
  int last_pg = -1;
  for (int i = 0; i < request.Count(); ++i) {
    const char* name = request.Name(i);
    if (strcmp(name, "logout") == 0) {
      page = "logout";
      break;
    }
    // Only a cmd with a non-empty value is kept, so an empty first cmd lets a later one win.
    if (strcasecmp(name, "cmd") == 0 && *page == '\0') {
      page = request.Value(i);
    }
    if (strcasecmp(name, "pg") == 0) last_pg = i;
  }
  if (*page == '\0' && last_pg >= 0) page = request.Value(last_pg);
  if (page_name->Assign(page) != 0) page_name->Clear();
  return session_lookup_failed ? kAppErrSessionLookup : kCgiOk;
}

bool IsPlainPageName(std::string_view page) {
  for (char c : page) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return false;
  }
  return true;
}
