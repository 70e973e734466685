// The commands of the local report server, run directly on the seeded school.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <fstream>

#include "support/commands.h"
#include "support/report_server.h"
#include "support/test_requests.h"
#include "support/seed_school_ids.h"

namespace reportserver {
namespace {

using testing::Credentials;
using testing::Decoded;
using testing::WithMembers;

// Runs the server's commands without a network, by handing JSON bodies to RunCommand and checking
// the replies and the school behind them. Each test gets its own freshly loaded school and
// settings, so it may delete documents, touch records or add releases. RunAs adds a teacher's
// credentials to the members and passes them to Run, which keeps only the reply; tests that need
// the HTTP status or the 'changed' flag call RunCommand directly. Commands change the fixture's
// school in place, so effects are read from it after the call.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = LoadSchool(SeedSchoolFolder(), settings.constants, &error);
    ASSERT_TRUE(loaded) << error;
    school = std::move(*loaded);
  }

  // Works on the fixture's school by reference, so what one command stores is seen by the next one
  // in the same test.
  Json Run(std::string_view command, const Json& body) {
    return RunCommand(command, body, school, settings).reply;
  }
  Json RunAs(std::string_view login, std::string_view password, std::string_view command,
             const Json& members = Json::object()) {
    return Run(command, WithMembers(Credentials(login, password), members));
  }

  CommandSettings settings;
  School school;
};

using seed::kTutor;
using seed::kTutorPassword;

TEST_F(CommandsTest, ValidateAcceptsTheRightPasswordOnly) {
  // Constants that differ from those in the settings: the login and password built with them are
  // right, but the check does not match.
  const ProtocolConstants other{"xxxxxxx", "yyyyyyyyyyyyyyyyyyy", "zz"};
  struct Case {
    const char* what;
    Json body;
    std::string_view status;
  };
  const Json licence = {{"licence", "brookfield"}};
  // Login and account code are compared without regard to case, the password exactly. A wrong
  // password and an unknown teacher get the same refusal, so the reply does not tell which logins
  // exist. A check that is absent counts as a bad body, one that is present but wrong as a bad
  // check.
  const Case cases[] = {
      {"right password", WithMembers(Credentials("hwright", "Blåbær-7A"), licence), "ok"},
      {"apostrophe and spaces", WithMembers(Credentials("dokafor", "O'Kafor maths 7"), licence), "ok"},
      {"login typed in capitals", WithMembers(Credentials("HWright", "Blåbær-7A"), licence), "ok"},
      {"account code in capitals", WithMembers(Credentials("hwright", "Blåbær-7A"), {{"licence", "BROOKFIELD"}}), "ok"},
      {"wrong password", WithMembers(Credentials("hwright", "blåbær-7a"), licence), kRefusedLogin},
      {"unknown teacher", WithMembers(Credentials("nobody", "Blåbær-7A"), licence), kRefusedLogin},
      {"another school", WithMembers(Credentials("hwright", "Blåbær-7A"), {{"licence", "elmwood"}}), kRefusedAccount},
      {"check of another program", WithMembers(Credentials("hwright", "Blåbær-7A", other), licence), kRefusedCheck},
      {"no check", Json{{"username", "hwright"}, {"licence", "brookfield"}}, kRefusedBody},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("validate", c.body)["status"], c.status) << c.what;
  }
}

