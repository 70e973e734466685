// The GDPR import in the program as it is joined together: the
// administrator of a second, empty account of the local report server opens
// it from the Advanced menu, confirms, loads a data file of the sample school
// made here as the export writes it, and the server's records and log
// witness what was rebuilt.
#include "exchange/gdpr_import_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/json_values.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/data_folders.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "exchange/changing_requests.h"
#include "exchange/gdpr_import_run.h"
#include "exchange/gdpr_zip_writer.h"
#include "exchange/ids.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "support/report_server.h"
#include "support/school.h"
#include "writing/placeholders.h"

namespace {

using exchange::ids::kGdprImportCancelButton;
using exchange::ids::kGdprImportLoadButton;
using exchange::ids::kGdprImportLog;
using exchange::ids::kGdprImportWindow;
using mainwindow::ids::kAdvancedMenu;
using mainwindow::ids::kMainWindow;
using reportserver::Json;

constexpr const char* kImportAccount = "ashgrove";

std::string Text(const Json& record, const char* key) {
  const Json& v = record.at(key);
  return v.is_string() ? v.get<std::string>() : v.dump();
}
long long Id(const Json& record, const char* key = "id") {
  const Json& v = record.at(key);
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>();
}
std::string Plain(const Json& record, const char* key) { return core::DecodeServerValue(Text(record, key)); }

// The sample school's data file, as the export writes it from the cached
// replies of the administrator of "brookfield" (ids of that account).
gdpr_test::GdprEntries SampleSchoolFile(reportserver::School& school) {
  gdpr_test::GdprEntries entries;
  const auto reply = [](const char* member, const std::vector<Json>& records) {
    Json r = {{"status", "ok"}};
    r[member] = records;
    return r.dump();
  };
  Json details = school.details;
  details["status"] = "ok";
  entries.emplace_back("getdetails.json", details.dump());
  entries.emplace_back("getusers.json", reply("users", school.List("users")));
  entries.emplace_back("getforms.json", reply("forms", school.List("forms")));
  entries.emplace_back("getprofiles.json", reply("profiles", school.List("profiles")));
  entries.emplace_back("getstudents.json", reply("students", school.List("students")));
  entries.emplace_back("getsubjects.json", reply("subjects", school.List("subjects")));
  entries.emplace_back("getreports.json", reply("reports", school.List("reports")));
  for (const Json& report : school.List("reports")) {
    const long long r = Id(report);
    std::vector<Json> documents;
    for (const Json& d : school.List("documents"))
      if (Id(d, "report_id") == r) documents.push_back(d);
    entries.emplace_back("documents" + std::to_string(r) + ".json", reply("documents", documents));
    for (const Json& p : school.List("paragraphs")) {
      if (Id(p, "report_id") != r) continue;
      entries.emplace_back("paragraph" + std::to_string(Id(p)) + ".txt",
                           gdpr_test::ParagraphFileTextOf(p));
    }
  }
  std::vector<Json> images = school.List("images");
  for (Json& image : images) image["graphic"] = "";
  entries.emplace_back("getimages.json", reply("images", images));
  for (const Json& image : school.List("images")) {
    Json r = {{"status", "ok"}};
    for (const char* key : {"id", "crc", "offsetx", "offsety", "resizex", "resizey", "graphic"}) r[key] = image[key];
    entries.emplace_back("image" + std::to_string(Id(image)) + ".json", r.dump());
  }
  return entries;
}

class GdprImportRun : public mainwindow_test::SignedInTest {
 protected:
  GdprImportRun() {
    account_ = kImportAccount;
    login_ = kImportAccount;
    password_ = server_test::kAdminPassword;
    options_.empty_account = kImportAccount;
  }
  void SetUp() override {
    std::string error;
    auto seed = reportserver::LoadSchool(reportserver::SeedSchoolFolder(), reportserver::DefaultProtocolConstants(),
                                         &error);
    ASSERT_TRUE(seed) << error;
    seed_ = std::move(*seed);
    // The exporting school has an AI key of its own, which the import must not take.
    ASSERT_TRUE(reportserver::ApplyPlainDetails(Json{{"variables", {{"openaikey", "sk-brookfield"}}}},
                                                seed_.details, &error))
        << error;
    SignedInTest::SetUp();
    Start();
    messages_.Start();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    core::WindowBannerTable[kGdprImportWindow] = {};
    SignedInTest::TearDown();
  }

  std::filesystem::path WriteFile(const std::string& name, const gdpr_test::GdprEntries& entries) {
    const std::filesystem::path path = data_.path() / name;
    EXPECT_TRUE(gdpr_test::WriteZip(path, entries));
    return path;
  }

  static bool Shown(int window) { return plat::IsWindow(window) && !plat::IsWindowHidden(window); }

