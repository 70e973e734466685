// Steps 1 to 8 of the GDPR import: subjects, images, layouts, forms,
// teachers, report periods, school details and students.

#include <set>
#include <string>
#include <vector>
#include <utility>

#include "core/builtin_tables.h"
#include "core/memorable_password.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "exchange/gdpr_import_run.h"
#include "server/list_downloads.h"
#include "server/school_details_upload.h"
#include "server/server_globals.h"
#include "server/uploads.h"

namespace exchange {

namespace {

std::string Key(std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); }

std::string WithoutBangs(std::string_view text) {
  std::string_view t = core::TrimBlanks(text);
  while (!t.empty() && t.front() == '!') t.remove_prefix(1);
  return core::ToLowerText(t);
}

template <class Record, class Match>
const Record* FirstOf(const core::RecordList<Record>& list, Match match) {
  for (const Record& record : list)
    if (match(record)) return &record;
  return nullptr;
}

// The first subject that matches: the account's own (id above 0) before a
// built-in one of that name, which comes first in the list.
template <class Match>
const core::SubjectRecord* OwnSubjectFirst(Match match) {
  if (const core::SubjectRecord* own =
          FirstOf(core::SubjectList, [&](const core::SubjectRecord& a) { return a.id > 0 && match(a); }))
    return own;
  return FirstOf(core::SubjectList, match);
}

// The account's own subject of the name and bank the file writes, before
// the import's rules rename it ("Art & Design" stays the school's own).
const core::SubjectRecord* OwnSubjectAsWritten(const ImportSubject& file) {
  return FirstOf(core::SubjectList, [&](const core::SubjectRecord& a) {
    return a.id > 0 && Key(a.name) == Key(file.asWritten.name) && Key(a.bank) == Key(file.asWritten.bank);
  });
}

const core::ImageRecord* FindImage(std::string_view name, std::int32_t crc) {
  for (std::size_t i = 0; i < core::ImageTableSize; ++i) {
    const core::ImageRecord& image = core::ImageTable[i];
    if (image.id != 0 && Key(image.name) == Key(name) && image.crc == crc) return &image;
  }
  return nullptr;
}

// Whether the account's student holds every value the import sends.
bool SameStudentValues(const core::StudentRecord& account, const core::StudentRecord& sent) {
  return account.upn == sent.upn && account.forename == sent.forename && account.knownas == sent.knownas &&
         account.surname == sent.surname && account.dob == sent.dob && account.gender == sent.gender &&
         account.form_id == sent.form_id && account.profile_id == sent.profile_id && account.year_id == sent.year_id &&
         account.image_id == sent.image_id && account.email == sent.email && account.copies == sent.copies;
}

// Whether an update would leave the account's teacher as it is.
bool SameTeacher(const core::UserRecord& account, const core::UserRecord& sent) {
  return account.login == sent.login && account.fullname == sent.fullname && account.form_id == sent.form_id &&
         account.image_id == sent.image_id && account.access == sent.access && account.subjects == sent.subjects &&
         account.students == sent.students && account.censor == sent.censor && account.banks == sent.banks &&
         account.groups == sent.groups && account.spelling == sent.spelling && account.favourites == sent.favourites &&
         account.email == sent.email;
}

// The account's teacher for a file teacher: by login, then by full name.
const core::UserRecord* FindTeacher(const core::UserRecord& file, std::string_view login) {
  if (const core::UserRecord* byLogin =
          FirstOf(core::UserList, [&](const core::UserRecord& u) { return Key(u.login) == Key(login); }))
    return byLogin;
  return FirstOf(core::UserList, [&](const core::UserRecord& u) { return Key(u.fullname) == Key(file.fullname); });
}

// What the four 'updatedetails' requests of the import carry, from the
// school details in memory.
struct DetailsAsSent {
  std::vector<std::string> members;
  std::string settings, visible, grades, banks;
};
bool SameDetails(const DetailsAsSent& a, const DetailsAsSent& b) {
  return a.members == b.members && a.settings == b.settings && a.visible == b.visible && a.grades == b.grades &&
         a.banks == b.banks;
}
DetailsAsSent CurrentDetailsAsSent() {
  const core::SchoolDetailsRecord& d = core::SchoolDetails;
  DetailsAsSent sent;
  sent.members = {d.name, d.address, d.telephone, d.website, d.email, d.alert,
                  std::to_string(d.sessions), std::to_string(d.headteacher), std::to_string(d.deputyhead),
                  std::to_string(d.image), std::to_string(d.report), std::to_string(d.encrypt),
                  std::to_string(d.encrypt2)};
  sent.settings = server::SchoolSettingsText();
  sent.visible = d.vsubjects;
  sent.grades = server::GradeScalesText();
  sent.banks = d.banks;
  return sent;
}

}  // namespace

