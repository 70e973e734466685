// The GDPR restore's pupils over a generated table: from a seed, a small
// school of namesakes, twins, a brother and sister known by one name, two
// children of one forename and birthday, and pupils with a field missing, is
// put on the local report server; a file is made from the school's own
// records with random changes (UPNs swapped, chained, moved, emptied, added,
// mistyped; a name changed, an accent, a letter case, a hyphen, apostrophe
// or decomposed letter written otherwise; a field emptied; the account's
// pupil without her UPN, or without the pupil; a child new to the account
// listed twice) and restored through the import's own run. After each: no
// account pupil holds a name, date of birth, gender, form, photo, document
// or text that the file gives another child; no child is added whom the
// account holds, nor added twice; every pupil not
// restored is named; the closing count is the number of the file's records
// the server does not hold as the file has them. A failing case prints its
// seed and its file's pupils.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/pupil_identity.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "exchange/gdpr_import_run.h"
#include "exchange/gdpr_reader.h"
#include "exchange/gdpr_zip_writer.h"
#include "exchange/program/gdpr_admin_driving.h"
#include "server/server_fixture.h"
#include "support/report_server.h"

namespace gdpr_identity_table {

namespace fs = std::filesystem;
using reportserver::Json;

constexpr long long kReport = 2;   // the period the pupils' documents and texts are in
constexpr long long kEnglish = 1;  // the subject of their texts
constexpr long long kFirstId = 1000;
constexpr long long kCopyId = 50;  // added to a pupil's id for his second listing in a file
// Schools restored in one run, side by side: each its own case.
constexpr int kSchoolsARun = 5;

long long Number(const Json& record, const char* key) {
  if (!record.contains(key)) return 0;
  const Json& v = record.at(key);
  if (v.is_string()) return v.get<std::string>().empty() ? 0 : std::stoll(v.get<std::string>());
  return v.is_number() ? v.get<long long>() : 0;
}
std::string Text(const Json& record, const char* key) {
  if (!record.contains(key)) return "";
  const Json& v = record.at(key);
  return v.is_string() ? v.get<std::string>() : v.dump();
}
std::string Plain(const Json& record, const char* key) { return core::DecodeServerValue(Text(record, key)); }

// A pupil as the school writes him (plain values).
struct Kid {
  long long id = 0;
  std::string upn, forename, knownas, surname, dob;  // dob "yyyy-mm-dd" or ""
  int gender = 0, form = 1, image = 0;
  std::string Name() const { return knownas + " " + surname; }
};

core::StudentRecord Record(const Kid& k) {
  core::StudentRecord s;
  s.id = static_cast<std::int32_t>(k.id);
  s.upn = k.upn;
  s.forename = k.forename;
  s.knownas = k.knownas;
  s.surname = k.surname;
  s.dob = k.dob.empty() ? 0 : std::stoll(k.dob.substr(0, 4) + k.dob.substr(5, 2) + k.dob.substr(8, 2));
  return s;
}

Kid KidOf(const Json& wire) {
  Kid k;
  k.id = Number(wire, "id");
  k.upn = Text(wire, "upn");
  k.forename = Plain(wire, "forename");
  k.knownas = Plain(wire, "knownas");
  k.surname = Plain(wire, "surname");
  k.dob = Text(wire, "dob");
  if (k.dob == "null" || k.dob == "NULL" || k.dob.starts_with("0000")) k.dob.clear();
  k.dob = k.dob.substr(0, 10);  // the server's "yyyy-mm-dd hh:mm:ss"
  k.gender = static_cast<int>(Number(wire, "gender"));
  k.form = static_cast<int>(Number(wire, "form_id"));
  k.image = static_cast<int>(Number(wire, "image_id"));
  return k;
}

std::string Describe(const Kid& k) {
  std::ostringstream out;
  out << k.id << " [" << k.upn << "] " << k.forename << " / " << k.knownas << " / " << k.surname << " / "
      << (k.dob.empty() ? "-" : k.dob) << " g" << k.gender << " f" << k.form << " i" << k.image;
  return out.str();
}

// The values the restore writes of a pupil: the file's, a UPN the file
// lacks leaving the account's.
bool HeldAsFileHasIt(const Kid& held, const Kid& file) {
  const std::string upn(core::TrimWhiteSpace(file.upn));
  return (upn.empty() || held.upn == upn) && held.forename == file.forename && held.knownas == file.knownas &&
         held.surname == file.surname && held.dob == file.dob && held.gender == file.gender &&
         held.form == file.form && held.image == file.image;
}

// What a document or text holds that the restore writes.
std::string DocumentValues(const Json& d) {
  std::string v;
  for (const char* key : {"state_id", "profile_id", "form_id", "attended", "late", "unauthorised", "total"})
    v += std::to_string(Number(d, key)) + ",";
  return v;
}
std::string TextValues(const Json& p) {
  return std::to_string(Number(p, "state_id")) + "," + std::to_string(Number(p, "assessment_id")) + "," +
         Plain(p, "assesstext") + "," + Plain(p, "grade") + "," + Plain(p, "body");
}

// The generated school and the file made from it.
struct Case {
  std::vector<Kid> school;        // the account's pupils as generated
  std::vector<Kid> file;          // the file's pupils
  std::set<long long> lostUpn;    // account pupils whose UPN the account lost
  std::set<long long> notInAccount;  // pupils the account lacks
  std::vector<std::string> changes;
};

class Generator {
 public:
  // slot: which of the schools restored together this one is; each has its
  // own ids, UPNs and birth years, so no child of one is a child of another.
  Generator(unsigned seed, int slot) : rng_(seed), slot_(slot) {}