  // Chooses the menu command, confirms, loads the file; when the window
  // stays open after the run, keeps its log and closes it with Cancel.
  void Import(const std::filesystem::path& path, bool confirm = true) {
    messages_.Answer(confirm ? core::ids::kMessageYesButton : core::ids::kMessageNoButton);
    stage_ = 0;
    idlePolls_ = 0;
    log_.clear();
    Poll(path);
    ASSERT_TRUE(plat::test::ChooseMenuItem(kAdvancedMenu, mainwindow::ids::kMenuGdprImport, kMainWindow));
    RunWaitingEvents();
    plat::test::CancelRunLater();
    messages_.Start();
  }
  void Poll(const std::filesystem::path& path) {
    plat::test::RunLater(20, [this, path] {
      const bool ready = Shown(kGdprImportWindow) && !mainwindow_test::MessageShown();
      if (stage_ == 0 && ready) {
        plat::test::AnswerNextOpenFile(path.string());
        plat::test::ClickGadget(kGdprImportLoadButton);
        stage_ = 1;
      } else if (stage_ == 1 && plat::IsGadgetDisabled(kGdprImportLoadButton)) {
        stage_ = 2;  // running
      } else if (stage_ == 1 && ready && (plat::CountGadgetItems(kGdprImportLog) > 0 || ++idlePolls_ > 50)) {
        // The file was refused at Load (or, with no word of it, not taken):
        // the window stays open with Load enabled.
        KeepLog();
        plat::test::ClickGadget(kGdprImportCancelButton);
        stage_ = 3;
      } else if (stage_ == 2 && duringRun_ && plat::IsGadgetDisabled(kGdprImportLoadButton)) {
        duringRun_();
      }
      if (stage_ == 2 && !Shown(kGdprImportWindow)) {
        stage_ = 3;  // the run ended and closed the window
      } else if (stage_ == 2 && ready && !plat::IsGadgetDisabled(kGdprImportLoadButton)) {
        KeepLog();
        plat::test::ClickGadget(kGdprImportCancelButton);
        stage_ = 3;
      }
      if (stage_ < 3) Poll(path);
    });
  }
  // The window's log and the marks of its lines.
  void KeepLog() {
    log_ = plat::test::GadgetItems(kGdprImportLog);
    crossed_ = 0;
    for (int i = 0; i < plat::CountGadgetItems(kGdprImportLog); ++i) {
      const int mark = static_cast<int>(plat::GetGadgetItemData(kGdprImportLog, i));
      marks_[plat::GetGadgetItemText(kGdprImportLog, i)] = mark;
      crossed_ += mark == exchange::kLogCrossed ? 1 : 0;
    }
  }
  bool Logged(std::string_view part) const {
    return std::any_of(log_.begin(), log_.end(), [part](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  std::vector<Json> Records(const char* list) const { return server_.Records(list); }
  std::optional<Json> Named(const char* list, std::string_view name) const {
    for (const Json& r : Records(list))
      if (Text(r, "name") == name) return r;
    return std::nullopt;
  }
  std::string AiKeyLine() {
    std::string line;
    server_.Mutate([&line](reportserver::School& school) {
      const std::string vars = school.details.value("variables", "");
      const std::size_t at = vars.find("openaikey=");
      if (at != std::string::npos) line = vars.substr(at, vars.find('\r', at) - at);
    });
    return line;
  }

  reportserver::School seed_;
  mainwindow_test::Messages messages_;
  int stage_ = 0;
  int idlePolls_ = 0;
  std::vector<std::string> log_;
  std::map<std::string, int> marks_;
  int crossed_ = 0;  // lines of the kept log that carry the cross
  std::function<void()> duringRun_;  // each poll while the import runs
};

// The sample school's file without its layouts, forms and images: a shorter
// run that still sends report texts.
gdpr_test::GdprEntries WithoutLayoutsFormsAndImages(gdpr_test::GdprEntries entries) {
  std::erase_if(entries, [](const auto& entry) {
    return entry.first == "getprofiles.json" || entry.first == "getforms.json" || entry.first.starts_with("image") ||
           entry.first == "getimages.json";
  });
  return entries;
}

TEST_F(GdprImportRun, RebuildsEveryListOfTheSampleSchoolWithNewIdsAndTheSameTexts) {
  const std::string ownKey = AiKeyLine();
  ASSERT_FALSE(ownKey.empty());
  server_.ClearRequests();
  Import(WriteFile("Brookfield.gdpr", SampleSchoolFile(seed_)));
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  EXPECT_FALSE(Shown(kGdprImportWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));

  // Subjects: the file's, with the import's names, added unless the account
  // has them built in; the added ones all new.
  std::set<std::string> subjects;
  for (const core::SubjectRecord& s : core::SubjectList) subjects.insert(s.name);
  for (const char* name : {"English", "Mathematics", "Science", "History", "Geography", "French", "Art and Design",
                           "Music", "Physical Education", "Religious Education", "Computing", "English>Reading",
                           ";Form tutor"})
    EXPECT_TRUE(subjects.contains(name)) << name;
  for (const Json& s : Records("subjects")) EXPECT_GT(Id(s), 500);
  const std::optional<Json> reading = Named("subjects", "English>Reading");
  ASSERT_TRUE(reading);
  const long long readingId = Id(*reading);

  // Layouts: same names, their subject ids the account's.
  EXPECT_EQ(Records("profiles").size(), seed_.List("profiles").size());
  const std::optional<Json> interim = Named("profiles", "Interim & progress");
  ASSERT_TRUE(interim);
  for (const Json& layout : Records("profiles")) EXPECT_GT(Id(layout), 500) << Text(layout, "name");
  std::set<long long> accountSubjectIds;
  for (const core::SubjectRecord& s : core::SubjectList) accountSubjectIds.insert(s.id);
  const std::optional<Json> standard = Named("profiles", "Standard report");
  ASSERT_TRUE(standard);
  const std::string list = Text(*standard, "sectionlist");
  std::size_t sections = 0;
  for (std::size_t at = list.find(":S,"); at != std::string::npos; at = list.find(":S,", at + 1), ++sections) {
    const long long id = std::stoll(list.substr(at + 3, list.find(',', at + 3) - at - 3));
    EXPECT_TRUE(id == 0 || accountSubjectIds.contains(id)) << id;
  }
  EXPECT_GT(sections, 0u);
  const std::optional<Json> year7Layout = Named("profiles", "Year 7 full report");
  ASSERT_TRUE(year7Layout);
  EXPECT_NE(Text(*year7Layout, "sectionlist").find("," + std::to_string(readingId) + ","), std::string::npos);

  // Forms: their layouts and next form rewritten.
  const std::optional<Json> form7a = Named("forms", "7A");
  const std::optional<Json> year7 = Named("profiles", "Year 7 full report");
  ASSERT_TRUE(form7a && year7);
  const long long form7aNext = Id(*form7a, "next_id");
  EXPECT_EQ(Id(*form7a, "profile_id"), Id(*year7));
  const std::optional<Json> form8a = Named("forms", "8A");
  ASSERT_TRUE(form8a);
  EXPECT_EQ(form7aNext, Id(*form8a));

  // Report periods and students.
  EXPECT_EQ(Records("reports").size(), 2u);
  const std::vector<Json> students = Records("students");
  ASSERT_EQ(students.size(), seed_.List("students").size());
  std::set<std::string> names, seedNames;
  for (const Json& s : students) {
    EXPECT_GT(Id(s), 500);
    names.insert(Plain(s, "knownas") + " " + Plain(s, "surname"));
  }
  for (const Json& s : seed_.List("students")) seedNames.insert(Plain(s, "knownas") + " " + Plain(s, "surname"));
  EXPECT_EQ(names, seedNames);
  EXPECT_EQ(Records("documents").size(), seed_.List("documents").size());

  // Report texts: the same texts, every one sent as a new paragraph once.
  std::multiset<std::string> texts, seedTexts;
  for (const Json& p : Records("paragraphs")) texts.insert(Plain(p, "body"));
  for (const Json& p : seed_.List("paragraphs")) seedTexts.insert(writing::StripReviewMarkers(Plain(p, "body")));
  EXPECT_EQ(texts, seedTexts);
  const auto saves = server_.RequestsFor("saveparagraph");
  EXPECT_EQ(saves.size(), seed_.List("paragraphs").size());
  for (const auto& save : saves) EXPECT_EQ(save.body.value("oldcheck", ""), "0");

  // Teachers: the exporting administrator's settings on this account's
  // administrator, the others added; the head teacher mapped.
  const Json* admin = nullptr;
  std::vector<Json> users = Records("users");
  for (const Json& u : users)
    if (Text(u, "login") == kImportAccount) admin = &u;
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(Plain(*admin, "fullname"), "School Office");
  EXPECT_EQ(Plain(*admin, "email"), "office@ashgrove.example.org");
  EXPECT_EQ(users.size(), seed_.List("users").size());
  long long head = 0;
  for (const Json& u : users)
    if (Text(u, "login") == "pmorgan") head = Id(u);
  EXPECT_GT(head, 500);
  long long detailsHead = -1;
  server_.Mutate([&detailsHead](reportserver::School& school) { detailsHead = Id(school.details, "headteacher"); });
  EXPECT_EQ(detailsHead, head);
  // The account keeps its own AI key; no request carried the file's.
  EXPECT_EQ(AiKeyLine(), ownKey);
  for (const auto& request : server_.Requests()) EXPECT_EQ(request.raw_body.find("sk-brookfield"), std::string::npos);
}

// The sample school's file with a second record (id 999) of its first image:
// the same name and picture, so the list read after sending holds it.
gdpr_test::GdprEntries FileWithASecondRecordOfAnImage(reportserver::School& school, Json& copy) {
  gdpr_test::GdprEntries entries = SampleSchoolFile(school);
  for (auto& [name, text] : entries) {
    if (name != "getimages.json") continue;
    Json list = Json::parse(text);
    if (list["images"].empty()) break;
    copy = list["images"][0];
    copy["id"] = 999;
    list["images"].push_back(copy);
    text = list.dump();
  }
  return entries;
}

// An image of the file whose picture is empty is passed over without a
// cross; when another image of the file with its name and picture is
// restored, it is neither "restored all the same" nor taken off the count.
TEST_F(GdprImportRun, AnImageWithoutAPicturePassedOverLeavesTheCountAsItIs) {
  Json copy;
  gdpr_test::GdprEntries entries = FileWithASecondRecordOfAnImage(seed_, copy);
  ASSERT_FALSE(copy.is_null());
  Json reply = {{"status", "ok"}};
  for (const char* key : {"id", "crc", "offsetx", "offsety", "resizex", "resizey"}) reply[key] = copy[key];
  reply["graphic"] = "";
  entries.emplace_back("image999.json", reply.dump());
  Import(WriteFile("brookfield.gdpr", entries));
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(messages_.texts);
  EXPECT_FALSE(Logged("Restored all the same")) << ::testing::PrintToString(log_);
}

// An image whose entry the file lacks is crossed and counted once for that,
// never taken back because another record of the file put its picture there.
TEST_F(GdprImportRun, AnImageWhoseEntryIsMissingStaysCountedOnce) {
  Json copy;
  const gdpr_test::GdprEntries entries = FileWithASecondRecordOfAnImage(seed_, copy);
  ASSERT_FALSE(copy.is_null());
  Import(WriteFile("brookfield.gdpr", entries));
  EXPECT_TRUE(Logged("Unable to find image.")) << ::testing::PrintToString(log_);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with 1 failure."))
      << ::testing::PrintToString(messages_.texts);
  EXPECT_FALSE(Logged("Restored all the same")) << ::testing::PrintToString(log_);
}

TEST_F(GdprImportRun, ARefusedStudentGetsACrossAndTheCountAndTheWindowKeepsItsLog) {
  server_.AddFault("uploadstudent", reportserver::Fault::Reply(R"({"status":"Refused for this test."})"));
  Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
  // The student, and each of its documents and texts, which could not be restored without it.
  EXPECT_EQ(Records("students").size(), seed_.List("students").size() - 1);
  const std::size_t notRestored = 1 + seed_.List("documents").size() - Records("documents").size() +
                                  seed_.List("paragraphs").size() - Records("paragraphs").size();
  EXPECT_GT(notRestored, 3u);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with " + std::to_string(notRestored) + " failures."))
      << ::testing::PrintToString(messages_.texts);
  ASSERT_TRUE(Logged("    Refused for this test."));
  // The refused student's line carries the cross; the other students' the tick.
  int crossed = 0, ticked = 0;
  for (const auto& [line, mark] : marks_)
    if (line.starts_with("  Adding: ") && !line.ends_with(":")) (mark == exchange::kLogCrossed ? crossed : ticked) += 1;
  EXPECT_EQ(crossed, 1);
  EXPECT_GT(ticked, 1);
  // Its documents and report texts are left out, each with a line and a cross.
  EXPECT_TRUE(Logged("  Skipped document "));
  EXPECT_TRUE(Logged("  Skipped paragraph "));
  for (const auto& [line, mark] : marks_)
    if (line.starts_with("  Skipped ")) EXPECT_EQ(mark, exchange::kLogCrossed) << line;
  EXPECT_TRUE(Logged("Completed importing GDPR data with " + std::to_string(notRestored) +
                     " failures, marked with a cross."));
  EXPECT_FALSE(Shown(kGdprImportWindow));  // closed with Cancel after the run
}

// The school's file under another name than its account code: the
// administrator is asked whose file it is; no answer, or a code that names
// no administrator of the file, refuses it at Load with the reason and
// sends nothing; the school's code, typed as it comes, restores it.
TEST_F(GdprImportRun, NoToTheQuestionSendsNothingAndARenamedFileIsTakenOnceItsAccountIsKnown) {
  server_.ClearRequests();
  const std::filesystem::path renamed = WriteFile("export1.gdpr", SampleSchoolFile(seed_));
  messages_.Answer(core::ids::kMessageNoButton);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kAdvancedMenu, mainwindow::ids::kMenuGdprImport, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("Are you sure you want to upload data (no undo, will destroy existing data)?"));
  EXPECT_FALSE(Shown(kGdprImportWindow));
  EXPECT_TRUE(server_.Requests().empty());

  for (const char* typed : {"", "elmwood"}) {
    SCOPED_TRACE(typed);
    plat::test::ClearRequesterLog();
    if (*typed != 0) plat::test::AnswerNextInput(typed);
    Import(renamed);
    const auto asked = plat::test::RequesterLog();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& r) { return r.kind == "input"; }));
    EXPECT_TRUE(Logged("export1.gdpr was not imported: the school's account code is not known."))
        << ::testing::PrintToString(log_);
    EXPECT_TRUE(messages_.Saw("Nothing was sent to the server."));
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
  }

