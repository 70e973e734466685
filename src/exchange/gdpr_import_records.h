#pragma once
// What the GDPR import reads from a data file before it sends anything: the
// records of each list, decoded with the import key (core::SetImportKey,
// from the file's name), the report texts, and the maps from the exporting
// account's ids to the importing account's. The rules that rewrite a record
// for the importing account (subject names and banks, the subject ids inside
// a layout's section list) are here too. Pure: no server, no window.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/pupil_identity.h"
#include "core/records.h"
#include "exchange/gdpr_file.h"
#include "exchange/gdpr_reader.h"

namespace exchange {

// The entry names of the data file the import reads.
namespace import_entries {
// The names the export writes (gdpr_file.h).
inline constexpr std::string_view kDetails = kGdprDetailsEntry;
inline constexpr std::string_view kUsers = kGdprListEntries[1].name;
inline constexpr std::string_view kForms = kGdprListEntries[2].name;
inline constexpr std::string_view kLayouts = kGdprListEntries[3].name;
inline constexpr std::string_view kStudents = kGdprListEntries[4].name;
inline constexpr std::string_view kSubjects = kGdprListEntries[5].name;
inline constexpr std::string_view kReports = kGdprReportsEntry;
inline constexpr std::string_view kImages = kGdprImagesEntry;
inline std::string DocumentsEntry(std::int32_t reportId) { return DocumentsEntryName(reportId); }
inline std::string ImageEntry(std::int32_t imageId) { return ImageEntryName(imageId); }
}  // namespace import_entries

// Old id (the exporting account's) to new id. An id that is not in the map
// has no new id: Find gives none, and the caller keeps the account's value
// rather than sending a reference that points nowhere.
class ImportIdMap {
 public:
  void Clear() { ids_.clear(); }
  void Set(std::int32_t oldId, std::int32_t newId) { ids_[std::to_string(oldId)] = newId; }
  std::optional<std::int32_t> Find(std::int32_t oldId) const { return Find(std::to_string(oldId)); }
  // By the id as written in a file: a text with other characters than the
  // decimal digits of an id is not found.
  std::optional<std::int32_t> Find(std::string_view oldIdText) const;
  std::size_t Size() const { return ids_.size(); }