void GdprImportRun::ImportSubjects() {
  Line("Importing subjects:");
  const int failures = failures_;
  nlohmann::json document;
  const ListRead read = ReadListEntry(import_entries::kSubjects, "subjects", document);
  maps_.subjects.Clear();
  if (read == ListRead::kRead) {
    if (!FetchList(server::DownloadSubjects, "subjects")) return;
    const int sends = sends_;
    std::vector<ImportSubject> subjects = ReadImportSubjects(document);
    enum class Sent { kNot, kTaken, kFailed };
    std::vector<Sent> added(subjects.size(), Sent::kNot);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      ImportSubject& s = subjects[i];
      if (OwnSubjectAsWritten(s) != nullptr) continue;
      core::SubjectRecord& file = s.record;
      const core::SubjectRecord* found = OwnSubjectFirst([&](const core::SubjectRecord& a) {
        return WithoutBangs(a.name) == Key(file.name) && (Key(file.bank).empty() || Key(a.bank) == Key(file.bank));
      });
      if (found != nullptr) {
        if (Key(file.bank).empty()) file.bank = found->bank;
        continue;
      }
      Line("  Adding: " + file.name);
      added[i] = Outcome(server::UploadNewSubject(c_.user, c_.password, file.name, ImportSubjectBankText(file), 0))
                     ? Sent::kTaken
                     : Sent::kFailed;
    }
    if (!RefetchAfterSending(sends, server::DownloadSubjects, "subjects")) return;
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const ImportSubject& s = subjects[i];
      const core::SubjectRecord* found = OwnSubjectAsWritten(s);
      if (found == nullptr)
        found = OwnSubjectFirst([&](const core::SubjectRecord& a) {
          return Key(a.name) == Key(s.record.name) && Key(a.bank) == Key(s.record.bank);
        });
      if (found != nullptr) {
        maps_.subjects.Set(s.record.id, found->id);
        if (added[i] == Sent::kFailed) RestoredAfterAll(s.record.name);
      } else if (added[i] == Sent::kTaken) {
        // Taken by the server, but not in its list: its texts are left out.
        NotRestored(s.record.name);
      }
    }
    StepDone(failures);
  }
  // Built-in subjects keep their ids.
  for (const core::SubjectRecord& subject : core::SubjectList)
    if (subject.id < 0) maps_.subjects.Set(subject.id, subject.id);
}

