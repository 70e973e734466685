// The local report server's uploads, deletions, school details upload and
// referrals, run directly on the seeded school.

#include <gtest/gtest.h>

#include "support/commands.h"
#include "support/report_server.h"
#include "support/test_requests.h"
#include "support/seed_school_ids.h"

namespace reportserver {
namespace {

using testing::Credentials;
using testing::Decoded;
using testing::WithMembers;

// The administrator's login in the seeded school. The deletion test sends it as "Brookfield" to
// show that case does not matter.
constexpr const char* kAdmin = "brookfield";
constexpr const char* kAdminPassword = "Brookfield#Office1";
using seed::kTutor;
using seed::kTutorPassword;
using seed::kBrennan;
using seed::kBrennanPassword;

// GoogleTest makes a new fixture for each test, so a test may change the school freely without
// affecting the next. Within one test the steps build on each other and their order matters.
class UploadCommandsTest : public ::testing::Test {
 protected:
  // Loads the seed afresh. A failed assertion here keeps the test body from running on an empty
  // school.
  void SetUp() override {
    std::string error;
    auto loaded = LoadSchool(SeedSchoolFolder(), settings.constants, &error);
    ASSERT_TRUE(loaded) << error;
    school = std::move(*loaded);
  }

  // Sends a command through RunCommand with the login's credentials, so sign-in and the
  // dispatcher's checks are exercised together with the handler. It returns the status, which is
  // "ok" or the refusal's text.
  std::string RunAs(std::string_view login, std::string_view password, std::string_view command,
                    const Json& members = Json::object()) {
    // The whole reply is kept for tests that look beyond the status.
    last = RunCommand(command, WithMembers(Credentials(login, password), members), school, settings).reply;
    return last.value("status", "");
  }
  std::string Admin(std::string_view command, const Json& members) {
    return RunAs(kAdmin, kAdminPassword, command, members);
  }

  CommandSettings settings;
  School school;
  Json last;
};

// Follows one pupil from addition through change and loss of form to deletion, with the refusals
// for teachers who lack the right bit.
TEST_F(UploadCommandsTest, PupilUploadsFollowTheTeachersRights) {
  // The values have the wire form: names encoded, numbers as digit texts, and "NULL" for no date
  // of birth.
  const Json pupil = {{"upn", "N1"},     {"proper", EncodeServerValue("Zed")}, {"forename", EncodeServerValue("Zoë")},
                      {"surname", EncodeServerValue("Ng")}, {"dob", "NULL"}, {"gender", "2"}, {"form", "3"},
                      {"copies", "1"}};
  // The tutor may edit pupils but not add or delete them, so this upload without 'old' is refused
  // while the later one with 'old' passes.
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "uploadstudent", pupil), kRefusedRights);
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "uploadstudent", {{"old", "1"}, {"upn", "X"}}), kRefusedRights);
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "deletestudent", {{"old", "1"}}), kRefusedRights);

  // Both stamps must be read before the upload, as they are compared with the later ones below.
  const std::string studentsStamp = school.stamps["students"];
  const std::string detailsStamp = school.details_stamp;
  EXPECT_EQ(Admin("uploadstudent", pupil), "ok");
  // The id the new pupil receives; the steps below depend on it.
  const Json* added = school.FindRecord("students", 31);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Decoded((*added)["forename"]), "Zoë");
  EXPECT_EQ((*added)["dob"], "");
  // Compared with a number, because the text "2" is converted on its way into the record.
  EXPECT_EQ((*added)["gender"], 2);
  // Not part of the request, so it comes from the defaults of a new record.
  EXPECT_EQ((*added)["customer_id"], 4172);
  EXPECT_GT(school.stamps["students"], studentsStamp);
  EXPECT_GT(school.details_stamp, detailsStamp);  // the details carry the stamp

  // A change keeps the members it does not name.
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "uploadstudent", {{"old", "31"}, {"dob", "2013-01-02 00:00:00"}}), "ok");
  EXPECT_EQ((*school.FindRecord("students", 31))["dob"], "2013-01-02 00:00:00");
  EXPECT_EQ(Decoded((*school.FindRecord("students", 31))["surname"]), "Ng");
  // Fails as an encoded text, and the pupil keeps the earlier forename.
  EXPECT_EQ(Admin("uploadstudent", {{"old", "31"}, {"forename", "not base64!"}}), kRefusedBody);
  EXPECT_EQ(Admin("uploadstudent", {{"old", "99"}}), "The record could not be found.");

  EXPECT_EQ(Admin("markinactive", {{"form", "3"}}), "ok");
  EXPECT_EQ((*school.FindRecord("students", 31))["form_id"], 0);
  // Pupil 1 is in another form, which shows that the first request was limited to form 3.
  EXPECT_NE((*school.FindRecord("students", 1))["form_id"], 0);
  // Form 0 stands for every form.
  EXPECT_EQ(Admin("markinactive", {{"form", "0"}}), "ok");
  EXPECT_EQ((*school.FindRecord("students", 1))["form_id"], 0);
  EXPECT_EQ(Admin("deletestudent", {{"old", "31"}}), "ok");
  EXPECT_EQ(school.FindRecord("students", 31), nullptr);
}