  Case Make() {
    Case c;
    forenames_ = {"Amelia", "Oliver", "Isla", "Noah", "Freya", "Leo", "Ruby", "Arjun", "Maya", "Theo",
                  "Zoe", "Elias", "Hana", "Jonas", "Esme", "Felix", "Mary-Ann", "Th\xE1\xBA\xA3o"};
    surnames_ = {"Hartley", "Nwosu", "Mehta", "Kowalski", "Okafor", "Lindqvist", "Brennan", "Duarte",
                 "Haddad", "Novak", "Sato", "Ferreira", "O'Donnell", "Nguy\xE1\xBB\x85n"};
    std::shuffle(forenames_.begin(), forenames_.end(), rng_);
    std::shuffle(surnames_.begin(), surnames_.end(), rng_);
    while (c.school.size() < 6) AddGroup(c.school, Pick(6));
    c.file = c.school;
    const int changes = 1 + Pick(3);
    for (int i = 0; i < changes; ++i) Change(c);
    return c;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Forename() {
    std::string name = forenames_.back();
    forenames_.pop_back();
    return name;
  }
  std::string Surname() {
    std::string name = surnames_.back();
    surnames_.pop_back();
    return name;
  }
  std::string Dob() {
    return std::to_string(2004 + 3 * slot_ + Pick(3)) + "-0" + std::to_string(1 + Pick(9)) + "-" +
           std::to_string(10 + Pick(18));
  }
  std::string NewUpn() { return "K8240" + std::to_string(slot_) + std::to_string(1000000 + nextUpn_++); }
  Kid NewKid(std::string forename, std::string knownas, std::string surname, std::string dob) {
    Kid k;
    k.id = kFirstId + 100 * slot_ + nextId_++;
    k.upn = NewUpn();
    k.forename = std::move(forename);
    k.knownas = std::move(knownas);
    k.surname = std::move(surname);
    k.dob = std::move(dob);
    k.gender = Pick(2);
    k.form = 1 + Pick(5);
    k.image = Pick(4);
    return k;
  }

  void AddGroup(std::vector<Kid>& kids, int kind) {
    switch (kind) {
      case 0: {  // namesakes: one name, two birthdays
        const std::string f = Forename(), s = Surname();
        std::string d1 = Dob(), d2 = Dob();
        while (d2 == d1) d2 = Dob();
        kids.push_back(NewKid(f, f, s, d1));
        kids.push_back(NewKid(f, f, s, d2));
        break;
      }
      case 1: {  // twins
        const std::string s = Surname(), d = Dob(), f1 = Forename(), f2 = Forename();
        kids.push_back(NewKid(f1, f1, s, d));
        kids.push_back(NewKid(f2, f2, s, d));
        break;
      }
      case 2: {  // a brother and sister known as Alex; she at times without a legal forename
        const std::string s = Surname();
        std::string d1 = Dob(), d2 = Dob();
        while (d2 == d1) d2 = Dob();
        kids.push_back(NewKid("Alexander", "Alex", s, d1));
        kids.push_back(NewKid(Pick(2) == 0 ? "" : "Alexandra", "Alex", s, d2));
        break;
      }
      case 3: {  // one forename and birthday, two surnames
        const std::string f = Forename(), d = Dob();
        kids.push_back(NewKid(f, f, Surname(), d));
        kids.push_back(NewKid(f, f, Surname(), d));
        break;
      }
      case 4: {  // a field missing
        const std::string f = Forename();
        Kid k = NewKid(f, f, Surname(), Dob());
        switch (Pick(4)) {
          case 0: k.forename.clear(); break;
          case 1: k.surname.clear(); break;
          case 2: k.dob.clear(); break;
          default: k.upn.clear(); break;
        }
        kids.push_back(k);
        break;
      }
      default: {
        const std::string f = Forename();
        kids.push_back(NewKid(f, f, Surname(), Dob()));
      }
    }
  }

  std::size_t AnyKid(const Case& c) { return static_cast<std::size_t>(Pick(static_cast<int>(c.file.size()))); }
  // Two pupils of one family or group (next to each other) more often than not.
  std::pair<std::size_t, std::size_t> TwoKids(const Case& c) {
    const std::size_t a = AnyKid(c);
    std::size_t b = a;
    if (Pick(3) != 0) b = a + 1 < c.file.size() ? a + 1 : a - 1;
    while (b == a) b = AnyKid(c);
    return {a, b};
  }
  // A known-as name made of a name's first three letters: "Ollie".
  static std::string Shortened(const std::string& name) {
    return core::FromUtf32(core::ToUtf32(name).substr(0, 3)) + "ie";
  }
  // A name as another list writes it: a hyphen as a blank, a straight
  // apostrophe as a curly one, a Vietnamese letter decomposed; else an accent.
  std::string Accented(std::string name) {
    for (const auto& [as, other] : std::vector<std::pair<std::string, std::string>>{
             {"-", " "}, {"'", "\xE2\x80\x99"}, {"\xE1\xBA\xA3", "a\xCC\x89"}, {"\xE1\xBB\x85", "e\xCC\x82\xCC\x83"}}) {
      const std::size_t at = name.find(as);
      if (at != std::string::npos) return name.substr(0, at) + other + name.substr(at + as.size());
    }
    for (const auto& [plain, accented] : std::vector<std::pair<char, std::string>>{
             {'e', "\xC3\xAB"}, {'a', "\xC3\xA1"}, {'o', "\xC3\xB6"}, {'i', "\xC3\xAF"}, {'u', "\xC3\xBC"}}) {
      const std::size_t at = name.rfind(plain);
      if (at != std::string::npos) return name.substr(0, at) + accented + name.substr(at + 1);
    }
    return name;
  }

  void Change(Case& c) {
    if (c.file.size() < 3) return;
    const std::string upnsBefore = [&c] {
      std::string s;
      for (const Kid& k : c.file) s += k.upn + ";";
      return s;
    }();
    switch (Pick(14)) {
      case 0: {
        const auto [a, b] = TwoKids(c);
        std::swap(c.file[a].upn, c.file[b].upn);
        c.changes.push_back("the UPNs of " + std::to_string(c.file[a].id) + " and " + std::to_string(c.file[b].id) +
                            " swapped");
        break;
      }
      case 1: {
        const auto [a, b] = TwoKids(c);
        std::size_t d = AnyKid(c);
        while (d == a || d == b) d = AnyKid(c);
        c.file[a].upn = c.file[b].upn;
        c.file[b].upn = c.file[d].upn;
        c.file[d].upn = NewUpn();
        c.changes.push_back("a chain " + std::to_string(c.file[a].id) + " <- " + std::to_string(c.file[b].id) +
                            " <- " + std::to_string(c.file[d].id) + " <- new");
        break;
      }
      case 2: {
        const auto [a, b] = TwoKids(c);
        c.file[a].upn = c.file[b].upn;
        const int other = Pick(3);
        std::string what = "kept";
        if (other == 1) {
          c.file[b].upn = NewUpn();
          what = "given a new UPN";
        }
        c.changes.push_back(std::to_string(c.file[a].id) + " given the UPN of " + std::to_string(c.file[b].id) +
                            ", who is " + (other == 0 ? "left out of the file" : what));
        if (other == 0) c.file.erase(c.file.begin() + static_cast<std::ptrdiff_t>(b));
        break;
      }
      case 3: {
        const std::size_t a = AnyKid(c);
        c.file[a].upn = Pick(2) == 0 ? "" : " \t";
        c.changes.push_back("the UPN of " + std::to_string(c.file[a].id) + " emptied");
        break;
      }
      case 4: {
        const std::size_t a = AnyKid(c);
        c.file[a].upn = NewUpn();
        c.changes.push_back(std::to_string(c.file[a].id) + " given a new UPN");
        break;
      }
      case 5: {
        const std::size_t a = AnyKid(c);
        if (c.file[a].upn.empty()) break;
        char& last = c.file[a].upn.back();
        last = last == '9' ? '0' : static_cast<char>(last + 1);
        c.changes.push_back("the UPN of " + std::to_string(c.file[a].id) + " mistyped");
        break;
      }
      case 6: {
        const std::size_t a = AnyKid(c);
        if (Pick(2) == 0 && !c.file[a].surname.empty()) {
          c.file[a].surname += "-Moss";
          c.changes.push_back("the surname of " + std::to_string(c.file[a].id) + " changed");
        } else {
          c.file[a].knownas = Shortened(c.file[a].knownas);
          c.changes.push_back("the known-as name of " + std::to_string(c.file[a].id) + " changed");
        }
        break;
      }
      case 7: {
        const std::size_t a = AnyKid(c);
        c.file[a].forename = Accented(c.file[a].forename);
        c.file[a].knownas = Accented(c.file[a].knownas);
        c.file[a].surname = Accented(c.file[a].surname);
        c.changes.push_back("an accent in the names of " + std::to_string(c.file[a].id));
        break;
      }
      case 8: {
        const std::size_t a = AnyKid(c);
        c.file[a].surname = core::ToUpperText(c.file[a].surname);
        c.file[a].forename = " " + core::ToLowerText(c.file[a].forename);
        c.changes.push_back("the letter case and a blank in the names of " + std::to_string(c.file[a].id));
        break;
      }
      case 9: {
        const std::size_t a = AnyKid(c);
        const int field = Pick(3);
        (field == 0 ? c.file[a].forename : field == 1 ? c.file[a].surname : c.file[a].dob).clear();
        c.changes.push_back(std::string("the ") + (field == 0 ? "forename" : field == 1 ? "surname" : "birthday") +
                            " of " + std::to_string(c.file[a].id) + " emptied");
        break;
      }
      case 10: {
        const std::size_t a = AnyKid(c);
        c.lostUpn.insert(c.file[a].id);
        c.changes.push_back("the account's pupil " + std::to_string(c.file[a].id) + " without her UPN");
        break;
      }
      case 11: {
        const std::size_t a = AnyKid(c);
        c.notInAccount.insert(c.file[a].id);
        c.changes.push_back("the pupil " + std::to_string(c.file[a].id) + " not in the account");
        break;
      }
      case 13: {  // a child new to the account listed twice, a little otherwise
        const std::size_t a = AnyKid(c);
        if ((c.file[a].id - kFirstId) % 100 >= kCopyId) break;
        Kid copy = c.file[a];
        copy.id += kCopyId;
        const int how = Pick(3);
        if (how == 0 && !copy.surname.empty()) copy.surname += "-Moss";
        else if (how == 1) copy.dob.clear();
        else copy.knownas = Shortened(copy.knownas);
        copy.upn = Pick(2) == 0 ? "" : NewUpn();
        c.notInAccount.insert(c.file[a].id);
        c.file.push_back(copy);
        c.changes.push_back("the pupil " + std::to_string(c.file[a].id) + " not in the account, listed twice as " +
                            std::to_string(copy.id));
        break;
      }
      default: {
        const std::size_t a = AnyKid(c);
        if (c.file[a].upn.empty()) break;
        c.file[a].upn = (Pick(2) == 0 ? "\xC2\xA0" : "") + core::ToLowerText(c.file[a].upn) + "\t";
        c.changes.push_back("the UPN of " + std::to_string(c.file[a].id) + " in lower case between blanks");
        break;
      }
    }
    (void)upnsBefore;
  }

  std::mt19937 rng_;
  int slot_ = 0;
  std::vector<std::string> forenames_, surnames_;
  int nextId_ = 0;
  int nextUpn_ = 0;
};

// The import's log: each line with its mark.
struct TableLog : exchange::ImportLog {
  std::vector<std::pair<std::string, bool>> lines;  // text, crossed
  void Add(std::string_view line) override { lines.emplace_back(std::string(line), false); }
  void Mark(bool ok) override {
    if (!lines.empty()) lines.back().second = !ok;
  }
  std::string Dump() const {
    std::string text;
    for (const auto& [line, crossed] : lines) text += "\n      " + std::string(crossed ? "x " : "  ") + line;
    return text;
  }
};

class GdprIdentityTable : public exchange_test::GdprAdminTest {
 protected:
  void SetUp() override {
    GdprAdminTest::SetUp();
    if (HasFatalFailure()) return;
    server_.Mutate([this](reportserver::School& school) { seed_ = school; });
  }

