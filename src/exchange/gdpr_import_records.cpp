/*
 * Turns the JSON lists and report text files of a data file into records, and rewrites them for
 * the account they go to. The list readers share ReadList, which hands the element objects to a
 * reader; encoded members go through ImportedMember, so the import key has to be set first.
 * RewriteSectionList takes its new subject ids from an ImportIdMap filled beforehand.
 * ImportStudentMatcher works in two phases that share account_: SetAccount and Match pair the
 * pupils before sending, then SetSentAccount and Sent find the records that sending left in the
 * account.
 */
#include "exchange/gdpr_import_records.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/server_value.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "server/list_readers.h"
#include "server/request.h"
#include "writing/placeholders.h"

namespace exchange {

namespace {

using Json = nlohmann::json;

// A text shorter than n is taken whole, so comparing it with a longer prefix simply fails and
// callers need no length check.
std::string LowerPrefix(std::string_view text, std::size_t n) { return core::ToLowerText(text.substr(0, n)); }

// The member's text by its key in lower case; "" when missing.
std::string Member(const Json& object, std::string_view lowerKey) {
  const Json* value = server::FindMember(object, lowerKey);
  return value == nullptr ? std::string() : server::ReplyText(*value);
}
std::string ImportedMember(const Json& object, std::string_view lowerKey) {
  return core::DecodeImportedValue(Member(object, lowerKey));
}

// Calls read for each element object of the root's list member.
template <class Record, class Read>
std::vector<Record> ReadList(const Json& root, std::string_view member, Read read) {
  std::vector<Record> records;
  const Json* array = server::FindListArray(root, member);
  // A missing list reads the same as an empty one: the caller gets no records and no sign of the
  // difference.
  if (array == nullptr) return records;
  for (const Json& element : *array)
    if (element.is_object()) records.push_back(read(element));
  return records;
}

// Empty fields are kept, so an index is a place in the text: "a,,b" gives "a", "", "b". An empty
// text gives one empty field.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    fields.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// A place past the end of a short section reads as empty, which lets RewriteSectionList ask for
// fields by number without checking the size.
std::string Field(const std::vector<std::string>& fields, std::size_t n) {
  return n < fields.size() ? fields[n] : std::string();
}

// Lets "P.E." and "PE" compare as the same name.
std::string RemoveDots(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '.') out += c;
  return out;
}

}  // namespace