void GdprImportRun::ImportImages() {
  Line("Importing images:");
  const int failures = failures_;
  nlohmann::json document;
  if (ReadListEntry(import_entries::kImages, "images", document) != ListRead::kRead) return;
  maps_.images.Clear();
  if (!FetchList(server::DownloadImages, "images")) return;
  const int sends = sends_;
  std::vector<core::ImageRecord> images = ReadImportImages(document);
  std::vector<bool> restored(images.size(), false);
  // Images not sent: an entry without a value or a picture, or one missing
  // or unreadable (crossed and counted for that, not for a send).
  std::vector<bool> passedOver(images.size(), true);
  for (std::size_t i = 0; i < images.size(); ++i) {
    core::ImageRecord& image = images[i];
    if (FindImage(image.name, image.crc) != nullptr) {
      restored[i] = true;
      continue;
    }
    Line("  Adding: " + image.name);
    const JsonEntry entry = ReadJsonEntry(archive_, import_entries::ImageEntry(image.id));
    if (entry.state == JsonEntryState::kNoValue) {
      Mark(true);
      continue;
    }
    if (entry.state != JsonEntryState::kRead) {
      Mark(false);
      Line(entry.state == JsonEntryState::kMissing ? std::string("Unable to find image.")
                                                   : EntryFailureText(entry.state, "image"));
      continue;
    }
    ReadImportImageReply(entry.document, image);
    if (image.graphic.empty()) {
      Mark(true);
      continue;
    }
    passedOver[i] = false;
    restored[i] = Outcome(server::UploadNewImage(c_.user, c_.password, image, 0));
  }
  if (!RefetchAfterSending(sends, server::DownloadImages, "images")) return;
  // An image is found by its name and picture (crc): found is as the file has it.
  CheckRecords(
      images, restored, &maps_.images,
      [](const core::ImageRecord& image) { return FindImage(image.name, image.crc); },
      [](const core::ImageRecord&, const core::ImageRecord&) { return true; }, &core::ImageRecord::name, &passedOver);
  StepDone(failures);
}

void GdprImportRun::ImportLayouts() {
  Line("Importing layouts:");
  const int failures = failures_;
  nlohmann::json document;
  if (ReadListEntry(import_entries::kLayouts, "layouts", document) != ListRead::kRead) return;
  maps_.layouts.Clear();
  if (!FetchList(server::DownloadProfiles, "layouts")) return;
  const int sends = sends_;
  std::vector<core::LayoutRecord> layouts = ReadImportLayouts(document);
  const auto byName = [](const core::LayoutRecord& layout) {
    return FirstOf(core::LayoutList, [&](const core::LayoutRecord& a) { return Key(a.name) == Key(layout.name); });
  };
  const auto same = [](const core::LayoutRecord& account, const core::LayoutRecord& sent) {
    return account.sectionlist == sent.sectionlist && account.orientation == sent.orientation &&
           account.advanced == sent.advanced;
  };
  std::vector<bool> restored;
  for (core::LayoutRecord& layout : layouts) {
    std::vector<std::string> unmapped;
    const core::LayoutRecord* found = byName(layout);
    // A subject that did not come over keeps the account's layout's own there.
    const bool sameKind = found != nullptr && (found->advanced == 0) == (layout.advanced == 0);
    layout.sectionlist = RewriteSectionList(layout.sectionlist, layout.advanced, maps_.subjects, &unmapped,
                                            sameKind ? std::string_view(found->sectionlist) : std::string_view());
    restored.push_back(SendRecord(found, layout, found != nullptr && same(*found, layout), layout.name, ": ",
                                  server::UploadProfileChanges, server::UploadNewProfile));
    for (const std::string& id : unmapped)
      Line("    " + layout.name + ": subject " + id + " was not imported; left out of the layout.");
  }
  if (!RefetchAfterSending(sends, server::DownloadProfiles, "layouts")) return;
  CheckRecords(layouts, restored, &maps_.layouts, byName, same, &core::LayoutRecord::name);
  StepDone(failures);
}

