// The list downloads: the school details and the lists of teachers, forms,
// layouts, students, subjects, report periods and images, the documents,
// paragraph statuses and paragraphs of a report period, single images, the
// support packages and the backup permission.

#include "support/commands.h"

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

}  // namespace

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
  context.reply["paragraphs"] = PeriodRecords(context, "paragraphs", report, [](const Json& r) { return r; });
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
