#ifndef QVO_CDDB_CDDBLIBPQ_H_
#define QVO_CDDB_CDDBLIBPQ_H_

#include <libpq-fe.h>

#include <string>

// The libpq functions the PostgreSQL connection calls.
// clang-format off
#define QVO_LIBPQ_FUNCTIONS(X) \
  X(PQclear) \
  X(PQcmdTuples) \
  X(PQconnectdbParams) \
  X(PQenterPipelineMode) \
  X(PQerrorMessage) \
  X(PQexec) \
  X(PQexitPipelineMode) \
  X(PQfinish) \
  X(PQfname) \
  X(PQfreemem) \
  X(PQgetResult) \
  X(PQgetisnull) \
  X(PQgetlength) \
  X(PQgetvalue) \
  X(PQnfields) \
  X(PQntuples) \
  X(PQpipelineSync) \
  X(PQresultErrorField) \
  X(PQresultStatus) \
  X(PQsendPrepare) \
  X(PQsendQueryParams) \
  X(PQsendQueryPrepared) \
  X(PQsetNoticeProcessor) \
  X(PQstatus) \
  X(PQtransactionStatus) \
  X(PQunescapeBytea)
// clang-format on

// libpq, loaded when the first PostgreSQL connection opens: a CGI process of an SQLite
// installation never pays for loading libpq and the thirty libraries it needs, which cost
// several times the rest of a request's start.
struct CdDBLibPq {
// The argument is a function name, which no parentheses may wrap here.
#define QVO_LIBPQ_MEMBER(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses)
  QVO_LIBPQ_FUNCTIONS(QVO_LIBPQ_MEMBER)
#undef QVO_LIBPQ_MEMBER
};

// The loaded functions (kept for the life of the process), or null with the reason in
// *error (may be null) when libpq or one of its functions cannot be found.
const CdDBLibPq* CdDBLoadLibPq(std::string* error);

#endif  // QVO_CDDB_CDDBLIBPQ_H_