TEST_F(UploadCommandsTest, TeachersChangeOnlyTheirOwnRecordAndNotTheirRights) {
  // Without 'new' the request applies to the teacher's own record.
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "updateuser", {{"favourites", EncodeServerValue("T\tHistory")}}), "ok");
  EXPECT_EQ(Decoded((*school.FindRecord("users", 5))["favourites"]), "T\tHistory");
  // The record is Brennan's own, but "students" holds rights and is refused.
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "updateuser", {{"new", "tbrennan"}, {"students", "7"}}), kRefusedRights);
  // Here the member would be allowed, but the record belongs to another teacher.
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "updateuser", {{"new", "hwright"}, {"fullname", "eA"}}), kRefusedRights);
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "createuser", {{"new", "x"}, {"pass", "y"}}), kRefusedRights);

  // The capitals differ from the stored login, so this also checks that the comparison ignores
  // case.
  EXPECT_EQ(Admin("updateuser", {{"new", "tbrennan"}, {"user", "HWright"}}), "That username is already in use.");
  // Changes the login, so from here on the old one no longer names this teacher.
  EXPECT_EQ(Admin("updateuser", {{"new", "tbrennan"}, {"user", "tombrennan"}, {"students", "3"}}), "ok");
  EXPECT_EQ((*school.FindRecord("users", 5))["login"], "tombrennan");
  EXPECT_EQ((*school.FindRecord("users", 5))["students"], 3);

  // The client sends a digest and not the password, so the test computes it with the same
  // constants that sign-in uses.
  EXPECT_EQ(Admin("createuser", {{"new", "sjones"}, {"pass", DigestPassword(settings.constants, "pw 1")},
                                 {"fullname", EncodeServerValue("Sam Jones")}, {"access", "8A|*"}}),
            "ok");
  // A successful sign-in shows that the digest was stored under the new user's id.
  EXPECT_EQ(RunAs("sjones", "pw 1", "getforms"), "ok");
  EXPECT_EQ(Admin("createuser", {{"new", "SJones"}, {"pass", "x"}}), "That username is already in use.");
  EXPECT_EQ(Admin("deleteuser", {{"old", "Brookfield"}}), "You cannot delete the Administrator teacher.");
  EXPECT_EQ(Admin("deleteuser", {{"old", "sjones"}}), "ok");
  // The login is refused because both the record and its digest have gone.
  EXPECT_EQ(RunAs("sjones", "pw 1", "getforms"), kRefusedLogin);
}

TEST_F(UploadCommandsTest, AdministratorsListsAndImages) {
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "uploadform", {{"name", "9Z"}}), kRefusedRights);
  EXPECT_EQ(Admin("uploadform", {{"name", "9Z"}, {"year", "9"}, {"profile1", "2"}}), "ok");
  // A reference into the list, so it may be used only until another form is added or removed.
  const Json& form = school.List("forms").back();
  EXPECT_EQ(form["name"], "9Z");
  EXPECT_EQ(form["profile1_id"], 2);
  // Negative ids belong to the official subjects; the refusal comes before any search, so no such
  // record has to exist.
  EXPECT_EQ(Admin("uploadsubject", {{"old", "-4"}, {"name", "x"}}), "Official subjects cannot be changed here.");
  EXPECT_EQ(Admin("deletesubject", {{"old", "-4"}}), "Official subjects cannot be changed here.");
  EXPECT_EQ(Admin("uploadreport", {{"old", "1"}, {"name", "!Autumn"}, {"layout", "1"}}), "ok");
  EXPECT_EQ((*school.FindRecord("reports", 1))["layout_id"], 1);

  const std::string graphic = "iVBORw0KGgo=";
  // The checksum sent does not match the graphic's text.
  EXPECT_EQ(Admin("uploadimage", {{"name", "a"}, {"graphic", graphic}, {"crc", "5"}}),
            "The image was damaged on its way, please try again.");
  // The checksum is right this time, so the refusal can come only from the missing right to edit
  // pupils.
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "uploadimage",
                  {{"name", "a"}, {"graphic", graphic}, {"crc", std::to_string(TextChecksum(graphic))}}),
            kRefusedRights);
  // The tutor's right to edit pupils is enough to add a portrait without being the administrator.
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "uploadimage",
                  {{"name", "Portrait"}, {"graphic", graphic}, {"crc", std::to_string(TextChecksum(graphic))},
                   {"imagetype", "3"}}),
            "ok");
  EXPECT_EQ(school.List("images").back()["imagetype_id"], 3);
}

