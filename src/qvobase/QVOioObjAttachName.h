#ifndef QVO_QVOBASE_QVOIOOBJATTACHNAME_H_
#define QVO_QVOBASE_QVOIOOBJATTACHNAME_H_

#include "nu/NUString.h"

// A browser's file name is only ever shown: it never becomes a path, except its extension
// reduced to safe characters.

// The name shown for an attachment: what follows the last "/" or "\" of `browser_name` (a
// browser may send the whole client path), with every control byte made "_" so that it
// keeps one line of the list file. -10001 (*shown empty) for a null name or an empty result.
[[nodiscard]] int QVOAttachShownName(const char* browser_name, NUString* shown);

// The extension for a stored file: "." and the letters and digits (at most 16) that follow
// the last "." of `shown`, other bytes dropped; empty when none remain.
[[nodiscard]] int QVOAttachSafeExtension(const char* shown, NUString* extension);

#endif  // QVO_QVOBASE_QVOIOOBJATTACHNAME_H_
