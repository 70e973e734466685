/*
 * Turns records and single values into named text members and sends them to the report server
 * under a command such as "uploadstudent". Each upload function fills a RequestFields object,
 * through a shared builder where whole records travel, and hands it to SendFields, which passes
 * the members to SendServerRequest and returns its result unchanged. New and existing records
 * mostly share one command; the presence of 'old', or 'doc' for documents, tells them apart. Texts
 * of existing students and teachers pass through EncodedField, which holds back an empty text when
 * the local lists mark that field as undecoded. Nothing here changes the local lists.
 */
#include "server/uploads.h"

#include <string>

#include "core/server_value.h"
#include "core/unicode_text.h"
#include "server/list_readers.h"

namespace server {

namespace {

// The lists are asked about a student by the decimal text of the id, so id 42 is looked up as
// "42".
std::string StudentKey(const core::StudentRecord& student) { return std::to_string(student.id); }

// The twelve values of a student, after 'old' for a change.
RequestFields& AddStudentValues(RequestFields& fields, const core::StudentRecord& s, bool existing) {
  // A new student has no entry in the lists yet, so the key stays empty and the lambda below never
  // uses it.
  const std::string key = existing ? StudentKey(s) : std::string();
  // Takes two names because they can differ: the wire name goes into the request, the member name
  // into the lookup of undecoded fields. The known-as name, for instance, is sent as 'proper' but
  // looked up as "knownas"; mixing them up would ask about the wrong field.
  auto encoded = [&](std::string_view wire, const std::string& text, std::string_view member) {
    if (existing) {
      // For a change, an empty text that is marked undecoded is left out of the request, so it
      // does not go out as if the user had cleared it.
      fields.EncodedField(wire, text, "students", key, member);
    } else {
      fields.Encoded(wire, text);
    }
  };
  fields.Text("upn", s.upn);
  encoded("proper", s.knownas, "knownas");
  encoded("forename", s.forename, "forename");
  encoded("surname", s.surname, "surname");
  // Zero and negative values mean no date of birth. They go out as the word NULL, so the member is
  // present in either case and FormatDateByMask is never given such a value from here.
  if (s.dob > 0) {
    fields.Date("dob", s.dob);
  } else {
    fields.Text("dob", "NULL");
  }
  fields.Number("gender", s.gender)
      .Number("form", s.form_id)
      .Number("profile", s.profile_id)
      .Number("year", s.year_id)
      .Number("image", s.image_id);
  encoded("email", s.email, "email");
  fields.Number("copies", s.copies);
  return fields;
}

RequestFields FormFields(const core::FormRecord& f, bool existing) {
  RequestFields fields;
  // The id goes out only for a change. A new form is sent without it, whatever f.id holds.
  if (existing) fields.Number("old", f.id);
  // The names and the 'matched' text go as they are, without the encoding that student and teacher
  // names get. The reference ids lose their "_id" ending on the wire, so profile1_id is sent as
  // 'profile1'.
  fields.Text("name", f.name)
      .Number("profile", f.profile_id)
      .Number("profile1", f.profile1_id)
      .Number("profile2", f.profile2_id)
      .Number("next", f.next_id)
      .Number("year", f.year)
      .Number("image", f.image_id)
      .Text("matched", f.matched);
  return fields;
}

RequestFields LayoutFields(const core::LayoutRecord& l, bool existing) {
  RequestFields fields;
  // Same rule as for forms: the id travels as 'old' and only for an existing layout.
  if (existing) fields.Number("old", l.id);
  fields.Text("name", l.name)
      .Text("sectionlist", l.sectionlist)
      .Number("advanced", l.advanced)
      .Number("orientation", l.orientation);
  return fields;
}

RequestFields ImageFields(const core::ImageRecord& i, bool existing) {
  RequestFields fields;
  // With 'old' the request concerns an existing image. The graphic is sent in both cases, so the
  // record passed in must hold it even when only a size or an offset has changed.
  if (existing) fields.Number("old", i.id);
  fields.Text("name", i.name)
      .Text("graphic", i.graphic)
      .Number("crc", i.crc)
      .Number("imagetype", i.imagetype_id)
      .Number("resizex", i.resizex)
      .Number("resizey", i.resizey)
      .Number("offsetx", i.offsetx)
      .Number("offsety", i.offsety);
  return fields;
}

RequestFields DocumentFields(const core::DocumentRecord& d, bool existing) {
  RequestFields fields;
  // Documents are identified by 'doc' where the other records use 'old'. UploadNewDocument and
  // UploadDocumentChanges send the same command, so this member is the only difference between
  // their requests.
  if (existing) fields.Number("doc", d.id);
  fields.Number("report", d.report_id)
      .Number("student", d.student_id)
      .Number("profile", d.profile_id)
      .Number("form", d.form_id)
      .Number("state", d.state_id)
      .Number("attended", d.attended)
      .Number("unauthorised", d.unauthorised)
      .Number("total", d.total)
      .Number("late", d.late)
      .Text("app1", d.app1)
      .Text("app2", d.app2)
      .Text("app3", d.app3)
      .Text("app4", d.app4);
  return fields;
}

// Joins both access texts with a bar that is always present: "A" and "B" give "A|B", and an empty
// past access gives "A|". Creating and updating a teacher both use it, so the two requests keep
// one format.
std::string AccessText(const core::UserRecord& teacher) { return teacher.access + "|" + teacher.pastAccess; }

// The members of "updateuser" from 'new' to 'students', with the optional
// 'pass' and 'user'.
RequestFields UserAccountFields(std::string_view serverLogin, std::string_view newLogin,
                                std::string_view newPassword, const core::UserRecord& t) {
  // The lists are asked with the lower-case login, while 'new' below carries the login with its
  // letters as given. The key comes from the login the server knows, not from newLogin, because
  // the local record is still filed under the former during a rename.
  const std::string key = core::ToLowerText(serverLogin);
  RequestFields fields;
  fields.Text("new", serverLogin);
  // An empty password means no change: 'pass' is left out, since a digest of the empty text would
  // look like a real new password.
  if (!newPassword.empty()) fields.Digest("pass", newPassword);
  // A rename needs both logins. Changing "anna" to "beth" sends 'new' as "anna" and 'user' as
  // "beth"; with an empty newLogin only 'new' goes out.
  if (!newLogin.empty()) fields.Text("user", newLogin);
  fields.EncodedField("email", t.email, "users", key, "email")
      .EncodedField("fullname", t.fullname, "users", key, "fullname")
      .Number("form", t.form_id)
      .Number("image", t.image_id)
      .Text("access", AccessText(t))
      .Text("subjects", t.subjects)
      .Number("censor", t.censor)
      .Number("students", t.students);
  return fields;
}

// One encoded member of the signed-in teacher's own record.
std::int32_t UpdateOwnUserText(std::string_view user, std::string_view password, std::string_view member,
                               std::string_view text, int statusBar) {
  // One name serves as wire name and as list member, so this helper suits only members where both
  // are the same, as with "favourites", "spelling" and "groups". The account is not named among
  // the members; it is given only by the user argument of the request. If EncodedField holds the
  // text back, the request is still sent, with no members.
  RequestFields fields;
  fields.EncodedField(member, text, "users", core::ToLowerText(user), member);
  return SendFields(user, password, "updateuser", fields, statusBar);
}

std::int32_t SendOld(std::string_view user, std::string_view password, std::string_view command, std::int32_t id,
                     int statusBar) {
  // Serves the deletions of records that have a numeric id. Teachers are deleted by login text and
  // therefore build their own request.
  RequestFields fields;
  fields.Number("old", id);
  return SendFields(user, password, command, fields, statusBar);
}

}  // namespace

// --- Fields ---------------------------------------------------------------------------

RequestFields& RequestFields::Number(std::string_view key, std::int64_t value) {
  // Assigning through the key means that a second call with the same key replaces the earlier
  // value, in this setter and in those below. Returning the object allows the calls to be chained.
  members_[std::string(key)] = NumberText(value);
  return *this;
}

RequestFields& RequestFields::Text(std::string_view key, std::string_view text) {
  // The text is copied, so a temporary such as the result of AccessText may be passed. No encoding
  // takes place; a text that must be encoded has to go through Encoded or EncodedField.
  members_[std::string(key)] = std::string(text);
  return *this;
}

RequestFields& RequestFields::Encoded(std::string_view key, std::string_view text) {
  // Sends the text even when it is empty. That suits new records; for existing ones EncodedField
  // first checks whether an empty text is a real value.
  members_[std::string(key)] = core::EncodeServerValue(text, false);
  return *this;
}

RequestFields& RequestFields::EncodedField(std::string_view key, std::string_view text, std::string_view list,
                                           std::string_view recordKey, std::string_view member) {
  // Both conditions are needed. A text that is not empty is always sent, even for an undecoded
  // field, because there is a value to store. An empty text of a decoded field is sent too, which
  // is how a user clears an e-mail address. Only an empty text of an undecoded field is dropped,
  // and the member is then missing from the request altogether.
  if (text.empty() && IsUndecodedField(list, recordKey, member)) return *this;
  return Encoded(key, text);
}

RequestFields& RequestFields::Date(std::string_view key, core::DateValue date) {
  // Formats whatever date it is given; a caller with a possibly unset date has to test it first,
  // as AddStudentValues does.
  members_[std::string(key)] = core::FormatDateByMask(core::ServerDateMask, date);
  return *this;
}

RequestFields& RequestFields::Digest(std::string_view key, std::string_view password) {
  // Only the digest is stored among the members, never the password text. An empty password is
  // digested like any other, so a caller that treats empty as unchanged must skip the call.
  members_[std::string(key)] = DigestPassword(password);
  return *this;
}

std::int32_t SendFields(std::string_view user, std::string_view password, std::string_view command,
                        const RequestFields& fields, int statusBar) {
  // The user and password here are the credentials of the person signed in, kept apart from the
  // members; a password being set for a teacher travels as 'pass' among the members instead.
  return SendServerRequest(user, password, command, fields.Members(), statusBar, 1);
}

// --- Students ---------------------------------------------------------------------------

std::int32_t UploadNewStudent(std::string_view user, std::string_view password, const core::StudentRecord& student,
                              int statusBar) {
  RequestFields fields;
  // Passing false leaves out the undecoded check, so empty names are sent as empty values.
  AddStudentValues(fields, student, false);
  return SendFields(user, password, "uploadstudent", fields, statusBar);
}

std::int32_t UploadStudentChanges(std::string_view user, std::string_view password,
                                  const core::StudentRecord& student, int statusBar) {
  RequestFields fields;
  // AddStudentValues does not add the id itself, so it must be set here. Without 'old' this
  // request would look the same as one for a new student.
  fields.Number("old", student.id);
  AddStudentValues(fields, student, true);
  return SendFields(user, password, "uploadstudent", fields, statusBar);
}

std::int32_t UploadStudentImage(std::string_view user, std::string_view password, std::int32_t studentId,
                                std::int32_t imageId, int statusBar) {
  RequestFields fields;
  // Only the id and the one changed value are sent, here and in the next two functions. The caller
  // needs no complete student record, and other values held locally cannot go out by accident.
  fields.Number("old", studentId).Number("image", imageId);
  return SendFields(user, password, "uploadstudent", fields, statusBar);
}

std::int32_t UploadStudentYear(std::string_view user, std::string_view password, std::int32_t studentId,
                               std::int32_t yearId, int statusBar) {
  RequestFields fields;
  fields.Number("old", studentId).Number("year", yearId);
  return SendFields(user, password, "uploadstudent", fields, statusBar);
}

std::int32_t UploadStudentProfile(std::string_view user, std::string_view password, std::int32_t studentId,
                                  std::int32_t layoutId, int statusBar) {
  RequestFields fields;
  // A layout is called 'profile' on the wire, both as a reference like this one and in the layout
  // commands further down.
  fields.Number("old", studentId).Number("profile", layoutId);
  return SendFields(user, password, "uploadstudent", fields, statusBar);
}

std::int32_t DeleteStudentOnServer(std::string_view user, std::string_view password, std::int32_t studentId,
                                   int statusBar) {
  return SendOld(user, password, "deletestudent", studentId, statusBar);
}

std::int32_t MarkFormStudentsInactive(std::string_view user, std::string_view password, std::int32_t formId,
                                      int statusBar) {
  RequestFields fields;
  // One request covers the whole form, named by 'form' rather than 'old' because the id is that of
  // the form and not of a student.
  fields.Number("form", formId);
  return SendFields(user, password, "markinactive", fields, statusBar);
}

// --- Report periods ----------------------------------------------------------------------

std::int32_t UploadNewReport(std::string_view user, std::string_view password, std::string_view name,
                             std::int32_t season, int statusBar) {
  RequestFields fields;
  // The season of a report period is sent under the name 'layout'; it has nothing to do with the
  // layout records, which travel as 'profile'.
  fields.Text("name", name).Number("layout", season);
  return SendFields(user, password, "uploadreport", fields, statusBar);
}

std::int32_t UploadReportChanges(std::string_view user, std::string_view password, std::int32_t reportId,
                                 std::string_view name, std::int32_t season, int statusBar) {
  RequestFields fields;
  // Name and season always go together, so a caller changing one must pass the current value of
  // the other.
  fields.Number("old", reportId).Text("name", name).Number("layout", season);
  return SendFields(user, password, "uploadreport", fields, statusBar);
}

std::int32_t DeleteReportOnServer(std::string_view user, std::string_view password, std::int32_t reportId,
                                  int statusBar) {
  return SendOld(user, password, "deletereport", reportId, statusBar);
}

// --- Subjects ------------------------------------------------------------------------------

std::int32_t UploadNewSubject(std::string_view user, std::string_view password, std::string_view name,
                              std::string_view bank, int statusBar) {
  RequestFields fields;
  // The bank is sent as plain text here, unlike the 'banks' text of a teacher, which is encoded.
  fields.Text("name", name).Text("bank", bank);
  return SendFields(user, password, "uploadsubject", fields, statusBar);
}

std::int32_t UploadSubjectChanges(std::string_view user, std::string_view password, std::int32_t subjectId,
                                  std::string_view name, std::string_view bank, int statusBar) {
  RequestFields fields;
  fields.Number("old", subjectId).Text("name", name).Text("bank", bank);
  return SendFields(user, password, "uploadsubject", fields, statusBar);
}

std::int32_t DeleteSubjectOnServer(std::string_view user, std::string_view password, std::int32_t subjectId,
                                   int statusBar) {
  return SendOld(user, password, "deletesubject", subjectId, statusBar);
}

// --- Layouts -----------------------------------------------------------------------------------

std::int32_t UploadNewProfile(std::string_view user, std::string_view password, const core::LayoutRecord& layout,
                              int statusBar) {
  return SendFields(user, password, "uploadprofile", LayoutFields(layout, false), statusBar);
}

std::int32_t UploadProfileChanges(std::string_view user, std::string_view password,
                                  const core::LayoutRecord& layout, int statusBar) {
  return SendFields(user, password, "uploadprofile", LayoutFields(layout, true), statusBar);
}

std::int32_t DeleteProfileOnServer(std::string_view user, std::string_view password, std::int32_t layoutId,
                                   int statusBar) {
  return SendOld(user, password, "deleteprofile", layoutId, statusBar);
}

// --- Forms ----------------------------------------------------------------------------------------

std::int32_t UploadNewForm(std::string_view user, std::string_view password, const core::FormRecord& form,
                           int statusBar) {
  return SendFields(user, password, "uploadform", FormFields(form, false), statusBar);
}

std::int32_t UploadFormChanges(std::string_view user, std::string_view password, const core::FormRecord& form,
                               int statusBar) {
  return SendFields(user, password, "uploadform", FormFields(form, true), statusBar);
}

std::int32_t DeleteFormOnServer(std::string_view user, std::string_view password, std::int32_t formId,
                                int statusBar) {
  return SendOld(user, password, "deleteform", formId, statusBar);
}

// --- Images ----------------------------------------------------------------------------------------

std::int32_t UploadNewImageGraphic(std::string_view user, std::string_view password, std::string_view name,
                                   std::string_view graphic, std::int32_t crc, std::int32_t imageType,
                                   int statusBar) {
  RequestFields fields;
  // Sends no resize or offset values, which suits a graphic that has just been picked.
  // UploadNewImage sends the complete record instead.
  fields.Text("name", name).Text("graphic", graphic).Number("crc", crc).Number("imagetype", imageType);
  return SendFields(user, password, "uploadimage", fields, statusBar);
}

std::int32_t UploadNewImage(std::string_view user, std::string_view password, const core::ImageRecord& image,
                            int statusBar) {
  return SendFields(user, password, "uploadimage", ImageFields(image, false), statusBar);
}

std::int32_t UploadReplacementImage(std::string_view user, std::string_view password, std::int32_t imageId,
                                    std::string_view name, std::string_view graphic, std::int32_t crc,
                                    std::int32_t imageType, int statusBar) {
  RequestFields fields;
  // Replaces name, graphic, checksum and type of an existing image. Its resize and offset values
  // are not part of the request; UploadImageChanges is the call that includes them.
  fields.Number("old", imageId)
      .Text("name", name)
      .Text("graphic", graphic)
      .Number("crc", crc)
      .Number("imagetype", imageType);
  return SendFields(user, password, "uploadimage", fields, statusBar);
}

std::int32_t UploadImageChanges(std::string_view user, std::string_view password, const core::ImageRecord& image,
                                int statusBar) {
  return SendFields(user, password, "uploadimage", ImageFields(image, true), statusBar);
}

std::int32_t DeleteImageOnServer(std::string_view user, std::string_view password, std::int32_t imageId,
                                 int statusBar) {
  return SendOld(user, password, "deleteimage", imageId, statusBar);
}

// --- Documents -----------------------------------------------------------------------------------------

std::int32_t UpdateDocumentProfile(std::string_view user, std::string_view password, std::int32_t documentId,
                                   std::int32_t reportId, std::int32_t layoutId, int statusBar) {
  RequestFields fields;
  // The report id goes along with the document id here and in the attendance update, although
  // neither function is meant to alter anything but the values that follow it.
  fields.Number("doc", documentId).Number("report", reportId).Number("profile", layoutId);
  return SendFields(user, password, "updatedocument", fields, statusBar);
}

std::int32_t UpdateDocumentAttendance(std::string_view user, std::string_view password, std::int32_t documentId,
                                      std::int32_t reportId, std::int32_t attended, std::int32_t late,
                                      std::int32_t unauthorised, std::int32_t total, int statusBar) {
  RequestFields fields;
  // The four counts are neighbouring parameters of one type, so swapped arguments compile without
  // complaint. Their order is attended, late, unauthorised, total, whereas DocumentFields lists
  // 'late' last.
  fields.Number("doc", documentId)
      .Number("report", reportId)
      .Number("attended", attended)
      .Number("late", late)
      .Number("unauthorised", unauthorised)
      .Number("total", total);
  return SendFields(user, password, "updatedocument", fields, statusBar);
}

std::int32_t UploadNewDocument(std::string_view user, std::string_view password,
                               const core::DocumentRecord& document, int statusBar) {
  // Uses the update command for a new document as well; leaving out 'doc' is what marks it as new,
  // and any id in the record is ignored.
  return SendFields(user, password, "updatedocument", DocumentFields(document, false), statusBar);
}

std::int32_t UploadDocumentChanges(std::string_view user, std::string_view password,
                                   const core::DocumentRecord& document, int statusBar) {
  return SendFields(user, password, "updatedocument", DocumentFields(document, true), statusBar);
}

// --- Teachers --------------------------------------------------------------------------------------------

std::int32_t CreateUserOnServer(std::string_view user, std::string_view password, const core::UserRecord& teacher,
                                std::string_view teacherPassword, int statusBar) {
  RequestFields fields;
  // The texts use Encoded and not EncodedField, since a login being created has no earlier local
  // record whose fields could be undecoded. Unlike in an update, 'pass' is always included.
  fields.Text("new", teacher.login)
      .Digest("pass", teacherPassword)
      .Encoded("fullname", teacher.fullname)
      .Number("form", teacher.form_id)
      .Number("image", teacher.image_id)
      .Text("access", AccessText(teacher))
      .Text("subjects", teacher.subjects)
      .Number("censor", teacher.censor)
      .Number("students", teacher.students)
      .Encoded("email", teacher.email)
      .Encoded("favourites", teacher.favourites)
      .Encoded("spelling", teacher.spelling)
      .Encoded("banks", teacher.banks)
      .Encoded("groups", teacher.groups);
  return SendFields(user, password, "createuser", fields, statusBar);
}

std::int32_t UpdateUserFull(std::string_view user, std::string_view password, std::string_view serverLogin,
                            std::string_view newLogin, std::string_view newPassword, const core::UserRecord& teacher,
                            int statusBar) {
  // Must match the key used inside UserAccountFields, so it is built from serverLogin too. With
  // newLogin a rename would look up a record that the lists do not yet hold under that name, and
  // the check for undecoded fields would miss.
  const std::string key = core::ToLowerText(serverLogin);
  RequestFields fields = UserAccountFields(serverLogin, newLogin, newPassword, teacher);
  // These four personal texts are what this call sends beyond UpdateUserAccount. Each is checked
  // on its own, so one undecoded text does not keep the others from being sent.
  fields.EncodedField("favourites", teacher.favourites, "users", key, "favourites")
      .EncodedField("spelling", teacher.spelling, "users", key, "spelling")
      .EncodedField("banks", teacher.banks, "users", key, "banks")
      .EncodedField("groups", teacher.groups, "users", key, "groups");
  return SendFields(user, password, "updateuser", fields, statusBar);
}

std::int32_t UpdateUserAccount(std::string_view user, std::string_view password, std::string_view serverLogin,
                               std::string_view newLogin, std::string_view newPassword,
                               const core::UserRecord& teacher, int statusBar) {
  // Leaves out favourites, spelling, banks and groups, so a caller whose record lacks them can
  // change the account without sending them as empty.
  return SendFields(user, password, "updateuser", UserAccountFields(serverLogin, newLogin, newPassword, teacher),
                    statusBar);
}

std::int32_t UpdateUserNameAndForm(std::string_view user, std::string_view password, std::string_view fullName,
                                   std::int32_t formId, int statusBar) {
  RequestFields fields;
  // The signed-in teacher is also the one being changed, so one login serves as credential, as
  // 'new' and, in lower case, as lookup key. Access, subjects and e-mail are not sent.
  fields.Text("new", user)
      .EncodedField("fullname", fullName, "users", core::ToLowerText(user), "fullname")
      .Number("form", formId);
  return SendFields(user, password, "updateuser", fields, statusBar);
}

std::int32_t UpdateUserFavourites(std::string_view user, std::string_view password, std::string_view favourites,
                                  int statusBar) {
  return UpdateOwnUserText(user, password, "favourites", favourites, statusBar);
}

std::int32_t UpdateUserSpellings(std::string_view user, std::string_view password, std::string_view words,
                                 int statusBar) {
  return UpdateOwnUserText(user, password, "spelling", words, statusBar);
}

std::int32_t UpdateUserGroups(std::string_view user, std::string_view password, std::string_view groups,
                              int statusBar) {
  return UpdateOwnUserText(user, password, "groups", groups, statusBar);
}

std::int32_t DeleteUserOnServer(std::string_view user, std::string_view password, std::string_view login,
                                int statusBar) {
  RequestFields fields;
  // The login takes the place of the numeric id under 'old' and is sent exactly as given, not in
  // lower case.
  fields.Text("old", login);
  return SendFields(user, password, "deleteuser", fields, statusBar);
}

}  // namespace server
