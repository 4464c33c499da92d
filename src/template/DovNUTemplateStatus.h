#ifndef QVO_TEMPLATE_DOVNUTEMPLATESTATUS_H_
#define QVO_TEMPLATE_DOVNUTEMPLATESTATUS_H_

// Status codes of the template renderer. 0 is success; every failure is negative.

constexpr int kTplOk = 0;

constexpr int kTplErrArgument = -50;  // missing or empty argument, or an empty template path
constexpr int kTplErrNoMemory = -51;  // out of memory
constexpr int kTplErrWrite = -52;     // the filled piece could not be written to standard output
constexpr int kTplErrOpen = -53;      // the template file cannot be opened
constexpr int kTplErrRead = -54;      // the template file cannot be read
constexpr int kTplErrTooLarge = -55;  // the template file is 2,147,483,647 bytes or larger

#endif  // QVO_TEMPLATE_DOVNUTEMPLATESTATUS_H_
