#pragma once
// The senders of every change to the school's records: new, changed and
// deleted students, forms, layouts, subjects, report periods, images,
// documents and teachers. Each writes the command's members in a fixed order
// and hands them to SendServerRequest, which adds the credential part,
// sends them on channel 0 and waits.
//
// Every sender takes the signed-in user's login and password as typed, the
// values it sends and the status bar whose field 0 shows the wait (0: none).
// It returns 1 when the server answered with 'status' "ok", else 0 with the
// reason in LastServerError. Nothing else is read from the reply and no
// local record is changed: after a successful upload the caller downloads
// the changed list again to learn new ids.
//
// Value forms: numbers as their decimal text; names and other texts as they
// are (the request body is written with a JSON writer, so the server
// receives exactly the text); encoded texts with EncodeServerValue, never
// enciphered; dates with the server's date mask, a student's date of birth
// that is not set as "NULL". An encoded member of an existing record whose
// value failed to decode when the list was read is left out while it is
// still empty, so the server keeps the value it holds.

#include <cstdint>
#include <string_view>

#include "core/date_text.h"
#include "core/records.h"
#include "server/request.h"

namespace server {

// The member values of a request in the order they are added.
class RequestFields {
 public:
  RequestFields& Number(std::string_view key, std::int64_t value);
  // Escaped and plain texts alike: the text as it is.
  RequestFields& Text(std::string_view key, std::string_view text);
  RequestFields& Encoded(std::string_view key, std::string_view text);
  // Encoded, but left out when empty while the record's member failed to
  // decode (see IsUndecodedField).
  RequestFields& EncodedField(std::string_view key, std::string_view text, std::string_view list,
                              std::string_view recordKey, std::string_view member);
  RequestFields& Date(std::string_view key, core::DateValue date);
  RequestFields& Digest(std::string_view key, std::string_view password);
  const RequestMembers& Members() const { return members_; }