void GdprImportRun::ImportForms() {
  const std::string kind = core::ApplyTerminology("[forms]");
  Line("Importing " + kind + ":");
  const int failures = failures_;
  nlohmann::json document;
  if (ReadListEntry(import_entries::kForms, kind, document) != ListRead::kRead) return;
  maps_.forms.Clear();
  if (!FetchList(server::DownloadForms, kind)) return;
  int sends = sends_;
  const std::vector<core::FormRecord> forms = ReadImportForms(document);
  const auto byName = [](const core::FormRecord& form) {
    return FirstOf(core::FormList, [&](const core::FormRecord& a) { return Key(a.name) == Key(form.name); });
  };
  const auto same = [](const core::FormRecord& account, const core::FormRecord& sent) {
    return account.profile_id == sent.profile_id && account.profile1_id == sent.profile1_id &&
           account.profile2_id == sent.profile2_id && account.year == sent.year &&
           account.image_id == sent.image_id && account.matched == sent.matched && account.next_id == sent.next_id;
  };
  std::vector<core::FormRecord> expected;  // as sent, the file's ids
  std::vector<bool> restored;
  for (const core::FormRecord& file : forms) {
    const core::FormRecord* found = byName(file);
    core::FormRecord sent = file;
    const auto keep = [&](std::int32_t core::FormRecord::*field) { return found != nullptr ? found->*field : 0; };
    sent.profile_id = Mapped(maps_.layouts, file.profile_id, keep(&core::FormRecord::profile_id), "layout", file.name);
    sent.profile1_id =
        Mapped(maps_.layouts, file.profile1_id, keep(&core::FormRecord::profile1_id), "layout", file.name);
    sent.profile2_id =
        Mapped(maps_.layouts, file.profile2_id, keep(&core::FormRecord::profile2_id), "layout", file.name);
    sent.image_id = Mapped(maps_.images, file.image_id, keep(&core::FormRecord::image_id), "image", file.name);
    // The next form is set in the second pass, once every form has its new id.
    sent.next_id = keep(&core::FormRecord::next_id);
    restored.push_back(SendRecord(found, sent, found != nullptr && same(*found, sent), file.name, ": ",
                                  server::UploadFormChanges, server::UploadNewForm));
    expected.push_back(sent);
  }
  if (!RefetchAfterSending(sends, server::DownloadForms, kind)) return;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const core::FormRecord* found = byName(forms[i]);
    if (found == nullptr) continue;
    maps_.forms.Set(forms[i].id, found->id);
    // A first pass without an answer that was carried out goes on to the second.
    if (!restored[i] && same(*found, expected[i])) {
      RestoredAfterAll(forms[i].name);
      restored[i] = true;
    }
  }
  // Second pass: each form of the file gets its next form's new id, sent
  // over the form as the list just read holds it.
  sends = sends_;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const core::FormRecord& file = forms[i];
    const core::FormRecord* found = byName(file);
    // A form the server refused in the first pass is counted once, and not sent again.
    if (found == nullptr || file.next_id == 0 || !restored[i]) {
      expected[i].next_id = found != nullptr ? found->next_id : 0;
      continue;
    }
    const std::int32_t next = Mapped(maps_.forms, file.next_id, found->next_id, core::ApplyTerminology("next [form]"),
                                     file.name);
    expected[i].next_id = next;
    if (next == found->next_id) continue;
    core::FormRecord sent = *found;
    sent.next_id = next;
    Line("  2nd pass update: " + file.name);
    // A refused second pass is the form's failure: the check below must not count it again.
    if (!Outcome(server::UploadFormChanges(c_.user, c_.password, sent, 0))) restored[i] = false;
  }
  if (!RefetchAfterSending(sends, server::DownloadForms, kind)) return;
  CheckRecords(expected, restored, static_cast<ImportIdMap*>(nullptr), byName, same, &core::FormRecord::name);
  StepDone(failures);
}