  plat::test::AnswerNextInput(" Brookfield ");
  log_.clear();
  Import(renamed);
  EXPECT_FALSE(Logged("Unable to find admin user.")) << ::testing::PrintToString(log_);
  EXPECT_FALSE(server_.RequestsFor("uploadstudent").empty());
}

TEST_F(GdprImportRun, AReportTextWithoutAReplyInTimeIsCrossedAndNotSentAgain) {
  exchange::SaveParagraphTimeoutMs = 400;
  server_.AddFault("saveparagraph", reportserver::Fault::Delay(2500));
  const gdpr_test::GdprEntries entries = WithoutLayoutsFormsAndImages(SampleSchoolFile(seed_));
  Import(WriteFile("brookfield.gdpr", entries));
  exchange::SaveParagraphTimeoutMs = 60'000;
  ASSERT_TRUE(Logged("  No reply in time: not sent again.")) << ::testing::PrintToString(log_);
  EXPECT_EQ(marks_["Creating: Autumn interim 2024 * English for Amelia Hartley (1/12)"], exchange::kLogCrossed);
  EXPECT_TRUE(Logged("Unable to find any layouts."));
  // Each text went once; the one given up was not sent again.
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), seed_.List("paragraphs").size());
}

TEST_F(GdprImportRun, CancelDuringAReportTextsWaitEndsTheRunAfterIt) {
  server_.AddFault("saveparagraph", reportserver::Fault::Delay(1500));
  duringRun_ = [this] {
    for (const std::string& line : plat::test::GadgetItems(kGdprImportLog))
      if (line.starts_with("Creating: ")) {
        plat::test::ClickGadget(kGdprImportCancelButton);
        duringRun_ = nullptr;
        return;
      }
  };
  Import(WriteFile("brookfield.gdpr", WithoutLayoutsFormsAndImages(SampleSchoolFile(seed_))));
  EXPECT_FALSE(Shown(kGdprImportWindow));
  EXPECT_FALSE(messages_.Saw("Completed importing GDPR data"));
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
}

TEST_F(GdprImportRun, AFileCutShortAnywhereIsRefusedByNameAndNothingIsSent) {
  const std::filesystem::path whole = WriteFile("whole.gdpr", SampleSchoolFile(seed_));
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 1000u);
  server_.ClearRequests();
  for (int point = 1; point <= 10; ++point) {
    // The file keeps the administrator's name, as a copy cut short in a transfer does.
    const std::filesystem::path folder = data_.path() / ("cut" + std::to_string(point));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cut = folder / "brookfield.gdpr";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * static_cast<std::size_t>(point) / 11);
    Import(cut);
    EXPECT_TRUE(messages_.Saw("brookfield.gdpr is damaged and was not imported.")) << point;
    ASSERT_FALSE(log_.empty()) << point;
    EXPECT_EQ(log_.back(), "brookfield.gdpr is damaged and was not imported.") << point;
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{}) << point;
    messages_.texts.clear();
  }
  EXPECT_TRUE(Records("subjects").empty());
  EXPECT_TRUE(Records("students").empty());
}

