// The GDPR data file's round trip in the program as it is joined together:
// the sample school's administrator exports the school from the Backup menu
// of a local report server, the program ends, and the administrator of a
// second, empty account on another local report server signs in and imports
// that same file from the Advanced menu. The second server's records then
// hold every list and report text of the first, with ids of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/data_folder_choice.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/ids.h"
#include "core/json_values.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "exchange/changing_requests.h"
#include "exchange/gdpr_file.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_reader.h"
#include "exchange/program/gdpr_admin_driving.h"
#include "exchange/ids.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_readers.h"
#include "server/server_globals.h"
#include "support/protocol_values.h"
#include "support/report_server.h"
#include "support/school.h"
#include "writing/placeholders.h"

namespace {

namespace fs = std::filesystem;
using reportserver::Json;

constexpr const char* kSecondAccount = "ashgrove";

// A member of a record of a list ("details": the school details) as the
// user reads it: an encoded text decoded, a number as its digits.
std::string TripValue(std::string_view list, const Json& record, const char* key) {
  if (!record.contains(key)) return {};
  const Json& v = record.at(key);
  if (!v.is_string()) return v.dump();
  const std::string text = v.get<std::string>();
  const auto& fields = list == "details" ? reportserver::DetailsFields() : reportserver::ListFields(list);
  for (const reportserver::FieldSpec& field : fields)
    if (field.name == key && field.kind == reportserver::FieldKind::Encoded)
      return reportserver::DecodeServerValue(text).value_or(text);
  return text;
}
long long TripId(const Json& record, const char* key = "id") {
  const Json& v = record.at(key);
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>();
}
// A name as the program shows it (a layout's name may hold HTML entities).
std::string TripName(const Json& record) { return core::DecodeHtmlEntities(record.value("name", "")); }

// The first server's id of a record to the second server's id of the same record.
using TripIds = std::map<long long, long long>;

class GdprRoundTrip : public exchange_test::GdprAdminTest {
 protected:
  void TearDown() override {
    GdprAdminTest::TearDown();
    second_.Stop();
  }

  // The administrator exports the sample school into data_/exports as
  // "brookfield"; `file` is the export's file (run under
  // ASSERT_NO_FATAL_FAILURE).
  void ExportTheSchool(fs::path* file) {
    const fs::path folder = data_ / "exports";
    fs::create_directories(folder);
    Export(folder / "brookfield");
    ASSERT_TRUE(messages_.Saw("Completed exporting GDPR data."));
    *file = folder / "brookfield.gdpr";
    ASSERT_TRUE(fs::exists(*file));
  }