  // The account's changes of the case: a pupil without his UPN, a pupil
  // (with his document and text) taken off.
  void ChangeAccount(const Case& c) {
    server_.Mutate([&c](reportserver::School& school) {
      for (Json& s : school.List("students"))
        if (c.lostUpn.contains(Number(s, "id"))) s["upn"] = "";
      std::erase_if(school.List("students"), [&c](const Json& s) { return c.notInAccount.contains(Number(s, "id")); });
      for (const char* list : {"documents", "paragraphs"})
        std::erase_if(school.List(list),
                      [&c](const Json& r) { return c.notInAccount.contains(Number(r, "student_id")); });
      for (const char* list : {"students", "documents", "paragraphs"}) school.BumpStamp(list);
    });
  }

  // The school with the case's pupils, each with a document and a text.
  void PutSchool(const Case& c) {
    server_.Mutate([this](reportserver::School& school) {
      const std::time_t clock = school.clock;
      school = seed_;
      school.clock = std::max(clock, seed_.clock);
      for (const char* list : {"students", "documents", "paragraphs"}) {
        school.List(list).clear();
        school.BumpStamp(list);
      }
    });
    for (const Kid& k : c.school) {
      if (c.notInAccount.contains(k.id)) continue;
      AddKid(k, c.lostUpn.contains(k.id));
    }
  }
  void AddKid(const Kid& k, bool withoutUpn) {
    ASSERT_EQ(server_.AddRecord("students", {{"id", k.id}, {"upn", withoutUpn ? "" : k.upn},
                                             {"forename", k.forename}, {"knownas", k.knownas},
                                             {"surname", k.surname}, {"dob", k.dob.empty() ? "" : k.dob},
                                             {"gender", k.gender}, {"form_id", k.form}, {"profile_id", 0},
                                             {"year_id", 0}, {"image_id", k.image}, {"email", ""}, {"copies", 1}}),
              k.id);
    ASSERT_GT(server_.AddRecord("documents", {{"id", k.id}, {"report_id", kReport}, {"student_id", k.id},
                                              {"form_id", k.form}, {"profile_id", 0}, {"year", 7}, {"state_id", 1},
                                              // even pupils' documents alike, so that one
                                              // compared with another child's is seen
                                              {"attended", k.id % 2 == 0 ? 150 : 100 + k.id % 1000},
                                              {"late", k.id % 2 == 0 ? 0 : k.id % 7},
                                              {"unauthorised", 1}, {"total", 200}, {"user_id", 1}, {"last_id", 1}}),
              0);
    ASSERT_GT(server_.AddRecord("paragraphs", {{"id", k.id}, {"report_id", kReport}, {"student_id", k.id},
                                               {"subject_id", kEnglish}, {"document_id", k.id}, {"state_id", 1},
                                               {"assessment_id", 2}, {"user_id", 1}, {"grade", "B"},
                                               {"assesstext", "Expected"},
                                               {"body", "The report of pupil " + std::to_string(k.id) + "."}}),
              0);
  }

