// Uploads and deletions, the school details upload and the referrals,
// against the local report server: each change reaches the server and comes
// back with the next refresh of the lists.

#include <gtest/gtest.h>

#include <functional>

#include "core/checksum.h"
#include "core/record_lookups.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "core/window_banner.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/list_fixture.h"
#include "server/referrals.h"
#include "server/school_details_upload.h"
#include "server/uploads.h"

namespace {

using server_test::kAccount;
using server_test::kAdmin;
using server_test::kAdminPassword;
using server_test::kBrennan;
using server_test::kBrennanPassword;
using server_test::kDeputy;
using server_test::kDeputyPassword;
using server_test::kTutor;
using server_test::kTutorPassword;
using server_test::ListsTest;

constexpr int kNoBar = 0;

class UploadsTest : public ListsTest {
 protected:
  const core::UserRecord* Teacher(std::string_view login) const {
    return core::UserList.FindKeep([login](const core::UserRecord& u) { return u.login == login; });
  }
  template <class Record>
  static const Record* ById(const core::RecordList<Record>& list, std::int32_t id) {
    return list.FindKeep([id](const Record& r) { return r.id == id; });
  }
  // The body of the last request, its members in the order sent.
  const reportserver::Json& LastBody() {
    last_ = server_.Requests().back().body;
    return last_;
  }
  reportserver::Json last_;
};

TEST_F(UploadsTest, EachChangeReachesTheServerAndComesBackAfterTheRefresh) {
  LogInAs(kAdmin, kAdminPassword);
  const std::string u = kAdmin;
  const std::string p = kAdminPassword;

  struct Case {
    const char* what;
    std::function<std::int32_t()> send;
    std::function<void()> check;  // after RefreshAllLists
  };
  core::StudentRecord pupil;
  pupil.upn = "N900";
  pupil.knownas = "Zed";
  pupil.forename = "Zoë";
  pupil.surname = "O'Neill";
  pupil.gender = 2;
  pupil.form_id = 3;
  pupil.dob = core::MakeDate(2013, 7, 8);
  pupil.email = "zoe@example.org";
  pupil.copies = 2;

  const Case cases[] = {
      {"new student", [&] { return server::UploadNewStudent(u, p, pupil, kNoBar); },
       [&] {
         const auto* s = core::StudentList.FindKeep([](const core::StudentRecord& r) { return r.upn == "N900"; });
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->forename, "Zoë");
         EXPECT_EQ(s->surname, "O'Neill");
         EXPECT_EQ(s->knownas, "Zed");
         EXPECT_EQ(s->dob, core::MakeDate(2013, 7, 8));
         EXPECT_EQ(s->form_id, 3);
         EXPECT_EQ(s->copies, 2);
       }},
      {"changed student",
       [&] {
         core::StudentRecord s = *Student(7);
         s.surname = "Renard-Smith";
         s.dob = 0;
         return server::UploadStudentChanges(u, p, s, kNoBar);
       },
       [&] {
         EXPECT_EQ(Student(7)->surname, "Renard-Smith");
         EXPECT_LE(Student(7)->dob, 0);
       }},
      {"student's year", [&] { return server::UploadStudentYear(u, p, 8, 12, kNoBar); },
       [&] { EXPECT_EQ(Student(8)->year_id, 12); }},
      {"deleted student", [&] { return server::DeleteStudentOnServer(u, p, 9, kNoBar); },
       [&] { EXPECT_EQ(Student(9), nullptr); }},
      {"new form",
       [&] {
         core::FormRecord form;
         form.name = "9Q=\"x\"";
         form.year = 9;
         return server::UploadNewForm(u, p, form, kNoBar);
       },
       [&] {
         EXPECT_NE(core::FormList.FindKeep([](const core::FormRecord& f) { return f.name == "9Q=\"x\"" && f.year == 9; }),
                   nullptr);
       }},
      {"deleted form", [&] { return server::DeleteFormOnServer(u, p, 5, kNoBar); },
       [&] { EXPECT_EQ(ById(core::FormList, 5), nullptr); }},
      {"new layout",
       [&] {
         core::LayoutRecord layout;
         layout.name = "Pastoral";
         layout.sectionlist = "0F,1:S,2";
         layout.advanced = 0;
         return server::UploadNewProfile(u, p, layout, kNoBar);
       },
       [&] {
         const auto* l = core::LayoutList.FindKeep([](const core::LayoutRecord& r) { return r.name == "Pastoral"; });
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(l->sectionlist, "0F,1:S,2");
         EXPECT_EQ(l->advanced, 0);
       }},
      {"new subject", [&] { return server::UploadNewSubject(u, p, "Latin", "languages,Latin,Italy", kNoBar); },
       [&] {
         const auto* s = core::SubjectList.FindKeep([](const core::SubjectRecord& r) { return r.name == "Latin"; });
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->language, "Latin");
         EXPECT_EQ(s->country, "Italy");
       }},
      {"changed report period", [&] { return server::UploadReportChanges(u, p, 1, "!Autumn interim 2024", 1, kNoBar); },
       [&] {
         EXPECT_EQ(ById(core::ReportList, 1)->name, "!Autumn interim 2024");
         EXPECT_EQ(ById(core::ReportList, 1)->layout_id, core::SeasonSpring);
       }},
      {"new image",
       [&] {
         core::ImageRecord image;
         image.name = "Crest";
         image.graphic = core::ImageTable[0].graphic.empty() ? "iVBORw0KGgo=" : core::ImageTable[0].graphic;
         image.crc = core::TextChecksum(image.graphic);
         image.imagetype_id = 1;
         image.resizex = 40;
         return server::UploadNewImage(u, p, image, kNoBar);
       },
       [&] {
         bool found = false;
         for (const core::ImageRecord& image : core::ImageTable) found = found || (image.name == "Crest" && image.resizex == 40);
         EXPECT_TRUE(found);
       }},
      {"attendance",
       [&] {
         const core::DocumentRecord& d = core::DocumentMap[core::DocumentKey(2, 10)];
         return server::UpdateDocumentAttendance(u, p, d.id, 2, 150, 3, 1, 160, kNoBar);
       },
       [&] {
         const core::DocumentRecord& d = core::DocumentMap[core::DocumentKey(2, 10)];
         EXPECT_EQ(d.attended, 150);
         EXPECT_EQ(d.unauthorised, 1);
         EXPECT_EQ(d.total, 160);
       }},
      {"new teacher",
       [&] {
         core::UserRecord t;
         t.login = "sjones";
         t.fullname = "Sam Jones";
         t.access = "8A";
         t.pastAccess = "*";
         t.students = 2;
         return server::CreateUserOnServer(u, p, t, "first pass word", kNoBar);
       },
       [&] {
         ASSERT_NE(Teacher("sjones"), nullptr);
         EXPECT_EQ(Teacher("sjones")->fullname, "Sam Jones");
         EXPECT_EQ(Teacher("sjones")->access, "8A");
         EXPECT_EQ(Teacher("sjones")->students, 2);
       }},
      {"changed teacher",
       [&] {
         core::UserRecord t = *Teacher("tbrennan");
         t.fullname = "Thomas Brennan";
         t.access = "8A,8B";
         return server::UpdateUserAccount(u, p, "tbrennan", "", "", t, kNoBar);
       },
       [&] {
         EXPECT_EQ(Teacher("tbrennan")->fullname, "Thomas Brennan");
         EXPECT_EQ(Teacher("tbrennan")->access, "8A,8B");
       }},
      {"deleted teacher", [&] { return server::DeleteUserOnServer(u, p, "pmorgan", kNoBar); },
       [&] { EXPECT_EQ(Teacher("pmorgan"), nullptr); }},
      {"school details",
       [&] {
         core::SchoolDetails.telephone = "01632 960000";
         core::SchoolDetails.oheader = "[r]Brookfield = best";
         core::SchoolDetails.fonts[core::school_font::gradesf].spec = "Arial,8,,#002050";
         core::SchoolDetails.pupil = 0;
         return server::UpdateSchoolDetails(u, p, kNoBar);
       },
       [&] {
         EXPECT_EQ(core::SchoolDetails.telephone, "01632 960000");
         EXPECT_EQ(core::SchoolDetails.oheader, "[r]Brookfield  best");
         EXPECT_EQ(core::SchoolDetails.fonts[core::school_font::gradesf].spec, "Arial,8,,#002050");
         EXPECT_EQ(core::SchoolDetails.pupil, 0);
         EXPECT_EQ(core::SchoolDetails.name, "Brookfield Community School");
       }},
      {"grade scales",
       [&] {
         core::GradeScaleTable[5] = {1, "Effort", "1,2,3,4"};
         return server::UpdateGradeLists(u, p, kNoBar);
       },
       [&] {
         EXPECT_EQ(core::GradeScaleTable[5].title, "Effort");
         EXPECT_EQ(core::GradeScaleTable[5].grades, "1,2,3,4");
       }},
  };
  for (const Case& c : cases) {
    server::LastServerError.clear();
    ASSERT_EQ(c.send(), 1) << c.what << ": " << server::LastServerError;
    server::RefreshAllLists();
    c.check();
    EXPECT_TRUE(ui_.warnings.empty()) << c.what << ": " << ui_.warnings.front();
  }
}

