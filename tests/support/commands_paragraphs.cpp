// Saving one report text ('saveparagraph') with the checks of a real
// server: the teacher must have the rights over the student's form in that
// report period, the text must arrive whole ('newcheck'), and a paragraph
// that changed since the teacher's copy was taken ('oldcheck' against the
// stored checksum) is not overwritten: the reply carries the newer text
// instead, so that the teacher can choose.

#include "support/commands.h"

namespace reportserver {
namespace {

constexpr std::string_view kRefusedLocked = "This report text is locked.";

// The stored paragraph of a student's subject in a report period.
Json* FindParagraphOf(School& school, long long report, long long student, long long subject) {
  for (Json& paragraph : school.List("paragraphs")) {
    if (paragraph.value("report_id", 0LL) == report && paragraph.value("student_id", 0LL) == student &&
        paragraph.value("subject_id", 0LL) == subject)
      return &paragraph;
  }
  return nullptr;
}

// A plain encoded member in its stored form; nullopt when it does not decode.
std::optional<std::string> StoredText(const CommandContext& context, std::string_view key) {
  const std::string value = context.Text(key);
  if (!value.empty() && value.front() == '~') return value;  // enciphered: kept as sent
  const std::optional<std::string> text = DecodeServerValue(value);
  if (!text) return std::nullopt;
  return EncodeServerValue(*text);
}

}  // namespace

void HandleSaveParagraph(CommandContext& context) {
  School& school = context.school;
  for (std::string_view key : {"report", "student", "subject", "body", "newcheck", "oldcheck"}) {
    if (!context.Has(key)) {
      context.Refuse(kRefusedBody);
      return;
    }
  }
  const long long report = context.Number("report");
  const long long studentId = context.Number("student");
  const long long subject = context.Number("subject");
  const Json* student = school.FindRecord("students", studentId);
  // A built-in subject (a negative id) is the program's, not in the school's list.
  const bool knownSubject = subject < 0 || school.FindRecord("subjects", subject) != nullptr;
  if (student == nullptr || school.FindRecord("reports", report) == nullptr || !knownSubject) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  Json* document = FindDocument(school, report, studentId);
  if (!MayReadForm(context, ReportForm(school, *student, document), report)) {
    context.Refuse(kRefusedRights);
    return;
  }
  const std::optional<std::string> body = StoredText(context, "body");
  const std::optional<std::string> grade = StoredText(context, "grade");
  const std::optional<std::string> assesstext = StoredText(context, "assesstext");
  if (!body || !grade || !assesstext) {
    context.Refuse(kRefusedBody);
    return;
  }
  const std::string sent = context.Text("body");
  const bool enciphered = !sent.empty() && sent.front() == '~';
  const std::int32_t checksum = static_cast<std::int32_t>(context.Number("newcheck"));
  if (!enciphered && TextChecksum(DecodeServerValue(*body).value_or("")) != checksum) {
    // The text did not arrive as it was sent: nothing is stored.
    context.reply["lencheck"] = -1;
    return;
  }

  Json* paragraph = nullptr;
  if (context.Has("paragraph")) {
    paragraph = school.FindRecord("paragraphs", context.Number("paragraph"));
    if (paragraph == nullptr || paragraph->value("report_id", 0LL) != report ||
        paragraph->value("student_id", 0LL) != studentId || paragraph->value("subject_id", 0LL) != subject) {
      context.Refuse(kRefusedNotFound);
      return;
    }
  } else {
    // A new paragraph; another teacher may have made it meanwhile.
    paragraph = FindParagraphOf(school, report, studentId, subject);
  }
  if (paragraph != nullptr) {
    if (!paragraph->value("locked", std::string()).empty()) {
      context.Refuse(kRefusedLocked);
      return;
    }
    if (paragraph->value("checksum", 0LL) != context.Number("oldcheck")) {
      // Changed since the teacher's copy: the stored text wins until the
      // teacher decides.
      context.reply["id"] = paragraph->value("id", 0LL);
      context.reply["olduser"] = paragraph->value("user_id", 0LL);
      context.reply["body"] = paragraph->value("body", std::string());
      context.reply["checksum"] = paragraph->value("checksum", 0LL);
      return;
    }
  } else {
    Json fresh = NewRecord(context, "paragraphs");
    fresh["report_id"] = report;
    fresh["student_id"] = studentId;
    fresh["subject_id"] = subject;
    fresh["created_on"] = school.NextStamp();
    school.List("paragraphs").push_back(std::move(fresh));
    paragraph = &school.List("paragraphs").back();
  }
  Json& stored = *paragraph;
  stored["document_id"] = document != nullptr ? document->value("id", 0LL) : context.Number("document");
  stored["checksum"] = checksum;
  stored["state_id"] = context.Number("state");
  stored["assessment_id"] = context.Number("assessment");
  stored["words"] = context.Number("words");
  stored["user_id"] = context.user->value("id", 0LL);
  stored["body"] = *body;
  stored["grade"] = *grade;
  stored["assesstext"] = *assesstext;
  stored["scaler"] = context.Number("scaler");
  school.Touch("paragraphs", stored);
  context.changed = true;
  context.reply["id"] = stored.value("id", 0LL);
  context.reply["lencheck"] = static_cast<long long>(sent.size());
}

}  // namespace reportserver
