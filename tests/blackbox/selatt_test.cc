// The attachment selection pop-up (pages containing "attsel") as a browser drives it from the
// entry form: uploads, removals, replacing a file of the same name, and going back to the
// form with or without the changes, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBDynamicAtt.h"

namespace qvotest {
namespace {

// The entry form and the pop-up with only what the tests read: the form's fields, and one
// "[number:name]" line per attachment of the pop-up.
constexpr const char* kFormTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "[form]\n<!--input_s-->\n<!--input_e-->\n[/form]\n[tail]\n</body></html>\n";
constexpr const char* kPopupTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "[files]\n<!--attdisp_s-->\n[$opt_id$:$opt_nm$]\n<!--attdisp_e-->\n[/files]\n[tail]\n"
    "</body></html>\n";
constexpr char kPopup[] = "cdbdataentryattsel";
constexpr char kBoundary[] = "----qvoSelAttBoundary";
constexpr int kUploadLimit = 2048;
constexpr int kAll = 31;

// One file part of a multipart body.
struct Upload {
  std::string file_name;
  std::string bytes;
};

class SelAttTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (testing::Test::IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbdataentry.html", kFormTemplate);
    WriteFile(install_->home() + "/qvopage/qvocomselattach.html", kPopupTemplate);
    std::ofstream(install_->home() + "/qvodata/app", std::ios::app)
        << "uploadmaxsize=" << kUploadLimit << "\n";
    user_ = AddUser("taro");
    table_ = AddTable("orders", {{3, "10", "name", "1"}, {17, "4", "files", "1"}}, &names_);
    Grant(table_, user_, kAll);
    Get("pg=cdbdataentry&init=1&sv_bpg=cdbdatalist&ds_tid=" + table_, user_);
  }

  // Presses the files button of the entry form and follows its redirect into the pop-up.
  void OpenPopup() {
    const CgiResult pressed = Get(FormQuery() + "&s_sv_" + names_[1] + "=1", user_);
    const std::string target = std::string("Location: qvocdb.exe?pg=") + kPopup +
                               "&sv_attcolnm=sv_" + names_[1] + "&init=1\n";
    EXPECT_TRUE(Has(pressed.Header(), target)) << pressed.output;
    EXPECT_EQ(Files(Get(Between(target, "?", "\n"), user_)), std::vector<std::string>{});
  }

  // The form's fields as the browser posts them.
  std::string FormQuery() const {
    return "pg=cdbdataentry&ds_tid=" + table_ + "&sv_bpg=cdbdatalist&sv_cdbid=&sv_" + names_[0] +
           "=Acme&sv_" + names_[1] + "=0";
  }

  // The files listed by a pop-up page, "number:name" each; fails on another answer.
  static std::vector<std::string> Files(const CgiResult& result) {
    const std::string body = result.Body();
    EXPECT_TRUE(Has(body, "[tail]\n")) << Code(result) << " " << result.output;
    std::vector<std::string> files;
    const std::string list = Between(body, "[files]\n", "[/files]");
    for (size_t at = list.find('['); at != std::string::npos; at = list.find('[', at + 1)) {
      files.push_back(list.substr(at + 1, list.find("]\n", at) - at - 1));
    }
    return files;
  }

  // The pop-up page shown now.
  std::vector<std::string> Shown() { return Files(Get(std::string("pg=") + kPopup, user_)); }

  // A pressed button of the pop-up; a command that shows the pop-up again redirects to it.
  CgiResult Press(const std::string& button, const std::string& more = "") {
    return Get(std::string("pg=") + kPopup + "&" + button + "=1" + more, user_);
  }

  // The pop-up's form posted as multipart/form-data with the file parts and "s_add".
  CgiResult PostFiles(const std::vector<Upload>& files, const std::string& length = "") {
    std::string body = std::string("--") + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"pg\"\r\n\r\n" + kPopup +
                       "\r\n--" + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"s_add\"\r\n\r\n1\r\n";
    for (const Upload& file : files) {
      body += std::string("--") + kBoundary +
              "\r\nContent-Disposition: form-data; name=\"attach\"; filename=\"" + file.file_name +
              "\"\r\nContent-Type: text/plain\r\n\r\n" + file.bytes + "\r\n";
    }
    body += std::string("--") + kBoundary + "--\r\n";
    return install_->Run(
        "qvocdb.exe",
        {{"REQUEST_METHOD", "POST"},
         {"CONTENT_TYPE", std::string("multipart/form-data; boundary=") + kBoundary},
         {"CONTENT_LENGTH", length.empty() ? std::to_string(body.size()) : length},
         {"HTTP_COOKIE", "qvosessin=" + sessions_[user_]}},
        body);
  }