TEST_F(GdprImportRun, AFileThatIsNoArchiveSaysSoInTheLogAndAMessage) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"random", std::string("\x8f\x12\xee\x01zq\x9cnot a zip at all\x00\x7f", 26)},
                        {"empty", ""}};
  for (const Case& c : cases) {
    const std::filesystem::path file = data_.path() / c.name / "brookfield.gdpr";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << c.bytes;
    Import(file);
    EXPECT_TRUE(messages_.Saw("brookfield.gdpr is not a GDPR data file.")) << c.name;
    ASSERT_FALSE(log_.empty()) << c.name;
    EXPECT_EQ(log_.back(), "brookfield.gdpr is not a GDPR data file.") << c.name;
    EXPECT_EQ(marks_["brookfield.gdpr is not a GDPR data file."], exchange::kLogCrossed);
    messages_.texts.clear();
  }
  EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
}

// A ZIP file of many entries, none of them one of a school's lists, is no
// school's data: it is refused at Load with a word of why, rather than run
// through every step to "Completed importing GDPR data with 8 failures.".
TEST_F(GdprImportRun, AFileHoldingNoneOfASchoolsListsIsRefusedAndNothingIsSent) {
  gdpr_test::GdprEntries entries;
  for (int i = 1; i <= 300; ++i) entries.emplace_back("paragraph" + std::to_string(i) + ".txt", "Body = x\r\n");
  entries.emplace_back("notes.txt", "holiday photos");
  server_.ClearRequests();
  Import(WriteFile("brookfield.gdpr", entries));
  const std::string heading = "brookfield.gdpr is not a GDPR data file.";
  EXPECT_TRUE(messages_.Saw(heading + "\r\rIt holds none of a school's data: none of the lists every school's "
                                      "file holds (school details, teachers, forms, layouts, pupils, subjects, "
                                      "reports and images).\r\rNothing was sent to the server."))
      << ::testing::PrintToString(messages_.texts);
  EXPECT_FALSE(messages_.Saw("Completed importing GDPR data"));
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.size(), 2u) << ::testing::PrintToString(log_);
  EXPECT_EQ(log_.back(), heading);
  EXPECT_EQ(marks_[heading], exchange::kLogCrossed);
  EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
  for (const char* list : {"getsubjects", "getusers", "getreports"}) EXPECT_TRUE(server_.RequestsFor(list).empty()) << list;
}

TEST_F(GdprImportRun, ImportingTheSameFileTwiceSendsNothingTheSecondTime) {
  const std::filesystem::path file = WriteFile("brookfield.gdpr", SampleSchoolFile(seed_));
  Import(file);
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  server_.ClearRequests();
  messages_.texts.clear();
  Import(file);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
}

// The server takes a login in any case for one login: a teacher whose
// login the file writes in other capitals than the account holds it is that
// teacher, under the username the server holds, whichever side has the
// capitals. No second teacher is made, nothing is sent for her and nothing
// is told as failed.
TEST_F(GdprImportRun, ATeachersLoginInOtherCapitalsIsThatTeacher) {
  const std::filesystem::path file = WriteFile("brookfield.gdpr", SampleSchoolFile(seed_));
  Import(file);
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  const std::size_t teachers = Records("users").size();
  const auto setLogin = [](std::vector<Json>& users, const char* from, const char* to) {
    for (Json& u : users)
      if (Text(u, "login") == from) u["login"] = to;
  };
  struct Way {
    const char* name;
    const char* inFile;
    const char* held;  // by the account
  };
  for (const Way& way : {Way{"capitals in the file", "HWright", "hwright"},
                         Way{"capitals on the server", "hwright", "HWRIGHT"}}) {
    SCOPED_TRACE(way.name);
    reportserver::School school = seed_;
    setLogin(school.List("users"), "hwright", way.inFile);
    server_.Mutate([&](reportserver::School& held) { setLogin(held.List("users"), "hwright", way.held); });
    server_.ClearRequests();
    messages_.texts.clear();
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(school)));
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(messages_.texts);
    EXPECT_FALSE(messages_.Saw("failure")) << ::testing::PrintToString(messages_.texts);
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
    std::vector<std::string> logins;
    for (const Json& u : Records("users")) logins.push_back(Text(u, "login"));
    EXPECT_EQ(logins.size(), teachers) << ::testing::PrintToString(logins);
    EXPECT_EQ(std::count(logins.begin(), logins.end(), std::string(way.held)), 1) << ::testing::PrintToString(logins);
  }
}

