#include "writing/student_document.h"

#include <chrono>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "server/documents_ahead.h"
#include "server/list_downloads.h"
#include "server/paragraph_download.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace writing {

namespace {

constexpr std::string_view kLoadingDocumentText = "Loading document from the Internet.";

// The first line of a server failure: its reason without the advice after it.
std::string FailureReason(std::string_view failure) {
  const std::size_t end = failure.find_first_of("\r\n");
  const std::string_view reason = core::TrimBlanks(failure.substr(0, end));
  return reason.empty() ? std::string("The server did not answer.") : std::string(reason);
}

// A picture of the report; the first that the server failed to give is
// named in LastStudentLoadFailure.
int FetchPicture(const std::string& user, const std::string& password, std::int32_t imageId) {
  const auto& fetch = EditorHooks().fetchImageById;
  if (imageId <= 0 || !fetch) return 0;
  server::LastServerError.clear();
  const int picture = fetch(user, password, imageId);
  // A picture the server could not be asked for, or failed to give.
  if (picture == 0 && !server::LastServerError.empty() && LastStudentLoadFailure.empty()) {
    LastStudentLoadFailure = "A picture could not be downloaded: " + FailureReason(server::LastServerError);
  }
  return picture;
}

// The class teachers' signatures: the form's tutors, then the teachers
// whose access list names the form with a leading "*".
std::string TeacherSignatures(const std::string& user, const std::string& password, std::int32_t formId) {
  std::string list;
  const auto add = [&](std::int32_t imageId) {
    if (const int picture = FetchPicture(user, password, imageId); picture != 0) {
      list += std::to_string(picture) + "|";
    }
  };
  for (const core::UserRecord& u : core::UserList) {
    if (u.image_id > 0 && u.form_id != 0 && u.form_id == formId) add(u.image_id);
  }
  const std::string key = "*" + core::ToLowerText(core::TrimBlanks(core::FormNameById(formId)));
  for (const core::UserRecord& u : core::UserList) {
    std::string_view access = core::TrimBlanks(u.access);
    if (access.empty()) continue;
    for (;;) {
      const std::size_t comma = access.find(',');
      const std::string entry = core::ToLowerText(core::TrimBlanks(access.substr(0, comma)));
      if (entry != "*" && entry == key) {
        add(u.image_id);
        break;
      }
      if (comma == std::string_view::npos) break;
      access.remove_prefix(comma + 1);
    }
  }
  return list;
}

core::DocumentRecord* CurrentDocument(std::int32_t studentId) {
  const auto it = core::DocumentMap.find(core::DocumentKey(core::CurrentReportId, studentId));
  return it == core::DocumentMap.end() ? nullptr : &it->second;
}

void LoadPictures(const std::string& user, const std::string& password, const core::StudentRecord& student) {
  FetchPicture(user, password, core::SchoolDetails.image);
  HeadSignatureImage = FetchPicture(user, password, core::UserImageIdById(core::SchoolDetails.headteacher));
  DeputySignatureImage = FetchPicture(user, password, core::UserImageIdById(core::SchoolDetails.deputyhead));
  StudentPortraitImage = FetchPicture(user, password, student.image_id);
  if (StudentPortraitImage == 0 && EditorHooks().loadPortraitFile) {
    StudentPortraitImage = EditorHooks().loadPortraitFile(student.upn);
  }
  // The form of the period shown: a past report keeps its form's picture and tutors.
  const std::int32_t formId = core::PeriodFormId(student, CurrentDocument(student.id));
  FormImage = FetchPicture(user, password, core::FormImageIdById(formId));
  TeacherSignatureList = TeacherSignatures(user, password, formId);
}

std::int32_t StudentLayoutId(const core::StudentRecord& student) {
  return core::PeriodLayoutId(student, CurrentDocument(student.id));
}

const core::StudentRecord* ArrayEntry(std::int32_t studentId) {
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
    if (entry.id == studentId) return &entry;
  }
  return nullptr;
}

