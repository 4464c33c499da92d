#ifndef QVO_QVOREFER_REFERREQUESTPATH_H_
#define QVO_QVOREFER_REFERREQUESTPATH_H_

#include <string>

#include "qvoappcgi/QVOAppCgi.h"

// The file path ("fp") of the request. For a GET it is the first "fp" value of QUERY_STRING
// decoded byte for byte, so that an encoded NUL ("%00") stays in the text for the path check
// to refuse: the request decoder ends a value at a NUL, and a path cut there would name
// another file than the link did. Other methods take the decoded parameter. Empty when the
// request has none.
std::string ReferRequestPath(const QVOAppCgi& app);

// The first value of `name` in the query string `query`, URL-decoded with every NUL byte
// kept; empty when there is none.
std::string ReferQueryValue(const std::string& query, const std::string& name);

#endif  // QVO_QVOREFER_REFERREQUESTPATH_H_