TEST_F(CommandsTest, ValidateReplyCarriesTheLogInMembers) {
  const Json reply = RunAs(kTutor, kTutorPassword, "validate",
                           {{"licence", "brookfield"}, {"version", "1.0.0"}, {"sysuser", "helen (Helen Wright)"}});
  ASSERT_EQ(reply["status"], "ok");
  EXPECT_EQ(reply["id"], 4);
  EXPECT_EQ(reply["customer"], 4172);
  EXPECT_EQ(reply["schoolupdate"], school.details_stamp);
  EXPECT_EQ(reply["gdprdate"], "2024-09-02 09:15:00");
  // A stamp such as "2024-09-02 09:15:00" has 10 characters of date, a space and 8 of time, 19 in
  // all.
  EXPECT_EQ(reply["serverdate"].get<std::string>().size(), 19u);
  for (const char* member : {"version", "forced", "beta", "gdprbackup", "hebrew"}) EXPECT_TRUE(reply.contains(member));
  // Validating also writes to the teacher's record: it counts the log-in and keeps the 'sysuser'
  // and 'version' that were sent.
  const Json& user = *school.FindRecord("users", 4);
  EXPECT_EQ(user["weblogincount"], 1);
  EXPECT_EQ(user["sysuser"], "helen (Helen Wright)");
  EXPECT_EQ(user["version"], "1.0.0");
}

TEST_F(CommandsTest, EveryTeacherCommandChecksTheCredentials) {
  // Walking the command table means that a newly added command is tested here without a change to
  // this test, unless its access is Open.
  for (const CommandEntry& entry : CommandTable()) {
    if (entry.access == Access::Open) continue;
    // Carries members that some of the commands ask for, not all of them: 'downloaddocument' also
    // needs a student. It must still answer with the log-in refusal, so the credentials have to be
    // judged before a command's own members.
    const Json members = {{"licence", "brookfield"}, {"report", "2"}, {"image", "1"}};
    EXPECT_EQ(RunAs(kTutor, "not the password", entry.command, members)["status"], kRefusedLogin)
        << entry.command;
    Json no_check = WithMembers(Credentials(kTutor, kTutorPassword), members);
    no_check.erase("check");
    EXPECT_EQ(Run(entry.command, no_check)["status"], kRefusedBody) << entry.command;
  }
}

TEST_F(CommandsTest, ListCommandsReturnTheSeededRecordsInWireForm) {
  struct Case {
    const char* command;
    const char* list;
    size_t count;
  };
  // The counts are those of the seed files; adding a record to a seeded list means changing its
  // number here.
  for (const Case& c : {Case{"getusers", "users", 5}, Case{"getforms", "forms", 5}, Case{"getprofiles", "profiles", 5},
                        Case{"getstudents", "students", 30}, Case{"getsubjects", "subjects", 13},
                        Case{"getreports", "reports", 2}, Case{"getimages", "images", 3}}) {
    const Json reply = RunAs(kTutor, kTutorPassword, c.command);
    ASSERT_EQ(reply["status"], "ok") << c.command;
    ASSERT_EQ(reply[c.list].size(), c.count) << c.command;
    // Every member of the reader's table, in its order.
    std::vector<std::string> keys;
    // Compares order as well as names, which works only because Json keeps members in the order
    // they were added; a type that sorts its keys would fail here. The first record stands for its
    // whole list.
    for (const auto& [key, value] : reply[c.list][0].items()) keys.push_back(key);
    std::vector<std::string> expected;
    for (const FieldSpec& field : ListFields(c.list)) expected.emplace_back(field.name);
    EXPECT_EQ(keys, expected) << c.command;
  }
  const Json students = RunAs(kTutor, kTutorPassword, "getstudents")["students"];
  EXPECT_EQ(Decoded(students[0]["forename"]), "Amelia");
  // The six letters are 48 bits, which make eight characters of 6 bits each, so no padding would
  // be needed in this case.
  EXPECT_EQ(students[0]["forename"], "QW1lbGlh");  // URL-safe Base64 without padding
  EXPECT_EQ(Decoded(students[11]["surname"]), "Szabó");
  // Dates travel as plain text, unlike names, which are encoded.
  EXPECT_EQ(students[0]["dob"], "2012-06-05 00:00:00");
  EXPECT_EQ(Decoded(RunAs(kTutor, kTutorPassword, "getusers")["users"][2]["favourites"]),
            "Mathematics|[forename] has worked with great care this term.");
  const Json reports = RunAs(kTutor, kTutorPassword, "getreports")["reports"];
  EXPECT_EQ(reports[1]["layout_id"], 0);
  // The period's own 'documents' stamp agrees with the stamp of the whole "reports" list in the
  // seeded school; a changed document moves both together.
  EXPECT_EQ(reports[1]["documents"], school.stamps["reports"]);
  const Json images = RunAs(kTutor, kTutorPassword, "getimages");
  // The list leaves the picture data empty; 'downloadimage' delivers it for one image at a time.
  for (const Json& image : images["images"]) EXPECT_EQ(image["graphic"], "");
}