// What DownloadStudentDocument asks the server for: the student's document
// in the school's current period (0 when none is known yet), any other
// period's by student.
server::DocumentRequest StudentDocumentRequest(const core::StudentRecord& student, std::int32_t layoutId) {
  const bool schoolPeriod = core::CurrentReportId == core::SchoolDetails.report;
  const core::DocumentRecord* known = CurrentDocument(student.id);
  server::DocumentRequest request;
  request.documentId = schoolPeriod ? (known != nullptr ? known->id : 0) : -1;
  request.studentId = student.id;
  request.formId = student.form_id;
  request.reportId = core::CurrentReportId;
  request.layoutId = layoutId;
  request.yearId = student.year_id;
  return request;
}

// Downloads the student's document with its paragraphs. Its stamp (fetched
// in this run) is set only when the download succeeded, so that a failed
// one is tried again when the student is next opened; a failure leaves its
// reason in LastStudentLoadFailure.
void DownloadStudentDocument(const std::string& user, const std::string& password,
                             const core::StudentRecord& student, std::int32_t layoutId) {
  const bool schoolPeriod = core::CurrentReportId == core::SchoolDetails.report;
  const server::DocumentRequest request = StudentDocumentRequest(student, layoutId);
  core::DocumentRecord* known = CurrentDocument(student.id);
  if (known != nullptr) core::CurrentDocumentId = known->id;
  {
    // The wait window shows only when the server is slow to answer: a
    // report that comes at once is drawn without it.
    const server::WaitStepWhenSlow step{std::string(kLoadingDocumentText)};
    server::DownloadDocument(user, password, 0, request.documentId, student.id, student.form_id, request.reportId,
                             layoutId, student.year_id, core::ids::kInternetAccessStatusBar);
  }
  const bool downloaded = server::LastServerError.empty();
  if (!downloaded && LastStudentLoadFailure.empty()) {
    LastStudentLoadFailure = "The report could not be downloaded: " + FailureReason(server::LastServerError);
  }
  if (known != nullptr) {
    if (downloaded) {
      // The reply may have replaced the map's entries: look it up again.
      if (core::DocumentRecord* document = CurrentDocument(student.id)) document->downloadStamp = core::NowDateValue();
    }
    return;
  }
  if (core::DocumentRecord* brought = CurrentDocument(student.id)) {
    core::CurrentDocumentId = brought->id;
    if (downloaded) brought->downloadStamp = core::NowDateValue();
    core::LinkStudentsToDocuments();
  } else if (!downloaded && schoolPeriod) {
    server::ShowHttpStatusMessage(server::LastServerError);
  }
  core::BuildStudentArray(user, password);
  if (const core::StudentRecord* entry = ArrayEntry(student.id)) core::CurrentDocumentId = entry->documentId;
}

// Whether the lists are drawn now: always, but only every
// kListDrawingIntervalMs while ListsDrawnWhenDue holds.
bool ListsDue() {
  if (!ListsDrawnWhenDue) return true;
  using Clock = std::chrono::steady_clock;
  static Clock::time_point drawn{};
  const Clock::time_point now = Clock::now();
  if (now - drawn < std::chrono::milliseconds(kListDrawingIntervalMs)) return false;
  drawn = now;
  return true;
}

void RedrawLists() {
  const bool draw = ListsDue();
  if (draw && EditorHooks().drawStatementList) EditorHooks().drawStatementList();
  core::LinkStudentsToDocuments();
  if (draw && core::SelectionHooks.drawStudentList) core::SelectionHooks.drawStudentList();
}

}  // namespace