 private:
  std::unordered_map<std::string, std::int32_t> ids_;
};

// A subject of the file: the record and the title of its bank.
struct ImportSubject {
  core::SubjectRecord record;  // bank holds the title; language and country filled
  // The name and bank as the file writes them, before the import's rules:
  // the exporting school's own subject by the name it gave it.
  core::SubjectRecord asWritten;
};

// One report text of the file, ids still the exporting account's (as text).
struct ImportParagraph {
  std::string report, document, student, subject;
  std::int32_t state = 0, assessment = 0, words = 0, scaler = 0;
  std::string assesstext, body, grade;
};

// --- List readers: the records of an entry's list member ("users", ...) -------------
// Elements that are not objects are skipped. E values are decoded with the import key.
std::vector<core::UserRecord> ReadImportUsers(const nlohmann::json& root);
std::vector<ImportSubject> ReadImportSubjects(const nlohmann::json& root);
std::vector<core::ImageRecord> ReadImportImages(const nlohmann::json& root);
std::vector<core::LayoutRecord> ReadImportLayouts(const nlohmann::json& root);
std::vector<core::FormRecord> ReadImportForms(const nlohmann::json& root);
std::vector<core::ReportRecord> ReadImportReports(const nlohmann::json& root);
std::vector<core::StudentRecord> ReadImportStudents(const nlohmann::json& root);
std::vector<core::DocumentRecord> ReadImportDocuments(const nlohmann::json& root);
// An "image" entry (a 'downloadimage' reply) over the list's record.
void ReadImportImageReply(const nlohmann::json& root, core::ImageRecord& image);
// A report text file; body with its review markers removed.
ImportParagraph ReadImportParagraph(std::string_view bytes);

// Users sorted by their last log-in text, the most recent first.
void SortByLastLogin(std::vector<core::UserRecord>& users);
// Students sorted by knownas + " " + surname, letter case counting.
void SortByKnownName(std::vector<core::StudentRecord>& students);

// --- Matching the file's pupils to the account's -------------------------------------
// A UPN as pupils are matched by it (core::UpnKey): white space of every
// kind trimmed (tab, no-break space, ...), letter case ignored.
std::string StudentUpnKey(std::string_view upn);

// The account's pupil for each pupil of the file, by the one rule of who a
// child is (core/pupil_identity.h) and the assignment of the whole file at
// once: a pupil is matched only where his UPN and the child agree, so that
// one wrong UPN in a file never moves a child's names, documents or texts
// onto another child, and a child the account holds (under his UPN, or
// without one) is never added a second time.
struct StudentMatch {
  using Kind = core::PupilMatch::Kind;
  Kind kind = Kind::kNone;
  // kFound, kUpnMoved, kUpnChanged, kSameChildTwice: the child (none where two pupils of the
  // file new to the account are one child); kOthersUpn: the UPN's holder.
  const core::StudentRecord* account = nullptr;
  // kUpnMoved: the file's pupil given the account pupil's UPN; kSameChildTwice,
  // kInvolved: the file's pupil left out that this one is tied to.
  const core::StudentRecord* other = nullptr;
  bool accountHolds = false;
  // A pupil left out: the account's pupils that are the child by the rule,
  // his records compared with theirs for the count (core::PupilMatch::alike).
  std::vector<const core::StudentRecord*> alike;
  bool LeftOut() const { return kind != Kind::kFound && kind != Kind::kNone; }
};
class ImportStudentMatcher {
 public:
  // file: every pupil of the file, in the order Match is asked by (kept as a copy).
  explicit ImportStudentMatcher(std::vector<core::StudentRecord> file) : file_(std::move(file)) {}
  // The account's pupils as they are now, kept by address until the next call.
  template <class Students>
  void SetAccount(const Students& account) {
    account_.clear();
    for (const core::StudentRecord& student : account) account_.push_back(&student);
    matches_ = core::AssignPupils(file_, account_);
  }
  // The file's pupil of that index.
  StudentMatch Match(std::size_t file) const;
  // After sending: the account's pupils as they are now (kept by address),
  // and its ids before sending.
  template <class Students>
  void SetSentAccount(const Students& account, const std::vector<std::int32_t>& before) {
    account_.clear();
    for (const core::StudentRecord& student : account) account_.push_back(&student);
    IndexSent(before);
  }
  // The account's pupil that is the record sent for the file's pupil: the
  // one of `id` when it was a change; for an addition (id 0) the one most
  // likely the child among those whose ids were not in the account before
  // (the one that is the record sent in every name, date of birth and UPN,
  // where only one is: a pupil with too little known to be one child by the
  // rule is still found). nullptr when there is none.
  const core::StudentRecord* Sent(const core::StudentRecord& sent, std::int32_t id) const;

 private:
  void IndexSent(const std::vector<std::int32_t>& before);
  std::vector<core::StudentRecord> file_;
  std::vector<const core::StudentRecord*> account_;  // in list order
  std::vector<core::PupilMatch> matches_;
  std::unordered_map<std::int32_t, const core::StudentRecord*> sentById_;  // the first of each id
  std::vector<const core::StudentRecord*> added_;                          // pupils new since `before`
  std::unordered_map<std::string, std::vector<std::size_t>> addedAsSent_;  // by every key: indexes into added_
  std::optional<core::PupilIndex> addedIndex_;
};

// --- Rewriting rules -----------------------------------------------------------------
// A subject's name and bank as the import takes them: ";grid" names, the
// short names of P.E., R.E. and D.T., the "languages" bank's fields, the
// names of a few subjects that older files wrote differently.
ImportSubject NormaliseImportSubject(std::string_view name, std::string_view bank, std::int32_t id,
                                     std::int32_t deletedId);
// The bank text sent for a new subject: the title, or for the languages bank
// the title, the language and the country joined by ",".
std::string ImportSubjectBankText(const core::SubjectRecord& subject);
// A layout's section list with every subject id rewritten through the map;
// an id the map does not know takes the field at the same place of
// keepList (the account's own list of that layout), or else becomes 0 and
// is named in unmapped.
std::string RewriteSectionList(std::string_view sectionList, std::int32_t advanced, const ImportIdMap& subjects,
                               std::vector<std::string>* unmapped = nullptr, std::string_view keepList = {});

}  // namespace exchange
