#ifndef QVO_QVOAPPCGI_PAGENAME_H_
#define QVO_QVOAPPCGI_PAGENAME_H_

#include <string_view>

#include "nu/NUString.h"
#include "qvoappcgi/QVORequest.h"

// Chooses the page a decoded request asks for: "logout" when a parameter is named exactly
// "logout" (the walk stops there); else the value of the first "cmd" (any case); else the
// value of the last "pg" (any case); else empty.
//
// Returns 0, or kAppErrSessionLookup when `session_lookup_failed` (the session cookie
// lookup that runs before decoding failed); the page name is set either way, and is empty
// when an allocation fails.
[[nodiscard]] int ChoosePageName(const QVORequest& request, bool session_lookup_failed,
                                 NUString* page_name);

// True for a page name that can stand in a redirect as it is: ASCII letters and digits only
// (the empty name too). A back page from a request or store passes this before it is used.
[[nodiscard]] bool IsPlainPageName(std::string_view page);

#endif  // QVO_QVOAPPCGI_PAGENAME_H_