TEST_F(UploadCommandsTest, DocumentsAreChangedOrAddedOncePerPupilAndPeriod) {
  // Counted beforehand to show that the upload changes the existing document instead of adding a
  // second one.
  const size_t documents = school.List("documents").size();
  // The report period's record carries a stamp for its documents, which has to rise when one of
  // them changes.
  const std::string periodStamp = (*school.FindRecord("reports", 2))["documents"];
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "updatedocument",
                  {{"report", "2"}, {"student", "3"}, {"attended", "77"}, {"app1", "A*"}}),
            "ok");
  EXPECT_EQ(school.List("documents").size(), documents);
  EXPECT_GT((*school.FindRecord("reports", 2))["documents"].get<std::string>(), periodStamp);
  const auto& list = school.List("documents");
  const auto it = std::find_if(list.begin(), list.end(),
                               [](const Json& d) { return d["report_id"] == 2 && d["student_id"] == 3; });
  ASSERT_NE(it, list.end());
  EXPECT_EQ((*it)["attended"], 77);
  EXPECT_EQ((*it)["app1"], "A*");
  // The id of Brennan, who sent the change.
  EXPECT_EQ((*it)["last_id"], 5);
  // Period 9 does not exist, so no document is added for it.
  EXPECT_EQ(RunAs(kBrennan, kBrennanPassword, "updatedocument", {{"report", "9"}, {"student", "3"}}),
            "The record could not be found.");
}

TEST_F(UploadCommandsTest, SchoolDetailsKeepTheSettingsLinesNotSent) {
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "updatedetails", {{"name", EncodeServerValue("x")}}), kRefusedRights);
  const std::string before = school.details_stamp;
  // Mixes the kinds in one request: an encoded text, a number, settings lines and a date.
  EXPECT_EQ(Admin("updatedetails", {{"telephone", EncodeServerValue("01632 960000")},
                                    {"head", "3"},
                                    {"vars", "top=150\rnewkey=1\r"},
                                    {"gdprbackup", "2025-01-02 03:04:05"}}),
            "ok");
  EXPECT_GT(school.details_stamp, before);
  EXPECT_EQ(Decoded(school.details["telephone"]), "01632 960000");
  EXPECT_EQ(school.details["headteacher"], 3);
  EXPECT_EQ(school.details["gdprbackup"], "2025-01-02 03:04:05");
  const std::string variables = school.details["variables"];
  // Searching backwards from position 0 tests the start of the text: "top" has its new value in
  // its old place, and "bottom", which was not sent, still follows it.
  EXPECT_EQ(variables.rfind("top=150\rbottom=200\r", 0), 0u);
  // The '\r' in front shows that the new key starts a line of its own after the stored ones.
  EXPECT_NE(variables.find("\rnewkey=1\r"), std::string::npos);
}

TEST_F(UploadCommandsTest, ReferralsAreReadByTeachersAndChangedByTheAdministrator) {
  // Set directly on the school and without an account, so that the reply's empty text for a
  // missing member can be checked.
  school.referrer = {{"name", EncodeServerValue("Office")}, {"code", "BRK-1"}};
  school.List("referrals").push_back({{"id", 1}, {"state_id", 2}});
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "getreferrals"), "ok");
  EXPECT_EQ(Decoded(last["name"]), "Office");
  EXPECT_EQ(last["code"], "BRK-1");
  EXPECT_EQ(last["account"], "");
  EXPECT_EQ(last["referrals"].size(), 1u);
  // Teachers may read the referrals, but changing the referrer is left to the administrator.
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "updatereferral", {{"name", EncodeServerValue("x")}}), kRefusedRights);
  EXPECT_EQ(Admin("updatereferral", {{"account", EncodeServerValue("PTA")}}), "ok");
  EXPECT_EQ(Decoded(school.referrer["account"]), "PTA");
  // The name was not sent with the account, so it must have stayed.
  EXPECT_EQ(Decoded(school.referrer["name"]), "Office");
}

}  // namespace
}  // namespace reportserver