  CgiResult Add(const std::string& file_name, const std::string& bytes) {
    return PostFiles({{file_name, bytes}});
  }

  static bool ShowsThePopupAgain(const CgiResult& result) {
    return Has(result.Header(), std::string("Location: qvocdb.exe?pg=") + kPopup + "\n");
  }
  static bool ReturnsToTheForm(const CgiResult& result) {
    return Has(result.Header(), "Location: qvocdb.exe?pg=cdbdataentry\n");
  }

  // The form's attachment links, by shown name.
  std::string FormFiles() {
    const CgiResult form = Get("pg=cdbdataentry", user_);
    EXPECT_TRUE(Has(form.Body(), "[tail]\n")) << Code(form) << " " << form.output;
    return Between(form.Body(), "<UL class=\"att\">", "</UL>");
  }

  // Saves the form as a new row; its id.
  std::string SaveRow() {
    const CgiResult saved = Get(FormQuery() + "&s_ok=1", user_);
    EXPECT_TRUE(ReloadsTheList(saved)) << Code(saved) << " " << saved.output;
    const std::map<std::string, std::string> rows = Column(table_, names_[0]);
    return rows.empty() ? "" : rows.begin()->first;
  }

  // The stored attachments of a row, "name=bytes" each in ATTACH_ID order.
  std::vector<std::string> Stored(const std::string& row_id) {
    std::vector<std::string> stored;
    const std::string path = install_->home() + "/stored.bin";
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamicAtt files(kPrefix, connection->Dialect(), table_.c_str(), names_[1].c_str());
      int rc = files.ListAttachments(connection, row_id.c_str());
      for (int row = 1; rc == 0 && row <= files.GetRowCount(); ++row) {
        const char* id = nullptr;
        const char* name = nullptr;
        if (files.GetValueByName(row, "ATTACH_ID", &id) != 1 ||
            files.GetValueByName(row, "DISPNAME", &name) != 1) {
          return -1;
        }
        std::filesystem::remove(path);
        rc = files.SaveAttachmentToFile(connection, row_id.c_str(), std::stoi(id), path.c_str());
        std::ifstream in(path, std::ios::binary);
        stored.push_back(std::string(name) + "=" +
                         std::string(std::istreambuf_iterator<char>(in), {}));
      }
      return rc;
    });
    return stored;
  }

  // Upload files the decoder saved and no one took over.
  size_t LeftUploads() const {
    size_t count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(install_->home() + "/qvodata")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.rfind("tmp", 0) == 0 && Has(name, ".00")) ++count;
    }
    return count;
  }

  std::string user_;
  std::string table_;
  std::vector<std::string> names_;
};

using Names = std::vector<std::string>;

TEST_P(SelAttTest, AddAndRemoveThenBackLeavesTheFormAsItWas) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "first")));
  ASSERT_TRUE(ShowsThePopupAgain(Add("b.txt", "second")));
  EXPECT_EQ(Shown(), (Names{"1:a.txt", "2:b.txt"}));
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_del", "&attachdisp=1")));
  EXPECT_EQ(Shown(), (Names{"2:b.txt"}));

  EXPECT_TRUE(ReturnsToTheForm(Press("s_back")));
  EXPECT_FALSE(Has(FormFiles(), ".txt")) << FormFiles();
}

TEST_P(SelAttTest, OpeningAgainStartsFromTheFormsFilesAlone) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "first")));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_back")));
  // The files added before "back" are not offered again.
  OpenPopup();
}

TEST_P(SelAttTest, OkOfAPopupWhoseCopyIsGoneSaysSoAndKeepsTheForm) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "first")));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_ok")));
  // The copy went into the form: a second OK of the same pop-up finds none.
  EXPECT_EQ(Code(Press("s_ok")), "-20048");
  EXPECT_TRUE(Has(FormFiles(), ">a.txt</A>")) << FormFiles();
}

TEST_P(SelAttTest, TwoPopupsOfOneFormShareOneWholeCopy) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "first")));
  // A second pop-up of the same form starts from the form's own files, never from the first
  // one's unconfirmed ones; the OK of either puts that one copy in place whole.
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("b.txt", "second")));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_ok")));
  const std::string shown = FormFiles();
  EXPECT_TRUE(Has(shown, ">b.txt</A>")) << shown;
  EXPECT_FALSE(Has(shown, ">a.txt</A>")) << shown;
  // The other pop-up's OK then finds its copy gone and says so; the form stays as it is.
  EXPECT_EQ(Code(Press("s_ok")), "-20048");
  EXPECT_EQ(FormFiles(), shown);
}

