/*
 * Matches fixed texts in the HTTP_USER_AGENT variable to tell browser families apart; each test
 * reads the variable afresh.
 */
#include "qvoappcgi/BrowserTest.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool AgentContains(const char* part) {
  const char* agent = getenv("HTTP_USER_AGENT");
  return agent != nullptr && strstr(agent, part) != nullptr;
}

}  // namespace

bool IsMsie() { return AgentContains("MSIE") && !AgentContains("Opera"); }

bool IsMsieAtLeast(double version) {
  // Trident and Edge pass for any version; no MSIE number is read for them.
  if (AgentContains("Trident") || AgentContains("Edge")) return true;
  const char* agent = getenv("HTTP_USER_AGENT");
  if (agent == nullptr || AgentContains("Opera")) return false;
  const char* msie = strstr(agent, "MSIE ");
  if (msie == nullptr) return false;
  const char* number = msie + 5;
  if (isdigit(static_cast<unsigned char>(*number)) == 0) return false;
  char* end = nullptr;
  double found = strtod(number, &end);
  // The number must fill the text up to the ";" (blanks aside).
  while (*end == ' ') ++end;
  if (*end != ';' && *end != '\0') return false;
  return found >= version;
}

bool IsSafari() {
  return (AgentContains("Safari/") || AgentContains("CFNetwork/3")) && !AgentContains("Chrome");
}

bool IsOpera() { return AgentContains("Opera"); }
