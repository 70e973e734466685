// Uploads and deletions, the school details upload and the referrals,
// against the local report server: each change reaches the server and comes
// back with the next refresh of the lists.

#include <gtest/gtest.h>

#include <functional>

#include "core/checksum.h"
#include "core/record_lookups.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "kit/window_banner.h"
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

// Passed as the last argument of the uploads, deletions and referral downloads below, so none of
// them is given a bar.
constexpr int kNoBar = 0;

// Adds lookups by login, id and name to the list fixture, plus access to the body of the last
// request. The lookups search the lists in memory at the moment they are called, so a check made
// after a refresh sees the refreshed records.
class UploadsTest : public ListsTest {
 protected:
  // Null when no teacher has this login. The deletion case relies on that, while the cases that
  // dereference the result directly need the login to be in the list.
  const core::UserRecord* Teacher(std::string_view login) const {
    return core::UserList.FindKeep([login](const core::UserRecord& u) { return u.login == login; });
  }
  template <class Record>
  static const Record* ById(const core::RecordList<Record>& list, std::int32_t id) {
    return list.FindKeep([id](const Record& r) { return r.id == id; });
  }
  // Works for record types with a name field. The rename and deletion cases expect null once no
  // record carries the name.
  template <class Record>
  static const Record* Named(const core::RecordList<Record>& list, std::string_view name) {
    return list.FindKeep([name](const Record& r) { return r.name == name; });
  }
  static const core::ImageRecord* ImageNamed(std::string_view name) {
    for (const core::ImageRecord& image : core::ImageTable) {
      // Entries with id 0 are passed over, so a name left in such an entry can't count as an image
      // that exists.
      if (image.id != 0 && image.name == name) return &image;
    }
    return nullptr;
  }
  // A record that a case looks for, or an empty one when it is missing (the
  // case then fails at the server instead of crashing the test).
  template <class Record>
  static std::int32_t IdOf(const Record* record) {
    return record != nullptr ? record->id : 0;
  }
  template <class Record>
  static Record ValueOf(const Record* record) {
    // Returns a copy. A case can change its fields and upload them while the list keeps the old
    // values until the refresh.
    return record != nullptr ? *record : Record{};
  }
  // The body of the last request, its members in the order sent.
  const reportserver::Json& LastBody() {
    // Needs at least one recorded request. The body is copied into last_, so the returned
    // reference stays valid after further requests, but the next call of LastBody() overwrites
    // what an earlier reference shows.
    last_ = server_.Requests().back().body;
    return last_;
  }
  // Storage behind the reference that LastBody() returns.
  reportserver::Json last_;
};