TEST_F(UploadsTest, AChangeWithoutTheRightIsRefused) {
  LogInAs(kBrennan, kBrennanPassword);  // no rights over pupils
  core::StudentRecord s = *Student(1);
  s.forename = "Changed";
  struct Case {
    const char* what;
    std::function<std::int32_t()> send;
  };
  const std::string u = kBrennan;
  const std::string p = kBrennanPassword;
  const Case cases[] = {
      {"change a pupil", [&] { return server::UploadStudentChanges(u, p, s, kNoBar); }},
      {"add a pupil", [&] { return server::UploadNewStudent(u, p, s, kNoBar); }},
      {"delete a pupil", [&] { return server::DeleteStudentOnServer(u, p, 1, kNoBar); }},
      {"add a form", [&] { return server::UploadNewForm(u, p, core::FormRecord{}, kNoBar); }},
      {"school details", [&] { return server::UpdateSchoolDetails(u, p, kNoBar); }},
      {"own name and form", [&] { return server::UpdateUserNameAndForm(u, p, "x", 1, kNoBar); }},
      {"own rights",
       [&] {
         core::UserRecord t = *Teacher(kBrennan);
         t.students = 7;
         return server::UpdateUserAccount(u, p, kBrennan, "", "", t, kNoBar);
       }},
      {"referrer details", [&] { return server::UpdateReferrerDetails(u, p, "a", "b", "c", "d", "e", kNoBar); }},
  };
  int refused = 0;
  for (const Case& c : cases) {
    server::LastServerError.clear();
    const std::int32_t result = c.send();
    if (std::string(c.what) == "own name and form") {
      // The signed-in teacher's own name and form: allowed.
      EXPECT_EQ(result, 1) << server::LastServerError;
      continue;
    }
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(server::LastServerError, "You do not have permission to do this.") << c.what;
    ++refused;
  }
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(server_.Record("students", 1)["forename"], core::EncodeServerValue(Student(1)->forename));

  // A teacher may change their own favourites.
  EXPECT_EQ(server::UpdateUserFavourites(u, p, "T\tHistory\r", kNoBar), 1);
  EXPECT_EQ(core::DecodeServerValue(server_.Record("users", 5)["favourites"].get<std::string>()), "T\tHistory\r");
}