void GdprImportRun::ImportTeachers() {
  maps_.users.Clear();
  if (!FetchList(server::DownloadUsers, "teachers")) return;
  const int sends = sends_;
  std::vector<bool> restored;
  std::vector<core::UserRecord> expected;  // as sent or found equal, the file's ids
  for (const core::UserRecord& file : users_) {
    restored.push_back(true);
    const bool admin = Key(file.login) == adminName_;
    const core::UserRecord* found = FindTeacher(file, admin ? c_.account : file.login);
    core::UserRecord sent = file;
    const auto keep = [&](std::int32_t core::UserRecord::*field) { return found != nullptr ? found->*field : 0; };
    sent.form_id = Mapped(maps_.forms, file.form_id, keep(&core::UserRecord::form_id), "form", file.fullname);
    sent.image_id = Mapped(maps_.images, file.image_id, keep(&core::UserRecord::image_id), "image", file.fullname);
    if (admin) {
      // The importing administrator keeps the account's own address, and
      // the username as the server holds it: the account code comes in any
      // case (in capitals from the command line, as typed at the log-in),
      // and the update renames no one.
      const core::UserRecord* own =
          FirstOf(core::UserList, [&](const core::UserRecord& u) { return Key(u.login) == Key(c_.account); });
      sent.login = own != nullptr ? own->login : c_.account;
      sent.email = own != nullptr ? own->email : std::string();
      expected.push_back(sent);
      if (own != nullptr && SameTeacher(*own, sent)) continue;
      Line("  Updating admin: " + file.fullname);
      restored.back() = Outcome(server::UpdateUserFull(c_.user, c_.password, c_.account, "", "", sent, 0));
      continue;
    }
    if (found != nullptr) {
      if (found->email.empty() == false && sent.email.empty()) sent.email = found->email;
      // The server takes a login in any case for one login: written in
      // other capitals, it is this teacher's, kept as the server holds it.
      if (Key(found->login) == Key(sent.login)) sent.login = found->login;
      expected.push_back(sent);
      if (SameTeacher(*found, sent)) continue;
      Line("  Updating: " + file.fullname);
      const bool renamed = Key(found->login) != Key(sent.login);
      restored.back() = Outcome(
          server::UpdateUserFull(c_.user, c_.password, found->login, renamed ? sent.login : "", "", sent, 0));
      continue;
    }
    Line("  Adding: " + file.fullname);
    // The new teacher's password is not kept: the administrator gives one in the Teachers window.
    const auto newPassword = [] {
      return core::MakeMemorablePassword(0, core::MemorableWordList1, core::MemorableWordList2);
    };
    std::int32_t created = server::CreateUserOnServer(c_.user, c_.password, sent, newPassword(), 0);
    // A create whose answer was lost may have been carried out: the list
    // read again tells, rather than a second teacher under another username.
    const auto heldAsSent = [&] {
      const std::string why = server::LastServerError;
      server::LastServerError.clear();
      server::DownloadUsers(c_.account, c_.user, c_.password, 0, 1);
      const bool read = server::LastServerError.empty();
      server::LastServerError = why;
      const core::UserRecord* now =
          FirstOf(core::UserList, [&](const core::UserRecord& u) { return Key(u.login) == Key(sent.login); });
      return read && now != nullptr && SameTeacher(*now, sent);
    };
    if (created != 1 && !heldAsSent()) {
      const std::int32_t n = core::SecureRandomBelow(1000);
      sent.login = file.login + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
      created = server::CreateUserOnServer(c_.user, c_.password, sent, newPassword(), 0);
      if (created == 1) Line("    Created with the username " + sent.login + ".");
    }
    restored.back() = Outcome(created);
    expected.push_back(sent);
  }
  if (!RefetchAfterSending(sends, server::DownloadUsers, "teachers")) return;
  CheckRecords(
      expected, restored, &maps_.users,
      [this](const core::UserRecord& sent) {
        return FindTeacher(sent, Key(sent.login) == Key(c_.account) ? c_.account : sent.login);
      },
      SameTeacher, &core::UserRecord::fullname);
}