// One administrator login serves the whole table. Each case sends a change, must get 1 back,
// refreshes the lists and then looks for the change in memory. The order of the cases matters:
// later ones rename, replace or delete what earlier ones made, for example Latin becomes Classics
// and is then deleted.
TEST_F(UploadsTest, EachChangeReachesTheServerAndComesBackAfterTheRefresh) {
  LogInAs(kAdmin, kAdminPassword);
  const std::string u = kAdmin;
  const std::string p = kAdminPassword;

  struct Case {
    const char* what;
    // Returns the result of the upload, where 1 means the server accepted the change.
    std::function<std::int32_t()> send;
    std::function<void()> check;  // after RefreshAllLists
  };
  // The accent in the forename and the apostrophe in the surname must survive the trip to the
  // server and back. The record has no id here, so the checks find it again by its upn, N900.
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

  // The lambdas capture it by reference and several cases share it. Each case that reads it in its
  // check must first set it in its own send.
  std::int32_t chosen = 0;  // an id a case picks when it sends and checks after the refresh
  // The lambdas run in the loop below, not while the table is built. A lookup inside a send
  // therefore finds records that earlier cases have added.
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
         // Clears the date of birth. UploadBodiesCarryTheTextsExactly shows that a zero date
         // travels as the text NULL.
         s.dob = 0;
         return server::UploadStudentChanges(u, p, s, kNoBar);
       },
       [&] {
         EXPECT_EQ(Student(7)->surname, "Renard-Smith");
         // A zero or negative date counts as no date, so the check doesn't insist on exactly 0.
         EXPECT_LE(Student(7)->dob, 0);
       }},
      {"student's year", [&] { return server::UploadStudentYear(u, p, 8, 12, kNoBar); },
       [&] { EXPECT_EQ(Student(8)->year_id, 12); }},
      {"deleted student", [&] { return server::DeleteStudentOnServer(u, p, 9, kNoBar); },
       [&] { EXPECT_EQ(Student(9), nullptr); }},
      {"new form",
       [&] {
         core::FormRecord form;
         // Quotes and an equals sign must come back unchanged in a form's name. The school's
         // header text in the school details case loses its equals sign instead.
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
         // The commas and colon inside the section list have to come back as they were sent.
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
         // The subject went up with the single bank text "languages,Latin,Italy". After the
         // refresh its second part is the language and its third part the country.
         EXPECT_EQ(s->language, "Latin");
         EXPECT_EQ(s->country, "Italy");
       }},
      {"changed report period", [&] { return server::UploadReportChanges(u, p, 1, "!Autumn interim 2024", 1, kNoBar); },
       [&] {
         EXPECT_EQ(ById(core::ReportList, 1)->name, "!Autumn interim 2024");
         // The 1 passed after the name in the upload comes back as layout_id, where it equals
         // SeasonSpring.
         EXPECT_EQ(ById(core::ReportList, 1)->layout_id, core::SeasonSpring);
       }},
      {"new image",
       [&] {
         core::ImageRecord image;
         image.name = "Crest";
         // Uses the graphic of the first table entry when it has one and a short fixed text
         // otherwise, so the upload never goes without a graphic.
         image.graphic = core::ImageTable[0].graphic.empty() ? "iVBORw0KGgo=" : core::ImageTable[0].graphic;
         // Must follow the assignment of the graphic, because the checksum is taken over exactly
         // the text that is sent.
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
         // Of the numbers after the document's id, 150 comes back as attended, 1 as unauthorised
         // and 160 as total.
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
         // Starts from a copy of the current record, so the fields this case leaves alone go up
         // with their present values.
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
         // UpdateSchoolDetails takes no details as arguments. It reads this global record, so the
         // fields have to be set before the call.
         core::SchoolDetails.telephone = "01632 960000";
         core::SchoolDetails.oheader = "[r]Brookfield = best";
         core::SchoolDetails.fonts[core::school_font::gradesf].spec = "Arial,8,,#002050";
         core::SchoolDetails.pupil = 0;
         return server::UpdateSchoolDetails(u, p, kNoBar);
       },
       [&] {
         EXPECT_EQ(core::SchoolDetails.telephone, "01632 960000");
         // The equals sign is dropped on the way while the spaces on both sides of it stay, which
         // leaves two spaces between the words. Text that merely stayed in memory as typed would
         // fail here.
         EXPECT_EQ(core::SchoolDetails.oheader, "[r]Brookfield  best");
         EXPECT_EQ(core::SchoolDetails.fonts[core::school_font::gradesf].spec, "Arial,8,,#002050");
         EXPECT_EQ(core::SchoolDetails.pupil, 0);
         // The name was not touched by this case, so it shows that uploading some changed details
         // leaves the others standing.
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
      // The remaining changes and deletions of each list, most of them on
      // the records the cases above made.
      {"student's portrait",
       [&] {
         // The id is remembered when it is sent, so the check compares with that id and not with
         // whatever the first entry holds after the refresh.
         chosen = core::ImageTable[0].id;
         return server::UploadStudentImage(u, p, 8, chosen, kNoBar);
       },
       [&] { EXPECT_EQ(Student(8)->image_id, chosen); }},
      {"student's layout",
       [&] {
         chosen = core::LayoutList[0].id;
         return server::UploadStudentProfile(u, p, 8, chosen, kNoBar);
       },
       [&] { EXPECT_EQ(Student(8)->profile_id, chosen); }},
      {"form's pupils inactive",
       [&] {
         // Form 4 must have a pupil beforehand. Otherwise the check that none is left would pass
         // without the upload doing anything.
         EXPECT_TRUE(core::StudentList.FindKeep([](const core::StudentRecord& s) { return s.form_id == 4; }));
         return server::MarkFormStudentsInactive(u, p, 4, kNoBar);
       },
       [&] { EXPECT_FALSE(core::StudentList.FindKeep([](const core::StudentRecord& s) { return s.form_id == 4; })); }},
      {"changed form",
       [&] {
         core::FormRecord form = *ById(core::FormList, 1);
         form.name = "7A North";
         form.next_id = 2;
         return server::UploadFormChanges(u, p, form, kNoBar);
       },
       [&] {
         EXPECT_EQ(core::FormNameById(1), "7A North");
         EXPECT_EQ(ById(core::FormList, 1)->next_id, 2);
       }},
      {"changed layout",
       [&] {
         // Needs the layout that the "new layout" case added. The copy carries the server's id,
         // which is what lets the upload change that layout under a new name.
         core::LayoutRecord layout = ValueOf(Named(core::LayoutList, "Pastoral"));
         layout.name = "Pastoral care";
         layout.orientation = 1;
         return server::UploadProfileChanges(u, p, layout, kNoBar);
       },
       [&] {
         // The old name has to be gone as well. If the upload had added a second layout instead of
         // changing the first, both names would be found.
         EXPECT_EQ(Named(core::LayoutList, "Pastoral"), nullptr);
         ASSERT_NE(Named(core::LayoutList, "Pastoral care"), nullptr);
         EXPECT_EQ(Named(core::LayoutList, "Pastoral care")->orientation, 1);
       }},
      {"deleted layout", [&] { return server::DeleteProfileOnServer(u, p, IdOf(Named(core::LayoutList, "Pastoral care")), kNoBar); },
       [&] { EXPECT_EQ(Named(core::LayoutList, "Pastoral care"), nullptr); }},
      {"changed subject",
       [&] { return server::UploadSubjectChanges(u, p, IdOf(Named(core::SubjectList, "Latin")), "Classics", "Classics", kNoBar); },
       [&] {
         EXPECT_EQ(Named(core::SubjectList, "Latin"), nullptr);
         ASSERT_NE(Named(core::SubjectList, "Classics"), nullptr);
         // This time the bank text has no commas, and it comes back whole in the bank field.
         EXPECT_EQ(Named(core::SubjectList, "Classics")->bank, "Classics");
       }},
      {"deleted subject", [&] { return server::DeleteSubjectOnServer(u, p, IdOf(Named(core::SubjectList, "Classics")), kNoBar); },
       [&] { EXPECT_EQ(Named(core::SubjectList, "Classics"), nullptr); }},
      {"new report period", [&] { return server::UploadNewReport(u, p, "Spring report 2026", 1, kNoBar); },
       [&] {
         ASSERT_NE(Named(core::ReportList, "Spring report 2026"), nullptr);
         EXPECT_EQ(Named(core::ReportList, "Spring report 2026")->layout_id, core::SeasonSpring);
       }},
      {"deleted report period",
       [&] { return server::DeleteReportOnServer(u, p, IdOf(Named(core::ReportList, "Spring report 2026")), kNoBar); },
       [&] { EXPECT_EQ(Named(core::ReportList, "Spring report 2026"), nullptr); }},
      {"new image from its graphic",
       [&] {
         // Takes the graphic of the image that the "new image" case uploaded, so this case depends
         // on that one having run.
         const std::string graphic = ValueOf(ImageNamed("Crest")).graphic;
         return server::UploadNewImageGraphic(u, p, "Badge", graphic, core::TextChecksum(graphic), 2, kNoBar);
       },
       [&] {
         ASSERT_NE(ImageNamed("Badge"), nullptr);
         EXPECT_EQ(ImageNamed("Badge")->imagetype_id, 2);
       }},
      {"changed image",
       [&] {
         core::ImageRecord image = ValueOf(ImageNamed("Badge"));
         image.resizex = 55;
         image.offsety = 3;
         return server::UploadImageChanges(u, p, image, kNoBar);
       },
       [&] {
         EXPECT_EQ(ImageNamed("Badge")->resizex, 55);
         EXPECT_EQ(ImageNamed("Badge")->offsety, 3);
       }},
      {"replacement image",
       [&] {
         const core::ImageRecord image = ValueOf(ImageNamed("Badge"));
         chosen = image.id;
         return server::UploadReplacementImage(u, p, image.id, "Badge 2", image.graphic, image.crc, 2, kNoBar);
       },
       [&] {
         EXPECT_EQ(ImageNamed("Badge"), nullptr);
         ASSERT_NE(ImageNamed("Badge 2"), nullptr);
         // The image has a new name but the id it had before, so it was replaced in place and
         // records that refer to the id still find it.
         EXPECT_EQ(IdOf(ImageNamed("Badge 2")), chosen);
       }},
      {"deleted image", [&] { return server::DeleteImageOnServer(u, p, IdOf(ImageNamed("Badge 2")), kNoBar); },
       [&] { EXPECT_EQ(ImageNamed("Badge 2"), nullptr); }},
      {"document's layout",
       [&] {
         chosen = core::LayoutList[0].id;
         return server::UpdateDocumentProfile(u, p, core::DocumentMap[core::DocumentKey(2, 11)].id, 2, chosen, kNoBar);
       },
       [&] { EXPECT_EQ(core::DocumentMap[core::DocumentKey(2, 11)].profile_id, chosen); }},
      {"changed document",
       [&] {
         // A copy and not a reference. Changing the map's own record would let the check pass
         // without the server having taken the change.
         core::DocumentRecord d = core::DocumentMap[core::DocumentKey(2, 11)];
         d.app1 = "Merit";
         d.late = 4;
         return server::UploadDocumentChanges(u, p, d, kNoBar);
       },
       [&] {
         EXPECT_EQ(core::DocumentMap[core::DocumentKey(2, 11)].app1, "Merit");
         EXPECT_EQ(core::DocumentMap[core::DocumentKey(2, 11)].late, 4);
       }},
      {"new document",
       [&] {
         // This is the pupil added by the first case. The server chose the id, so it is looked up
         // by upn.
         chosen = IdOf(core::StudentList.FindKeep([](const core::StudentRecord& r) { return r.upn == "N900"; }));
         // The period must hold no document for this pupil yet, or the case would not show that a
         // new one was created.
         EXPECT_EQ(core::DocumentMap.count(core::DocumentKey(2, chosen)), 0u);
         core::DocumentRecord d;
         d.report_id = 2;
         d.student_id = chosen;
         d.form_id = 3;
         d.attended = 90;
         return server::UploadNewDocument(u, p, d, kNoBar);
       },
       [&] {
         // Counted before the record is read with [], so a missing document stops the check here
         // and isn't mistaken for an empty record.
         ASSERT_EQ(core::DocumentMap.count(core::DocumentKey(2, chosen)), 1u);
         // The upload left the id unset, so a positive id was given by the server.
         EXPECT_GT(core::DocumentMap[core::DocumentKey(2, chosen)].id, 0);
         EXPECT_EQ(core::DocumentMap[core::DocumentKey(2, chosen)].attended, 90);
       }},
      {"whole teacher record",
       [&] {
         core::UserRecord t = *Teacher("tbrennan");
         t.banks = "Science|History";
         t.groups = "Set 1|Set 2";
         return server::UpdateUserFull(u, p, "tbrennan", "", "", t, kNoBar);
       },
       [&] {
         EXPECT_EQ(Teacher("tbrennan")->banks, "Science|History");
         EXPECT_EQ(Teacher("tbrennan")->groups, "Set 1|Set 2");
       }},
      {"own name and form", [&] { return server::UpdateUserNameAndForm(u, p, "Office Manager", 2, kNoBar); },
       [&] {
         // The call names no other login: the account that signs the request is the one that
         // changes.
         EXPECT_EQ(Teacher(kAdmin)->fullname, "Office Manager");
         EXPECT_EQ(Teacher(kAdmin)->form_id, 2);
       }},
      {"own spellings", [&] { return server::UpdateUserSpellings(u, p, "colour\rfavour", kNoBar); },
       [&] { EXPECT_EQ(Teacher(kAdmin)->spelling, "colour\rfavour"); }},
      {"own groups", [&] { return server::UpdateUserGroups(u, p, "Choir|Chess", kNoBar); },
       [&] { EXPECT_EQ(Teacher(kAdmin)->groups, "Choir|Chess"); }},
      {"AI actions",
       [&] {
         // UpdateAiActions reads this table itself, so the entry has to be in place before the
         // call.
         core::AiActionTable[0] = {0, "as a limerick"};
         const std::int32_t sent = server::UpdateAiActions(u, p, kNoBar);
         core::AiActionTable[0] = {};  // so that only the server can bring it back
         return sent;
       },
       [&] {
         EXPECT_EQ(core::AiActionTable[0].name, "as a limerick");
         EXPECT_EQ(core::AiActionTable[0].enabled, 0);
       }},
      {"GDPR contacts",
       [&] {
         return server::UpdateGdprContacts(u, p, core::MakeDate(2025, 1, 2), "Ann Lee|DPO", core::MakeDate(2025, 2, 3),
                                           "Ben Cole|Head Teacher", kNoBar);
       },
       [&] {
         // The first date and name passed come back as gdprdate and gdprname, the second pair as
         // gdprdelete and gdprdelname.
         EXPECT_EQ(core::SchoolDetails.gdprname, "Ann Lee|DPO");
         EXPECT_EQ(core::SchoolDetails.gdprdate, core::MakeDate(2025, 1, 2));
         EXPECT_EQ(core::SchoolDetails.gdprdelname, "Ben Cole|Head Teacher");
         EXPECT_EQ(core::SchoolDetails.gdprdelete, core::MakeDate(2025, 2, 3));
       }},
      {"GDPR backup date", [&] { return server::UpdateGdprBackupDate(u, p, kNoBar); },
       [&] { EXPECT_EQ(core::SchoolDetails.gdprbackup, server::GdprBackupDate); }},
      {"school's banks",
       [&] {
         core::SchoolDetails.banks = "Primary,Secondary";
         const std::int32_t sent = server::UpdateBanksSetting(u, p, kNoBar);
         // Emptied after sending, as with the AI actions, so the check passes only if the refresh
         // restores the text.
         core::SchoolDetails.banks.clear();
         return sent;
       },
       [&] { EXPECT_EQ(core::SchoolDetails.banks, "Primary,Secondary"); }},
      {"visible subjects", [&] { return server::UpdateVisibleSubjects(u, p, "3\tNumeracy\tMaths", kNoBar); },
       [&] { EXPECT_EQ(core::SchoolDetails.vsubjects, "3\tNumeracy\tMaths"); }},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the message printed on a failure belongs to this case and not to
    // an earlier one.
    server::LastServerError.clear();
    // A failed upload ends the whole test, because later cases may need the record this one should
    // have made.
    ASSERT_EQ(c.send(), 1) << c.what << ": " << server::LastServerError;
    server::RefreshAllLists();
    // An ASSERT that fails inside a check leaves only that lambda. The loop then goes on with the
    // next case.
    c.check();
    // The message, with its call of front(), is evaluated only when the expectation fails, so
    // front() is never asked of an empty list. The warnings aren't cleared in this loop, so one
    // warning also fails the cases after it.
    EXPECT_TRUE(ui_.warnings.empty()) << c.what << ": " << ui_.warnings.front();
  }
}