TEST_P(SelAttTest, OkPutsTheFilesInTheFormAndSavingStoresThem) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "first")));
  ASSERT_TRUE(ShowsThePopupAgain(Add("b.txt", "second")));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_ok")));
  const std::string shown = FormFiles();
  EXPECT_TRUE(Has(shown, ">a.txt</A>") && Has(shown, ">b.txt</A>")) << shown;

  // Opened again, the pop-up starts from the form's files; a removal then counts on OK.
  EXPECT_EQ(
      Files(Get(std::string("pg=") + kPopup + "&sv_attcolnm=sv_" + names_[1] + "&init=1", user_)),
      (Names{"1:a.txt", "2:b.txt"}));
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_del", "&attachdisp=1")));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_ok")));
  EXPECT_FALSE(Has(FormFiles(), ">a.txt</A>"));

  const std::string row_id = SaveRow();
  EXPECT_EQ(Stored(row_id), (Names{"b.txt=second"}));
}

TEST_P(SelAttTest, AFileOfTheSameNameReplacesTheOldOneAfterConfirmation) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "old")));
  const CgiResult asked = Add("A.TXT", "new bytes");
  EXPECT_EQ(Code(asked), "20003") << asked.output;
  EXPECT_TRUE(Has(asked.Body(), "template=[qvomsgconfirm.html]")) << asked.output;
  EXPECT_EQ(Shown(), (Names{"1:a.txt"}));

  // The confirmation page sends the request again with "confirm" and its own button.
  ASSERT_TRUE(ShowsThePopupAgain(Press("s_confirm", "&confirm=1")));
  EXPECT_EQ(Shown(), (Names{"1:a.txt"}));
  ASSERT_TRUE(ReturnsToTheForm(Press("s_ok")));
  EXPECT_EQ(Stored(SaveRow()), (Names{"a.txt=new bytes"}));
}

TEST_P(SelAttTest, RefusedUploadsKeepTheSetAsItWas) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "kept")));
  struct Case {
    const char* label;
    Upload file;
    const char* code;
  };
  const Case cases[] = {
      {"empty file", {"empty.txt", ""}, "-10150"},
      {"name of 300 bytes", {std::string(296, 'n') + ".txt", "x"}, "-10139"},
      {"over the upload limit", {"big.txt", std::string(kUploadLimit + 1, 'x')}, "-10142"},
  };
  for (const Case& test : cases) {
    const CgiResult refused = Add(test.file.file_name, test.file.bytes);
    EXPECT_EQ(Code(refused), test.code) << test.label << ": " << refused.output;
    EXPECT_EQ(Shown(), (Names{"1:a.txt"})) << test.label;
    EXPECT_EQ(LeftUploads(), 0U) << test.label;
  }
}

TEST_P(SelAttTest, TheBrowserFileNameIsOnlyShown) {
  OpenPopup();
  struct Case {
    const char* label;
    std::string file_name;
    std::string shown;
  };
  const Case cases[] = {
      {"client path", "C:\\Users\\taro\\report.txt", "report.txt"},
      {"unix path", "../../qvodata/app", "app"},
      {"control byte", "a\x01z.txt", "a_z.txt"},
      {"markup", "<img src=x>.txt", "&lt;img src=x&gt;.txt"},
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(ShowsThePopupAgain(Add(test.file_name, "bytes"))) << test.label;
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty()) << test.label;
    EXPECT_TRUE(Has(shown.back(), test.shown)) << test.label << ": " << shown.back();
  }
  const std::string page = Get(std::string("pg=") + kPopup, user_).Body();
  EXPECT_FALSE(Has(page, "<img") || Has(page, "<IMG")) << page;
  // The installation's own files are untouched by the names.
  std::ifstream app(install_->home() + "/qvodata/app");
  EXPECT_TRUE(Has(std::string(std::istreambuf_iterator<char>(app), {}), "uploadmaxsize="));
}

TEST_P(SelAttTest, AddWithoutAFileShowsThePopupUnchanged) {
  OpenPopup();
  ASSERT_TRUE(ShowsThePopupAgain(Add("a.txt", "kept")));
  EXPECT_TRUE(ShowsThePopupAgain(Add("", "")));
  EXPECT_TRUE(ShowsThePopupAgain(PostFiles({})));
  // A plain field named like the file field is no upload: its text is no path to take.
  EXPECT_TRUE(ShowsThePopupAgain(
      Press("s_add", "&attach=" + UrlEncode(install_->home() + "/qvodata/app"))));
  EXPECT_EQ(Shown(), (Names{"1:a.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SelAttTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