  // The file: the school's own records as the server holds them with the
  // case's pupils; the documents and texts of a pupil the file lacks go too.
  gdpr_test::GdprEntries FileOf(const Case& c) {
    std::map<long long, const Kid*> inFile;
    for (const Kid& k : c.file) inFile[k.id] = &k;
    // Made from the school as generated (the UPN the account lost, the pupil it lacks, still in it).
    const auto wire = [](const Kid& w) {
      return Json{{"id", w.id}, {"upn", w.upn}, {"forename", core::EncodeServerValue(w.forename)},
                  {"knownas", core::EncodeServerValue(w.knownas)}, {"surname", core::EncodeServerValue(w.surname)},
                  {"dob", w.dob.empty() ? "" : w.dob + " 00:00:00"}, {"gender", w.gender}, {"form_id", w.form},
                  {"profile_id", 0}, {"year_id", 0}, {"image_id", w.image}, {"email", ""}, {"copies", 1}};
    };
    std::vector<Json> students;
    for (const Kid& k : c.school) {
      const auto f = inFile.find(k.id);
      if (f == inFile.end()) continue;
      const Kid& w = *f->second;
      students.push_back(wire(w));
    }
    for (const Kid& w : c.file) {  // a pupil listed twice: the second listing, without records of its own
      if ((w.id - kFirstId) % 100 < kCopyId) continue;
      students.push_back(wire(w));
    }
    const auto reply = [](const char* member, const std::vector<Json>& records) {
      Json r = {{"status", "ok"}};
      r[member] = records;
      return r.dump();
    };
    gdpr_test::GdprEntries entries;
    Json details = seed_.details;
    details["status"] = "ok";
    entries.emplace_back("getdetails.json", details.dump());
    entries.emplace_back("getusers.json", reply("users", seed_.List("users")));
    entries.emplace_back("getforms.json", reply("forms", seed_.List("forms")));
    entries.emplace_back("getprofiles.json", reply("profiles", seed_.List("profiles")));
    entries.emplace_back("getstudents.json", reply("students", students));
    entries.emplace_back("getsubjects.json", reply("subjects", seed_.List("subjects")));
    entries.emplace_back("getreports.json", reply("reports", seed_.List("reports")));
    std::vector<Json> images = seed_.List("images");
    for (Json& image : images) image["graphic"] = "";
    entries.emplace_back("getimages.json", reply("images", images));
    for (const Json& image : seed_.List("images")) {
      Json r = {{"status", "ok"}};
      for (const char* key : {"id", "crc", "offsetx", "offsety", "resizex", "resizey", "graphic"}) r[key] = image[key];
      entries.emplace_back("image" + std::to_string(Number(image, "id")) + ".json", r.dump());
    }
    for (const Json& report : seed_.List("reports")) {
      std::vector<Json> documents;
      for (const Kid& k : c.school)
        if (Number(report, "id") == kReport && inFile.contains(k.id)) documents.push_back(made_.at("d" + std::to_string(k.id)));
      entries.emplace_back("documents" + std::to_string(Number(report, "id")) + ".json", reply("documents", documents));
    }
    for (const Kid& k : c.school) {
      if (!inFile.contains(k.id)) continue;
      const Json& p = made_.at("p" + std::to_string(k.id));
      entries.emplace_back("paragraph" + std::to_string(k.id) + ".txt",
                           gdpr_test::ParagraphFileTextOf(p));
    }
    return entries;
  }