// A list the import cannot download when its step starts is not compared
// against what the program held before, and a student the server took but
// does not hold afterwards is not taken as restored: each is a failure.
TEST_F(GdprImportRun, WhatIsNotComparedOrNotKeptByTheServerIsAFailure) {
  struct Case {
    const char* command;
    reportserver::Fault fault;
    const char* closing;
    const char* crossed;  // the beginning of the lines that carry the cross
    const char* sentCommand;
    std::size_t sent;
    std::size_t studentsKept;
  };
  const std::size_t all = seed_.List("students").size();
  // The student the server did not keep, with its 2 documents and 8 texts.
  const Case cases[] = {
      // Not compared, so none of the file's students is sent, and the run
      // stops: nothing that builds on the students is sent either.
      {"getstudents", reportserver::Fault::Refusal("Refused for this test.").Always(),
       "The GDPR import stopped before it finished", "  Could not download the account's ", "uploadstudent", 0, 0},
      {"uploadstudent", reportserver::Fault::Reply(R"({"status":"ok"})"),
       "Completed importing GDPR data with 11 failures.", "  Not on the server after the import: ", "uploadstudent",
       all, all - 1},
      // The first period's texts could not be compared: the run stops before
      // any document or text is sent.
      {"getparagraphs", reportserver::Fault::Refusal("Refused for this test.").Always(),
       "The GDPR import stopped before it finished", "  Checking: ", "saveparagraph", 0, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    server_.Mutate([](reportserver::School& school) { school.List("students").clear(); });
    server_.ClearRequests();
    server_.AddFault(c.command, c.fault);
    marks_.clear();
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
    server_.ClearFaults();
    EXPECT_TRUE(messages_.Saw(c.closing)) << ::testing::PrintToString(log_);
    EXPECT_EQ(server_.RequestsFor(c.sentCommand).size(), c.sent);
    EXPECT_EQ(Records("students").size(), c.studentsKept);
    EXPECT_TRUE(Logged(c.crossed)) << ::testing::PrintToString(log_);
    for (const auto& [line, mark] : marks_)
      if (line.starts_with(c.crossed)) EXPECT_EQ(mark, exchange::kLogCrossed) << line;
    messages_.texts.clear();
  }
}

// The server's pupils, documents and report texts, to compare before and after a run.
std::string PupilsAndTheirRecords(const reportserver::ReportServer& server) {
  return Json{server.Records("students"), server.Records("documents"), server.Records("paragraphs")}.dump();
}

Json* PupilById(reportserver::School& school, long long id) {
  for (Json& s : school.List("students"))
    if (Id(s) == id) return &s;
  return nullptr;
}

// A pupil of the file given another's UPN, the other keeping it: neither is
// matched to the account's pupil of that UPN, so neither's names, documents
// or texts go onto the other child, whatever the account holds of the two;
// both are named with a cross and counted.
TEST_F(GdprImportRun, TwoPupilsOfTheFileWithOneUpnAreBothLeftOutAndNoPupilTakesTheOthersData) {
  const std::filesystem::path school = WriteFile("brookfield.gdpr", SampleSchoolFile(seed_));
  Json* amelia = PupilById(seed_, 1);
  Json* arjun = PupilById(seed_, 15);
  ASSERT_TRUE(amelia && arjun);
  ASSERT_EQ(Plain(*amelia, "knownas") + " " + Plain(*amelia, "surname"), "Amelia Hartley");
  ASSERT_EQ(Plain(*arjun, "knownas") + " " + Plain(*arjun, "surname"), "Arjun Mehta");
  const std::string upn = Text(*arjun, "upn");
  (*amelia)["upn"] = upn;
  std::filesystem::create_directories(data_.path() / "swapped");
  const std::filesystem::path swapped = WriteFile("swapped/brookfield.gdpr", SampleSchoolFile(seed_));
  const std::size_t pupils = seed_.List("students").size();
  const std::size_t theirTexts = 8;  // all Amelia's; Arjun has none
  const std::size_t documents = seed_.List("documents").size(), texts = seed_.List("paragraphs").size();

  enum class Account { kEmpty, kWholeSchool, kArjunWithoutAmelia };
  for (const Account account : {Account::kEmpty, Account::kWholeSchool, Account::kArjunWithoutAmelia}) {
    SCOPED_TRACE(static_cast<int>(account));
    if (account == Account::kWholeSchool) {
      Import(school);
      ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
    }
    if (account == Account::kArjunWithoutAmelia)
      server_.Mutate([](reportserver::School& s) {
        std::erase_if(s.List("students"), [](const Json& p) { return Text(p, "upn") == "K823100000037"; });
      });
    const std::string before = PupilsAndTheirRecords(server_);
    server_.ClearRequests();
    messages_.texts.clear();
    marks_.clear();
    crossed_ = 0;
    Import(swapped);

    const char* verdict = account == Account::kEmpty ? "  Not added: " : "  Not restored: ";
    for (const char* name : {"Amelia Hartley", "Arjun Mehta"}) {
      const std::string line = verdict + std::string(name) + ": the UPN " + upn + " is another pupil's in this file.";
      EXPECT_EQ(marks_[line], exchange::kLogCrossed) << line << ::testing::PrintToString(log_);
    }
    // Every failure counted is a crossed line, the closing line apart, and
    // so is Arjun's, whom the account holds as the file has him: not counted.
    const int uncounted = account == Account::kEmpty ? 0 : 1;
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with " + std::to_string(crossed_ - 1 - uncounted) +
                              " failure"))
        << ::testing::PrintToString(messages_.texts);
    // The UPN is Arjun's alone, as it was before the run.
    std::size_t holders = 0;
    for (const Json& p : Records("students"))
      if (Text(p, "upn") == upn) {
        ++holders;
        EXPECT_EQ(Plain(p, "knownas") + " " + Plain(p, "surname"), "Arjun Mehta");
      }
    EXPECT_EQ(holders, account == Account::kEmpty ? 0u : 1u);
    if (account == Account::kEmpty) {
      // The other pupils, their documents and texts, and nothing of the two.
      EXPECT_EQ(Records("students").size(), pupils - 2);
      EXPECT_EQ(Records("documents").size(), documents - 2 * 2);
      EXPECT_EQ(Records("paragraphs").size(), texts - theirTexts);
      for (const Json& p : Records("students"))
        for (const char* surname : {"Hartley", "Mehta"}) EXPECT_NE(Plain(p, "surname"), surname);
    } else {
      // Arjun, his documents and the texts of every pupil as they were, and
      // Amelia not added under his UPN (nor under hers, gone from the account).
      EXPECT_EQ(PupilsAndTheirRecords(server_), before);
      EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
    }
  }
}

// A UPN with a blank of another kind than the space at its end, in the file
// or in the account, is the same pupil's: no second pupil with copies of her
// documents and texts.
TEST_F(GdprImportRun, AUpnWithATabOrANoBreakSpaceAtItsEndIsTheSamePupil) {
  const std::filesystem::path school = WriteFile("brookfield.gdpr", SampleSchoolFile(seed_));
  Import(school);
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  const std::string upn = "K823100000037";  // Amelia Hartley's
  long long ameliaId = 0;
  for (const Json& p : Records("students"))
    if (Text(p, "upn") == upn) ameliaId = Id(p);
  ASSERT_NE(ameliaId, 0);
  const std::size_t pupils = seed_.List("students").size();
  const std::size_t documents = seed_.List("documents").size(), texts = seed_.List("paragraphs").size();

  struct Case {
    const char* what;
    std::string fileUpn, accountUpn;
    std::vector<std::string> sent;  // the changing requests of the run
  };
  const Case cases[] = {
      {"a tab in the file", upn + "\t", upn, {}},
      {"a no-break space in the file", upn + "\xC2\xA0", upn, {}},
      {"an em space before it and a no-break space after it in the file", "\xE2\x80\x83" + upn + "\xC2\xA0", upn, {}},
      // The account's own UPN is put right, as the file has it.
      {"a no-break space in the account", upn, upn + "\xC2\xA0", {"uploadstudent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (*PupilById(seed_, 1))["upn"] = c.fileUpn;
    const std::string folder = "blank" + std::to_string(&c - cases);
    std::filesystem::create_directories(data_.path() / folder);
    const std::filesystem::path file = WriteFile(folder + "/brookfield.gdpr", SampleSchoolFile(seed_));
    server_.Mutate([&](reportserver::School& s) {
      if (Json* amelia = PupilById(s, ameliaId)) (*amelia)["upn"] = c.accountUpn;
    });
    server_.ClearRequests();
    messages_.texts.clear();
    Import(file);
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.\r")) << ::testing::PrintToString(log_);
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), c.sent);
    EXPECT_EQ(Records("students").size(), pupils);
    EXPECT_EQ(Records("documents").size(), documents);
    EXPECT_EQ(Records("paragraphs").size(), texts);
    int amelias = 0;
    for (const Json& p : Records("students"))
      if (Plain(p, "surname") == "Hartley") {
        ++amelias;
        EXPECT_EQ(Id(p), ameliaId);
        EXPECT_EQ(Text(p, "upn"), upn);
      }
    EXPECT_EQ(amelias, 1);
  }
}

// A file whose UPNs were changed, restored into the account that holds the
// school as the file was made: a pupil whose UPN does not tell which child
// he is in the account is left out, named with a cross, and counted with
// each of his documents and texts; every other pupil is matched to himself.
// After each file no pupil's names, date of birth, photo, documents or
// texts are on another pupil's record, no pupil is added, and each pupil
// keeps his UPN (the letter case apart, which the file may put right).
class GdprUpnFiles : public GdprImportRun {
 protected:
  static constexpr long long kAmelia = 1, kJake = 9, kArjun = 15;
  struct Row {
    const char* what;
    std::vector<std::pair<long long, std::string>> upns;  // the UPN the file gives a pupil (seed id)
    std::vector<long long> leftOut;                       // the pupils the run must leave out
    std::vector<long long> notInFile;                     // taken out of the file's pupils
  };
  std::string UpnOf(long long id) { return Text(*PupilById(seed_, id), "upn"); }
  std::string NameOf(const Json& pupil) { return Plain(pupil, "knownas") + " " + Plain(pupil, "surname"); }
  // A pupil as the run must leave him: everything but the UPN's letter case and the stamps.
  static Json Person(Json pupil) {
    pupil["upn"] = core::ToUpperText(Text(pupil, "upn"));
    for (const char* stamp : {"updated_on", "edited_id", "created_on"}) pupil.erase(stamp);
    return pupil;
  }
  static std::string Everyone(const std::vector<Json>& pupils) {
    Json all = Json::array();
    for (const Json& p : pupils) all.push_back(Person(p));
    return all.dump();
  }

