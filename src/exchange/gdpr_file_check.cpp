/*
 * Judges an archive before import and reports two kinds of finding. Refusals come in stages:
 * entries that do not unpack or parse, then a file with none of the school's lists, then lists
 * that are too long; a stage with refusals ends the check. After that, Checker compares the ids
 * that records refer to with the ids the file's lists hold and notes the missing ones as
 * unresolved, apart from the refusals. Checker keeps references to the archive and the result, so
 * both must outlive it.
 */
#include "exchange/gdpr_file_check.h"

#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/terminology.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "exchange/gdpr_file.h"
#include "exchange/gdpr_import_records.h"
#include "server/list_readers.h"
#include "server/request.h"

namespace exchange {

namespace {

using Json = nlohmann::json;

std::string Named(std::string_view entry) { return "The entry '" + std::string(core::TrimBlanks(entry)) + "'"; }

bool IsJsonEntryName(std::string_view name) {
  return core::ToLowerText(core::TrimBlanks(name)).ends_with(".json");
}

// The ids of one list of the file; a list whose entry is missing is not
// there, and references to it are not judged (the import logs the entry).
struct Ids {
  bool present = false;
  std::unordered_set<std::int32_t> ids;
};

class Checker {
 public:
  Checker(const GdprArchive& archive, GdprFileCheck& check) : archive_(archive), check_(check) {}

  // The list of an entry, counted; none when the entry is missing or too long.
  template <class Record>
  std::optional<std::vector<Record>> List(std::string_view entry, std::vector<Record> (*read)(const Json&)) {
    const JsonEntry parsed = ReadJsonEntry(archive_, entry);
    // No refusal is added here: CheckEntries has already reported entries that do not unpack or
    // parse.
    if (parsed.state != JsonEntryState::kRead) return std::nullopt;
    std::vector<Record> records = read(parsed.document);
    // Exactly kMaxListRecords passes; one more is refused.
    if (records.size() > kMaxListRecords) {
      check_.refusals.push_back(Named(entry) + " holds more than " + std::to_string(kMaxListRecords) + " records.");
      return std::nullopt;
    }
    return records;
  }

  // A missing list and an empty one differ: the first silences Need, while the second makes it
  // report each reference other than 0.
  template <class Record>
  static Ids IdsOf(const std::optional<std::vector<Record>>& records) {
    Ids ids;
    ids.present = records.has_value();
    if (records)
      for (const Record& r : *records) ids.ids.insert(r.id);
    return ids;
  }

  void Need(const Ids& list, std::int32_t id, const std::string& owner, std::string_view what) {
    // 0 stands for no reference. With forms 4 and 7 in the file, an id of 7 passes and 9 is noted
    // as unresolved.
    if (id == 0 || !list.present || list.ids.contains(id)) return;
    check_.unresolved.push_back("  " + owner + ": " + std::string(what) + " " + std::to_string(id) +
                                " is not in the file.");
  }
  // An id as a report text file writes it.
  void Need(const Ids& list, const std::string& idText, const std::string& owner, std::string_view what) {
    if (idText.empty() || idText == "0") return;
    // Text with other characters, such as "12a", is not looked up as a number but reported as it
    // stands, provided the list is present.
    const bool number = idText.find_first_not_of("-0123456789") == std::string::npos;
    if (number && list.ids.contains(core::ReadWholeNumber(idText))) return;
    if (!list.present) return;
    check_.unresolved.push_back("  " + owner + ": " + std::string(what) + " " + idText + " is not in the file.");
  }