std::optional<std::int32_t> ImportIdMap::Find(std::string_view oldIdText) const {
  // The keys are written by std::to_string, so "7" finds id 7 while "07" or " 7" finds nothing.
  const auto found = ids_.find(std::string(oldIdText));
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

std::vector<core::UserRecord> ReadImportUsers(const Json& root) {
  return ReadList<core::UserRecord>(root, "users", [](const Json& element) {
    core::UserRecord user = server::ReadUserElement(element);
    // From here on the decoded texts replace what ReadUserElement left in these members.
    user.fullname = ImportedMember(element, "fullname");
    user.email = ImportedMember(element, "email");
    user.favourites = ImportedMember(element, "favourites");
    user.spelling = ImportedMember(element, "spelling");
    user.groups = ImportedMember(element, "groups");
    user.banks = ImportedMember(element, "banks");
    return user;
  });
}

ImportSubject NormaliseImportSubject(std::string_view nameIn, std::string_view bankIn, std::int32_t id,
                                     std::int32_t deletedId) {
  ImportSubject subject;
  // asWritten gets the name and bank only; the ids go into record.
  subject.asWritten.name = std::string(nameIn);
  core::ReadSubjectBankMember(subject.asWritten, bankIn);
  core::SubjectRecord& r = subject.record;
  r.id = id;
  r.deleted_id = deletedId;
  std::string name(nameIn);
  // The marker and the word are replaced and the rest is kept: "; grid Maths" and ";GRID Maths"
  // both become "Grid Maths".
  if (LowerPrefix(name, 6) == "; grid") {
    name = "Grid" + name.substr(6);
  } else if (LowerPrefix(name, 5) == ";grid") {
    name = "Grid" + name.substr(5);
  }
  // The whole name has to match once its dots are gone: "P.E." becomes "Physical Education", but
  // "PE Theory" stays as it is.
  if (core::ToLowerText(RemoveDots(name)) == "pe") name = "Physical Education";
  if (core::ToLowerText(RemoveDots(name)) == "re") name = "Religious Education";
  if (core::ToLowerText(RemoveDots(name)) == "dt") name = "Design Technology";
  // Has to come before the prefix rules below: they clear the bank, and reading it after them
  // would fill it again.
  core::ReadSubjectBankMember(r, bankIn);
  if (LowerPrefix(name, 15) == "acknowledgement") {
    name = "Acknowledgement/Return Slip";
    r.bank.clear();
  } else if (LowerPrefix(name, 3) == "art") {
    // Only the first three letters are tested, so "Art" and "ART & Design" end up under one name,
    // without a bank.
    name = "Art and Design";
    r.bank.clear();
  } else if (LowerPrefix(name, 10) == "humanities") {
    // Drops what follows the word but keeps the file's letter case: "HUMANITIES KS3" becomes
    // "HUMANITIES".
    name = name.substr(0, 10);
    r.bank.clear();
  }
  r.name = std::move(name);
  return subject;
}

std::string ImportSubjectBankText(const core::SubjectRecord& subject) {
  // The bank's title is compared without letter case but sent as spelt: "Languages" with "French"
  // and "France" gives "Languages,French,France".
  if (core::ToLowerText(subject.bank) == "languages")
    return subject.bank + "," + subject.language + "," + subject.country;
  return subject.bank;
}

std::vector<ImportSubject> ReadImportSubjects(const Json& root) {
  return ReadList<ImportSubject>(root, "subjects", [](const Json& element) {
    return NormaliseImportSubject(Member(element, "name"), Member(element, "bank"),
                                  core::ReadWholeNumber(Member(element, "id")),
                                  core::ReadWholeNumber(Member(element, "deleted_id")));
  });
}

std::vector<core::ImageRecord> ReadImportImages(const Json& root) {
  return ReadList<core::ImageRecord>(root, "images", [](const Json& e) { return server::ReadImageElement(e); });
}

void ReadImportImageReply(const Json& root, core::ImageRecord& image) {
  // A reply that is not an object leaves the list's record untouched.
  if (!root.is_object()) return;
  // Overwrites a field only when the reply has the member; otherwise the value read from the
  // images list stays.
  const auto number = [&root](std::string_view key, std::int32_t& field) {
    if (server::FindMember(root, key) != nullptr) field = core::ReadWholeNumber(Member(root, key));
  };
  number("id", image.id);
  number("crc", image.crc);
  number("offsetx", image.offsetx);
  number("offsety", image.offsety);
  number("resizex", image.resizex);
  number("resizey", image.resizey);
  // Presence decides here too, so a graphic that is there but empty does replace the earlier one.
  if (server::FindMember(root, "graphic") != nullptr) image.graphic = Member(root, "graphic");
}

std::vector<core::LayoutRecord> ReadImportLayouts(const Json& root) {
  return ReadList<core::LayoutRecord>(root, "profiles", [](const Json& e) { return server::ReadLayoutElement(e); });
}

std::vector<core::FormRecord> ReadImportForms(const Json& root) {
  return ReadList<core::FormRecord>(root, "forms", [](const Json& e) { return server::ReadFormElement(e); });
}

std::vector<core::ReportRecord> ReadImportReports(const Json& root) {
  return ReadList<core::ReportRecord>(root, "reports", [](const Json& e) { return server::ReadReportElement(e); });
}

std::vector<core::StudentRecord> ReadImportStudents(const Json& root) {
  return ReadList<core::StudentRecord>(root, "students", [](const Json& element) {
    core::StudentRecord student = server::ReadStudentElement(element);
    // Trimmed here so that the record itself carries the UPN without surrounding white space, not
    // just the key made from it for matching.
    student.upn = std::string(core::TrimWhiteSpace(student.upn));
    student.knownas = ImportedMember(element, "knownas");
    student.forename = ImportedMember(element, "forename");
    student.surname = ImportedMember(element, "surname");
    student.email = ImportedMember(element, "email");
    const std::int32_t gender = core::ReadWholeNumber(Member(element, "gender"));
    // Only 0, 1 and 2 pass; anything else becomes 1, so 3 and -1 both give 1.
    student.gender = gender < 0 || gender > 2 ? 1 : gender;
    // Built after knownas and surname are decoded, as SortByKnownName orders by this text alone.
    student.sortKey = student.knownas + " " + student.surname;
    return student;
  });
}

std::vector<core::DocumentRecord> ReadImportDocuments(const Json& root) {
  return ReadList<core::DocumentRecord>(root, "documents", [](const Json& element) {
    core::DocumentRecord document;
    server::ReadDocumentMembers(element, document);
    return document;
  });
}

ImportParagraph ReadImportParagraph(std::string_view bytes) {
  ImportParagraph p;
  // Lines with other keys are ignored, and were a key to come twice, the later value would stand.
  // The four ids stay text because ImportIdMap can look them up in that form. The body is decoded
  // before its review markers are removed, since the markers are looked for in the decoded text.
  for (const auto& [key, value] : ReadParagraphLines(bytes)) {
    if (key == "report") p.report = value;
    else if (key == "document") p.document = value;
    else if (key == "student") p.student = value;
    else if (key == "subject") p.subject = value;
    else if (key == "state") p.state = core::ReadWholeNumber(value);
    else if (key == "assessment") p.assessment = core::ReadWholeNumber(value);
    else if (key == "assesstext") p.assesstext = core::DecodeImportedValue(value);
    else if (key == "words") p.words = core::ReadWholeNumber(value);
    else if (key == "body") p.body = writing::StripReviewMarkers(core::DecodeImportedValue(value));
    else if (key == "grade") p.grade = core::DecodeImportedValue(value);
    else if (key == "scaler") p.scaler = core::ReadWholeNumber(value);
  }
  return p;
}

void SortByLastLogin(std::vector<core::UserRecord>& users) {
  // Compares the log-in texts as they are, so the order is one of time only as far as the text
  // sorts that way. Users with equal texts keep their order in the list.
  std::stable_sort(users.begin(), users.end(), [](const core::UserRecord& a, const core::UserRecord& b) {
    return a.weblastlogin > b.weblastlogin;
  });
}

void SortByKnownName(std::vector<core::StudentRecord>& students) {
  // Students with the same key keep the order they had, which makes the result repeatable.
  std::stable_sort(students.begin(), students.end(),
                   [](const core::StudentRecord& a, const core::StudentRecord& b) { return a.sortKey < b.sortKey; });
}

std::string StudentUpnKey(std::string_view upn) { return core::UpnKey(upn); }

StudentMatch ImportStudentMatcher::Match(std::size_t file) const {
  // matches_ holds positions in account_ as SetAccount filled it. SetSentAccount refills account_
  // without matching again, so Match is to be asked before that call. An index without a match
  // entry throws std::out_of_range.
  const core::PupilMatch& m = matches_.at(file);
  // A position outside the list stands for no pupil and becomes nullptr.
  const auto account = [this](std::size_t a) { return a < account_.size() ? account_[a] : nullptr; };
  StudentMatch match;
  match.kind = m.kind;
  match.account = account(m.account);
  // Points into file_, so it lives as long as the matcher, while the account pointers depend on
  // the caller's list staying in place.
  match.other = m.other < file_.size() ? &file_[m.other] : nullptr;
  match.accountHolds = m.accountHolds;
  for (const std::size_t a : m.alike) match.alike.push_back(account(a));
  return match;
}

namespace {

// Every key of a pupil by the rule in one text.
std::string AllKeys(const core::PupilKeys& k) {
  // The zero characters keep neighbouring fields apart: without them "Ann" + "Alee" and "AnnA" +
  // "lee" would give the same key.
  return k.forename + '\0' + k.knownas + '\0' + k.surname + '\0' + k.upn + '\0' + std::to_string(k.dob);
}

}  // namespace

void ImportStudentMatcher::IndexSent(const std::vector<std::int32_t>& before) {
  const std::unordered_set<std::int32_t> was(before.begin(), before.end());
  sentById_.clear();
  added_.clear();
  addedAsSent_.clear();
  for (const core::StudentRecord* a : account_) {
    // try_emplace leaves an id that is already there alone, so the first pupil of a repeated id
    // wins.
    sentById_.try_emplace(a->id, a);
    // With 1 and 2 in before and 1, 2 and 5 in the account, only pupil 5 counts as added.
    if (!was.contains(a->id)) added_.push_back(a);
  }
  // added_ must be complete by now: the index answers with positions in it, and Sent uses them to
  // pick the pupil.
  addedIndex_.emplace(added_);
  // Pupils with identical keys share one entry, so its size tells Sent whether the match is
  // unique.
  for (std::size_t i = 0; i < added_.size(); ++i) addedAsSent_[AllKeys(addedIndex_->Keys(i))].push_back(i);
}

const core::StudentRecord* ImportStudentMatcher::Sent(const core::StudentRecord& sent, std::int32_t id) const {
  // A change is looked up among all the account's pupils, an addition only among the new ones.
  if (id != 0) {
    const auto found = sentById_.find(id);
    return found == sentById_.end() ? nullptr : found->second;
  }
  // Without a SetSentAccount call there is no index, and an addition cannot be found.
  if (!addedIndex_) return nullptr;
  const core::PupilKeys keys = core::KeysOf(sent);
  // An exact match is taken only when a single new pupil has these keys. Two identical ones fall
  // through to MostLikely, which also has to name exactly one.
  if (const auto same = addedAsSent_.find(AllKeys(keys)); same != addedAsSent_.end() && same->second.size() == 1)
    return added_[same->second.front()];
  const std::vector<std::size_t> best = addedIndex_->MostLikely(keys);
  return best.size() == 1 ? added_[best.front()] : nullptr;
}

std::string RewriteSectionList(std::string_view sectionList, std::int32_t advanced, const ImportIdMap& subjects,
                               std::vector<std::string>* unmapped, std::string_view keepList) {
  // The sections of the list, the border digit of a normal list apart.
  const auto sectionsOf = [advanced](std::string_view list) {
    // The first character of a normal list belongs to the whole list; left on, it would become
    // part of the first section's type code.
    if (advanced == 0 && !list.empty()) list.remove_prefix(1);
    return SplitAt(list, ':');
  };
  const std::vector<std::string> keep = keepList.empty() ? std::vector<std::string>{} : sectionsOf(keepList);
  std::size_t at = 0;  // the section being rebuilt
  // A subject id through the map; one the map does not know takes the
  // account's own field at the same place, or 0.
  const auto map = [&](const std::string& field, std::size_t index) {
    const std::optional<std::int32_t> id = subjects.Find(field);
    if (id) return std::to_string(*id);
    // The account's own id comes from the section with the same number and the field with the same
    // index: for an unknown 12 in the second section, a keepList whose second section is "S,40"
    // gives 40.
    if (at < keep.size()) {
      const std::string own = Field(SplitAt(core::TrimBlanks(keep[at]), ','), index);
      // Only digits and minus signs are accepted, so words standing at that place are not taken
      // for an id.
      if (!own.empty() && own.find_first_not_of("-0123456789") == std::string::npos) return own;
    }
    // An empty field or "0" names no subject, so it becomes 0 without being reported.
    if (unmapped != nullptr && !field.empty() && field != "0") unmapped->push_back(field);
    return std::string("0");
  };
  std::string out;
  if (advanced == 0) {
    // front() below needs at least one character.
    if (sectionList.empty()) return {};
    out += sectionList.front();
  }
  for (const std::string& raw : sectionsOf(sectionList)) {
    const std::string section(core::TrimBlanks(raw));
    const std::vector<std::string> f = SplitAt(section, ',');
    // Both ends are included and missing fields come out empty: for "S,3,a", fields(2, 4) gives
    // ",a,,".
    const auto fields = [&f](std::size_t from, std::size_t to) {
      std::string text;
      for (std::size_t i = from; i <= to; ++i) text += "," + Field(f, i);
      return text;
    };
    std::string rebuilt;
    if (advanced == 0) {
      // A leading "*" is ignored when choosing the type but written back, so "*s" is handled as S
      // and comes out as "*S".
      const std::string code = core::ToUpperText(Field(f, 0));
      const std::string type = code.starts_with("*") ? code.substr(1) : code;
      // The id is field 1 in these types, and the field count becomes fixed: with 7 mapped to 31,
      // "s,7,x" becomes "S,31,x" plus six empty fields, and fields past the ninth are dropped.
      // Unknown types are kept whole.
      if (type == "S") rebuilt = code + "," + map(Field(f, 1), 1) + fields(2, 8);
      else if (type == "<" || type == ">") rebuilt = code + "," + map(Field(f, 1), 1) + fields(2, 2);
      else if (type == "G") rebuilt = code + "," + map(Field(f, 1), 1) + fields(2, 4);
      else rebuilt = section;
    } else {
      // A section whose first field is not a number has no type: it is
      // kept as it stands rather than cut down to the fields of a title.
      const std::string f1 = Field(f, 0);
      const std::string_view number = f1.starts_with("*") ? std::string_view(f1).substr(1) : std::string_view(f1);
      const bool numbered =
          !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
      // An optional "*" is left out of the number but stays in f1, which is what gets written.
      const std::int32_t type = numbered ? core::ReadWholeNumber(number) : -1;
      // The id's place depends on the type: field 2 for 0, 5, 6 and 12, field 3 for 9 and 10. With
      // 7 mapped to 31, "9,a,b,7" becomes "9,a,b,31".
      if (numbered && (type == 0 || type == 5)) rebuilt = f1 + fields(1, 1) + "," + map(Field(f, 2), 2);
      else if (numbered && type == 6) rebuilt = f1 + fields(1, 1) + "," + map(Field(f, 2), 2) + fields(3, 7);
      else if (numbered && (type == 9 || type == 10)) rebuilt = f1 + fields(1, 2) + "," + map(Field(f, 3), 3);
      else if (numbered && type == 12) rebuilt = f1 + fields(1, 1) + "," + map(Field(f, 2), 2) + fields(3, 5);
      else rebuilt = section;
    }
    // The loop at the end strips the closing colons, and with them any empty last sections: "1::"
    // comes back as "1". Empty sections in the middle stay.
    out += rebuilt + ":";
    // Counts the sections left unchanged too, so that at keeps pointing to the same place in
    // keepList.
    ++at;
  }
  while (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

}  // namespace exchange