std::int32_t LoadStudentDocument(const std::string& user, const std::string& password, std::int32_t force,
                                 std::int32_t) {
  const core::StudentRecord* entry = ArrayEntry(core::CurrentStudentId);
  if (entry == nullptr) {
    if (core::StudentArrayCount > 0) {
      entry = &core::StudentArray[0];
      core::CurrentStudentId = entry->id;
    } else {
      if (EditorHooks().waitForDrawingThreads) EditorHooks().waitForDrawingThreads();
      WriterBoxList.Clear();
      core::CurrentStudentId = 0;
      LastLoadedStudentId = -1;
      RedrawLists();
      return -1;
    }
  }
  if (entry->id == LastLoadedStudentId && force == 0) {
    RedrawLists();
    return -1;
  }
  // The entry is copied: rebuilding the array below replaces it.
  const core::StudentRecord student = *entry;
  LastLoadedStudentId = student.id;
  LastStudentLoadFailure.clear();

  LoadPictures(user, password, student);

  core::CurrentDocumentId = 0;
  core::DateValue stamp = 0;
  if (const core::DocumentRecord* document = CurrentDocument(student.id)) {
    core::CurrentDocumentId = document->id;
    stamp = document->downloadStamp;
  }

  const std::int32_t layoutId = StudentLayoutId(student);
  if (EditorHooks().fetchLayoutArtImages) {
    EditorHooks().fetchLayoutArtImages(user, password, layoutId, core::ids::kInternetAccessStatusBar);
  }
  if (stamp == 0 && core::OfflineMode.load() == 0) {
    DownloadStudentDocument(user, password, student, layoutId);
  } else if (stamp == 0) {
    // Offline the last known texts come from the offline paragraph files.
    server::ReadOfflineParagraphFiles(core::CurrentReportId);
    if (core::DocumentRecord* document = CurrentDocument(student.id)) document->downloadStamp = core::NowDateValue();
  }

  BuildWriterBoxes();
  if (EditorHooks().layoutReportEditor) EditorHooks().layoutReportEditor(1);
  // Another pupil's report opens at its top, not where the last one was
  // read (a shorter report would show below its end), unless it holds the
  // subject being written.
  if (EditorHooks().scrollEditorTo) EditorHooks().scrollEditorTo(0);
  if (EditorHooks().scrollToSubject) EditorHooks().scrollToSubject(core::CurrentSubjectName);
  RedrawLists();
  return student.id;
}

void BeginOutputRun(const std::vector<std::int32_t>& students) {
  if (core::OfflineMode.load() != 0) return;
  server::RefreshListsForOutput();
  for (const std::int32_t id : students) {
    if (core::DocumentRecord* document = CurrentDocument(id)) document->downloadStamp = 0;
  }
}

std::string LoadStudentForOutput(const std::string& user, const std::string& password) {
  // A student the lists no longer hold (taken out, or moved to another
  // form, since the run's list was made) has no report to output here:
  // opening would open another.
  if (ArrayEntry(core::CurrentStudentId) == nullptr) {
    return core::ApplyTerminology("The [student] is no longer in the list.");
  }
  // The student shown may have been opened from what memory held (a
  // download that failed, or a picture): opened again, its report is asked
  // for once more.
  bool again = core::CurrentStudentId == LastLoadedStudentId && !LastStudentLoadFailure.empty();
  if (const core::DocumentRecord* document = CurrentDocument(core::CurrentStudentId);
      document == nullptr || document->downloadStamp == 0) {
    again = again || core::OfflineMode.load() == 0;
  }
  LastStudentLoadFailure.clear();
  LoadStudentDocument(user, password, again ? 1 : 0, 1);
  return LastStudentLoadFailure;
}

bool FetchStudentDocumentAhead(const std::string& user, const std::string& password, std::int32_t studentId) {
  const core::StudentRecord* entry = ArrayEntry(studentId);
  // A student not listed, or whose document was fetched already, needs no
  // request (LoadStudentDocument sends none).
  if (entry == nullptr || core::OfflineMode.load() != 0) return true;
  if (const core::DocumentRecord* document = CurrentDocument(studentId); document && document->downloadStamp != 0) {
    return true;
  }
  return server::FetchDocumentAhead(user, password, StudentDocumentRequest(*entry, StudentLayoutId(*entry)));
}

}  // namespace writing
