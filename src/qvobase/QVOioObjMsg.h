#ifndef QVO_QVOBASE_QVOIOOBJMSG_H_
#define QVO_QVOBASE_QVOIOOBJMSG_H_

#include "nu/NUString.h"
#include "qvobase/QVOioObj.h"

// The catalogue of status messages: the record file "message" in the localisation
// directory, home + "qvolocal.jp" (or home + "qvolocal" + a locale suffix). Entries are
// "%d" of a status code = a kind letter, "," and the message.
class QVOioObjMsg : public QVOioObj {
 public:
  QVOioObjMsg() = default;
  // Uses the directory home + "qvolocal" + locale_suffix.
  explicit QVOioObjMsg(const char* locale_suffix);

  // "message".
  [[nodiscard]] int GetKind(NUString* kind) const override;
  // The localisation directory; -10002 without settings, -1 when it would reach 1024 bytes.
  [[nodiscard]] int GetDirectory(NUString* directory) const override;

  // The message of a status code. The file is read (without lock) on first use. An entry
  // "K,text" gives the text and the kind "K,text" (its first letter is the kind); another
  // entry is the text with an empty kind; a missing entry gives the number itself (which is
  // then kept as its entry) with an empty kind.
  void GetMessage(int code, NUString* text, NUString* kind);

 private:
  NUString locale_suffix_;
  bool use_suffix_ = false;
  bool loaded_ = false;
};

#endif  // QVO_QVOBASE_QVOIOOBJMSG_H_