  // After the school is restored into the account, before the rows: a
  // change to the account's pupils and the file's alike, for pupils the
  // restore would not add as they are (two that are one child by the rule).
  std::function<void(reportserver::School& account, reportserver::School& file)> alike_;

  void Play(const std::vector<Row>& rows) {
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
    ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
    if (alike_) server_.Mutate([this](reportserver::School& s) { alike_(s, seed_); });
    reportserver::School seed = seed_;
    reportserver::School made;
    server_.Mutate([&made](reportserver::School& s) { made = s; });
    const std::string pupils = Everyone(Records("students"));
    const std::string documents = Json(Records("documents")).dump(), texts = Json(Records("paragraphs")).dump();
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      server_.Mutate([&made](reportserver::School& s) {
        const std::time_t clock = s.clock;  // stamps only move on
        s = made;
        s.clock = std::max(clock, made.clock);
      });
      seed_ = seed;
      std::map<long long, std::string> names;
      for (const Json& p : seed_.List("students")) names[Id(p)] = NameOf(p);
      for (const auto& [id, upn] : row.upns) (*PupilById(seed_, id))["upn"] = upn;
      std::erase_if(seed_.List("students"),
                    [&row](const Json& p) { return std::ranges::find(row.notInFile, Id(p)) != row.notInFile.end(); });
      const std::string folder = "upn" + std::to_string(&row - rows.data());
      std::filesystem::create_directories(data_.path() / folder);
      const std::filesystem::path file = WriteFile(folder + "/brookfield.gdpr", SampleSchoolFile(seed_));
      messages_.texts.clear();
      marks_.clear();
      crossed_ = 0;
      Import(file);

      // Each pupil left out is counted where the server does not hold him as
      // the file has him (his UPN), and none of his documents and texts,
      // which it holds as the file has them; the documents and texts of a
      // pupil the file lacks are counted.
      int count = 0;
      const auto recordsOf = [&seed](long long id) {
        int records = 0;
        for (const char* list : {"documents", "paragraphs"})
          records += static_cast<int>(
              std::ranges::count_if(seed.List(list), [id](const Json& r) { return Id(r, "student_id") == id; }));
        return records;
      };
      for (const long long id : row.notInFile) count += recordsOf(id);
      for (const long long id : row.leftOut) {
        const std::string own = Text(*PupilById(seed, id), "upn");
        std::string given = own;
        for (const auto& [pupil, upn] : row.upns)
          if (pupil == id) given = upn;
        count += std::string(core::TrimWhiteSpace(given)) != own ? 1 : 0;
        const std::string name = names[id];
        EXPECT_TRUE(std::ranges::any_of(marks_, [&name](const auto& line) {
          return line.second == exchange::kLogCrossed && (line.first.starts_with("  Not restored: " + name) ||
                                                          line.first.starts_with("  Not added: " + name));
        })) << name << " is not named" << ::testing::PrintToString(log_);
      }
      if (count == 0) {
        EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.\r")) << ::testing::PrintToString(log_);
      } else {
        EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with " + std::to_string(count) + " failure"))
            << count << ::testing::PrintToString(messages_.texts) << ::testing::PrintToString(log_);
      }
      EXPECT_EQ(Everyone(Records("students")), pupils);
      EXPECT_EQ(Json(Records("documents")).dump(), documents);
      EXPECT_EQ(Json(Records("paragraphs")).dump(), texts);
    }
    seed_ = seed;
  }
};

TEST_F(GdprUpnFiles, AUpnThatWouldMoveOneChildOntoAnotherLeavesOutEveryPupilItInvolves) {
  const std::string amelia = UpnOf(kAmelia), arjun = UpnOf(kArjun), jake = UpnOf(kJake);
  Play({
      {"swapped", {{kAmelia, arjun}, {kArjun, amelia}}, {kAmelia, kArjun}, {}},
      {"Arjun's UPN, Arjun left out of the file", {{kAmelia, arjun}}, {kAmelia}, {kArjun}},
      {"Arjun's UPN, Arjun with a new one", {{kAmelia, arjun}, {kArjun, "K823199999999"}}, {kAmelia, kArjun}, {}},
      {"Arjun's UPN, Arjun keeping it", {{kAmelia, arjun}}, {kAmelia, kArjun}, {}},
      {"a chain of three", {{kAmelia, arjun}, {kArjun, jake}, {kJake, "K823199999999"}}, {kAmelia, kArjun, kJake}, {}},
      {"Amelia's UPN emptied", {{kAmelia, ""}}, {}, {}},
      {"Amelia's UPN only blanks", {{kAmelia, " \t\xC2\xA0"}}, {}, {}},
  });
}

// Twins share their surname and date of birth: a file that swaps their
// UPNs leaves both out, rather than writing each twin over the other.
TEST_F(GdprUpnFiles, TwinsWhoseUpnsAreSwappedAreBothLeftOut) {
  Json& arjun = *PupilById(seed_, kArjun);
  const Json& amelia = *PupilById(seed_, kAmelia);
  arjun["surname"] = amelia["surname"];
  arjun["dob"] = amelia["dob"];
  const std::string ameliasUpn = UpnOf(kAmelia), arjunsUpn = UpnOf(kArjun);
  Play({{"the twins' UPNs swapped", {{kAmelia, arjunsUpn}, {kArjun, ameliasUpn}}, {kAmelia, kArjun}, {}}});
}

// Children alike: namesakes (one name, two birthdays), two children of one
// forename and birthday, and a brother and sister known by one name (she
// without a legal forename). A file that swaps their UPNs, or gives one the
// other's, moves nothing of either onto the other.
class GdprAlikeFiles : public GdprUpnFiles {
 protected:
  void Rename(long long id, const char* forename, const char* knownas, const char* surname = nullptr) {
    Json& pupil = *PupilById(seed_, id);
    pupil["forename"] = core::EncodeServerValue(forename);
    pupil["knownas"] = core::EncodeServerValue(knownas);
    if (surname != nullptr) pupil["surname"] = core::EncodeServerValue(surname);
  }
};

TEST_F(GdprAlikeFiles, NamesakesWhoseUpnsAreSwappedOrMistypedAreLeftOut) {
  const std::string amelia = UpnOf(kAmelia), arjun = UpnOf(kArjun);
  Rename(kArjun, "Amelia", "Amelia", "Hartley");
  Play({
      {"swapped", {{kAmelia, arjun}, {kArjun, amelia}}, {kAmelia, kArjun}, {}},
      {"the other's UPN, the other left out of the file", {{kAmelia, arjun}}, {kAmelia}, {kArjun}},
      {"the other's UPN, the other with a new one", {{kAmelia, arjun}, {kArjun, "K823199999999"}},
       {kAmelia, kArjun}, {}},
  });
}

