// Renders arbitrary templates with arbitrary values and marks.
//
// Input: directive lines, a line "%%", then the template file. Directives: "s MARK" start
// mark, "e MARK" end mark, "l A B" start and end line, "v MODE NAME VALUE" a value,
// "r NAME" removes a value, "o" renders the current piece. Without "%%" the whole input is
// the template. The piece is rendered once more at the end, and the template is escaped in
// every mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzBaseDir.h"
#include "template/DovNUTemplateToOutput.h"

namespace {

const std::string& TemplatePath() {
  static const std::string path = qvofuzz::BaseDir() + "/page.html";
  return path;
}

void RunDirective(DovNUTemplateToOutput* renderer, const std::string& line, std::string* out) {
  if (line.size() < 1) return;
  std::string rest = line.size() > 2 ? line.substr(2) : "";
  switch (line[0]) {
    case 's':
      static_cast<void>(renderer->SetStartMark(rest.c_str()));
      break;
    case 'e':
      static_cast<void>(renderer->SetEndMark(rest.c_str()));
      break;
    case 'l': {
      std::istringstream numbers(rest);
      int first = 0;
      int last = 0;
      numbers >> first >> last;
      static_cast<void>(renderer->SetStartLine(first));
      static_cast<void>(renderer->SetEndLine(last));
      break;
    }
    case 'v': {
      size_t name_start = rest.find(' ');
      if (name_start == std::string::npos) break;
      int mode = atoi(rest.substr(0, name_start).c_str());
      size_t value_start = rest.find(' ', name_start + 1);
      std::string name = rest.substr(name_start + 1, value_start == std::string::npos
                                                         ? std::string::npos
                                                         : value_start - name_start - 1);
      std::string value = value_start == std::string::npos ? "" : rest.substr(value_start + 1);
      static_cast<void>(renderer->SetValue(name.c_str(), value.c_str(), mode));
      break;
    }
    case 'r':
      renderer->RemoveValue(rest.c_str());
      break;
    case 'o':
      static_cast<void>(renderer->Output(out));
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string directives;
  std::string page = input;
  size_t split = input.find("%%\n");
  if (split == 0 || (split != std::string::npos && input[split - 1] == '\n')) {
    directives = input.substr(0, split);
    page = input.substr(split + 3);
  }
  {
    std::ofstream file(TemplatePath(), std::ios::binary | std::ios::trunc);
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
  }

  DovNUTemplateToOutput renderer;
  if (renderer.SetFile(TemplatePath().c_str()) != 0) abort();
  std::string out;
  std::istringstream lines(directives);
  std::string line;
  while (std::getline(lines, line)) RunDirective(&renderer, line, &out);
  static_cast<void>(renderer.Output(&out));
  for (int mode = 1; mode <= 3; ++mode) {
    std::string escaped;
    static_cast<void>(renderer.Escape(page.data(), page.data() + page.size(), &escaped, mode));
  }
  return 0;
}
