// The list downloads: the school details and the lists of teachers, forms,
// layouts, students, subjects, report periods and images, the documents,
// paragraph statuses and paragraphs of a report period, one student's
// document with its paragraphs, single images, the support packages and the
// backup permission.

#include "support/commands.h"

#include <cctype>

namespace reportserver {
namespace {

constexpr std::string_view kRefusedImage = "Image not found.";

// The whole list in the reply member of the same name.
void ReplyWithList(CommandContext& context, std::string_view list) {
  Json records = Json::array();
  if (const auto* stored = context.school.FindList(list)) {
    for (const Json& record : *stored) records.push_back(record);
  }
  context.reply[std::string(list)] = std::move(records);
}

// The report period a per-period command names in 'report'; refuses the
// request when the member is missing.
bool ReadReportMember(CommandContext& context, long long& report) {
  if (!context.Has("report")) {
    context.Refuse(kRefusedBody);
    return false;
  }
  report = context.Number("report");
  return true;
}

// The records of one report period.
template <typename Make>
Json PeriodRecords(const CommandContext& context, std::string_view list, long long report, Make make) {
  Json records = Json::array();
  if (const auto* stored = context.school.FindList(list)) {
    for (const Json& record : *stored) {
      if (record.value("report_id", 0LL) == report) records.push_back(make(record));
    }
  }
  return records;
}

// The text in lower case, blanks trimmed.
std::string Normalised(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return LowerCase(text);
}

// A form's name as an access list names it: normalised, without the "!"
// that hides the form (a hidden form keeps its teachers).
std::string AccessName(std::string_view name) {
  std::string text = Normalised(name);
  return text.starts_with('!') ? Normalised(std::string_view(text).substr(1)) : text;
}

}  // namespace

// Whether the signed-in teacher may read the reports of a form in a report
// period: the administrator, the head and the deputy always; another teacher
// when the access list of that period (the current part for the school's
// current period, the past part otherwise) holds "*" or the form's name
// (with or without the "!" of a hidden form).
bool MayReadForm(const CommandContext& context, long long formId, long long report) {
  const School& school = context.school;
  const Json& user = *context.user;
  const long long userId = user.value("id", 0LL);
  if (school.IsAdministrator(user) || userId == school.details.value("headteacher", 0LL) ||
      userId == school.details.value("deputyhead", 0LL)) {
    return true;
  }
  const std::string access = user.value("access", std::string());
  const std::size_t bar = access.find('|');
  const bool current = report == school.details.value("report", 0LL);
  std::string_view part = current ? std::string_view(access).substr(0, bar)
                                  : (bar == std::string::npos ? std::string_view("*")
                                                              : std::string_view(access).substr(bar + 1));
  part = part.substr(0, part.find('|'));
  const Json* form = school.FindRecord("forms", formId);
  const std::string formName = form == nullptr ? std::string() : AccessName(form->value("name", std::string()));
  for (;;) {
    const std::size_t comma = part.find(',');
    const std::string item = Normalised(part.substr(0, comma));
    if (item == "*" || (!item.empty() && AccessName(item) == formName)) return true;
    if (comma == std::string_view::npos) return false;
    part.remove_prefix(comma + 1);
  }
}

// The form a student's report in a period belongs to: its document's, else
// the student's own.
long long ReportForm(const School& /*school*/, const Json& student, const Json* document) {
  const long long documentForm = document == nullptr ? 0 : document->value("form_id", 0LL);
  return documentForm != 0 ? documentForm : student.value("form_id", 0LL);
}

Json* FindDocument(School& school, long long report, long long student) {
  for (Json& document : school.List("documents")) {
    if (document.value("report_id", 0LL) == report && document.value("student_id", 0LL) == student) return &document;
  }
  return nullptr;
}

void HandleGetDetails(CommandContext& context) {
  const School& school = context.school;
  for (const auto& [key, value] : school.details.items()) context.reply[key] = value;
  for (std::string_view list : kStampedLists) {
    const auto it = school.stamps.find(list);
    context.reply[std::string(list)] = it == school.stamps.end() ? "" : it->second;
  }
}

void HandleGetUsers(CommandContext& context) { ReplyWithList(context, "users"); }
void HandleGetForms(CommandContext& context) { ReplyWithList(context, "forms"); }
void HandleGetProfiles(CommandContext& context) { ReplyWithList(context, "profiles"); }
void HandleGetStudents(CommandContext& context) { ReplyWithList(context, "students"); }
void HandleGetSubjects(CommandContext& context) { ReplyWithList(context, "subjects"); }
void HandleGetReports(CommandContext& context) { ReplyWithList(context, "reports"); }

void HandleGetImages(CommandContext& context) {
  // The list names the images; each picture comes with 'downloadimage'.
  ReplyWithList(context, "images");
  for (Json& image : context.reply["images"]) image["graphic"] = "";
}

void HandleGetDocuments(CommandContext& context) {
  long long report = 0;
  if (!ReadReportMember(context, report)) return;
  context.reply["documents"] = PeriodRecords(context, "documents", report, [](const Json& r) { return r; });
}

void HandleGetStatus(CommandContext& context) {
  long long report = 0;
  if (!ReadReportMember(context, report)) return;
  context.reply["stats"] = PeriodRecords(context, "paragraphs", report, [](const Json& paragraph) {
    Json status = Json::object();
    for (const char* member :
         {"id", "student_id", "subject_id", "state_id", "assessment_id", "assesstext", "words", "updated_on"}) {
      status[member] = paragraph[member];
    }
    return status;
  });
}

void HandleGetParagraphs(CommandContext& context) {
  long long report = 0;
  if (!ReadReportMember(context, report)) return;
  School& school = context.school;
  // Only the paragraphs of the forms the teacher may read.
  context.reply["paragraphs"] = Json::array();
  for (const Json& paragraph : PeriodRecords(context, "paragraphs", report, [](const Json& r) { return r; })) {
    const Json* student = school.FindRecord("students", paragraph.value("student_id", 0LL));
    if (student == nullptr) continue;
    const Json* document = FindDocument(school, report, student->value("id", 0LL));
    if (MayReadForm(context, ReportForm(school, *student, document), report)) {
      context.reply["paragraphs"].push_back(paragraph);
    }
  }
}

void HandleDownloadDocument(CommandContext& context) {
  School& school = context.school;
  const long long report = context.Number("report");
  const long long studentId = context.Number("student");
  if (!context.Has("report") || !context.Has("student")) {
    context.Refuse(kRefusedBody);
    return;
  }
  const Json* student = school.FindRecord("students", studentId);
  if (student == nullptr || school.FindRecord("reports", report) == nullptr) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  Json* document = nullptr;
  const long long documentId = context.Number("document");
  if (documentId > 0) {
    document = school.FindRecord("documents", documentId);
    if (document == nullptr || document->value("report_id", 0LL) != report ||
        document->value("student_id", 0LL) != studentId) {
      context.Refuse(kRefusedNotFound);
      return;
    }
  } else {
    document = FindDocument(school, report, studentId);
  }
  if (!MayReadForm(context, ReportForm(school, *student, document), report)) {
    context.Refuse(kRefusedRights);
    return;
  }
  if (document == nullptr) {
    // The student's document of the period is made when first asked for.
    Json fresh = NewRecord(context, "documents");
    fresh["report_id"] = report;
    fresh["student_id"] = studentId;
    fresh["form_id"] = context.Has("form") ? context.Number("form") : student->value("form_id", 0LL);
    fresh["profile_id"] = context.Number("profile");
    fresh["year"] = context.Number("year");
    fresh["user_id"] = fresh["last_id"] = context.user->value("id", 0LL);
    fresh["created_on"] = school.NextStamp();
    school.List("documents").push_back(std::move(fresh));
    document = &school.List("documents").back();
    school.Touch("documents", *document);
    context.changed = true;
  }
  Json reply = Json::object();
  for (const auto& [key, value] : document->items()) reply[key == "year" ? "year_id" : key] = value;
  context.reply["document"] = std::move(reply);
  if (context.Number("idonly") == 1) return;
  context.reply["paragraphs"] = Json::array();
  // The student first: few texts are the student's, most are the period's.
  for (const Json& paragraph : school.List("paragraphs")) {
    if (paragraph.value("student_id", 0LL) == studentId && paragraph.value("report_id", 0LL) == report) {
      context.reply["paragraphs"].push_back(paragraph);
    }
  }
}

void HandleDownloadImage(CommandContext& context) {
  const Json* image = context.school.FindRecord("images", context.Number("image"));
  if (image == nullptr) {
    context.Refuse(kRefusedImage);
    return;
  }
  for (const char* member : {"id", "crc", "offsetx", "offsety", "resizex", "resizey", "graphic"}) {
    context.reply[member] = (*image)[member];
  }
}

void HandleGetPackages(CommandContext& context) { ReplyWithList(context, "packages"); }

void HandleAllowBackup(CommandContext& context) { context.reply["allow"] = 1; }

}  // namespace reportserver