  // The documents and texts of the school as generated, in wire form, by "d"/"p" and pupil id.
  void KeepMade(const Case& c) {
    made_.clear();
    for (const Json& d : server_.Records("documents")) made_["d" + std::to_string(Number(d, "student_id"))] = d;
    for (const Json& p : server_.Records("paragraphs")) made_["p" + std::to_string(Number(p, "student_id"))] = p;
    (void)c;
  }

  // One case: what is wrong after it, "" for nothing.
  std::string Play(unsigned seed) {
    Case c;
    for (int slot = 0; slot < kSchoolsARun; ++slot) {
      Case part = Generator(seed * kSchoolsARun + static_cast<unsigned>(slot), slot).Make();
      c.school.insert(c.school.end(), part.school.begin(), part.school.end());
      c.file.insert(c.file.end(), part.file.begin(), part.file.end());
      c.lostUpn.insert(part.lostUpn.begin(), part.lostUpn.end());
      c.notInAccount.insert(part.notInAccount.begin(), part.notInAccount.end());
      for (const std::string& change : part.changes) c.changes.push_back(std::to_string(slot) + ": " + change);
    }
    // The file is made from the whole school, then the account's changes.
    Case whole = c;
    whole.lostUpn.clear();
    whole.notInAccount.clear();
    PutSchool(whole);
    KeepMade(c);
    const gdpr_test::GdprEntries entries = FileOf(c);
    ChangeAccount(c);
    if (::testing::Test::HasFatalFailure()) return "the school could not be put on the server";

    std::map<long long, Kid> before;
    std::map<long long, Json> documentsBefore, textsBefore;
    for (const Json& s : server_.Records("students")) before[Number(s, "id")] = KidOf(s);
    for (const Json& d : server_.Records("documents")) documentsBefore[Number(d, "student_id")] = d;
    for (const Json& p : server_.Records("paragraphs")) textsBefore[Number(p, "student_id")] = p;

    const fs::path path = data_.path() / "table" / "brookfield.gdpr";
    fs::create_directories(path.parent_path());
    if (!gdpr_test::WriteZip(path, entries)) return "the file could not be written";
    std::string why;
    std::optional<exchange::GdprArchive> archive = exchange::GdprArchive::OpenFile(path, &why);
    if (!archive) return "the file could not be read: " + why;
    core::ClearImportKey();
    core::SetImportKey("brookfield");
    TableLog log;
    exchange::GdprImportRun run(std::move(*archive), "brookfield",
                                {core::AccountCode, core::LoginUsername, core::LoginPassword}, log);
    while (run.RunStep()) {
    }
    core::ClearImportKey();

    std::map<long long, Kid> after;
    std::map<long long, Json> documentsAfter, textsAfter;
    for (const Json& s : server_.Records("students")) after[Number(s, "id")] = KidOf(s);
    for (const Json& d : server_.Records("documents")) documentsAfter[Number(d, "student_id")] = d;
    for (const Json& p : server_.Records("paragraphs")) textsAfter[Number(p, "student_id")] = p;

    std::vector<std::string> faults;
    std::map<long long, const Kid*> fileOf;
    for (const Kid& k : c.file) fileOf[k.id] = &k;
    // Nothing of another child on an account's pupil.
    for (const auto& [id, held] : before) {
      const Kid& now = after.at(id);
      const Kid* own = fileOf.contains(id) ? fileOf.at(id) : nullptr;
      const auto check = [&](const char* what, const auto& was, const auto& is, const auto* file) {
        if (is != was && (file == nullptr || is != *file))
          faults.push_back("pupil " + std::to_string(id) + " holds a " + what + " neither his own nor the file's");
      };
      const std::string ownUpn = own ? std::string(core::TrimWhiteSpace(own->upn)) : "";
      check("UPN", held.upn, now.upn, own ? &ownUpn : nullptr);
      check("forename", held.forename, now.forename, own ? &own->forename : nullptr);
      check("known-as name", held.knownas, now.knownas, own ? &own->knownas : nullptr);
      check("surname", held.surname, now.surname, own ? &own->surname : nullptr);
      check("date of birth", held.dob, now.dob, own ? &own->dob : nullptr);
      check("gender", held.gender, now.gender, own ? &own->gender : nullptr);
      check("form", held.form, now.form, own ? &own->form : nullptr);
      check("photo", held.image, now.image, own ? &own->image : nullptr);
      const std::string ownDocument = own ? DocumentValues(made_.at("d" + std::to_string(id))) : "";
      const std::string ownText = own ? TextValues(made_.at("p" + std::to_string(id))) : "";
      if (documentsAfter.contains(id)) {
        const std::string was = documentsBefore.contains(id) ? DocumentValues(documentsBefore.at(id)) : "";
        check("document", was, DocumentValues(documentsAfter.at(id)), own ? &ownDocument : nullptr);
      }
      if (textsAfter.contains(id)) {
        const std::string was = textsBefore.contains(id) ? TextValues(textsBefore.at(id)) : "";
        check("text", was, TextValues(textsAfter.at(id)), own ? &ownText : nullptr);
      }
    }
    // The pupil each file pupil is on the server: his own, or one added for him.
    std::map<long long, long long> heldAs;  // file pupil id: server pupil id
    std::vector<const core::StudentRecord*> accountBefore;
    std::vector<core::StudentRecord> beforeRecords;
    for (const auto& [id, k] : before) beforeRecords.push_back(Record(k));
    for (const core::StudentRecord& r : beforeRecords) accountBefore.push_back(&r);
    for (const auto& [id, now] : after) {
      if (before.contains(id)) continue;
      const auto source = std::find_if(c.file.begin(), c.file.end(), [&now](const Kid& f) { return HeldAsFileHasIt(now, f); });
      if (source == c.file.end()) {
        faults.push_back("a pupil added that is none of the file's: " + Describe(now));
        continue;
      }
      if (heldAs.contains(source->id)) faults.push_back("pupil " + std::to_string(source->id) + " added twice");
      heldAs[source->id] = id;
      const core::StudentRecord file = Record(*source);
      for (const core::StudentRecord* a : accountBefore)
        if (core::SameChild(file, *a))
          faults.push_back("pupil " + std::to_string(source->id) + " added, whom the account holds as " +
                           std::to_string(a->id));
    }
    // No two pupils added that are one child.
    std::vector<core::StudentRecord> added;
    for (const auto& [id, now] : after)
      if (!before.contains(id)) added.push_back(Record(now));
    for (std::size_t i = 0; i < added.size(); ++i)
      for (std::size_t j = i + 1; j < added.size(); ++j)
        if (core::SameChild(added[i], added[j]))
          faults.push_back("one child added twice, as " + std::to_string(added[i].id) + " and " +
                           std::to_string(added[j].id));
    // Every pupil not restored is named; the count is of the records that differ.
    int differing = 0;
    for (const Kid& f : c.file) {
      const long long on = heldAs.contains(f.id) ? heldAs.at(f.id) : (after.contains(f.id) ? f.id : 0);
      const bool restored = on != 0 && HeldAsFileHasIt(after.at(on), f);
      if (!restored) {
        ++differing;
        const bool named = std::any_of(log.lines.begin(), log.lines.end(), [&f](const auto& line) {
          return line.second && (line.first.starts_with("  Not restored: " + f.Name()) ||
                                 line.first.starts_with("  Not added: " + f.Name()));
        });
        if (!named) faults.push_back("pupil " + std::to_string(f.id) + " (" + f.Name() + ") not restored, not named");
      }
      if (!made_.contains("d" + std::to_string(f.id))) continue;  // a second listing: no records
      const std::string fileDocument = DocumentValues(made_.at("d" + std::to_string(f.id)));
      const std::string fileText = TextValues(made_.at("p" + std::to_string(f.id)));
      if (on == 0 || !documentsAfter.contains(on) || DocumentValues(documentsAfter.at(on)) != fileDocument) ++differing;
      if (on == 0 || !textsAfter.contains(on) || TextValues(textsAfter.at(on)) != fileText) ++differing;
    }
    int counted = 0;
    const std::string& closing = log.lines.empty() ? std::string() : log.lines.back().first;
    const std::string with = "Completed importing GDPR data with ";
    if (closing.starts_with(with)) counted = std::stoi(closing.substr(with.size()));
    else if (closing != "Completed importing GDPR data.") faults.push_back("the run did not complete: " + closing);
    if (counted != differing)
      faults.push_back("the closing count is " + std::to_string(counted) + " while " + std::to_string(differing) +
                       " records of the file differ");
    if (faults.empty()) return "";
    std::string text = "\n  seed " + std::to_string(seed) + ":";
    for (const std::string& change : c.changes) text += "\n    change: " + change;
    for (const Kid& k : c.school)
      text += "\n    account: " + Describe(k) + (c.lostUpn.contains(k.id) ? " (UPN lost)" : "") +
              (c.notInAccount.contains(k.id) ? " (not in the account)" : "");
    for (const Kid& k : c.file) text += "\n    file:    " + Describe(k);
    for (const auto& [id, k] : after) text += "\n    after:   " + Describe(k);
    for (const std::string& f : faults) text += "\n    " + f;
    return text + "\n    log:" + log.Dump();
  }

  reportserver::School seed_;
  std::map<std::string, Json> made_;
};

// The seeds: VELTRANO_IDENTITY_SEED plays one run (the seed a failure
// prints); otherwise the table's.
TEST_F(GdprIdentityTable, NoChildTakesAnothersRecordsNoneIsAddedTwiceAndEachLeftOutIsNamedAndCounted) {
  unsigned first = 1, count = 60;  // runs of kSchoolsARun cases
  if (const char* one = std::getenv("VELTRANO_IDENTITY_SEED")) {
    first = static_cast<unsigned>(std::stoul(one));
    count = 1;
  }
  const auto start = std::chrono::steady_clock::now();
  int wrong = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    const std::string faults = Play(seed);
    if (faults.empty()) continue;
    ++wrong;
    ADD_FAILURE() << faults;
  }
  std::cout << count * kSchoolsARun << " cases in " << count << " runs played in "
            << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()
            << " s, " << wrong << " wrong\n";
}

}  // namespace gdpr_identity_table