void GdprImportRun::ImportReportPeriods() {
  Line("Importing reports:");
  const int failures = failures_;
  nlohmann::json document;
  if (ReadListEntry(import_entries::kReports, "reports", document) != ListRead::kRead) return;
  maps_.reports.Clear();
  reports_ = ReadImportReports(document);
  if (!FetchList(server::DownloadReports, "report periods")) return;
  const int sends = sends_;
  const auto byName = [](const core::ReportRecord& report) {
    return FirstOf(core::ReportList, [&](const core::ReportRecord& a) { return Key(a.name) == Key(report.name); });
  };
  std::vector<bool> restored;
  for (const core::ReportRecord& file : reports_) {
    restored.push_back(true);
    const core::ReportRecord* found = byName(file);
    if (found != nullptr && found->layout_id == file.layout_id) continue;
    if (found != nullptr) {
      Line("  Updating: " + file.name);
      restored.back() =
          Outcome(server::UploadReportChanges(c_.user, c_.password, found->id, file.name, file.layout_id, 0));
    } else {
      Line("  Adding: " + file.name);
      restored.back() = Outcome(server::UploadNewReport(c_.user, c_.password, file.name, file.layout_id, 0));
    }
  }
  if (!RefetchAfterSending(sends, server::DownloadReports, "report periods")) return;
  CheckRecords(
      reports_, restored, &maps_.reports, byName,
      [](const core::ReportRecord& account, const core::ReportRecord& file) {
        return account.layout_id == file.layout_id;
      },
      &core::ReportRecord::name);
  StepDone(failures);
}

void GdprImportRun::ImportDetails() {
  Line("Importing details:");
  nlohmann::ordered_json document;
  {
    nlohmann::json read;
    if (ReadListEntry(import_entries::kDetails, "details", read) != ListRead::kRead) return;
    // Taken again in the order of the file, as the details reader expects.
    document = nlohmann::ordered_json::parse(read.dump(), nullptr, false);
  }
  if (!FetchList(server::DownloadSchoolDetails, "school details")) return;
  const core::SchoolDetailsRecord before = core::SchoolDetails;
  const DetailsAsSent account = CurrentDetailsAsSent();
  const std::set<std::string, std::less<>> undecodable = core::SchoolDetailsUndecodable;
  if (!core::ReadSchoolDetails(document, {})) {
    Mark(false);
    Line("Problem with the details JSON data.");
    return;
  }
  core::SchoolDetailsRecord& d = core::SchoolDetails;
  // A file that does not say how texts are enciphered leaves the account's choice.
  bool namesEncryption = false;
  for (auto it = document.begin(); it != document.end(); ++it)
    namesEncryption = namesEncryption || Key(it.key()) == "encrypt2";
  if (!namesEncryption) d.encrypt2 = before.encrypt2;
  // The account keeps its own AI service key and organisation.
  d.openaikey = before.openaikey;
  d.openaiorg = before.openaiorg;
  for (std::string_view field : {"openaikey", "openaiorg"}) {
    core::SchoolDetailsUndecodable.erase(std::string(field));
    if (undecodable.contains(field)) core::SchoolDetailsUndecodable.emplace(field);
  }
  d.report = Mapped(maps_.reports, d.report, before.report, "current report", "details");
  d.headteacher = Mapped(maps_.users, d.headteacher, before.headteacher, "head teacher", "details");
  d.deputyhead = Mapped(maps_.users, d.deputyhead, before.deputyhead, "deputy head", "details");
  d.image = Mapped(maps_.images, d.image, before.image, "logo image", "details");
  // Only the parts that differ from the account's go to the server.
  const DetailsAsSent now = CurrentDetailsAsSent();
  bool ok = true, sent = false;
  std::string refusal;  // the first one is told
  const auto sendIf = [&](bool differs, const auto& request) {
    if (!differs) return;
    sent = true;
    if (request() != 1 && ok) {
      ok = false;
      refusal = server::LastServerError;
    }
  };
  sendIf(now.members != account.members || now.settings != account.settings,
         [&] { return server::UpdateSchoolDetails(c_.user, c_.password, 0); });
  sendIf(now.visible != account.visible,
         [&] { return server::UpdateVisibleSubjects(c_.user, c_.password, now.visible, 0); });
  sendIf(now.grades != account.grades, [&] { return server::UpdateGradeLists(c_.user, c_.password, 0); });
  sendIf(now.banks != account.banks, [&] { return server::UpdateBanksSetting(c_.user, c_.password, 0); });
  if (!ok) server::LastServerError = refusal;
  Outcome(ok ? 1 : 0);
  // The details as the server now holds them: in memory they are the file's,
  // what the import does not send among them (the GDPR contacts, the AI
  // actions) too, even when nothing was sent; and the texts are enciphered
  // as the server's details say.
  if (!FetchList(server::DownloadSchoolDetails, "school details")) return;
  const bool asSent = SameDetails(CurrentDetailsAsSent(), now);
  if (ok && !asSent) NotAsInFile("school details");
  if (!ok && asSent) RestoredAfterAll("school details");
}