// Brennan signs eight requests, of which seven must be refused with 0 and the permission message.
// The eighth changes the teacher's own name and form and is accepted.
TEST_F(UploadsTest, AChangeWithoutTheRightIsRefused) {
  LogInAs(kBrennan, kBrennanPassword);  // no rights over pupils
  // A copy, so the pupil in memory keeps the old forename for the comparison with the server's
  // record at the end.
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
         // The account is the teacher's own, but the change raises its rights over pupils, and
         // that is refused.
         t.students = 7;
         return server::UpdateUserAccount(u, p, kBrennan, "", "", t, kNoBar);
       }},
      {"referrer details", [&] { return server::UpdateReferrerDetails(u, p, "a", "b", "c", "d", "e", kNoBar); }},
  };
  int refused = 0;
  for (const Case& c : cases) {
    server::LastServerError.clear();
    const std::int32_t result = c.send();
    // The exception is picked by its label, so this text must match the one in the table. If they
    // differ, the accepted change is checked as a refusal and fails.
    if (std::string(c.what) == "own name and form") {
      // The signed-in teacher's own name and form: allowed.
      EXPECT_EQ(result, 1) << server::LastServerError;
      continue;
    }
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(server::LastServerError, "You do not have permission to do this.") << c.what;
    ++refused;
  }
  // Eight cases less the one allowed. A case added to the table changes this number.
  EXPECT_EQ(refused, 7);
  // The server keeps the name encoded, so the old name from memory is encoded before the two are
  // compared.
  EXPECT_EQ(server_.Record("students", 1)["forename"], core::EncodeServerValue(Student(1)->forename));

  // A teacher may change their own favourites.
  EXPECT_EQ(server::UpdateUserFavourites(u, p, "T\tHistory\r", kNoBar), 1);
  // Record 5 is the signed-in teacher's. Its favourites are stored encoded and decode to the same
  // tab and carriage return that were sent.
  EXPECT_EQ(core::DecodeServerValue(server_.Record("users", 5)["favourites"].get<std::string>()), "T\tHistory\r");
}