TEST_F(CommandsTest, SchoolDetailsCarryTheStampsAndSettings) {
  const Json details = RunAs(kTutor, kTutorPassword, "getdetails");
  ASSERT_EQ(details["status"], "ok");
  // Goes by kStampedLists, so a list added there must also appear in the reply under its own name.
  for (std::string_view list : kStampedLists) {
    EXPECT_EQ(details[std::string(list)], school.stamps[std::string(list)]) << list;
  }
  EXPECT_EQ(Decoded(details["name"]), "Brookfield Community School");
  EXPECT_EQ(Decoded(details["address"]), "12 Orchard Lane\rBrookfield\rBR4 7QT");
  EXPECT_EQ(details["report"], 2);
  const std::string variables = details["variables"];
  // With a start position of 0, rfind can match only at the beginning, so this is a test for a
  // prefix.
  EXPECT_EQ(variables.rfind("top=200\rbottom=200\r", 0), 0u);
  // The carriage returns on both sides make sure that a whole entry matches, not the tail of a
  // longer name or the start of a longer value. The text value is encoded inside the entry, while
  // the numbers above stand plain.
  EXPECT_NE(variables.find("\rsmtpserver=" + EncodeServerValue("smtp.brookfield.example.org") + "\r"), std::string::npos);
  EXPECT_NE(variables.find("\rpupil=1\rclass=0\r"), std::string::npos);
  // Sent unencoded, with a carriage return after each entry, the last one included.
  EXPECT_EQ(details["grades"], "1Effort=1,2,3,4,5\r1Attainment=A*,A,B,C,D,E\r0Homework=Always,Usually,Sometimes,Rarely\r");
  // Encoded as one piece, and here the carriage return only separates the entries: none follows
  // the last.
  EXPECT_EQ(Decoded(details["banks"]), "General|Statements for every subject\rPastoral|Form tutor comments");
}

TEST_F(CommandsTest, PeriodCommandsAnswerForTheNamedReportPeriod) {
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "getdocuments", {{"report", "2"}})["documents"].size(), 30u);
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "getdocuments", {{"report", "1"}})["documents"].size(), 30u);
  // A period that does not exist gives an empty list and no refusal; only leaving the member out
  // is refused, as the next line shows.
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "getdocuments", {{"report", "9"}})["documents"].size(), 0u);
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "getdocuments")["status"], kRefusedBody);

  const Json stats = RunAs(kTutor, kTutorPassword, "getstatus", {{"report", "2"}})["stats"];
  ASSERT_EQ(stats.size(), 11u);
  EXPECT_EQ(Decoded(stats[0]["assesstext"]), "Above expected");

  // The tutor of 7A and 7B reads the paragraphs of those forms only.
  const Json paragraphs = RunAs(kTutor, kTutorPassword, "getparagraphs", {{"report", "2"}})["paragraphs"];
  // The tutor's 10 paragraphs and the single one of the next teacher add up to the 11 that the
  // office account reads, so the forms decide what is left out.
  ASSERT_EQ(paragraphs.size(), 10u);
  EXPECT_EQ(RunAs("tbrennan", "history-is-now", "getparagraphs", {{"report", "2"}})["paragraphs"].size(), 1u);
  EXPECT_EQ(RunAs("brookfield", "Brookfield#Office1", "getparagraphs", {{"report", "2"}})["paragraphs"].size(), 11u);
  const Json& french = paragraphs[2];
  const std::string body = Decoded(french["body"]);
  EXPECT_EQ(body, "Très bien! [forename] orders a café au lait with a perfect accent.");
  // The checksum belongs to the decoded text with its accents, not to the encoded form in the
  // reply.
  EXPECT_EQ(french["checksum"], TextChecksum(body));
  // The reader fills "[subject]" from 'subject_id', so it must come first.
  std::vector<std::string> keys;
  for (const auto& [key, value] : french.items()) keys.push_back(key);
  EXPECT_LT(std::find(keys.begin(), keys.end(), "subject_id"), std::find(keys.begin(), keys.end(), "body"));
}

