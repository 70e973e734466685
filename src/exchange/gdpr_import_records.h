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

// The account's pupil for a pupil of the file. A pupil is matched only
// where the UPN and the person agree, so that one wrong UPN in a file never
// moves a child's names, documents or texts onto another child:
// - with a UPN: the account's pupil of that UPN whose person agrees
//   (SamePerson); a UPN the file gives two pupils matches neither, and one
//   the account gives a pupil who is not the same person is a conflict: the
//   file's pupil is left out;
// - with a UPN the account does not hold: a new pupil, unless the account
//   holds the same person under a UPN that the file gives another pupil (a
//   swap or chain of UPNs), or holds a pupil of the same names and date of
//   birth under another UPN: then left out too;
// - without UPN: the account's pupil of the same names and date of birth,
//   whatever its UPN, unless the file gives that UPN to another pupil; a new
//   pupil when none has them.
struct StudentMatch {
  enum class Kind {
    kFound,              // account: the pupil to compare with
    kNone,               // the account holds no pupil of the UPN (or names): a new pupil
    kUpnTwiceInFile,     // another pupil of the file has the UPN; accountHolds: whether the account has it
    kUpnTwiceInAccount,  // the account holds the UPN more than once, none (or more than one) of the person
    kOthersUpn,          // account: the pupil of another person who holds the UPN in the account
    kUpnMoved,           // account: the same person, whose UPN the file gives `other`
    kNamesTwiceInAccount,  // without UPN: more than one pupil of the account has the names and date of birth
    kUpnChanged,         // account: the pupil of the same names and date of birth, under another UPN
  };
  Kind kind = Kind::kNone;
  const core::StudentRecord* account = nullptr;
  const core::StudentRecord* other = nullptr;  // kUpnMoved: the file's pupil given the account pupil's UPN
  bool accountHolds = false;
};
// Whether two pupils are the same person: the same forename and either the
// same surname or the same date of birth. The forename is the legal one; the
// known-as name stands in only where either pupil has no forename. Names
// are compared with every kind of blank trimmed and letter case ignored; an
// empty name or date agrees with nothing. So twins (one surname and date of
// birth) and a brother and sister known by one name are never one person.
bool SamePerson(const core::StudentRecord& a, const core::StudentRecord& b);
class ImportStudentMatcher {
 public:
  // file: every pupil of the file, for the UPNs it holds (kept as a copy).
  explicit ImportStudentMatcher(std::vector<core::StudentRecord> file);
  // The account's pupils as they are now, kept by address until the next call.
  template <class Students>
  void SetAccount(const Students& account) {
    account_.clear();
    everyone_.clear();
    for (const core::StudentRecord& student : account) {
      account_[StudentUpnKey(student.upn)].push_back(&student);
      everyone_.push_back(&student);
    }
  }
  StudentMatch Match(const core::StudentRecord& file) const;

 private:
  // The file's pupil other than `file` given the account pupil's UPN, when
  // that pupil is another person: then matching `file` to the account pupil
  // would move one child onto another.
  const core::StudentRecord* UpnGivenToAnother(const core::StudentRecord& file,
                                               const core::StudentRecord& account) const;

  std::vector<core::StudentRecord> file_;
  std::unordered_map<std::string, std::vector<std::size_t>> fileUpns_;  // UPN key: the file's pupils of it
  // UPN key ("" for none): the account's pupils that hold it, in list order.
  std::unordered_map<std::string, std::vector<const core::StudentRecord*>> account_;
  std::vector<const core::StudentRecord*> everyone_;  // the account's pupils in list order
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