  // The school's own file restored into its account: the import completes,
  // sends no change, and every record of the school stays as it was.
  void ExpectRestoreChangesNothing(const fs::path& file) {
    const auto before = AllRecords();
    server_.ClearRequests();
    Import(file);
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), std::vector<std::string>{});
    const auto after = AllRecords();
    for (const auto& [list, kept] : before) EXPECT_EQ(after.at(list), kept) << list;
  }

  // Matches the records of one list on both servers by `key`: every record of
  // the first has one of the second, a new one (the second account's own
  // administrator apart), and the members `same` read alike.
  TripIds Match(const char* list, const std::function<std::string(const Json&)>& key, std::vector<const char*> same,
                std::vector<std::pair<const char*, const TripIds*>> mapped = {}) {
    TripIds ids;
    const std::vector<Json> first = server_.Records(list), second = second_.Records(list);
    EXPECT_EQ(second.size(), first.size()) << list;
    std::map<std::string, const Json*> byKey;
    for (const Json& r : second) byKey[key(r)] = &r;
    for (const Json& from : first) {
      const std::string k = key(from);
      const auto found = byKey.find(k);
      if (found == byKey.end()) {
        ADD_FAILURE() << list << " " << k << " did not come over";
        continue;
      }
      const Json& to = *found->second;
      ids[TripId(from)] = TripId(to);
      for (const char* member : same)
        EXPECT_EQ(TripValue(list, to, member), TripValue(list, from, member)) << list << " " << k << " " << member;
      for (const auto& [member, map] : mapped) {
        const long long old = TripId(from, member);
        const long long now = TripId(to, member);
        if (old == 0) {
          EXPECT_EQ(now, 0) << list << " " << k << " " << member;
        } else if (!map->contains(old)) {
          ADD_FAILURE() << list << " " << k << " " << member << " " << old << " has no record of the second";
        } else {
          EXPECT_EQ(now, map->at(old)) << list << " " << k << " " << member;
        }
      }
    }
    return ids;
  }
  // Two section lists read alike section by section and field by field: a
  // field is the same, or a subject id of the first school that became the id
  // of the same subject in the second account (0 for a subject the first
  // school no longer has).
  static void ExpectSameSections(const std::string& first, const std::string& second, const TripIds& subjects,
                                 const std::string& layout) {
    const auto split = [](const std::string& text, char at) {
      std::vector<std::string> parts(1);
      for (char c : text) {
        if (c == at) {
          parts.emplace_back();
        } else {
          parts.back().push_back(c);
        }
      }
      return parts;
    };
    const std::vector<std::string> from = split(first, ':'), to = split(second, ':');
    ASSERT_EQ(to.size(), from.size()) << layout << "\n" << first << "\n" << second;
    for (std::size_t i = 0; i < from.size(); ++i) {
      const std::vector<std::string> a = split(from[i], ','), b = split(to[i], ',');
      ASSERT_EQ(b.size(), a.size()) << layout << ": " << from[i] << " became " << to[i];
      for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] == b[k]) continue;
        const bool number = !a[k].empty() && a[k].find_first_not_of("-0123456789") == std::string::npos;
        const auto mapped = number ? subjects.find(std::stoll(a[k])) : subjects.end();
        const std::string want = mapped != subjects.end() ? std::to_string(mapped->second) : number ? "0" : a[k];
        EXPECT_EQ(b[k], want) << layout << ": " << from[i] << " became " << to[i];
      }
    }
  }
  // The lines of a text of lines, the empty ones (and empty grade scales) left out.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\r") {
      if (c != '\r') {
        line.push_back(c);
        continue;
      }
      if (!line.empty() && line != "0=") lines.push_back(line);
      line.clear();
    }
    return lines;
  }

  // The AI service's key and organisation lines of the details' settings text.
  static std::vector<std::string> AiLines(const Json& details) {
    std::vector<std::string> lines;
    const std::string text = details.value("variables", "");
    for (const char* key : {"openaikey=", "openaiorg="})
      if (const std::size_t at = text.find(key); at != std::string::npos)
        lines.push_back(text.substr(at, text.find('\r', at) - at));
    return lines;
  }

  reportserver::ReportServer second_;
};

