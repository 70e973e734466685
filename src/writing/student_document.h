#pragma once
// Opening a student's report in the editor: the pictures the layout may show
// (the school's logo, the head's, deputy's and class teachers' signatures,
// the student's portrait, the form's photo), the student's document and
// paragraphs (from memory, or downloaded once per run), then the writer
// boxes and the editor's layout. Window thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace writing {

// The student whose document was loaded last; -1 when none.
inline std::int32_t LastLoadedStudentId = -1;

// Opens the current student's report (the first student of StudentArray
// when the current one is not there). force 1 reloads the student shown;
// without it, choosing the shown student again only redraws the student
// list. The document is downloaded when it was not fetched in this run
// (never offline); a failed download leaves the boxes to the paragraphs in
// memory and the offline copies, is tried again at the next opening, and its
// error is shown only for the school's current report period (and for a
// document not known before). A failed download or picture leaves its reason
// in LastStudentLoadFailure. The student's id, or -1 when nothing was
// loaded. The fourth argument is not read.
std::int32_t LoadStudentDocument(const std::string& user, const std::string& password, std::int32_t force,
                                 std::int32_t unused = 0);

// Why the last opening of a student could not bring the report whole from
// the server ("The report could not be downloaded: " or "A picture could
// not be downloaded: " and the server's reason); empty when it could.
inline std::string LastStudentLoadFailure;

// Begins an output run of the students (printing, PDF and rich-text files,
// e-mail, the preview): the school's lists are brought up to date
// (server::RefreshListsForOutput), and each student's report counts as not
// yet downloaded, so that the run reads it from the server when it reaches
// the student (a text still waiting to be saved keeps the teacher's words).
// Nothing is asked offline.
void BeginOutputRun(const std::vector<std::int32_t>& students);

// Opens the current student's report for an output (printing, PDF and
// rich-text files, e-mail): as LoadStudentDocument, and the student shown
// already is opened again when the report was not downloaded in this run or
// its opening failed. The reason it is not whole (LastStudentLoadFailure,
// or that the student is no longer in StudentArray): such a report is not
// to be output from what memory holds.
std::string LoadStudentForOutput(const std::string& user, const std::string& password);

// While set (an output run opening student after student), opening a
// student draws the student and statement lists at most once every
// kListDrawingIntervalMs; the opening that ends the run draws them as
// always.
inline bool ListsDrawnWhenDue = false;
inline constexpr int kListDrawingIntervalMs = 250;

// Within a server::DocumentsAheadRun: sends now the request that opening
// the student would send, so that LoadStudentDocument finds its reply
// waiting. True when nothing needs sending or the request is on its way;
// false when the run holds as many requests as it may (or none can be sent).
bool FetchStudentDocumentAhead(const std::string& user, const std::string& password, std::int32_t studentId);

}  // namespace writing