TEST_F(GdprAlikeFiles, OneForenameAndBirthdayTwoSurnamesSwappedAreLeftOut) {
  const std::string amelia = UpnOf(kAmelia), arjun = UpnOf(kArjun);
  Rename(kArjun, "Amelia", "Amelia");
  // Two new pupils of one forename and birthday are one child by the rule,
  // and not added: the account is given the birthday after the restore.
  alike_ = [this, arjun](reportserver::School& account, reportserver::School& file) {
    const Json dob = (*PupilById(file, kAmelia))["dob"];
    (*PupilById(file, kArjun))["dob"] = dob;
    for (Json& p : account.List("students"))
      if (Text(p, "upn") == arjun) p["dob"] = dob;
    account.BumpStamp("students");
  };
  Play({{"swapped", {{kAmelia, arjun}, {kArjun, amelia}}, {kAmelia, kArjun}, {}}});
}

TEST_F(GdprAlikeFiles, ABrotherAndSisterKnownByOneNameSwappedAreLeftOut) {
  const std::string amelia = UpnOf(kAmelia), arjun = UpnOf(kArjun);
  Rename(kAmelia, "", "Alex");
  Rename(kArjun, "Alexander", "Alex", "Hartley");
  Play({{"swapped", {{kAmelia, arjun}, {kArjun, amelia}}, {kAmelia, kArjun}, {}}});
}

TEST_F(GdprUpnFiles, AUpnWrittenAnotherWayIsTheSameUpn) {
  const std::string amelia = UpnOf(kAmelia), arjun = UpnOf(kArjun);
  Play({
      {"Arjun's UPN in lower case", {{kAmelia, core::ToLowerText(arjun)}}, {kAmelia, kArjun}, {}},
      {"Arjun's UPN with blanks", {{kAmelia, "  " + arjun + " "}}, {kAmelia, kArjun}, {}},
      {"Arjun's UPN with a trailing tab", {{kAmelia, arjun + "\t"}}, {kAmelia, kArjun}, {}},
      {"Arjun's UPN with a no-break space", {{kAmelia, arjun + "\xC2\xA0"}}, {kAmelia, kArjun}, {}},
      {"her own in lower case", {{kAmelia, core::ToLowerText(amelia)}}, {}, {}},
      {"her own with a trailing tab and a no-break space", {{kAmelia, amelia + "\t\xC2\xA0"}}, {}, {}},
      {"her own with an inner blank: another UPN for a pupil the account holds", 
       {{kAmelia, amelia.substr(0, 5) + " " + amelia.substr(5)}}, {kAmelia}, {}},
  });
}

// The account holding a UPN twice (a pupil entered again by mistake): the
// file's pupil is the one that is the same person (names, or date of birth
// and one name), and where neither is the pupil is left out with a cross
// rather than written over the first.
TEST_F(GdprImportRun, AUpnTheAccountHoldsTwiceGoesToThePupilOfTheSamePersonOrToNone) {
  Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  const std::string upn = "K823100000037";  // Amelia Hartley's
  // A name that comes before hers in every order of the pupils' list.
  ASSERT_GT(server_.AddRecord("students", {{"upn", upn}, {"knownas", "Abby"}, {"forename", "Abby"},
                                           {"surname", "Abbott"}, {"dob", "2013-02-02"}, {"gender", 1}}),
            0);
  for (const char* surname : {"Hartley", "Hartley-Moss"}) {
    SCOPED_TRACE(surname);
    (*PupilById(seed_, 1))["surname"] = core::EncodeServerValue(surname);
    // Another surname and another date of birth: another person.
    if (std::string_view(surname) != "Hartley") (*PupilById(seed_, 1))["dob"] = "2012-06-06 00:00:00";
    const std::string folder = std::string("twice-") + surname;
    std::filesystem::create_directories(data_.path() / folder);
    const std::string before = PupilsAndTheirRecords(server_);
    server_.ClearRequests();
    messages_.texts.clear();
    marks_.clear();
    crossed_ = 0;
    Import(WriteFile(folder + "/brookfield.gdpr", SampleSchoolFile(seed_)));
    EXPECT_EQ(PupilsAndTheirRecords(server_), before);
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
    if (std::string_view(surname) == "Hartley") {
      EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
      continue;
    }
    const std::string line = "  Not restored: Amelia Hartley-Moss: the UPN " + upn +
                             " is held by more than one pupil of the account.";
    EXPECT_EQ(marks_[line], exchange::kLogCrossed) << ::testing::PrintToString(log_);
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with " + std::to_string(crossed_ - 1) + " failure"))
        << ::testing::PrintToString(messages_.texts);
  }
}

// A child the account holds is the same child whatever the file or the
// account lacks or writes otherwise: the account's pupil without her UPN, a
// file's pupil without UPN whose surname or known-as name changed or whose
// forename has an accent. She is restored onto her own record, never added
// with copies of her documents and texts.
TEST_F(GdprImportRun, AChildTheAccountHoldsIsNeverAddedASecondTime) {
  Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  reportserver::School made;
  server_.Mutate([&made](reportserver::School& s) { made = s; });
  const reportserver::School seed = seed_;
  const std::string upn = "K823100000037";  // Amelia Hartley's
  long long ameliaId = 0;
  for (const Json& p : Records("students"))
    if (Text(p, "upn") == upn) ameliaId = Id(p);
  ASSERT_NE(ameliaId, 0);
  const std::size_t pupils = Records("students").size(), documents = Records("documents").size(),
                    texts = Records("paragraphs").size();
  struct Case {
    const char* what;
    bool accountWithoutUpn;
    std::map<std::string, std::string> file;     // her fields as the file has them (plain)
    std::map<std::string, std::string> account;  // and as the account has them, where not the sample's
  };
  const Case cases[] = {
      {"the account's pupil without her UPN", true, {}, {}},
      {"the file's without UPN, another surname", false, {{"upn", ""}, {"surname", "Hartley-Moss"}}, {}},
      {"the file's without UPN, another known-as name", false, {{"upn", ""}, {"knownas", "Millie"}}, {}},
      {"the file's without UPN, her forename with an accent", false,
       {{"upn", ""}, {"forename", "Am\xC3\xA9lia"}, {"knownas", "Am\xC3\xA9lia"}}, {}},
      {"the file's without UPN, her forename decomposed where the account's is not", false,
       {{"upn", ""}, {"forename", "Tha\xCC\x89o"}}, {{"forename", "Th\xE1\xBA\xA3o"}}},
      {"the file's without UPN, her forename with a blank where the account's has a hyphen", false,
       {{"upn", ""}, {"forename", "Amelia Rose"}}, {{"forename", "Amelia-Rose"}}},
      {"the file's without UPN, her forename with a curly apostrophe", false,
       {{"upn", ""}, {"forename", "D\xE2\x80\x99" "Arcy"}}, {{"forename", "D'Arcy"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Mutate([&made, &c, ameliaId](reportserver::School& s) {
      const std::time_t clock = s.clock;
      s = made;
      s.clock = std::max(clock, made.clock);
      if (c.accountWithoutUpn) (*PupilById(s, ameliaId))["upn"] = "";
      for (const auto& [field, value] : c.account) (*PupilById(s, ameliaId))[field] = core::EncodeServerValue(value);
      s.BumpStamp("students");
    });
    seed_ = seed;
    Json& amelia = *PupilById(seed_, 1);
    for (const auto& [field, value] : c.file) amelia[field] = field == "upn" ? value : core::EncodeServerValue(value);
    const std::string folder = "child" + std::to_string(&c - cases);
    std::filesystem::create_directories(data_.path() / folder);
    messages_.texts.clear();
    Import(WriteFile(folder + "/brookfield.gdpr", SampleSchoolFile(seed_)));
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.\r")) << ::testing::PrintToString(log_);
    EXPECT_EQ(Records("students").size(), pupils);
    EXPECT_EQ(Records("documents").size(), documents);
    EXPECT_EQ(Records("paragraphs").size(), texts);
    const Json held = server_.Record("students", ameliaId);
    EXPECT_EQ(Text(held, "upn"), upn);
    for (const auto& [field, value] : c.file)
      if (field != "upn") EXPECT_EQ(Plain(held, field.c_str()), value) << field;
  }
  seed_ = seed;
}

// A reply that lacks the list or the details it was asked for is a failed
// download, never a list of defaults: the run stops at it and sends nothing
// after it, the local details copy is not replaced by it, and the school's
// choice of enciphering texts (the sample school's: none) stays its own.
TEST_F(GdprImportRun, AReplyWithoutItsListOrDetailsStopsTheRunAndNothingIsSentAfterIt) {
  struct Case {
    const char* command;
    int answered;  // the command's requests of the run answered normally first
  };
  const Case cases[] = {{"getdetails", 0}, {"getdetails", 1}, {"getstudents", 0}, {"getdocuments", 0},
                        {"getparagraphs", 0}};
  const std::filesystem::path copy = core::DataFolder / "getdetails.json";
  ASSERT_EQ(core::SchoolDetails.encrypt2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.answered));
    // Each run finds the account without pupils, and its details other than the file's.
    server_.Mutate([](reportserver::School& school) {
      for (const char* list : {"students", "documents", "paragraphs"}) school.List(list).clear();
    });
    ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 960999"}}));
    server_.ClearRequests();
    for (int i = 0; i < c.answered; ++i) server_.AddFault(c.command, reportserver::Fault::Delay(0));
    server_.AddFault(c.command, reportserver::Fault::Reply(R"({"status":"ok"})").Always());
    messages_.texts.clear();
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
    server_.ClearFaults();
    EXPECT_TRUE(messages_.Saw("The GDPR import stopped before it finished")) << ::testing::PrintToString(log_);
    EXPECT_TRUE(Logged("  Could not download the account's ")) << ::testing::PrintToString(log_);
    EXPECT_TRUE(Logged("Stopped: nothing more was sent")) << ::testing::PrintToString(log_);
    const std::vector<reportserver::LoggedRequest> requests = server_.Requests();
    const auto faulted = std::find_if(requests.begin(), requests.end(),
                                      [](const reportserver::LoggedRequest& r) { return r.fault == "body"; });
    ASSERT_NE(faulted, requests.end());
    EXPECT_EQ(exchange_test::ChangingRequests(std::vector<reportserver::LoggedRequest>(faulted, requests.end())),
              std::vector<std::string>{});
    for (const Json& text : Records("paragraphs")) EXPECT_FALSE(Text(text, "body").starts_with("~")) << text.dump();
    const std::optional<std::string> stored = core::ReadWholeFile(copy);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->find("encrypt2"), std::string::npos) << *stored;
    EXPECT_EQ(core::SchoolDetails.encrypt2, 0);
  }
}