 private:
  const GdprArchive& archive_;
  GdprFileCheck& check_;
};

std::int32_t DetailsNumber(const Json& details, std::string_view key) {
  const Json* value = server::FindMember(details, key);
  // A missing member reads as 0, which Need takes as no reference.
  return value == nullptr ? 0 : core::ReadWholeNumber(server::ReplyText(*value));
}

// Every entry unpacked, and every JSON entry parsed.
void CheckEntries(const GdprArchive& archive, GdprFileCheck& check) {
  // Does not return here, so the report also names the entries at fault.
  if (!archive.Damage().empty()) check.refusals.push_back(archive.Damage());
  for (const GdprEntry& entry : archive.Entries()) {
    if (entry.state == GdprEntryState::kTooLarge) {
      // Shifting by 20 divides by 1,048,576, so 3,145,728 bytes would show as 3 MB.
      check.refusals.push_back(Named(entry.name) + " is larger than " + std::to_string(kMaxEntryBytes >> 20) +
                               " MB.");
    } else if (entry.state == GdprEntryState::kUnreadable) {
      check.refusals.push_back(Named(entry.name) + " is damaged: it does not unpack.");
    } else if (IsJsonEntryName(entry.name)) {
      const JsonEntryState state = ParseJsonEntry(entry).state;
      if (state == JsonEntryState::kNotJson) check.refusals.push_back(Named(entry.name) + " is not JSON data.");
      if (state == JsonEntryState::kNoValue) check.refusals.push_back(Named(entry.name) + " holds no JSON object.");
    }
  }
}

// Whether the entry holds its list: an object with the list member, an
// array; the details, which are one record, an object with a member beside
// the reply's status.
bool HoldsList(const GdprArchive& archive, std::string_view entry, std::string_view listMember) {
  const JsonEntry parsed = ReadJsonEntry(archive, entry);
  if (parsed.state != JsonEntryState::kRead || !parsed.document.is_object()) return false;
  if (!listMember.empty()) return server::FindListArray(parsed.document, listMember) != nullptr;
  // A reply of just {"status": "ok"} holds no details, so a member with another name is required;
  // letter case is ignored.
  for (const auto& [name, value] : parsed.document.items())
    if (core::ToLowerText(name) != "status") return true;
  return false;
}

// The export writes these lists from the replies every signed-in school has
// downloaded; a file without any of them is no school's data, whatever else
// it holds. The first found ends the search (the details come first and are
// small).
bool HoldsAnySchoolList(const GdprArchive& archive) {
  for (const GdprListEntry& list : kGdprListEntries)
    if (HoldsList(archive, list.name, list.listMember)) return true;
  return HoldsList(archive, kGdprImagesEntry, kGdprImagesListMember);
}

}  // namespace

GdprFileCheck CheckGdprFile(const GdprArchive& archive) {
  GdprFileCheck check;
  CheckEntries(archive, check);
  // Stops before the lists are read, as the code below relies on entries that unpack and parse.
  if (check.Refused()) return check;
  if (!HoldsAnySchoolList(archive)) {
    check.noSchoolData = true;
    check.refusals.push_back(core::ApplyTerminology(
        "It holds none of a school's data: none of the lists every school's file holds (school details, teachers, "
        "[forms], layouts, [students], subjects, reports and images)."));
    return check;
  }

  Checker c(archive, check);
  const auto users = c.List(import_entries::kUsers, ReadImportUsers);
  const auto subjects = c.List(import_entries::kSubjects, ReadImportSubjects);
  const auto images = c.List(import_entries::kImages, ReadImportImages);
  const auto layouts = c.List(import_entries::kLayouts, ReadImportLayouts);
  const auto forms = c.List(import_entries::kForms, ReadImportForms);
  const auto reports = c.List(import_entries::kReports, ReadImportReports);
  const auto students = c.List(import_entries::kStudents, ReadImportStudents);
  std::optional<std::vector<core::DocumentRecord>> documents;
  if (reports) {
    // Documents have no single list: each report period has an entry of its own, and the records
    // are joined here. The emplace makes the joined list present even when no period's entry was
    // read, so once the report list is there, the documents that paragraphs name are judged.
    documents.emplace();
    for (const core::ReportRecord& report : *reports) {
      const auto own = c.List(import_entries::DocumentsEntry(report.id), ReadImportDocuments);
      if (own) documents->insert(documents->end(), own->begin(), own->end());
    }
  }
  // Checked once after the reading, so that several overlong lists are reported together.
  if (check.Refused()) return check;

  const Ids userIds = Checker::IdsOf(users), imageIds = Checker::IdsOf(images), layoutIds = Checker::IdsOf(layouts),
            formIds = Checker::IdsOf(forms), reportIds = Checker::IdsOf(reports),
            studentIds = Checker::IdsOf(students), documentIds = Checker::IdsOf(documents);
  // Filled by hand because the id sits in s.record, where IdsOf does not look.
  Ids subjectIds;
  subjectIds.present = subjects.has_value();
  if (subjects)
    for (const ImportSubject& s : *subjects) subjectIds.ids.insert(s.record.id);

  if (layouts) {
    // A subject the layout names: one of the file's, or a built-in one (below 0).
    ImportIdMap same;
    // Each id maps to itself because no renumbering is wanted: the rewritten list is dropped and
    // just the ids that could not be mapped are used. With subjects 5 and 6 in the file, a layout
    // naming 5 and 9 gives 9 as unmapped.
    for (std::int32_t id : subjectIds.ids) same.Set(id, id);
    for (const core::LayoutRecord& layout : *layouts) {
      std::vector<std::string> unmapped;
      (void)RewriteSectionList(layout.sectionlist, layout.advanced, same, &unmapped);
      for (const std::string& id : unmapped)
        if (!id.starts_with("-")) c.Need(subjectIds, id, "Layout " + layout.name, "subject");
    }
  }
  if (forms) {
    for (const core::FormRecord& form : *forms) {
      // Terminology is applied to the label before the name is added, so brackets in a name stay
      // as they are.
      const std::string owner = core::ApplyTerminology("[Form] ") + form.name;
      for (std::int32_t layout : {form.profile_id, form.profile1_id, form.profile2_id})
        c.Need(layoutIds, layout, owner, "layout");
      c.Need(imageIds, form.image_id, owner, "image");
      // Forms refer to one another; formIds was complete before this loop, so their order in the
      // list does not matter.
      c.Need(formIds, form.next_id, owner, core::ApplyTerminology("next [form]"));
    }
  }
  if (users) {
    for (const core::UserRecord& user : *users) {
      c.Need(formIds, user.form_id, "Teacher " + user.fullname, core::ApplyTerminology("[form]"));
      c.Need(imageIds, user.image_id, "Teacher " + user.fullname, "image");
    }
  }
  if (students) {
    for (const core::StudentRecord& student : *students) {
      const std::string owner = core::ApplyTerminology("[Student] ") + student.knownas + " " + student.surname;
      c.Need(formIds, student.form_id, owner, core::ApplyTerminology("[form]"));
      c.Need(layoutIds, student.profile_id, owner, "layout");
      c.Need(imageIds, student.image_id, owner, "image");
    }
  }
  if (documents) {
    for (const core::DocumentRecord& document : *documents) {
      const std::string owner = "Document " + std::to_string(document.id);
      c.Need(studentIds, document.student_id, owner, core::ApplyTerminology("[student]"));
      c.Need(reportIds, document.report_id, owner, "report");
      c.Need(formIds, document.form_id, owner, core::ApplyTerminology("[form]"));
      c.Need(layoutIds, document.profile_id, owner, "layout");
    }
  }
  for (const GdprEntry& entry : archive.Entries()) {
    if (!IsParagraphEntry(entry.name)) continue;
    // The ids of a paragraph are text, so the string form of Need applies, which takes an empty id
    // or "0" as no reference.
    const ImportParagraph p = ReadImportParagraph(entry.bytes);
    const std::string owner(core::TrimBlanks(entry.name));
    c.Need(reportIds, p.report, owner, "report");
    c.Need(studentIds, p.student, owner, core::ApplyTerminology("[student]"));
    // Ids starting with "-" are built-in subjects, as for layouts, and are not looked for in the
    // file.
    if (!p.subject.starts_with("-")) c.Need(subjectIds, p.subject, owner, "subject");
    c.Need(documentIds, p.document, owner, "document");
  }
  const JsonEntry details = ReadJsonEntry(archive, import_entries::kDetails);
  // Missing details are passed over: a file need not hold them, since one list of any kind is
  // enough to get this far.
  if (details.state == JsonEntryState::kRead && details.document.is_object()) {
    c.Need(reportIds, DetailsNumber(details.document, "report"), "School details", "current report");
    c.Need(userIds, DetailsNumber(details.document, "headteacher"), "School details", "head teacher");
    c.Need(userIds, DetailsNumber(details.document, "deputyhead"), "School details", "deputy head");
    c.Need(imageIds, DetailsNumber(details.document, "image"), "School details", "logo image");
  }
  return check;
}

}  // namespace exchange