// A student's document with its paragraphs, for the teachers who may write
// the reports of the student's form in that period.
TEST_F(CommandsTest, DocumentDownloadsFollowTheTeachersForms) {
  const auto download = [this](std::string_view login, std::string_view password, const Json& members) {
    return RunAs(login, password, "downloaddocument", members);
  };
  // The student's document already exists, so the 'year' of 0 sent here must not reach it: the
  // reply below still has 7 as its 'year_id'.
  const Json amelia = {{"student", "1"}, {"form", "1"}, {"report", "2"}, {"profile", "4"}, {"year", "0"}};
  const Json reply = download(kTutor, kTutorPassword, amelia);
  ASSERT_EQ(reply["status"], "ok");
  EXPECT_EQ(reply["document"]["id"], 31);
  EXPECT_EQ(reply["document"]["year_id"], 7);
  EXPECT_FALSE(reply["document"].contains("year"));
  EXPECT_EQ(reply["paragraphs"].size(), 7u);
  // With 'idonly' the paragraphs are absent from the reply, which is different from an empty list.
  EXPECT_FALSE(download(kTutor, kTutorPassword, WithMembers(amelia, {{"idonly", "1"}})).contains("paragraphs"));
  EXPECT_EQ(download(kTutor, kTutorPassword, WithMembers(amelia, {{"document", "31"}}))["status"], "ok");
  // Document 31 is this student's in period 2. An id that does not fit the student is refused as
  // not found, and is not answered with the student's own document.
  EXPECT_EQ(download(kTutor, kTutorPassword, WithMembers(amelia, {{"document", "32"}}))["status"], kRefusedNotFound);
  EXPECT_EQ(download(kTutor, kTutorPassword, WithMembers(amelia, {{"student", "99"}}))["status"], kRefusedNotFound);
  EXPECT_EQ(RunAs(kTutor, kTutorPassword, "downloaddocument", {{"report", "2"}})["status"], kRefusedBody);

  struct Case {
    const char* login;
    const char* password;
    const char* student;
    const char* report;
    bool allowed;
  };
  // Rights depend on the period as well as on the teacher: the tutor is refused student 25 in
  // period 2 but allowed the same student in period 1. Each row is one combination of teacher,
  // student and period.
  const Case cases[] = {
      {"tbrennan", "history-is-now", "1", "2", false},  // 8B only
      {"tbrennan", "history-is-now", "25", "2", true},
      {"tbrennan", "history-is-now", "1", "1", false},  // past periods: 8B too
      {kTutor, kTutorPassword, "25", "2", false},
      {kTutor, kTutorPassword, "25", "1", true},        // past periods: every form
      {"pmorgan", "Head-Teacher-24", "25", "2", true},  // the head
      {"dokafor", "O'Kafor maths 7", "1", "2", true},   // the deputy
  };
  for (const Case& c : cases) {
    // Form and profile are left out on purpose: the student and the period are enough to decide
    // the rights and find the document.
    const Json answer = download(c.login, c.password, {{"student", c.student}, {"report", c.report}});
    EXPECT_EQ(answer["status"], c.allowed ? "ok" : kRefusedRights) << c.login << " " << c.student << " " << c.report;
  }

  // A student without a document in the period gets one.
  std::erase_if(school.List("documents"), [](const Json& d) { return d["report_id"] == 2 && d["student_id"] == 2; });
  // Taken before the command runs, to show at the end that creating a document moves the stamp of
  // its period.
  const std::string stamp = school.FindRecord("reports", 2)->value("documents", "");
  // Called directly because Run would drop the 'changed' flag, and a download that creates a
  // document does change the school.
  const CommandResult made = RunCommand(
      "downloaddocument", WithMembers(Credentials(kTutor, kTutorPassword), {{"student", "2"}, {"report", "2"}, {"form", "1"}, {"profile", "4"}}),
      school, settings);
  ASSERT_EQ(made.reply["status"], "ok");
  EXPECT_TRUE(made.changed);
  EXPECT_EQ(made.reply["document"]["form_id"], 1);
  EXPECT_EQ(made.reply["document"]["profile_id"], 4);
  EXPECT_EQ(made.reply["document"]["user_id"], 4);
  // The seed holds 30 documents in each of two periods, 60 in all, so a larger id shows that no
  // existing one was used again.
  EXPECT_GT(made.reply["document"]["id"].get<int>(), 60);
  // The student's paragraph is still delivered although its document was deleted above: it does
  // not vanish with the document.
  EXPECT_EQ(made.reply["paragraphs"].size(), 1u);
  EXPECT_NE(school.FindRecord("reports", 2)->value("documents", ""), stamp);
}