 private:
  RequestMembers members_ = RequestMembers::object();
};

// Sends fields with the credential part; 1 on 'status' "ok".
std::int32_t SendFields(std::string_view user, std::string_view password, std::string_view command,
                        const RequestFields& fields, int statusBar);

// --- Students ("uploadstudent", "deletestudent", "markinactive") ---------------------
// The twelve values of a student: upn, knownas ('proper'), forename, surname,
// dob, gender, form_id ('form'), profile_id ('profile'), year_id ('year'),
// image_id ('image'), email, copies.
std::int32_t UploadNewStudent(std::string_view user, std::string_view password, const core::StudentRecord& student,
                              int statusBar);
// 'old' = student.id, then the twelve values.
std::int32_t UploadStudentChanges(std::string_view user, std::string_view password,
                                  const core::StudentRecord& student, int statusBar);
std::int32_t UploadStudentImage(std::string_view user, std::string_view password, std::int32_t studentId,
                                std::int32_t imageId, int statusBar);
std::int32_t UploadStudentYear(std::string_view user, std::string_view password, std::int32_t studentId,
                               std::int32_t yearId, int statusBar);
std::int32_t UploadStudentProfile(std::string_view user, std::string_view password, std::int32_t studentId,
                                  std::int32_t layoutId, int statusBar);
std::int32_t DeleteStudentOnServer(std::string_view user, std::string_view password, std::int32_t studentId,
                                   int statusBar);
std::int32_t MarkFormStudentsInactive(std::string_view user, std::string_view password, std::int32_t formId,
                                      int statusBar);

// --- Report periods ("uploadreport", "deletereport") ----------------------------------
// season: the report period's 'layout_id' (0 Summer, 1 Spring, 2 Winter),
// sent as 'layout'. A leading "!" in the name hides the period.
std::int32_t UploadNewReport(std::string_view user, std::string_view password, std::string_view name,
                             std::int32_t season, int statusBar);
std::int32_t UploadReportChanges(std::string_view user, std::string_view password, std::int32_t reportId,
                                 std::string_view name, std::int32_t season, int statusBar);
std::int32_t DeleteReportOnServer(std::string_view user, std::string_view password, std::int32_t reportId,
                                  int statusBar);

// --- Subjects ("uploadsubject", "deletesubject") -----------------------------------------
// bank: the statement bank's name ("languages,<language>,<country>" for the
// languages bank), empty for none. Only the school's own subjects are sent:
// a built-in subject (negative id) changes with the visible subjects text.
std::int32_t UploadNewSubject(std::string_view user, std::string_view password, std::string_view name,
                              std::string_view bank, int statusBar);
std::int32_t UploadSubjectChanges(std::string_view user, std::string_view password, std::int32_t subjectId,
                                  std::string_view name, std::string_view bank, int statusBar);
std::int32_t DeleteSubjectOnServer(std::string_view user, std::string_view password, std::int32_t subjectId,
                                   int statusBar);

// --- Layouts ("uploadprofile", "deleteprofile") ---------------------------------------------
// name, sectionlist, advanced, orientation (UploadProfileChanges: 'old' = id first).
std::int32_t UploadNewProfile(std::string_view user, std::string_view password, const core::LayoutRecord& layout,
                              int statusBar);
std::int32_t UploadProfileChanges(std::string_view user, std::string_view password,
                                  const core::LayoutRecord& layout, int statusBar);
std::int32_t DeleteProfileOnServer(std::string_view user, std::string_view password, std::int32_t layoutId,
                                   int statusBar);

// --- Forms ("uploadform", "deleteform") ------------------------------------------------------
// name, profile_id/profile1_id/profile2_id ('profile', 'profile1',
// 'profile2'), next_id ('next'), year, image_id ('image'), matched
// (UploadFormChanges: 'old' = id first).
std::int32_t UploadNewForm(std::string_view user, std::string_view password, const core::FormRecord& form,
                           int statusBar);
std::int32_t UploadFormChanges(std::string_view user, std::string_view password, const core::FormRecord& form,
                               int statusBar);
std::int32_t DeleteFormOnServer(std::string_view user, std::string_view password, std::int32_t formId,
                                int statusBar);

// --- Images ("uploadimage", "deleteimage") ---------------------------------------------------------
std::int32_t UploadNewImageGraphic(std::string_view user, std::string_view password, std::string_view name,
                                   std::string_view graphic, std::int32_t crc, std::int32_t imageType,
                                   int statusBar);
// name, graphic, crc, imagetype_id ('imagetype'), resizex, resizey,
// offsetx, offsety (UploadImageChanges: 'old' = id first).
std::int32_t UploadNewImage(std::string_view user, std::string_view password, const core::ImageRecord& image,
                            int statusBar);
std::int32_t UploadReplacementImage(std::string_view user, std::string_view password, std::int32_t imageId,
                                    std::string_view name, std::string_view graphic, std::int32_t crc,
                                    std::int32_t imageType, int statusBar);
std::int32_t UploadImageChanges(std::string_view user, std::string_view password, const core::ImageRecord& image,
                                int statusBar);
std::int32_t DeleteImageOnServer(std::string_view user, std::string_view password, std::int32_t imageId,
                                 int statusBar);

// --- Documents ("updatedocument") --------------------------------------------------------------------
std::int32_t UpdateDocumentProfile(std::string_view user, std::string_view password, std::int32_t documentId,
                                   std::int32_t reportId, std::int32_t layoutId, int statusBar);
std::int32_t UpdateDocumentAttendance(std::string_view user, std::string_view password, std::int32_t documentId,
                                      std::int32_t reportId, std::int32_t attended, std::int32_t late,
                                      std::int32_t unauthorised, std::int32_t total, int statusBar);
// report_id, student_id, profile_id, form_id, state_id, attended,
// unauthorised, total, late, app1 to app4 (UploadDocumentChanges: 'doc' =
// id first).
std::int32_t UploadNewDocument(std::string_view user, std::string_view password,
                               const core::DocumentRecord& document, int statusBar);
std::int32_t UploadDocumentChanges(std::string_view user, std::string_view password,
                                   const core::DocumentRecord& document, int statusBar);

// --- Teachers ("createuser", "updateuser", "deleteuser") ---------------------------------------------
// The whole record: login ('new'), the new teacher's password ('pass', its
// digest), fullname, form_id, image_id, access ("access|past access"),
// subjects, censor, students, email, favourites, spelling, banks, groups.
std::int32_t CreateUserOnServer(std::string_view user, std::string_view password, const core::UserRecord& teacher,
                                std::string_view teacherPassword, int statusBar);
// serverLogin names the teacher as the server knows it ('new'); newLogin is
// sent ('user') only when not empty, newPassword ('pass') only when one was
// typed. UpdateUserAccount leaves out favourites, spelling, banks and groups.
std::int32_t UpdateUserFull(std::string_view user, std::string_view password, std::string_view serverLogin,
                            std::string_view newLogin, std::string_view newPassword, const core::UserRecord& teacher,
                            int statusBar);
std::int32_t UpdateUserAccount(std::string_view user, std::string_view password, std::string_view serverLogin,
                               std::string_view newLogin, std::string_view newPassword,
                               const core::UserRecord& teacher, int statusBar);
// The signed-in teacher's own record.
std::int32_t UpdateUserNameAndForm(std::string_view user, std::string_view password, std::string_view fullName,
                                   std::int32_t formId, int statusBar);
std::int32_t UpdateUserFavourites(std::string_view user, std::string_view password, std::string_view favourites,
                                  int statusBar);
std::int32_t UpdateUserSpellings(std::string_view user, std::string_view password, std::string_view words,
                                 int statusBar);
std::int32_t UpdateUserGroups(std::string_view user, std::string_view password, std::string_view groups,
                              int statusBar);
std::int32_t DeleteUserOnServer(std::string_view user, std::string_view password, std::string_view login,
                                int statusBar);

}  // namespace server