void GdprImportRun::ImportStudents() {
  const std::string kind = core::ApplyTerminology("[students]");
  Line("Importing " + kind + ":");
  const int failures = failures_;
  nlohmann::json document;
  if (ReadListEntry(import_entries::kStudents, kind, document) != ListRead::kRead) return;
  maps_.students.Clear();
  if (!FetchList(server::DownloadStudents, kind)) return;
  const int sends = sends_;
  std::vector<core::StudentRecord> students = ReadImportStudents(document);
  SortByKnownName(students);
  // A student is matched against the account's students as they are now,
  // so that no UPN is added where the account already has it; a student
  // whose UPN does not tell which child he is (another's, or one the file
  // gives twice) writes nothing over the account's (nor his documents and
  // texts).
  ImportStudentMatcher matcher(students);
  matcher.SetAccount(core::StudentList);
  std::vector<std::int32_t> before;  // the account's pupils before anything is sent
  for (const core::StudentRecord& s : core::StudentList) before.push_back(s.id);
  enum class Sent { kRestored, kFailed, kLeftOut };
  std::vector<Sent> sent(students.size(), Sent::kRestored);
  std::vector<core::StudentRecord> expected(students);  // as sent or found equal
  std::vector<std::int32_t> changed(students.size(), 0);  // the account's pupil sent a change, 0 for an addition
  const std::string pupil = core::ApplyTerminology("[student]");
  const auto nameOf = [](const core::StudentRecord& s) { return s.knownas + " " + s.surname; };
  maps_.studentsLeftOut.clear();
  for (std::size_t i = 0; i < students.size(); ++i) {
    const core::StudentRecord& file = students[i];
    const StudentMatch match = matcher.Match(i);
    const core::StudentRecord* found = match.kind == StudentMatch::Kind::kFound ? match.account : nullptr;
    const std::string name = nameOf(file);
    const std::string verdict = match.accountHolds ? "  Not restored: " : "  Not added: ";
    std::string why;
    switch (match.kind) {
      case StudentMatch::Kind::kFound:
      case StudentMatch::Kind::kNone: break;
      case StudentMatch::Kind::kUpnTwiceInFile:
        why = verdict + name + ": the UPN " + file.upn + " is another " + pupil + "'s in this file.";
        break;
      case StudentMatch::Kind::kUpnTwiceInAccount:
        why = verdict + name + ": the UPN " + file.upn + " is held by more than one " + pupil + " of the account.";
        break;
      case StudentMatch::Kind::kOthersUpn:
        why = verdict + name + " has the UPN of " + nameOf(*match.account) + " in this account (" + file.upn + ").";
        break;
      case StudentMatch::Kind::kUpnMoved:
        why = verdict + name + ": the UPN " + match.account->upn + " this " + pupil + " has in this account is " +
              nameOf(*match.other) + "'s in this file.";
        break;
      case StudentMatch::Kind::kUpnChanged:
        why = verdict + name + ": the UPN " + file.upn + " is not in this account, which holds this " + pupil +
              " under the UPN " + match.account->upn + ".";
        break;
      case StudentMatch::Kind::kEither:
        why = verdict + name + ": more than one " + pupil + " of the account could be this child.";
        break;
      case StudentMatch::Kind::kSameChildTwice:
        why = verdict + name + ": " + nameOf(*match.other) + " of this file is the same " + pupil +
              (match.account != nullptr ? " of the account (" + nameOf(*match.account) + ")." : ".");
        break;
      case StudentMatch::Kind::kInvolved:
        why = verdict + name + ": left out with " + nameOf(*match.other) + ", whose UPN or child this " + pupil +
              "'s touches.";
        break;
    }
    if (!why.empty()) {
      // Nothing of the pupil is written; he and each of his records are
      // counted where the server does not hold them as the file has them.
      Line(why);
      sent[i] = Sent::kLeftOut;
      const auto keep = [&](const ImportIdMap& map, std::int32_t id, std::int32_t own) {
        return id == 0 ? 0 : map.Find(id).value_or(own);
      };
      bool held = false;
      for (const core::StudentRecord* child : match.alike) {
        maps_.studentsLeftOut[file.id].push_back(child->id);
        core::StudentRecord record = file;
        record.form_id = keep(maps_.forms, file.form_id, child->form_id);
        record.profile_id = keep(maps_.layouts, file.profile_id, child->profile_id);
        record.image_id = keep(maps_.images, file.image_id, child->image_id);
        if (core::TrimWhiteSpace(record.upn).empty()) record.upn = child->upn;
        held = held || SameStudentValues(*child, record);
      }
      if (held) log_.Mark(false);
      else Mark(false);
      continue;
    }
    core::StudentRecord record = file;
    const auto keep = [&](std::int32_t core::StudentRecord::*f) { return found != nullptr ? found->*f : 0; };
    record.form_id = Mapped(maps_.forms, file.form_id, keep(&core::StudentRecord::form_id), "form", name);
    record.profile_id =
        Mapped(maps_.layouts, file.profile_id, keep(&core::StudentRecord::profile_id), "layout", name);
    record.image_id = Mapped(maps_.images, file.image_id, keep(&core::StudentRecord::image_id), "image", name);
    // A UPN the file lacks is not taken off the account's pupil.
    if (found != nullptr && record.upn.empty() && !core::TrimWhiteSpace(found->upn).empty()) {
      record.upn = found->upn;
      Line("    " + name + ": the file gives no UPN; the account's is kept.");
    }
    if (found != nullptr) changed[i] = found->id;
    const bool same = found != nullptr && SameStudentValues(*found, record);
    if (!SendRecord(found, record, same, name, ": ", server::UploadStudentChanges, server::UploadNewStudent))
      sent[i] = Sent::kFailed;
    expected[i] = record;
  }
  if (!RefetchAfterSending(sends, server::DownloadStudents, kind)) return;
  matcher.SetSentAccount(core::StudentList, before);
  for (std::size_t i = 0; i < students.size(); ++i) {
    if (sent[i] == Sent::kLeftOut) continue;
    const std::string name = nameOf(students[i]);
    const core::StudentRecord* found = matcher.Sent(expected[i], changed[i]);
    if (found != nullptr) maps_.students.Set(students[i].id, found->id);
    if (sent[i] == Sent::kFailed) {
      // A send without an answer may have been carried out all the same.
      if (found != nullptr && SameStudentValues(*found, expected[i])) RestoredAfterAll(name);
    } else if (found == nullptr) {
      NotRestored(name);
    } else if (!SameStudentValues(*found, expected[i])) {
      NotAsInFile(name);
    }
  }
  StepDone(failures);
}

}  // namespace exchange