TEST_F(GdprRoundTrip, TheSampleSchoolExportedIntoAnEmptyAccountComesOverWhole) {
  // The first school: the sample school's administrator exports it.
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));

  // The second school: an empty account on another server (the connection
  // settings point at it, as they pointed at the first), whose administrator
  // signs in once the program has ended and started again.
  reportserver::ServerOptions options = reportserver::SeedSchoolOptions();
  options.empty_account = kSecondAccount;
  options.cert_dir = data_ / "certificates";
  std::string error;
  ASSERT_TRUE(second_.Start(options, &error)) << error;
  core::Connection.ServerAddress = second_.BaseUrl();
  core::Connection.CaFile = second_.CaFile().string();
  plat::test::CancelRunLater();
  SignInAgain(kSecondAccount, kSecondAccount, server_test::kAdminPassword);
  Start();
  messages_.Start();
  ASSERT_EQ(core::AccountCode, kSecondAccount);
  const std::size_t firstRequests = server_.Requests().size();
  Json ownDetails;
  second_.Mutate([&ownDetails](reportserver::School& school) { ownDetails = school.details; });
  const std::vector<std::string> ownAiLines = AiLines(ownDetails);
  ASSERT_EQ(ownAiLines.size(), 2u);

  Import(file);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);
  EXPECT_TRUE(importLog_.empty()) << ::testing::PrintToString(importLog_);
  EXPECT_FALSE(Shown(exchange::ids::kGdprImportWindow));
  EXPECT_EQ(server_.Requests().size(), firstRequests);  // the first school is not touched

  // Images by name.
  const TripIds images =
      Match("images", TripName, {"crc", "graphic", "imagetype_id", "offsetx", "offsety", "resizex", "resizey"});
  // Subjects by the name the import gives them: added, or the one the
  // account has built in (its own id, below 0).
  const auto subjectKey = [](std::string_view name) {
    std::string key = core::ToLowerText(core::TrimBlanks(name));
    while (key.starts_with("!")) key.erase(0, 1);
    return key;
  };
  std::map<std::string, long long> accountSubjects;
  for (const core::SubjectRecord& s : core::SubjectList) accountSubjects[subjectKey(s.name)] = s.id;
  TripIds subjects;
  std::map<long long, std::string> subjectNames, firstSubjectNames;  // the schools' ids never meet
  for (const Json& s : server_.Records("subjects")) {
    const std::string name =
        exchange::NormaliseImportSubject(TripName(s), TripValue("subjects", s, "bank"), 0, 0).record.name;
    const auto found = accountSubjects.find(subjectKey(name));
    if (found == accountSubjects.end()) {
      ADD_FAILURE() << "subject " << name << " did not come over";
      continue;
    }
    subjects[TripId(s)] = found->second;
    subjectNames[TripId(s)] = subjectNames[found->second] = name;
    firstSubjectNames[TripId(s)] = TripName(s);
    if (found->second > 0) EXPECT_FALSE(second_.Record("subjects", found->second).empty()) << name;
  }
  EXPECT_FALSE(second_.Records("subjects").empty());
  // Layouts: the flag as the program reads it; the section lists alike with
  // the subject ids mapped.
  const TripIds layouts = Match("profiles", TripName, {"orientation"});
  for (const Json& from : server_.Records("profiles")) {
    if (!layouts.contains(TripId(from))) continue;
    const Json to = second_.Record("profiles", layouts.at(TripId(from)));
    const std::string list = core::DecodeHtmlEntities(TripValue("profiles", from, "sectionlist"));
    const long long advanced = TripId(from, "advanced");
    EXPECT_EQ(TripId(to, "advanced"), advanced >= 98 ? server::DecideAdvancedFlag(list) : advanced) << TripName(from);
    ExpectSameSections(list, TripValue("profiles", to, "sectionlist"), subjects, TripName(from));
  }
  // Forms: their layouts and image mapped; the next form in a second pass.
  const TripIds forms =
      Match("forms", TripName, {"year", "matched"},
            {{"profile_id", &layouts}, {"profile1_id", &layouts}, {"profile2_id", &layouts}, {"image_id", &images}});
  Match("forms", TripName, {}, {{"next_id", &forms}});
  // Teachers: by login, the exporting administrator onto this account's own.
  const auto login = [](const Json& u) {
    const std::string name = TripValue("users", u, "login");
    return name == server_test::kAdmin || name == kSecondAccount ? std::string("(administrator)") : name;
  };
  const TripIds users =
      Match("users", login,
            {"fullname", "access", "subjects", "students", "censor", "favourites", "spelling", "banks", "groups"},
            {{"form_id", &forms}, {"image_id", &images}});
  std::map<std::string, std::string> emails;
  for (const Json& u : server_.Records("users")) emails[login(u)] = TripValue("users", u, "email");
  for (const Json& u : second_.Records("users")) {
    if (login(u) == "(administrator)") {
      EXPECT_EQ(TripValue("users", u, "email"), "office@ashgrove.example.org");  // the account's own address stays
      continue;
    }
    EXPECT_GT(TripId(u), 500) << login(u);
    EXPECT_EQ(TripValue("users", u, "email"), emails[login(u)]) << login(u);
  }
  // Report periods, students (by UPN) and their documents (by period and student).
  const TripIds reports = Match("reports", TripName, {"layout_id"});
  const TripIds students = Match("students", [](const Json& s) { return TripValue("students", s, "upn"); },
                                 {"knownas", "forename", "surname", "dob", "gender", "year_id", "email", "copies"},
                                 {{"form_id", &forms}, {"profile_id", &layouts}, {"image_id", &images}});
  std::map<long long, std::string> reportNames, upns;
  for (const auto* server : {&server_, &second_}) {
    for (const Json& r : server->Records("reports")) reportNames[TripId(r)] = TripName(r);
    for (const Json& s : server->Records("students")) upns[TripId(s)] = TripValue("students", s, "upn");
  }
  // (The two servers' ids never meet: the second numbers its new records from 501.)
  const auto documentKey = [&](const Json& d) {
    return reportNames[TripId(d, "report_id")] + "|" + upns[TripId(d, "student_id")];
  };
  const TripIds documents =
      Match("documents", documentKey,
            // ('updatedocument' carries no year: the server gives it.)
            {"state_id", "attended", "late", "unauthorised", "total", "app1", "app2", "app3", "app4"},
            {{"form_id", &forms}, {"profile_id", &layouts}});
  // Report texts: by period, student and subject, with the same words.
  const TripIds texts =
      Match("paragraphs",
            [&](const Json& p) {
              return reportNames[TripId(p, "report_id")] + "|" + upns[TripId(p, "student_id")] + "|" +
                     subjectNames[TripId(p, "subject_id")];
            },
            {"grade", "assesstext", "state_id", "assessment_id", "scaler"}, {{"document_id", &documents}});
  for (const Json& from : server_.Records("paragraphs")) {
    if (!texts.contains(TripId(from))) continue;
    const Json to = second_.Record("paragraphs", texts.at(TripId(from)));
    // The words as the program shows them: review marks gone, [subject] filled in.
    const std::string body = writing::StripReviewMarkers(TripValue("paragraphs", from, "body"));
    EXPECT_EQ(TripValue("paragraphs", to, "body"),
              core::FillSubjectPlaceholder(body, firstSubjectNames[TripId(from, "subject_id")]))
        << TripId(from);
  }
  // Every list came over with new ids.
  for (const TripIds* map : {&images, &layouts, &forms, &reports, &students, &documents, &texts})
    for (const auto& [old, now] : *map) EXPECT_GT(now, 500) << old;
  EXPECT_FALSE(texts.empty());
  EXPECT_EQ(users.size(), server_.Records("users").size());

  // The school details: the statement banks, grades and the like the same,
  // the ids they hold mapped, the account's own key for its AI service kept.
  Json firstDetails, secondDetails;
  server_.Mutate([&firstDetails](reportserver::School& school) { firstDetails = school.details; });
  second_.Mutate([&secondDetails](reportserver::School& school) { secondDetails = school.details; });
  for (const auto& [member, value] : firstDetails.items()) {
    static const std::set<std::string> mappedOrOwn = {"report",    "headteacher", "deputyhead",  "image",
                                                      "variables", "gdprbackup",  "schoolupdate"};
    if (mappedOrOwn.contains(member)) continue;
    if (member == "grades") {  // the program writes every scale, the empty ones too
      EXPECT_EQ(Lines(TripValue("details", secondDetails, "grades")),
                Lines(TripValue("details", firstDetails, "grades")));
      continue;
    }
    EXPECT_EQ(TripValue("details", secondDetails, member.c_str()), TripValue("details", firstDetails, member.c_str()))
        << member;
  }
  // Every line of the first school's settings text is in the second's (which
  // the program writes whole), the AI service's key and organisation apart.
  const std::vector<std::string> secondSettings = Lines(secondDetails.value("variables", ""));
  for (const std::string& line : Lines(firstDetails.value("variables", "")))
    if (!line.starts_with("openaikey=") && !line.starts_with("openaiorg="))
      EXPECT_NE(std::find(secondSettings.begin(), secondSettings.end(), line), secondSettings.end()) << line;
  EXPECT_EQ(AiLines(secondDetails), ownAiLines);
  EXPECT_EQ(TripId(secondDetails, "headteacher"), users.at(TripId(firstDetails, "headteacher")));
  EXPECT_EQ(TripId(secondDetails, "deputyhead"), users.at(TripId(firstDetails, "deputyhead")));
  EXPECT_EQ(TripId(secondDetails, "image"), images.at(TripId(firstDetails, "image")));
  EXPECT_EQ(TripId(secondDetails, "report"), reports.at(TripId(firstDetails, "report")));
}

