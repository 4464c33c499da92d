#ifndef QVO_QVOWN_QVOWNROWSPERPAGE_H_
#define QVO_QVOWN_QVOWNROWSPERPAGE_H_

class QVOAppCgi;

// The rows per page a list shows: the whole number in `column` of the first row of the
// built-in dynamic table `record`, 100 when the record cannot be read (logged) or the value
// is missing or not above 0.
int QVOWnRowsPerPage(QVOAppCgi* app, const char* record, const char* column);

#endif  // QVO_QVOWN_QVOWNROWSPERPAGE_H_
