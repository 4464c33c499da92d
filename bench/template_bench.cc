// Rendering a form page of about 100 KB per scale step (500 placeholders and 200 form
// controls each), against one plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "template/DovNUTemplateStatus.h"
#include "template/DovNUTemplateToOutput.h"

namespace {

constexpr int kRowsPerScale = 100;  // 5 placeholders and 2 controls each
// Each row is padded to exactly this many bytes whenever its fixed markup fits, so one scale step
// is 100 × 1024 = 102,400 bytes of rows plus the page head and tail.
constexpr size_t kRowBytes = 1024;
// Stored placeholders cycle through $v0$ to $v49$, matching the 50 values Fixture sets.
constexpr int kStoredNames = 50;

// "日本語のデータ" in Shift_JIS: two-byte characters between the markup.
const char kJapanese[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x66\x81\x5b\x83\x5e";

// The control kind comes from row % 5, and Fixture's stored values follow the same split. Row 2 of
// each five emits the radio pair of group "r" instead of a named control.
std::string Control(int row) {
  std::string name = "c" + std::to_string(row);
  switch (row % 5) {
    case 0:
      return "<input type=\"text\" name=\"" + name + "\" size=\"40\" maxlength=\"100\">";
    case 1:
      return "<input type=\"checkbox\" name=\"" + name + "\" value=\"1\" checked>";
    case 2:
      return "<input type=\"radio\" name=\"r\" value=\"a\"> <input type=\"radio\" name=\"r\" "
             "value=\"b\" checked>";
    case 3:
      return "<select name=\"" + name +
             "\"><option value=\"1\">one<option value=\"2\" selected>two"
             "<option value=\"3\">three<option value=\"4\">four</select>";
    default:
      return "<textarea name=\"" + name + "\" rows=\"4\" cols=\"60\">default text</textarea>";
  }
}

// The index n = row * 5 + k, with k from 0 to 4, numbers the placeholders across the page. For
// example, row 1 with k 4 gives n 9, which becomes "$unknown9$". Row 12 with k 0 gives n 60, which
// becomes "$v10$".
std::string Placeholder(int row, int k) {
  int n = row * 5 + k;
  // Every tenth placeholder has no stored value and stays as written.
  return n % 10 == 9 ? "$unknown" + std::to_string(n) + "$"
                     : "$v" + std::to_string(n % kStoredNames) + "$";
}

// Two form controls per row: the row's control and a hidden INPUT, or a pair of radio
// buttons of one group.
std::string Row(int row) {
  static const std::string kRowEnd = "</font></td>\n</tr>\n";
  std::string html = "<tr class=\"list" + std::to_string(row % 2) + "\">\n";
  html += "  <td class=\"label\" nowrap><font size=\"2\">" + std::string(kJapanese) + " " +
          Placeholder(row, 0) + "</font></td>\n";
  html += "  <td class=\"value\">" + Control(row) + "</td>\n";
  html += "  <td><a href=\"qvocdb.exe?cmd=cdbdataentry&amp;ds_tid=" + Placeholder(row, 1) +
          "&amp;sv_bpg=" + Placeholder(row, 2) + "\">" + Placeholder(row, 3) + "</a></td>\n";
  html += "  <!-- row " + std::to_string(row) + " -->\n";
  // Radio rows already hold their two controls, so their fifth placeholder goes into plain cell
  // text rather than a hidden INPUT.
  if (row % 5 == 2) {
    html += "  <td>" + Placeholder(row, 4) + "</td>\n";
  } else {
    html += "  <td><input type=\"hidden\" name=\"h" + std::to_string(row) + "\" value=\"" +
            Placeholder(row, 4) + "\"></td>\n";
  }
  html += "  <td><font color=\"#336699\">";
  // Plain text fills the row to its size.
  size_t text_end = kRowBytes - kRowEnd.size();
  while (html.size() + strlen(kJapanese) <= text_end) html += kJapanese;
  // The text loop stops when the next two-byte piece would pass text_end. Blanks close the smaller
  // gap that remains, so the row ends exactly at kRowBytes.
  if (html.size() < text_end) html.append(text_end - html.size(), ' ');
  return html + kRowEnd;
}

// The $title$ placeholder in the head is stored by Fixture, so it is replaced like the row
// placeholders.
std::string Page(int scale) {
  std::string page = "<html>\n<head><title>$title$</title></head>\n<body>\n<form>\n<table>\n";
  for (int row = 0; row < kRowsPerScale * scale; ++row) page += Row(row);
  page += "</table>\n</form>\n</body>\n</html>\n";
  return page;
}

// The fixture writes the page to a temporary file, points the renderer at it and stores every
// value. Each step runs only while rc is 0, so status keeps the first failing code. The fixture
// renders once so that loading the file stays out of the timed loop. Because dir is declared
// first, it is destroyed last, and the file outlives the renderer.
struct Fixture {
  explicit Fixture(int scale) : text(Page(scale)) {
    path = dir.File("page.html");
    qvotest::WriteFile(path, text);
    int rc = renderer.SetFile(path.c_str());
    for (int i = 0; rc == 0 && i < kStoredNames; ++i) {
      std::string value = "value " + std::to_string(i) + " " + kJapanese;
      rc = renderer.SetValue(("v" + std::to_string(i)).c_str(), value.c_str(), 1);
    }
    for (int row = 0; rc == 0 && row < kRowsPerScale * scale; ++row) {
      std::string name = "c" + std::to_string(row);
      const char* value = row % 5 == 1 ? "1" : (row % 5 == 3 ? "3" : "stored text");
      rc = renderer.SetValue(name.c_str(), value, 0);
    }
    if (rc == 0) rc = renderer.SetValue("r", "1", 0);
    if (rc == 0) rc = renderer.SetValue("title", "Bench", 0);
    if (rc == 0) rc = renderer.Output(&out);  // loads the file once
    status = rc;
  }

  qvotest::TempDir dir;
  std::string path;
  std::string text;
  DovNUTemplateToOutput renderer;
  std::string out;
  int status = kTplOk;
};

// Throughput is counted on the template size, not the output size, so it compares directly with
// BM_Memcpy over the same page.
void BM_Render(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  if (fixture.status != kTplOk) {
    state.SkipWithError("setting up the renderer failed");
    return;
  }
  for (auto _ : state) {
    int rc = fixture.renderer.Output(&fixture.out);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(fixture.out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fixture.text.size()));
  state.counters["template_bytes"] = static_cast<double>(fixture.text.size());
  state.counters["output_bytes"] = static_cast<double>(fixture.out.size());
}
// Scale 1 and 2 give pages of about 100 KB and 200 KB.
BENCHMARK(BM_Render)->Arg(1)->Arg(2);

// A plain copy of the page's bytes gives the floor that rendering is measured against.
// ClobberMemory keeps the copy from being dropped as unused.
void BM_Memcpy(benchmark::State& state) {
  std::string text = Page(static_cast<int>(state.range(0)));
  std::vector<char> copy(text.size());
  for (auto _ : state) {
    memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