// A school restores its own file into its own account: every record it
// holds is already there, so nothing is sent and nothing changes. The
// school's GDPR contact was named anew on the server after the export (by
// another administrator), which the import does not send: the program then
// holds the details as the server does, not the file's older ones, so that
// nothing saved from them later writes the older contact back.
TEST_F(GdprRoundTrip, TheSchoolsOwnFileRestoredIntoItsOwnAccountChangesNothing) {
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  messages_.Start();
  const std::string named = "Dev Mistry|Data protection officer";
  ASSERT_NE(core::SchoolDetails.gdprname, named);
  std::string error;
  server_.Mutate([&](reportserver::School& school) {
    EXPECT_TRUE(reportserver::ApplyPlainDetails(Json{{"gdprname", named}}, school.details, &error)) << error;
  });
  ExpectRestoreChangesNothing(file);
  EXPECT_EQ(core::SchoolDetails.gdprname, named);
}

// The account code and username reach the program in any case: in
// capitals from the command line ("-licence", "-username"), as typed at the
// log-in. The administrator's own file restored into her own account sends
// nothing and changes nothing, whichever way she signed in: the server
// holds her record as the file has it.
TEST_F(GdprRoundTrip, TheSchoolsOwnFileRestoresUnchangedWhateverCaseTheAccountCodeCameIn) {
  const mainwindow::CommandLineValues commandLine =
      mainwindow::ReadCommandLine({"-licence", server_test::kAccount, "-username", server_test::kAdmin, "-password",
                                   server_test::kAdminPassword},
                                  {});
  ASSERT_TRUE(commandLine.accountCode.has_value() && commandLine.username.has_value());
  const struct {
    const char* name;
    std::string account, login;
  } cases[] = {
      {"from the command line", *commandLine.accountCode, *commandLine.username},
      {"typed with a capital", "Brookfield", "Brookfield"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::test::CancelRunLater();
    SignInAgain(c.account, c.login, server_test::kAdminPassword);
    Start();
    messages_.Start();
    ASSERT_EQ(core::AccountCode, c.account);
    fs::remove(data_ / "exports" / "brookfield.gdpr");
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
    messages_.Start();
    ExpectRestoreChangesNothing(file);
  }
}

// The school changes after its administrator signed in (the details, the
// e-mail settings and a record of every list the file holds, as other
// computers change them): the export's full download reads each list from
// the server again, so the file holds the changes, its restore sends
// nothing, and the details in the file are the new ones.
TEST_F(GdprRoundTrip, TheFileHoldsTheSchoolAsTheServerHoldsItWhenExportedAndItsRestoreSendsNothing) {
  ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 960777"},
                                   {"variables", {{"smtpserver", "mail.changed.example"}, {"smtpport", "2525"}}}}));
  const std::pair<const char*, Json> changes[] = {
      {"users", {{"fullname", "Patricia Morgan-Reid"}}}, {"forms", {{"matched", "7 Alpha|Seven A"}}},
      {"profiles", {{"name", "Lower school, revised"}}}, {"students", {{"surname", "Hartley-Moss"}}},
      {"subjects", {{"name", "English Language"}}},      {"reports", {{"name", "Autumn term, revised"}}},
      {"images", {{"name", "Crest, revised"}}}};
  for (const auto& [list, values] : changes) {
    const std::vector<Json> records = server_.Records(list);
    ASSERT_FALSE(records.empty()) << list;
    ASSERT_TRUE(server_.EditRecord(list, TripId(records.back()), values)) << list;
  }

  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  std::string error;
  const auto archive = exchange::GdprArchive::OpenFile(file, &error);
  ASSERT_TRUE(archive.has_value()) << error;
  const exchange::JsonEntry details = exchange::ReadJsonEntry(*archive, "getdetails.json");
  ASSERT_EQ(details.state, exchange::JsonEntryState::kRead);
  EXPECT_EQ(TripValue("details", details.document, "telephone"), "01632 960777");
  EXPECT_NE(details.document.value("variables", "").find("smtpport=2525\r"), std::string::npos);

  messages_.Start();
  ExpectRestoreChangesNothing(file);
}