// The sample school restored with its texts plain, then its file switching
// the enciphering of texts on, then off again: after each, every text the
// server holds is stored as the school's setting says (enciphered when it has
// 20 bytes or more) and reads as before, also those whose words and marks
// already were as the file has them.
TEST_F(GdprImportRun, ARestoreThatSwitchesTheEncipheringStoresEveryTextAsTheSchoolNowSays) {
  Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
  ASSERT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
  const std::vector<Json> before = Records("paragraphs");
  ASSERT_EQ(before.size(), seed_.List("paragraphs").size());
  for (const Json& text : before) ASSERT_FALSE(Text(text, "body").starts_with("~")) << text.dump();
  for (const int enciphers : {1, 0}) {
    SCOPED_TRACE(enciphers != 0 ? "switched on" : "switched off");
    seed_.details["encrypt2"] = enciphers;
    server_.ClearRequests();
    messages_.texts.clear();
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
    std::string held;
    server_.Mutate([&held](reportserver::School& school) { held = school.details.at("encrypt2").dump(); });
    EXPECT_EQ(held, std::to_string(enciphers));
    const std::vector<Json> after = Records("paragraphs");
    ASSERT_EQ(after.size(), before.size());
    std::size_t long_texts = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      const std::string body = Text(after[i], "body");
      const std::string text = core::TryDecodeServerValue(body).value_or("(not readable)");
      EXPECT_EQ(text, Plain(before[i], "body")) << "text " << Id(after[i]);
      EXPECT_EQ(body.starts_with("~"), enciphers != 0 && text.size() >= 20) << "text " << Id(after[i]) << ": " << body;
      long_texts += text.size() >= 20 ? 1 : 0;
    }
    // The details, and each text of 20 bytes or more again; nothing else.
    std::vector<std::string> expected = {"updatedetails"};
    expected.insert(expected.end(), long_texts, "saveparagraph");
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), expected);
  }
}

// A teacher created whose answer is lost (at the first teacher, and at the
// second) is found in the teachers' list read again: not created a second
// time under another username, and not counted.
TEST_F(GdprImportRun, ATeacherCreatedWhoseAnswerIsLostIsNotCreatedAgain) {
  for (const int before : {0, 1}) {
    SCOPED_TRACE(before);
    server_.Mutate([](reportserver::School& school) {
      std::erase_if(school.List("users"), [](const Json& u) { return Text(u, "login") != kImportAccount; });
    });
    server_.ClearRequests();
    server_.AddFault("createuser", reportserver::Fault::LostAnswer().Skip(before));
    messages_.texts.clear();
    Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
    server_.ClearFaults();
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(log_);
    std::vector<std::string> logins, seedLogins;
    for (const Json& u : Records("users")) logins.push_back(Text(u, "login"));
    for (const Json& u : seed_.List("users")) seedLogins.push_back(Text(u, "login"));
    EXPECT_EQ(logins.size(), seedLogins.size()) << ::testing::PrintToString(logins);
    for (const std::string& login : logins)
      EXPECT_TRUE(login == kImportAccount || std::find(seedLogins.begin(), seedLogins.end(), login) != seedLogins.end())
          << login;
    EXPECT_EQ(server_.RequestsFor("createuser").size(), seedLogins.size() - 1);
  }
}

// A subject the server answers "ok" to but does not add is not restored, and
// neither are its texts, each crossed: the closing count is the number of
// the file's records the server does not hold.
TEST_F(GdprImportRun, ASubjectNotAddedCountsWithEachOfItsTexts) {
  server_.AddFault("uploadsubject", reportserver::Fault::Reply(R"({"status":"ok"})").Always());
  Import(WriteFile("brookfield.gdpr", SampleSchoolFile(seed_)));
  const std::size_t subjects = server_.RequestsFor("uploadsubject").size();
  ASSERT_GT(subjects, 0u);
  EXPECT_TRUE(Records("subjects").empty());
  const std::size_t texts = seed_.List("paragraphs").size() - Records("paragraphs").size();
  EXPECT_GT(texts, 0u);
  EXPECT_EQ(Records("documents").size(), seed_.List("documents").size());
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with " + std::to_string(subjects + texts) + " failures."))
      << ::testing::PrintToString(log_);
  for (const auto& [line, mark] : marks_)
    if (line.starts_with("  Skipped paragraph ") || line.starts_with("  Not on the server after the import: "))
      EXPECT_EQ(mark, exchange::kLogCrossed) << line;
}

}  // namespace