TEST_F(UploadsTest, AFieldThatFailedToDecodeIsNotSentBack) {
  // The change has to be made before the login, so that the lists which arrive with it already
  // contain the text that can't be decoded.
  server_.Mutate([](reportserver::School& school) {
    (*school.FindRecord("students", 4))["forename"] = "~NotUnderThisKey";
  });
  LogInAs(kAdmin, kAdminPassword);
  // A field that can't be decoded is held as empty text. Sending that back would wipe what the
  // server still has.
  ASSERT_EQ(Student(4)->forename, "");
  core::StudentRecord s = *Student(4);
  s.surname = "Newsurname";
  ASSERT_EQ(server::UploadStudentChanges(kAdmin, kAdminPassword, s, kNoBar), 1) << server::LastServerError;
  // The upload leaves out the unreadable forename but carries the surname that was changed, so the
  // server's forename stands as it was.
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
  // Quotes, a backslash, an apostrophe, an accent and an equals sign together. The parsed body has
  // to hold the same text, so escaping for JSON may not alter it.
  ASSERT_EQ(server::UploadNewSubject(kAdmin, kAdminPassword, "St John's \"Art\" \\ é =", "St John's bank", kNoBar), 1);
  EXPECT_EQ(LastBody()["name"], "St John's \"Art\" \\ é =");
  EXPECT_EQ(LastBody()["bank"], "St John's bank");
  EXPECT_EQ(LastBody().begin().key(), "username");

  core::StudentRecord s = *Student(2);
  s.dob = 0;
  ASSERT_EQ(server::UploadStudentChanges(kAdmin, kAdminPassword, s, kNoBar), 1);
  const reportserver::Json& body = LastBody();
  std::vector<std::string> keys;
  // The keys are copied out now because body refers to last_, which the next LastBody() call
  // replaces.
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  // The comparison covers the order as well as the names, so a member added, dropped or moved in
  // the upload fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "password", "check", "old", "upn", "proper", "forename",
                                            "surname", "dob", "gender", "form", "profile", "year", "image", "email",
                                            "copies"}));
  EXPECT_EQ(body["dob"], "NULL");
  // The pupil's id goes up as text under "old", here "2" for pupil 2.
  EXPECT_EQ(body["old"], "2");

  // "updateuser" without a new password or login names neither.
  core::UserRecord t = *Teacher(kTutor);
  ASSERT_EQ(server::UpdateUserAccount(kAdmin, kAdminPassword, kTutor, "", "", t, kNoBar), 1);
  keys.clear();
  const reportserver::Json& update = LastBody();
  for (auto it = update.begin(); it != update.end(); ++it) keys.push_back(it.key());
  // "new" and "email" stand next to each other at positions 3 and 4. A new login or password sent
  // between them would push "email" further back.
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
    // This referral has no account fields of its own, which the window check further down depends
    // on.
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
  // Downloads again after the upload, so the account name and number are checked against what the
  // server now answers.
  server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
  EXPECT_EQ(server::ReferrerAccountName, "PTA");
  EXPECT_EQ(server::ReferrerAccountNumber, "12345678");

  // The window shows the referrer's details and one row per referral; the
  // referral's own account is the referrer's when it has none.
  server::OpenReferralWindow(kAdmin, kAdminPassword, plat::kNoOwner);
  ASSERT_TRUE(plat::IsWindow(server::kReferralWindow));
  EXPECT_EQ(plat::GetGadgetText(server::kReferrerAccountNameField), "PTA");
  // The upload of the referrer's details doesn't pass the code, and the code is still the one
  // first downloaded.
  EXPECT_EQ(plat::GetGadgetText(server::kReferralCodeField), "BRK-22");
  ASSERT_EQ(plat::CountGadgetItems(server::kReferralList), 1);
  // The row shows the referral's state_id of 5 as a word.
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 0), "Completed");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 1), "33%");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 3), "PTA");
  EXPECT_EQ(plat::GetGadgetItemText(server::kReferralList, 0, 6), "- - -");
  EXPECT_EQ(plat::GetGadgetItemColour(server::kReferralList, 0, plat::ColourKind::kFront),
            plat::RgbColour(0, 160, 0));
  EXPECT_TRUE(plat::GetGadgetText(server::kReferralOfferLine1).starts_with("We pay you 33% commission"));

  // A failed download keeps the referrals and leaves its reason; a server
  // that could not be reached shows as offline, one that answered does not.
  core::Connection.ConnectionMode = server::kConnectionDirect;  // one transport: fewer attempts
  struct Failure {
    const char* what;
    reportserver::Fault fault;
    std::string error;  // the start of LastServerError
    // The value expected in ServerUnreachable: 1 when the connection was dropped, 0 when an answer
    // came but could not be read.
    int unreachable;
  };
  const Failure failures[] = {
      {"dropped", reportserver::Fault::Drop().Always(), "", 1},
      {"not JSON", reportserver::Fault::NotJson().Always(), "Cannot open JSON data.\r\r", 0},
  };
  for (const Failure& f : failures) {
    // Removes the previous row's fault, which was set to apply always, before the next one is
    // added.
    server_.ClearFaults();
    server_.AddFault("getreferrals", f.fault);
    // Reset before each download, so the value read afterwards tells of this attempt alone.
    core::ServerUnreachable.store(0);
    server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
    EXPECT_FALSE(server::LastServerError.empty()) << f.what;
    EXPECT_TRUE(server::LastServerError.starts_with(f.error)) << f.what << ": " << server::LastServerError;
    EXPECT_EQ(core::ServerUnreachable.load(), f.unreachable) << f.what;
    EXPECT_EQ(core::ReferralList.size(), 1u) << f.what;
    EXPECT_EQ(server::ReferrerAccountName, "PTA") << f.what;
  }
  server_.ClearFaults();
  // Back to 0, so that the last check on this flag speaks only for the offline calls that follow.
  core::ServerUnreachable.store(0);

  // Offline nothing is asked for; a window opened again keeps what it holds.
  core::OfflineMode.store(1);
  // Empties the record of requests, so that an empty list below means nothing was sent since going
  // offline.
  server_.ClearRequests();
  server::DownloadReferrals(kAdmin, kAdminPassword, kNoBar);
  server::OpenReferralWindow(kAdmin, kAdminPassword, plat::kNoOwner);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(plat::CountGadgetItems(server::kReferralList), 1);
  // Working offline by choice sends nothing, so it must not mark the server as unreachable either.
  EXPECT_EQ(core::ServerUnreachable.load(), 0);
  // The banner is released first, while the window it belongs to still exists.
  core::ReleaseWindowBanner(server::kReferralWindow);
  plat::FreeWindow(server::kReferralWindow);
}

}  // namespace