TEST_F(UploadsTest, AFieldThatFailedToDecodeIsNotSentBack) {
  server_.Mutate([](reportserver::School& school) {
    (*school.FindRecord("students", 4))["forename"] = "~NotUnderThisKey";
  });
  LogInAs(kAdmin, kAdminPassword);
  ASSERT_EQ(Student(4)->forename, "");
  core::StudentRecord s = *Student(4);
  s.surname = "Newsurname";
  ASSERT_EQ(server::UploadStudentChanges(kAdmin, kAdminPassword, s, kNoBar), 1) << server::LastServerError;
  EXPECT_FALSE(LastBody().contains("forename"));
  EXPECT_TRUE(LastBody().contains("surname"));
  EXPECT_EQ(server_.Record("students", 4)["forename"], "~NotUnderThisKey");

  // A name typed over it is sent.
  s.forename = "Typed";
  ASSERT_EQ(server::UploadStudentChanges(kAdmin, kAdminPassword, s, kNoBar), 1);
  EXPECT_EQ(core::DecodeServerValue(server_.Record("students", 4)["forename"].get<std::string>()), "Typed");
}

TEST_F(UploadsTest, UploadBodiesCarryTheTextsExactly) {
  LogInAs(kAdmin, kAdminPassword);
  ASSERT_EQ(server::UploadNewSubject(kAdmin, kAdminPassword, "St John's \"Art\" \\ é =", "St John's bank", kNoBar), 1);
  EXPECT_EQ(LastBody()["name"], "St John's \"Art\" \\ é =");
  EXPECT_EQ(LastBody()["bank"], "St John's bank");
  EXPECT_EQ(LastBody().begin().key(), "username");

  core::StudentRecord s = *Student(2);
  s.dob = 0;
  ASSERT_EQ(server::UploadStudentChanges(kAdmin, kAdminPassword, s, kNoBar), 1);
  const reportserver::Json& body = LastBody();
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "password", "check", "old", "upn", "proper", "forename",
                                            "surname", "dob", "gender", "form", "profile", "year", "image", "email",
                                            "copies"}));
  EXPECT_EQ(body["dob"], "NULL");
  EXPECT_EQ(body["old"], "2");

  // "updateuser" without a new password or login names neither.
  core::UserRecord t = *Teacher(kTutor);
  ASSERT_EQ(server::UpdateUserAccount(kAdmin, kAdminPassword, kTutor, "", "", t, kNoBar), 1);
  keys.clear();
  const reportserver::Json& update = LastBody();
  for (auto it = update.begin(); it != update.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys[3], "new");
  EXPECT_EQ(keys[4], "email");
}