TEST_F(CommandsTest, DownloadImageSendsTheGraphicWithItsChecksum) {
  const Json image = RunAs(kTutor, kTutorPassword, "downloadimage", {{"image", "3"}});
  ASSERT_EQ(image["status"], "ok");
  EXPECT_EQ(image["id"], 3);
  // This checksum covers the graphic in its encoded form, as it stands in the reply, whereas a
  // paragraph's covers the decoded text.
  EXPECT_EQ(image["crc"], TextChecksum(image["graphic"].get<std::string>()));
  EXPECT_EQ(image["graphic"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u);  // a PNG
  const Json missing = RunAs(kTutor, kTutorPassword, "downloadimage", {{"image", "77"}});
  EXPECT_NE(missing["status"], "ok");
  // A refused download must not carry an 'id', or the reply could be taken for an image.
  EXPECT_FALSE(missing.contains("id"));
}

TEST_F(CommandsTest, UsernamesNeedTheAccountCodeAndItsCheck) {
  const auto& constants = settings.constants;
  // No login or password is sent, since the command serves to find the login; the check is
  // computed from the account code instead.
  const Json found = Run("getusernames", {{"licence", "brookfield"}, {"check", ComputeRequestCheck(constants, "brookfield")}});
  ASSERT_EQ(found["results"].size(), 5u);
  EXPECT_EQ(found["results"][0]["login"], "brookfield");
  EXPECT_EQ(Decoded(found["results"][3]["fullname"]), "Helen Wright");
  // The caller has not logged in, so the reply must not pass on members of the user record such as
  // this one.
  EXPECT_FALSE(found["results"][0].contains("weblastip"));

  // The check is right for the code it was computed from, so the refusal concerns the account. The
  // 'results' list must be present even in a refusal, because reading an absent member of a
  // constant Json is not allowed.
  const Json unknown = Run("getusernames", {{"licence", "elmwood"}, {"check", ComputeRequestCheck(constants, "elmwood")}});
  EXPECT_EQ(unknown["status"], kRefusedAccount);
  EXPECT_TRUE(unknown["results"].empty());
  // The reverse case: a known account code with a check that does not belong to it.
  const Json forged = Run("getusernames", {{"licence", "brookfield"}, {"check", "0000"}});
  EXPECT_EQ(forged["status"], kRefusedCheck);
  EXPECT_TRUE(forged["results"].empty());
}

TEST_F(CommandsTest, BackupPermissionIsTheAdministratorsAlone) {
  const Json admin = RunAs("brookfield", "Brookfield#Office1", "allowbackup");
  EXPECT_EQ(admin["status"], "ok");
  EXPECT_EQ(admin["allow"], 1);
  // The head may read the reports of other teachers' forms, but that does not include the
  // administrator's permission.
  const Json teacher = RunAs("pmorgan", "Head-Teacher-24", "allowbackup");
  EXPECT_EQ(teacher["status"], kRefusedRights);
  EXPECT_FALSE(teacher.contains("allow"));
}

TEST_F(CommandsTest, PackagesNeedNoCredentials) {
  const Json reply = Run("getpackages", Json::object());
  ASSERT_EQ(reply["packages"].size(), 2u);
  EXPECT_EQ(reply["packages"][0]["updated_on"], "2024-06-01 08:00:00");
}

TEST_F(CommandsTest, VersionOffersTheNewerReleases) {
  // The first flag marks a forced release and the second a beta, as the expectations below bear
  // out. The settings are passed to each command, so these releases serve both 'version' and
  // 'validate'.
  settings.releases = {{"9.9.0", false, false, {{1, "Older"}}},
                       {"10.0.0", false, false, {{1, "Spelling for Welsh"}, {4, "Printing of long names"}}},
                       {"10.1.0", true, false, {{3, "Safer saving"}}},
                       {"10.2.0", false, true, {{2, "Faster start"}}}};
  const Json plain = Run("version", {{"changes", "1"}, {"from", "9.9.0"}});
  // Versions are compared number by number: as text, "10.0.0" would come before "9.9.0" and be
  // missed. The beta 10.2.0 is not offered, because it was not asked for.
  ASSERT_EQ(plain["revisions"].size(), 2u);  // 10.0.0 sorts after 9.9.0
  EXPECT_EQ(plain["revisions"][0]["version"], "10.0.0");
  EXPECT_EQ(plain["revision"], "10.1.0");
  EXPECT_EQ(plain["forced"], 1);
  EXPECT_EQ(plain["beta"], 0);
  // Two changes of 10.0.0 and one of 10.1.0; the one of 9.9.0 is left out because the caller
  // already has that release. Each change points to its release through 'liverevision_id'.
  ASSERT_EQ(plain["changes"].size(), 3u);
  EXPECT_EQ(plain["changes"][1]["changetype_id"], 4);
  EXPECT_EQ(plain["changes"][2]["liverevision_id"], plain["revisions"][1]["id"]);

  const Json betas = Run("version", {{"beta", "1"}, {"from", "10.1.0"}});
  ASSERT_EQ(betas["revisions"].size(), 1u);
  EXPECT_EQ(betas["revision"], "10.2.0");
  EXPECT_EQ(betas["beta"], 1);
  // The changes are sent only when asked for, and this request has no 'changes' member.
  EXPECT_FALSE(betas.contains("changes"));

  const Json validate = RunAs(kTutor, kTutorPassword, "validate", {{"licence", "brookfield"}, {"version", "10.0.0"}});
  EXPECT_EQ(validate["version"], "10.1.0");
  EXPECT_EQ(validate["forced"], 1);
  const Json current = RunAs(kTutor, kTutorPassword, "validate", {{"licence", "brookfield"}, {"version", "10.1.0"}});
  // A forced release counts only for callers older than it: from 10.0.0 the update is forced, from
  // 10.1.0 it is not.
  EXPECT_EQ(current["forced"], 0);
}

TEST_F(CommandsTest, SubscribeRecordsTheSignUp) {
  const auto& constants = settings.constants;
  // The check is computed from the username exactly as it is sent, capitals included, although
  // logging in ignores case.
  Json body = {{"fullname", "Helen Wright"},      {"email", "h.wright@brookfield.example.org"},
               {"appname", "Veltrano"},            {"licence", "brookfield"},
               {"username", "HWright"},            {"check", ComputeRequestCheck(constants, "HWright")}};
  const CommandResult result = RunCommand("subscribe", body, school, settings);
  EXPECT_EQ(result.reply["status"], "ok");
  EXPECT_FALSE(result.reply["reply"].get<std::string>().empty());
  EXPECT_TRUE(result.changed);
  ASSERT_EQ(school.subscriptions.size(), 1u);
  EXPECT_EQ(school.subscriptions[0]["email"], "h.wright@brookfield.example.org");

  // An address with nothing after the @ is refused even though the check is still right.
  body["email"] = "h.wright@";
  EXPECT_NE(Run("subscribe", body)["status"], "ok");
  // The good address is restored first, so that the check is the only thing wrong with the next
  // request.
  body["email"] = "h.wright@brookfield.example.org";
  body["check"] = ComputeRequestCheck(constants, "hwright");  // computed from another spelling
  EXPECT_EQ(Run("subscribe", body)["status"], kRefusedCheck);
}

TEST_F(CommandsTest, UnknownCommandsAndUnreadableBodiesAreRefused) {
  const CommandResult unknown = RunCommand("getpayroll", Json::object(), school, settings);
  EXPECT_EQ(unknown.http_status, 404);
  EXPECT_EQ(unknown.reply["status"], kRefusedUnknown);
  // The last argument turns exceptions off, so parse returns a discarded value, and the command
  // must refuse that as a body.
  EXPECT_EQ(Run("getusers", Json::parse("not json", nullptr, false))["status"], kRefusedBody);
  // Valid JSON, but an array has no named members to read.
  EXPECT_EQ(Run("getusers", Json::array({1, 2}))["status"], kRefusedBody);
}

TEST_F(CommandsTest, ChangesMoveTheStamps) {
  // Copies, not references: Touch overwrites the school's stamp, and the old value is needed for
  // the comparison.
  const std::string students = school.stamps["students"];
  const std::string first = school.NextStamp();
  const std::string second = school.NextStamp();
  // Stamps have whole seconds and a fixed width, so comparing them as text gives their order in
  // time.
  EXPECT_LT(first, second);  // two changes within one second still differ
  EXPECT_EQ(second.size(), 19u);

  school.Touch("students", *school.FindRecord("students", 3));
  EXPECT_GT(school.stamps["students"], students);
  // Touch gives the record and its list the same stamp.
  EXPECT_EQ(school.FindRecord("students", 3)->value("updated_on", ""), school.stamps["students"]);

  const std::string reports = school.stamps["reports"];
  // A document has no effect on the stamps of its own name here: it moves the "reports" stamp and
  // the 'documents' stamp of its period, which must stay equal.
  school.Touch("documents", *school.FindRecord("documents", 40));  // a document of period 2
  EXPECT_GT(school.stamps["reports"], reports);
  EXPECT_EQ(school.FindRecord("reports", 2)->value("documents", ""), school.stamps["reports"]);
}

TEST_F(CommandsTest, SeedErrorsNameTheirPlace) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("seed-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(SeedSchoolFolder() / "school.json", folder / "school.json",
                             std::filesystem::copy_options::overwrite_existing);
  // The misspelt member is intended: the loader must report an unknown name instead of ignoring
  // it. The stream is a temporary, so the file is written out and closed at the end of this
  // statement, before LoadSchool reads it.
  std::ofstream(folder / "users.json") << R"([{"id": 1, "login": "a", "password": "p", "fullnaem": "Typo"}])";
  std::string error;
  EXPECT_FALSE(LoadSchool(folder, settings.constants, &error));
  // The message has to name the file, the record and the member, so that whoever edits the seed
  // can find the mistake.
  EXPECT_NE(error.find("users.json record 1"), std::string::npos) << error;
  EXPECT_NE(error.find("fullnaem"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace reportserver
