// A GDPR restore of the school's own file after other teachers changed the
// school on the server, with each request of the restore failing in turn in
// each way a server fails one: HTTP 503 on every try, the connection dropped
// on every try, a download answered "ok" without its list, a change answered
// "ok" and not carried out, a change carried out whose answer is lost. The administrator drives the program; the
// server's own records are the witness. After every run:
//
// - each record the server holds is as it was before the run or as the file
//   has it (never an older value written back, never deleted, never held
//   twice);
// - each pupil keeps the UPN it had: no pupil's data goes onto another;
// - each text is enciphered exactly when the school says so;
// - the closing message counts the records of the file the server does not
//   hold as the file has them ("Completed importing GDPR data." for none).
//
// The clean run's requests, read from the server's log, give the table's
// rows. The default run plays a shortened table, one row or two for each
// kind of request and failure; VELTRANO_FULL_FAULT_TABLE=1 plays every row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/json_values.h"
#include "core/records.h"
#include "exchange/changing_requests.h"
#include "exchange/program/gdpr_admin_driving.h"
#include "files/offline_cache.h"
#include "server/list_fixture.h"
#include "server/login.h"
#include "support/protocol_values.h"
#include "support/report_server.h"
#include "support/school.h"
#include "writing/placeholders.h"

namespace gdpr_restore_faults {
namespace {

namespace fs = std::filesystem;
using reportserver::Json;
using Records = std::map<std::string, std::vector<Json>>;

// How the server fails the request of a row.
enum class Failure { kStatus503, kDropped, kOkWithoutList, kOkNotCarriedOut, kLostAnswer };

const char* FailureName(Failure failure) {
  switch (failure) {
    case Failure::kStatus503: return "HTTP 503 on every try";
    case Failure::kDropped: return "dropped on every try";
    case Failure::kOkWithoutList: return "ok without its list";
    case Failure::kOkNotCarriedOut: return "ok, not carried out";
    case Failure::kLostAnswer: return "carried out, no answer";
  }
  return "?";
}

reportserver::Fault FailureFault(Failure failure) {
  switch (failure) {
    case Failure::kStatus503: return reportserver::Fault::Status(503);
    case Failure::kDropped: return reportserver::Fault::Drop();
    case Failure::kOkWithoutList: return reportserver::Fault::BareOk();
    case Failure::kOkNotCarriedOut: return reportserver::Fault::Unkept();
    case Failure::kLostAnswer: return reportserver::Fault::LostAnswer();
  }
  return reportserver::Fault::Status(503);
}

// A request of the restore: its command, and how many requests of that
// command the run sent before it.
struct RunRequest {
  std::string command;
  int before = 0;
};

struct Row {
  RunRequest request;
  Failure failure;
  std::string Name() const {
    return request.command + " #" + std::to_string(request.before + 1) + ", " + FailureName(failure);
  }
};

// The requests of a run in the order sent, each try of a request once.
std::vector<RunRequest> RequestsOfRun(const std::vector<reportserver::LoggedRequest>& log) {
  std::vector<RunRequest> requests;
  std::map<std::string, int> sent;
  for (const reportserver::LoggedRequest& r : log) requests.push_back({r.command, sent[r.command]++});
  return requests;
}

long long HeldId(const Json& record, const char* key = "id") {
  if (!record.contains(key)) return 0;
  const Json& v = record.at(key);
  if (v.is_number()) return v.get<long long>();
  return v.is_string() && !v.get<std::string>().empty() ? std::stoll(v.get<std::string>()) : 0;
}

// A member of a record ("details": the school details) as the user reads
// it: an encoded text decoded, a number as its digits; a text enciphered for
// the school stays as it is.
std::string HeldValue(std::string_view list, const Json& record, const char* key) {
  if (!record.contains(key)) return {};
  const Json& v = record.at(key);
  if (!v.is_string()) return v.dump();
  const std::string text = v.get<std::string>();
  if (text.starts_with("~")) return text;
  const auto& fields = list == "details" ? reportserver::DetailsFields() : reportserver::ListFields(list);
  for (const reportserver::FieldSpec& field : fields)
    if (field.name == key && field.kind == reportserver::FieldKind::Encoded)
      return reportserver::DecodeServerValue(text).value_or(text);
  return text;
}

// The lines of a text of CR-ended lines, without the empty ones and the
// empty grade scales (which the program writes too).
std::vector<std::string> HeldLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text + "\r") {
    if (c != '\r' && c != '\n') {
      line.push_back(c);
    } else {
      if (!line.empty() && !line.ends_with("=")) lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

// One record by the members the restore brings back, ids of other records
// given by the names that find them.
using Fields = std::map<std::string, std::string>;

// The school as the restore is judged: per list, the records by the key the
// restore finds them by (a key held twice has two).
struct Picture {
  std::map<std::string, std::map<std::string, std::vector<Fields>>> lists;
  std::map<long long, std::string> upns;     // each pupil's UPN by id
  std::map<long long, std::string> bodies;   // each text's body as held, by id
  bool enciphers = false;                    // the school's setting for texts
};

// The settings keys of the details compared: those of the file's text (the
// program writes the whole text, other keys at its defaults).
Picture MakePicture(const Records& all, const std::set<std::string>& settingKeys) {
  const auto ids = [&all](const char* list, auto name) {
    std::map<long long, std::string> names;
    for (const Json& r : all.at(list)) names[HeldId(r)] = name(r);
    return names;
  };
  const auto forms = ids("forms", [](const Json& r) { return HeldValue("forms", r, "name"); });
  const auto layouts = ids("profiles", [](const Json& r) { return core::DecodeHtmlEntities(HeldValue("profiles", r, "name")); });
  const auto images =
      ids("images", [](const Json& r) { return HeldValue("images", r, "name") + "|" + HeldValue("images", r, "crc"); });
  const auto users = ids("users", [](const Json& r) { return HeldValue("users", r, "login"); });
  const auto reports = ids("reports", [](const Json& r) { return HeldValue("reports", r, "name"); });
  const auto subjects = ids("subjects", [](const Json& r) { return HeldValue("subjects", r, "name"); });
  const auto pupils = ids("students", [](const Json& r) { return HeldValue("students", r, "upn"); });
  const auto named = [](const std::map<long long, std::string>& names, const Json& r, const char* key) {
    const long long id = HeldId(r, key);
    if (id == 0) return std::string();
    const auto found = names.find(id);
    return found != names.end() ? found->second : "#" + std::to_string(id);
  };

  Picture p;
  const auto take = [&p](const char* list, const std::string& key, const Json& r, std::vector<const char*> members,
                         std::vector<std::pair<const char*, std::string>> more) {
    Fields f;
    for (const char* m : members) f[m] = HeldValue(list, r, m);
    for (auto& [m, v] : more) f[m] = std::move(v);
    p.lists[list][key].push_back(std::move(f));
  };
  for (const Json& r : all.at("users")) {
    const std::string access = HeldValue("users", r, "access");
    take("users", HeldValue("users", r, "login"), r,
         {"fullname", "email", "subjects", "students", "censor", "favourites", "spelling", "banks", "groups"},
         {{"access", access.substr(0, access.find('|'))},  // the restore sends the current part alone
          {"form", named(forms, r, "form_id")},
          {"image", named(images, r, "image_id")}});
  }
  for (const Json& r : all.at("subjects"))
    take("subjects", HeldValue("subjects", r, "name") + "|" + HeldValue("subjects", r, "bank"), r, {}, {});
  for (const Json& r : all.at("images"))
    take("images", images.at(HeldId(r)), r, {"imagetype_id", "resizex", "resizey", "offsetx", "offsety"}, {});
  for (const Json& r : all.at("profiles"))
    take("profiles", layouts.at(HeldId(r)), r, {"orientation"},
         {{"sectionlist", core::DecodeHtmlEntities(HeldValue("profiles", r, "sectionlist"))}});
  for (const Json& r : all.at("forms"))
    take("forms", forms.at(HeldId(r)), r, {"year", "matched"},
         {{"layout", named(layouts, r, "profile_id")},
          {"layout1", named(layouts, r, "profile1_id")},
          {"layout2", named(layouts, r, "profile2_id")},
          {"next", named(forms, r, "next_id")},
          {"image", named(images, r, "image_id")}});
  for (const Json& r : all.at("reports")) take("reports", reports.at(HeldId(r)), r, {"layout_id"}, {});
  for (const Json& r : all.at("details")) {
    std::string settings, grades;
    for (const std::string& line : HeldLines(HeldValue("details", r, "variables")))
      if (settingKeys.contains(line.substr(0, line.find('=')))) settings += line + "; ";
    for (const std::string& line : HeldLines(HeldValue("details", r, "grades"))) grades += line + "; ";
    take("details", "details", r,
         {"name", "address", "telephone", "website", "email", "alert", "sessions", "encrypt", "encrypt2", "actions",
          "banks", "vsubjects"},
         {{"settings", settings},
          {"grades", grades},
          {"image", named(images, r, "image")},
          {"headteacher", named(users, r, "headteacher")},
          {"deputyhead", named(users, r, "deputyhead")},
          {"report", named(reports, r, "report")}});
    p.enciphers = HeldId(r, "encrypt2") != 0;
  }
  for (const Json& r : all.at("students")) {
    p.upns[HeldId(r)] = HeldValue("students", r, "upn");
    take("students", HeldValue("students", r, "upn"), r,
         {"knownas", "forename", "surname", "dob", "gender", "year_id", "email", "copies"},
         {{"form", named(forms, r, "form_id")},
          {"layout", named(layouts, r, "profile_id")},
          {"image", named(images, r, "image_id")}});
  }
  for (const Json& r : all.at("documents"))
    take("documents", named(reports, r, "report_id") + "|" + named(pupils, r, "student_id"), r,
         {"state_id", "attended", "late", "unauthorised", "total", "app1", "app2", "app3", "app4"},
         {{"form", named(forms, r, "form_id")}, {"layout", named(layouts, r, "profile_id")}});
  for (const Json& r : all.at("paragraphs")) {
    const std::string subject = named(subjects, r, "subject_id");
    const std::string body = HeldValue("paragraphs", r, "body");
    p.bodies[HeldId(r)] = r.value("body", "");
    // The words as a report shows them: the file holds them so, the account may not.
    take("paragraphs", named(reports, r, "report_id") + "|" + named(pupils, r, "student_id") + "|" + subject, r,
         {"state_id", "assessment_id", "assesstext", "words", "grade", "scaler"},
         {{"body", body.starts_with("~") ? body
                                         : core::FillSubjectPlaceholder(writing::StripReviewMarkers(body), subject)}});
  }
  return p;
}

std::string Describe(const Fields& held, const Fields* file) {
  std::string text;
  for (const auto& [member, value] : held) {
    if (file != nullptr && file->contains(member) && file->at(member) == value) continue;
    text += " " + member + "='" + value.substr(0, 60) + "'";
    if (file != nullptr && file->contains(member)) text += " (file '" + file->at(member).substr(0, 60) + "')";
  }
  return text;
}

// What a run left wrong, and how many records of the file the server does
// not hold as the file has them.
struct Judgement {
  std::vector<std::string> faults;
  int differing = 0;
  std::vector<std::string> differ;  // those records, and how
};

Judgement Judge(const Picture& file, const Picture& before, const Picture& after) {
  Judgement j;
  const auto held = [](const Picture& p, const std::string& list, const std::string& key) {
    const auto l = p.lists.find(list);
    if (l == p.lists.end()) return static_cast<const std::vector<Fields>*>(nullptr);
    const auto k = l->second.find(key);
    return k == l->second.end() ? nullptr : &k->second;
  };
  const auto among = [](const std::vector<Fields>* records, const Fields& f) {
    return records != nullptr && std::find(records->begin(), records->end(), f) != records->end();
  };
  for (const auto& [list, records] : after.lists) {
    for (const auto& [key, now] : records) {
      if (now.size() > 1) j.faults.push_back(list + " " + key + ": held " + std::to_string(now.size()) + " times");
      const std::vector<Fields>* was = held(before, list, key);
      const std::vector<Fields>* filed = held(file, list, key);
      for (const Fields& f : now) {
        if (among(was, f) || among(filed, f)) continue;
        // The details go in parts, a request each, and a form in two passes (its next form
        // once every form has its id): each member is as before or as the file has it. A
        // record so left part-way still differs from the file and is counted below.
        if ((list == "details" || list == "forms") && was != nullptr && filed != nullptr &&
            std::all_of(f.begin(), f.end(), [&](const auto& member) {
              return was->front().at(member.first) == member.second || filed->front().at(member.first) == member.second;
            }))
          continue;
        j.faults.push_back(list + " " + key + ": neither as before the run nor as the file has it:" +
                           Describe(f, filed != nullptr ? &filed->front() : was != nullptr ? &was->front() : nullptr));
      }
    }
  }
  for (const auto& [list, records] : before.lists)
    for (const auto& [key, was] : records)
      if (held(after, list, key) == nullptr) j.faults.push_back(list + " " + key + ": gone from the server");
  for (const auto& [list, records] : file.lists)
    for (const auto& [key, filed] : records) {
      const std::vector<Fields>* now = held(after, list, key);
      if (now != nullptr && *now == filed) continue;
      ++j.differing;
      j.differ.push_back(list + " " + key + (now == nullptr ? std::string(": missing") : ":" + Describe(now->front(), &filed.front())));
    }
  for (const auto& [id, upn] : before.upns) {
    const auto now = after.upns.find(id);
    if (now != after.upns.end() && now->second != upn)
      j.faults.push_back("pupil " + std::to_string(id) + " of UPN " + upn + " now holds UPN " + now->second);
  }
  // Every text, also one the run did not send: a restore sends again a text
  // stored in the other form (a plain text under 20 bytes stays plain).
  for (const auto& [id, body] : after.bodies) {
    const bool shortPlain =
        !body.starts_with("~") && reportserver::DecodeServerValue(body).value_or(body).size() < 20;
    if (!shortPlain && body.starts_with("~") != after.enciphers)
      j.faults.push_back("text " + std::to_string(id) + " stored " + (body.starts_with("~") ? "enciphered" : "plain") +
                         " while the school's setting says " + (after.enciphers ? "enciphered" : "plain"));
  }
  return j;
}

// The count of the closing message: 0 for "Completed importing GDPR data.",
// N for "... with N failures", nullopt for a message without a count (a run
// that stopped and says so, claiming nothing), -1 for no closing message.
std::optional<int> ClosingCount(const std::string& message) {
  if (message.empty()) return -1;
  std::smatch m;
  if (std::regex_search(message, m, std::regex(R"(GDPR data with (\d+) failure)"))) return std::stoi(m[1]);
  if (message.find("Completed importing GDPR data.") != std::string::npos) return 0;
  return std::nullopt;
}

// One run of the restore.
struct RunResult {
  Records before, after;
  std::vector<reportserver::LoggedRequest> requests;
  std::string closing;  // the closing message, "" when none showed
};

class GdprRestoreFaults : public exchange_test::GdprAdminTest {
 protected:
  void SetUp() override {
    GdprAdminTest::SetUp();
    if (HasFatalFailure()) return;
    if (fullTable_ && std::getenv("VELTRANO_FULL_FAULT_TABLE") == nullptr)
      GTEST_SKIP() << "the full table runs with VELTRANO_FULL_FAULT_TABLE=1";
    // A subject and an image that nothing uses, beside the sample school's:
    // others take them off, and the restore has them alone to bring back.
    const Json logo = server_.Record("images", 1);
    drama_ = server_.AddRecord("subjects", {{"name", "Drama"}, {"bank", "Drama"}});
    banner_ = server_.AddRecord("images", {{"name", "Sports day banner"},
                                           {"graphic", logo.value("graphic", "")},
                                           {"imagetype_id", 1}});
    ASSERT_GT(drama_, 0);
    ASSERT_GT(banner_, 0);
    SignInAfresh();
    const fs::path folder = data_ / "exports";
    fs::create_directories(folder);
    Export(folder / "brookfield");
    ASSERT_TRUE(messages_.Saw("Completed exporting GDPR data."));
    file_ = folder / "brookfield.gdpr";
    ASSERT_TRUE(fs::exists(file_));
    server_.Mutate([this](reportserver::School& school) { made_ = school; });
    const Records made = AllRecords();
    for (const std::string& line : HeldLines(HeldValue("details", made.at("details").front(), "variables")))
      settingKeys_.insert(line.substr(0, line.find('=')));
    file_picture_ = MakePicture(made, settingKeys_);
  }

  // The administrator signs in on a computer that holds no copies of the
  // school's lists yet (the server's school may have gone back in time).
  void SignInAfresh() {
    plat::test::CancelRunLater();
    SignOut();
    core::FinishOfflineCopies();
    fs::remove_all(server::SchoolFolderFor(server_test::kAccount));
    StartOfProgram();
    StartOfListsRun();
    SignIn();
    Start();
    messages_.Start();
  }

  // Others' work since the file was made, in every list the restore brings
  // back: changed records and records taken off the school (a document and
  // a text of the current period among them, which the administrator's
  // program downloaded at its sign-in).
  void OthersChange() {
    constexpr long long kAmelia = 1, kJake = 9, kTracker = 3, kForm7A = 1, kForm7B = 2, kBrennan = 5, kAutumn = 1;
    constexpr long long kZarasSummer = 40, kIslasSummer = 33, kAmeliasEnglish = 1, kOlliesEnglish = 4;
    ASSERT_TRUE(server_.EditRecord("profiles", kTracker, {{"sectionlist", "1:3,1:0,1,4:6,1,4,0,0,,0,0:7,1"}}));
    ASSERT_TRUE(server_.EditRecord("forms", kForm7B, {{"matched", "Seven B"}}));
    // 7A is sent twice: its match in the first pass, its next form in the second.
    ASSERT_TRUE(server_.EditRecord("forms", kForm7A, {{"next_id", 0}, {"matched", "Seven A"}}));
    ASSERT_TRUE(server_.EditRecord("users", kBrennan, {{"fullname", "Tom Brennan-Hale"}}));
    ASSERT_TRUE(server_.EditRecord("reports", kAutumn, {{"layout_id", 1}}));
    ASSERT_TRUE(server_.EditDetails({{"telephone", "01632 960999"}}));
    ASSERT_TRUE(server_.EditDetails({{"grades", {"1Effort=1,2,3,4", "1Attainment=A*,A,B,C,D,E",
                                                 "0Homework=Always,Usually,Sometimes,Rarely"}}}));
    ASSERT_TRUE(server_.EditRecord("students", kAmelia, {{"surname", "Hartley-Moss"}}));
    ASSERT_TRUE(server_.EditRecord("documents", kZarasSummer, {{"attended", 12}}));
    ASSERT_TRUE(server_.EditRecord("paragraphs", kAmeliasEnglish, {{"body", "Written over on another computer."}}));
    DeleteOnServer("subjects", drama_);
    DeleteOnServer("images", banner_);
    DeleteOnServer("students", kJake);
    DeleteOnServer("documents", kIslasSummer);
    DeleteOnServer("paragraphs", kOlliesEnglish);
  }

  // The school as the file was made, the administrator signed in anew, the
  // others' changes, then the restore with the row's failure.
  RunResult Run(const std::optional<Row>& row) {
    RunResult result;
    server_.ClearFaults();
    server_.Mutate([this](reportserver::School& school) {
      const std::time_t clock = school.clock;  // stamps only move on
      school = made_;
      school.clock = std::max(clock, made_.clock);
    });
    SignInAfresh();
    OthersChange();
    result.before = AllRecords();
    server_.ClearRequests();
    if (row) server_.AddFault(row->request.command, FailureFault(row->failure).Skip(row->request.before).EveryTry());
    const std::size_t shown = messages_.texts.size();
    Import(file_);
    server_.ClearFaults();
    result.after = AllRecords();
    result.requests = server_.Requests();
    for (std::size_t i = shown; i < messages_.texts.size(); ++i)
      if (messages_.texts[i].find("GDPR") != std::string::npos) result.closing = messages_.texts[i];
    return result;
  }

  // What is wrong after a run, "" for nothing.
  std::string Check(const RunResult& run) {
    const Judgement j =
        Judge(file_picture_, MakePicture(run.before, settingKeys_), MakePicture(run.after, settingKeys_));
    std::vector<std::string> faults = j.faults;
    const std::optional<int> count = ClosingCount(run.closing);
    if (count == -1) {
      faults.push_back("no closing message");
    } else if (count && *count != j.differing) {
      std::string which;
      for (const std::string& d : j.differ) which += "\n      " + d;
      faults.push_back("the closing message counts " + std::to_string(*count) + " while " +
                       std::to_string(j.differing) + " records of the file differ from it:" + which);
    }
    std::string text;
    for (const std::string& f : faults) text += "\n    " + f;
    if (!text.empty()) text += "\n    closing message: " + run.closing.substr(0, run.closing.find('\r'));
    return text;
  }

  // The clean run's requests, and the rows of a table.
  std::vector<RunRequest> CleanRun() {
    const RunResult clean = Run(std::nullopt);
    const std::string wrong = Check(clean);
    EXPECT_TRUE(wrong.empty()) << "the run without a failure:" << wrong;
    EXPECT_EQ(clean.closing.substr(0, clean.closing.find('\r')), "Completed importing GDPR data.");
    std::vector<RunRequest> requests = RequestsOfRun(clean.requests);
    EXPECT_GT(std::count_if(requests.begin(), requests.end(),
                            [](const RunRequest& r) { return exchange_test::ChangesRecords(r.command); }),
              10);
    return requests;
  }
  static std::vector<Failure> FailuresOf(const RunRequest& request) {
    return exchange_test::ChangesRecords(request.command)
               ? std::vector<Failure>{Failure::kStatus503, Failure::kDropped, Failure::kOkNotCarriedOut,
                                      Failure::kLostAnswer}
               : std::vector<Failure>{Failure::kStatus503, Failure::kDropped, Failure::kOkWithoutList};
  }

  // Plays the rows; each row that leaves something wrong is a failure that says what.
  void Play(const std::vector<Row>& rows) {
    int wrong = 0;
    for (const Row& row : rows) {
      const std::string faults = Check(Run(row));
      if (faults.empty()) continue;
      ++wrong;
      ADD_FAILURE() << row.Name() << ":" << faults;
    }
    std::cout << rows.size() << " rows played, " << wrong << " left something wrong\n";
  }

  // Every row of the table whose failure is one of `failures`, of the
  // requests from `first` (a part of the run) to before `last`.
  void PlayFullTable(std::set<Failure> failures, double first, double last) {
    const std::vector<RunRequest> requests = CleanRun();
    std::vector<Row> rows;
    const auto from = static_cast<std::size_t>(first * static_cast<double>(requests.size()));
    const auto to = static_cast<std::size_t>(last * static_cast<double>(requests.size()));
    for (std::size_t i = from; i < to; ++i)
      for (Failure f : FailuresOf(requests[i]))
        if (failures.contains(f)) rows.push_back({requests[i], f});
    Play(rows);
  }

  // A row of the shortened table: the first (or, with last, the last)
  // request of a command.
  static Row Pick(const std::vector<RunRequest>& requests, const std::string& command, Failure failure,
                  int occurrence = 0) {
    int seen = 0;
    for (const RunRequest& r : requests)
      if (r.command == command && seen++ == occurrence) return {r, failure};
    ADD_FAILURE() << "the clean run sent no " << command << " #" << occurrence + 1;
    return {{command, occurrence}, failure};
  }

  bool fullTable_ = false;  // played only when asked for
  long long drama_ = 0, banner_ = 0;
  fs::path file_;
  reportserver::School made_;
  std::set<std::string> settingKeys_;
  Picture file_picture_;
};

// The shortened table, in two halves that run side by side: the lists later
// steps depend on, the school details and the per-period downloads failing
// each way; each kind of change not carried out, refused or cut off.
TEST_F(GdprRestoreFaults, DownloadsFailingEachWayLeaveTheServerAsBeforeOrAsTheFileAndCountedTruly) {
  const std::vector<RunRequest> requests = CleanRun();
  Play({Pick(requests, "getdetails", Failure::kOkWithoutList, 1),
        Pick(requests, "getstudents", Failure::kStatus503),
        Pick(requests, "getstudents", Failure::kOkWithoutList),
        Pick(requests, "getforms", Failure::kStatus503, 1),
        Pick(requests, "getdocuments", Failure::kDropped),
        Pick(requests, "getparagraphs", Failure::kOkWithoutList)});
}

TEST_F(GdprRestoreFaults, ChangesFailingEachWayLeaveTheServerAsBeforeOrAsTheFileAndCountedTruly) {
  const std::vector<RunRequest> requests = CleanRun();
  Play({Pick(requests, "uploadstudent", Failure::kOkNotCarriedOut),
        Pick(requests, "uploadform", Failure::kDropped),
        Pick(requests, "updateuser", Failure::kStatus503),
        Pick(requests, "updatedetails", Failure::kOkNotCarriedOut),
        Pick(requests, "updatedocument", Failure::kOkNotCarriedOut),
        Pick(requests, "saveparagraph", Failure::kOkNotCarriedOut),
        Pick(requests, "saveparagraph", Failure::kDropped)});
}

// A change the server carried out but whose answer never came, for every
// kind of change the run sends: the list read after sending shows it
// restored, so it is not counted (and a change not carried out still is).
TEST_F(GdprRestoreFaults, AChangeCarriedOutWhoseAnswerIsLostIsCountedOnlyWhereItDiffers) {
  const std::vector<RunRequest> requests = CleanRun();
  std::vector<Row> rows;
  std::set<std::string> commands;
  for (const RunRequest& r : requests)
    if (exchange_test::ChangesRecords(r.command) && commands.insert(r.command).second)
      rows.push_back({r, Failure::kLostAnswer});
  EXPECT_GE(commands.size(), 8u);
  Play(rows);
}

// The full table, in parts that run side by side: every request of the
// clean run failing each way it can fail.
class GdprRestoreFullFaultTable : public GdprRestoreFaults {
 protected:
  GdprRestoreFullFaultTable() { fullTable_ = true; }
};

TEST_F(GdprRestoreFullFaultTable, Status503FirstHalf) { PlayFullTable({Failure::kStatus503}, 0, 0.5); }
TEST_F(GdprRestoreFullFaultTable, Status503SecondHalf) { PlayFullTable({Failure::kStatus503}, 0.5, 1); }
TEST_F(GdprRestoreFullFaultTable, DroppedFirstHalf) { PlayFullTable({Failure::kDropped}, 0, 0.5); }
TEST_F(GdprRestoreFullFaultTable, DroppedSecondHalf) { PlayFullTable({Failure::kDropped}, 0.5, 1); }
TEST_F(GdprRestoreFullFaultTable, OkButNothingFirstHalf) {
  PlayFullTable({Failure::kOkWithoutList, Failure::kOkNotCarriedOut}, 0, 0.5);
}
TEST_F(GdprRestoreFullFaultTable, OkButNothingSecondHalf) {
  PlayFullTable({Failure::kOkWithoutList, Failure::kOkNotCarriedOut}, 0.5, 1);
}
TEST_F(GdprRestoreFullFaultTable, LostAnswers) { PlayFullTable({Failure::kLostAnswer}, 0, 1); }

}  // namespace
}  // namespace gdpr_restore_faults
