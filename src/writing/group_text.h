#pragma once
// The end of group writing: the text written once for the group is added to
// the subject's paragraph of every selected student (and of the current
// one), optionally reworded by the AI service for each student first; every
// changed paragraph is queued for saving like any edit.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace writing {

// The subject written for the group, and whether each copy is reworded by
// the AI service (set by the group writing commands).
inline std::int32_t GroupSubjectId = 0;
inline std::int32_t GroupAiRewrite = 0;

// What one run did.
struct GroupTextOutcome {
  std::int32_t queued = 0;       // paragraphs queued
  std::int32_t aiRequests = 0;   // requests sent to the AI service
  std::string aiError;           // the first AI failure of the run, empty when none
};

// Adds the group box's text to each chosen student's paragraph, reports the
// AI usage and its cost and leaves group writing (also when nothing was
// queued). The AI service is asked only in the school's current report
// period, where its answer is used, once for each student, always with the
// same prompt: the group text as it reads for a stand-in student, so that no
// student's name, gender or record goes to the service. The main window's steps are passed in:
// leaving group writing and refreshing the list of texts to send.
GroupTextOutcome DistributeGroupText(const std::function<void()>& leaveGroupWritingMode,
                                     const std::function<void()>& fillPendingUploadList);

// The student's text with the group text added: a separating space when
// the text is not empty and does not end in white space.
std::string AppendGroupText(std::string_view text, std::string_view groupText);

// 1 when the layout's section list holds an active report-text section for
// the subject (advanced layouts: type 6 in the first field and the subject
// id in the third; normal layouts, read from the list's second character:
// "S" and the subject id).
bool LayoutWritesSubject(std::string_view sectionList, std::int32_t advanced, std::int32_t subjectId);

}  // namespace writing