TEST_F(UploadsTest, ReferralsComeDownAndTheDetailsGoUp) {
  server_.Mutate([](reportserver::School& school) {
    school.referrer = {{"name", reportserver::EncodeServerValue("School Office")},
                       {"email", reportserver::EncodeServerValue("office@example.org")},
                       {"code", "BRK-22"},
                       {"account", ""},
                       {"sortno", ""},
                       {"accountno", ""}};
    school.List("referrals").push_back({{"id", 1}, {"state_id", 5}, {"fee", 0}, {"paid", 40},
                                        {"created_on", "2024-02-01 10:00:00"}, {"paid_on", ""}});
  });
  LogInAs(kAdmin, kAdminPassword);
  server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
  EXPECT_EQ(server::ReferrerName, "School Office");
  EXPECT_EQ(server::ReferralCode, "BRK-22");
  ASSERT_EQ(core::ReferralList.size(), 1u);
  EXPECT_EQ(core::ReferralList[0].state_id, 5);

  ASSERT_EQ(server::UpdateReferrerDetails(kAdmin, kAdminPassword, "Office", "o@example.org", "PTA", "01-02-03",
                                          "12345678", kNoBar),
            1);
  server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
  EXPECT_EQ(server::ReferrerAccountName, "PTA");
  EXPECT_EQ(server::ReferrerAccountNumber, "12345678");

  // The window shows the referrer's details and one row per referral; the
  // referral's own account is the referrer's when it has none.
  server::OpenReferralWindow(kAdmin, kAdminPassword, plat::kNoOwner);
  ASSERT_TRUE(plat::IsWindow(server::kReferralWindow));
  EXPECT_EQ(plat::GetGadgetText(server::kReferrerAccountNameField), "PTA");
  EXPECT_EQ(plat::GetGadgetText(server::kReferralCodeField), "BRK-22");
  ASSERT_EQ(plat::CountGadgetItems(server::kReferralList), 1);
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 0), "Completed");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 1), "33%");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 3), "PTA");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 6), "- - -");
  EXPECT_EQ(plat::GetGadgetItemColour(server::kReferralList, 0, plat::ColourKind::kFront),
            plat::RgbColour(0, 160, 0));
  EXPECT_TRUE(plat::GetGadgetText(server::kReferralOfferLine1).starts_with("We pay you 33% commission"));

  // Offline nothing is asked for; a window opened again keeps what it holds.
  core::OfflineMode.store(1);
  server_.ClearRequests();
  server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
  server::OpenReferralWindow(kAdmin, kAdminPassword, plat::kNoOwner);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(plat::CountGadgetItems(server::kReferralList), 1);
  EXPECT_EQ(core::ServerUnreachable.load(), 0);
  core::ReleaseWindowBanner(server::kReferralWindow);
  plat::FreeWindow(server::kReferralWindow);
}

}  // namespace