// Others change the school on the server after its administrator signed
// in: the restore of the school's own file compares each list with the
// server's as it is when the list's step starts, not with the lists of the
// sign-in, and brings back what the file holds, sending only what differs.
TEST_F(GdprRoundTrip, TheSchoolsOwnFileRestoresWhatOthersChangedSinceTheSignIn) {
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  const auto before = AllRecords();
  // Amelia's surname and one of her texts change, Jake leaves, Ollie is
  // entered anew under his UPN (as "Olly", in another form; his date of
  // birth the same: another one would make him another child).
  constexpr long long kAmelia = 1, kOllie = 2, kJake = 9, kAmeliasText = 1, kHead = 2, kForm7A = 1;
  ASSERT_EQ(TripValue("students", server_.Record("students", kOllie), "upn"), "K823100000074");
  ASSERT_FALSE(server_.Record("students", kJake).empty());
  ASSERT_EQ(TripId(server_.Record("paragraphs", kAmeliasText), "student_id"), kAmelia);

  // Ollie is taken off the school before the administrator signs in again.
  DeleteOnServer("students", kOllie);
  plat::test::CancelRunLater();
  SignInAgain(server_test::kAccount, server_test::kAdmin, server_test::kAdminPassword);
  Start();
  messages_.Start();
  // Then, on other teachers' computers:
  ASSERT_TRUE(server_.EditRecord("students", kAmelia, {{"surname", "Hartley-Moss"}}));
  ASSERT_TRUE(server_.EditRecord("users", kHead, {{"fullname", "Patricia Morgan-Reid"}}));
  ASSERT_TRUE(server_.EditRecord("forms", kForm7A, {{"matched", "7 Alpha|Seven A"}}));
  ASSERT_TRUE(server_.EditRecord("paragraphs", kAmeliasText, {{"body", "Written over on another computer."}}));
  DeleteOnServer("students", kJake);
  ASSERT_GT(server_.AddRecord("students", {{"upn", "K823100000074"}, {"knownas", "Olly"}, {"forename", "Oliver"},
                                           {"surname", "Nwosu"}, {"dob", "2012-07-21"}, {"gender", 0},
                                           {"form_id", 3}}),
            0);
  server_.ClearRequests();

  Import(file);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);

  // Sent: the form, the teacher, Amelia's change, Jake again, Ollie over
  // the pupil entered anew with his UPN (the same person: his names), and Jake's and Ollie's documents and texts
  // with Amelia's text.
  const auto countOf = [&before](const char* list, std::initializer_list<long long> students) {
    return std::count_if(before.at(list).begin(), before.at(list).end(), [&](const Json& r) {
      return std::find(students.begin(), students.end(), TripId(r, "student_id")) != students.end();
    });
  };
  std::vector<std::string> expected = {"uploadform", "updateuser", "uploadstudent", "uploadstudent", "uploadstudent"};
  expected.insert(expected.end(), countOf("documents", {kOllie, kJake}), "updatedocument");
  expected.insert(expected.end(), countOf("paragraphs", {kOllie, kJake}) + 1, "saveparagraph");
  EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()), expected);

  // The lists the restore changed back are as the file holds them, the
  // stamps (a period's 'documents' too) and the sign-in's own members apart.
  const auto after = AllRecords();
  const auto kept = [](Json record) {
    for (const char* member : {"updated_on", "created_on", "documents", "weblogincount", "weblastlogin", "sysuser",
                               "sysos", "sysname", "sysdesk", "version"})
      record.erase(member);
    return record;
  };
  for (const char* list : {"users", "forms", "profiles", "subjects", "reports", "images", "details"}) {
    ASSERT_EQ(after.at(list).size(), before.at(list).size()) << list;
    for (std::size_t i = 0; i < before.at(list).size(); ++i)
      EXPECT_EQ(kept(after.at(list)[i]), kept(before.at(list)[i])) << list;
  }
  // One pupil for each UPN of the file, as the file has them.
  std::map<long long, std::string> upnBefore, upnAfter;
  for (const Json& s : before.at("students")) upnBefore[TripId(s)] = TripValue("students", s, "upn");
  std::map<std::string, const Json*> byUpn;
  for (const Json& s : after.at("students")) {
    upnAfter[TripId(s)] = TripValue("students", s, "upn");
    EXPECT_TRUE(byUpn.emplace(upnAfter[TripId(s)], &s).second) << "two pupils of UPN " << upnAfter[TripId(s)];
  }
  ASSERT_EQ(byUpn.size(), before.at("students").size());
  for (const Json& from : before.at("students")) {
    const std::string upn = upnBefore[TripId(from)];
    ASSERT_TRUE(byUpn.contains(upn)) << upn;
    for (const char* member : {"knownas", "forename", "surname", "dob", "gender", "form_id", "profile_id", "year_id",
                               "image_id", "email", "copies"})
      EXPECT_EQ(TripValue("students", *byUpn[upn], member), TripValue("students", from, member)) << upn << " " << member;
  }
  // Each pupil's documents and texts by period (and subject), as the file has
  // them (a text sent again reads as a report shows it); those left behind
  // by the pupils taken off the school are no one's.
  const auto keyed = [](const std::vector<Json>& records, std::map<long long, std::string>& upns, bool texts) {
    std::map<std::string, Json> byKey;
    for (const Json& r : records) {
      if (!upns.contains(TripId(r, "student_id"))) continue;
      std::string key = std::to_string(TripId(r, "report_id")) + "|" + upns[TripId(r, "student_id")];
      if (texts) key += "|" + std::to_string(TripId(r, "subject_id"));
      EXPECT_TRUE(byKey.emplace(key, r).second) << "two records for " << key;
    }
    return byKey;
  };
  const auto documentsAfter = keyed(after.at("documents"), upnAfter, false);
  for (const auto& [key, from] : keyed(before.at("documents"), upnBefore, false)) {
    ASSERT_TRUE(documentsAfter.contains(key)) << key;
    for (const char* member : {"state_id", "form_id", "profile_id", "attended", "late", "unauthorised", "total",
                               "app1", "app2", "app3", "app4"})
      EXPECT_EQ(TripValue("documents", documentsAfter.at(key), member), TripValue("documents", from, member))
          << key << " " << member;
  }
  std::map<long long, std::string> subjectNames;
  for (const Json& s : before.at("subjects")) subjectNames[TripId(s)] = TripName(s);
  const auto textsAfter = keyed(after.at("paragraphs"), upnAfter, true);
  for (const auto& [key, from] : keyed(before.at("paragraphs"), upnBefore, true)) {
    ASSERT_TRUE(textsAfter.contains(key)) << key;
    const Json& to = textsAfter.at(key);
    const std::string body = TripValue("paragraphs", from, "body");
    const std::string shown = core::FillSubjectPlaceholder(writing::StripReviewMarkers(body),
                                                           subjectNames[TripId(from, "subject_id")]);
    EXPECT_THAT(TripValue("paragraphs", to, "body"), ::testing::AnyOf(body, shown)) << key;
    for (const char* member : {"grade", "assesstext", "state_id", "assessment_id", "scaler"})
      EXPECT_EQ(TripValue("paragraphs", to, member), TripValue("paragraphs", from, member)) << key << " " << member;
  }
}

