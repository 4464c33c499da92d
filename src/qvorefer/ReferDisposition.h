#ifndef QVO_QVOREFER_REFERDISPOSITION_H_
#define QVO_QVOREFER_REFERDISPOSITION_H_

// True when a file of `content_type` (may be null) is shown in the browser window: an image
// other than SVG. Every other file, and every type a browser could run as a page (HTML,
// XHTML, SVG and other XML), is offered as a download whatever its stored type claims. The
// media type is judged without its parameters, surrounding blanks and case; one with bytes
// outside letters, digits and "/.+-" is a download too.
bool ReferShowsInline(const char* content_type);

#endif  // QVO_QVOREFER_REFERDISPOSITION_H_