// The restore compares with the server's whole lists as they are when it
// runs: documents and texts taken off the server after the sign-in (and
// after the export had downloaded them), and again after a first restore,
// are restored both times, as the file has them.
TEST_F(GdprRoundTrip, RecordsTakenOffTheServerAreRestoredAfterTheSignInAndAfterARestore) {
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  messages_.Start();
  const auto before = AllRecords();
  // Amelia's documents of both periods and her English texts of both.
  const std::vector<long long> documents = {1, 31}, texts = {1, 5};
  const auto keyOf = [](const Json& r, bool text) {
    return std::to_string(TripId(r, "report_id")) + "_" + std::to_string(TripId(r, "student_id")) +
           (text ? "_" + std::to_string(TripId(r, "subject_id")) : "");
  };
  // By report period, pupil (and subject): a record restored has an id of its own.
  const auto takeOff = [&](const char* list, const std::vector<long long>& ids, bool text) {
    for (const Json& from : before.at(list)) {
      if (std::find(ids.begin(), ids.end(), TripId(from)) == ids.end()) continue;
      for (const Json& r : server_.Records(list))
        if (keyOf(r, text) == keyOf(from, text)) DeleteOnServer(list, TripId(r));
    }
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    takeOff("documents", documents, false);
    takeOff("paragraphs", texts, true);
    server_.ClearRequests();
    messages_.texts.clear();
    Import(file);
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);
    EXPECT_EQ(exchange_test::ChangingRequests(server_.Requests()).size(), documents.size() + texts.size());
    const auto after = AllRecords();
    for (const auto& [list, ids, text] : {std::tuple{"documents", documents, false}, std::tuple{"paragraphs", texts, true}}) {
      EXPECT_EQ(after.at(list).size(), before.at(list).size()) << list;
      for (const Json& from : before.at(list)) {
        if (std::find(ids.begin(), ids.end(), TripId(from)) == ids.end()) continue;
        const auto to = std::find_if(after.at(list).begin(), after.at(list).end(),
                                     [&](const Json& r) { return keyOf(r, text) == keyOf(from, text); });
        ASSERT_NE(to, after.at(list).end()) << list << " " << keyOf(from, text);
        for (const char* member : text ? std::vector<const char*>{"grade", "state_id", "assessment_id"}
                                       : std::vector<const char*>{"state_id", "attended", "late", "total", "form_id"})
          EXPECT_EQ(TripValue(list, *to, member), TripValue(list, from, member)) << list << " " << member;
        if (text) {
          // A text sent again reads as a report shows it.
          const std::string body = TripValue(list, from, "body");
          EXPECT_THAT(TripValue(list, *to, "body"),
                      ::testing::AnyOf(body, core::FillSubjectPlaceholder(body, "English")));
        }
      }
    }
  }
}

// A change the server answers "ok" to but does not carry out is no restore:
// after sending, each step downloads its list again and compares what it
// sent field by field; the record that is not as the file has it is crossed
// and counted, for each of the restore's change commands.
TEST_F(GdprRoundTrip, AChangeAnsweredOkButNotCarriedOutIsCountedAsNotRestored) {
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  messages_.Start();
  const auto before = AllRecords();
  struct Case {
    const char* command;
    std::function<void()> changeByOthers;
  };
  const Case cases[] = {
      {"uploadstudent", [this] { ASSERT_TRUE(server_.EditRecord("students", 1, {{"surname", "Hartley-Moss"}})); }},
      {"uploadform", [this] { ASSERT_TRUE(server_.EditRecord("forms", 1, {{"matched", "7 Alpha|Seven A"}})); }},
      {"updateuser", [this] { ASSERT_TRUE(server_.EditRecord("users", 2, {{"fullname", "Patricia Morgan-Reid"}})); }},
      {"uploadprofile", [this] { ASSERT_TRUE(server_.EditRecord("profiles", 1, {{"orientation", 1}})); }},
      {"uploadreport", [this] { ASSERT_TRUE(server_.EditRecord("reports", 1, {{"layout_id", 1}})); }},
      {"updatedetails", [this] { ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 960999"}})); }},
      {"updatedocument", [this] { ASSERT_TRUE(server_.EditRecord("documents", 1, {{"attended", 99}})); }},
      {"saveparagraph",
       [this] { ASSERT_TRUE(server_.EditRecord("paragraphs", 1, {{"body", "Written over on another computer."}})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.changeByOthers();
    server_.ClearRequests();
    server_.AddFault(c.command, reportserver::Fault::Reply(R"({"status":"ok"})").Always());
    messages_.texts.clear();
    importLog_.clear();
    Import(file);
    server_.ClearFaults();
    EXPECT_FALSE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);
    EXPECT_TRUE(messages_.Saw("Completed importing GDPR data with 1 failure."))
        << ::testing::PrintToString(importLog_);
    EXPECT_GE(server_.RequestsFor(c.command).size(), 1u);
    EXPECT_TRUE(std::any_of(importLog_.begin(), importLog_.end(), [](const std::string& line) {
      return line.starts_with("  Not as the file has it on the server after the import: ");
    })) << ::testing::PrintToString(importLog_);
  }
  // With the server carrying its changes out again, everything is as the file has it.
  messages_.texts.clear();
  Import(file);
  EXPECT_TRUE(messages_.Saw("Completed importing GDPR data.")) << ::testing::PrintToString(importLog_);
  const auto after = AllRecords();
  const auto kept = [](Json record) {
    for (const char* member : {"updated_on", "created_on", "documents", "weblogincount", "weblastlogin", "sysuser",
                               "sysos", "sysname", "sysdesk", "version", "checksum", "id", "last_id", "user_id"})
      record.erase(member);
    return record;
  };
  for (const char* list : {"users", "forms", "profiles", "students", "reports", "documents"}) {
    ASSERT_EQ(after.at(list).size(), before.at(list).size()) << list;
    for (std::size_t i = 0; i < before.at(list).size(); ++i)
      EXPECT_EQ(kept(after.at(list)[i]), kept(before.at(list)[i])) << list;
  }
  // The details' settings text is written back in the program's own order.
  EXPECT_EQ(TripValue("details", after.at("details")[0], "telephone"),
            TripValue("details", before.at("details")[0], "telephone"));
}

// The forms' second pass sends each form as the list read after the first
// pass holds it: when that list cannot be read, the run stops there, rather
// than send the forms as they were before the first pass and so undo it.
TEST_F(GdprRoundTrip, TheFormsSecondPassNeverSendsAFormOfTheListBeforeTheFirst) {
  fs::path file;
  ASSERT_NO_FATAL_FAILURE(ExportTheSchool(&file));
  messages_.Start();
  const std::string matched = TripValue("forms", server_.Record("forms", 1), "matched");
  ASSERT_NE(TripId(server_.Record("forms", 1), "next_id"), 0);
  ASSERT_TRUE(server_.EditRecord("forms", 1, {{"matched", "7 Alpha|Seven A"}, {"next_id", 0}}));
  server_.ClearRequests();
  server_.AddFault("getforms", reportserver::Fault::Delay(0));  // the step's first download
  server_.AddFault("getforms", reportserver::Fault::Status(503).Always());
  messages_.texts.clear();
  Import(file);
  server_.ClearFaults();
  EXPECT_TRUE(messages_.Saw("The GDPR import stopped before it finished")) << ::testing::PrintToString(importLog_);
  // The first pass put back the form's other names; nothing wrote them over again.
  EXPECT_EQ(TripValue("forms", server_.Record("forms", 1), "matched"), matched);
  EXPECT_EQ(server_.RequestsFor("uploadform").size(), 1u);
  const std::vector<std::string> sent = exchange_test::ChangingRequests(server_.Requests());
  EXPECT_EQ(sent, std::vector<std::string>{"uploadform"});
  EXPECT_TRUE(std::any_of(importLog_.begin(), importLog_.end(), [](const std::string& line) {
    return line.starts_with("Stopped: nothing more was sent; not run: teachers, report periods, ");
  })) << ::testing::PrintToString(importLog_);
}

}  // namespace
