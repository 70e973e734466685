/*
 * Defines the program's shared record lists and current values, and holds the rules that turn
 * reply members such as bank and access into record fields. The rules are plain functions that
 * write only to the record passed in or return a new value. ParagraphTable is the one part with
 * state of its own: its changeable accessors note which entries may have changed, and OfStudent
 * and MaybeUncached later work through those notes, so the cost of a change is put off until the
 * next look-up. Both note lists store pointers to map entries, so anything that removes entries
 * must first discard the notes.
 */
#include "core/records.h"

#include <algorithm>
#include <cctype>

#include "core/forename_genders.h"

namespace core {

// The school's font keys come first: a new SchoolDetailsRecord reads them.
constinit const std::array<SchoolFontKey, SchoolFontCount> SchoolFontKeys = {{
    {"headerf", "Arial,10"},
    {"titlef", "Arial,11,b"},
    {"subtitlef", "Arial,10,b"},
    {"pref", "Arial,10"},
    {"reportf", "Arial,10"},
    {"postf", "Arial,10"},
    {"footerf", "Arial,10"},
    {"commandf", "Courier New,,b,#a00000"},
    {"rulerf", "Courier New,6,b,#a00000"},
    {"gridhf", "Arial,9,b"},
    {"gridtf", "Arial,9"},
    {"gradesf", "Arial,8,,#002050"},
    {"custom0f", "Arial,20,b"},
    {"custom1f", "Arial,18,b"},
    {"custom2f", "Arial,16,b"},
    {"custom3f", "Arial,14,b"},
    {"custom4f", "Arial,12,b"},
    {"custom5f", "Arial,10,b"},
    {"custom6f", "Arial,8,b"},
    {"custom7f", "Arial,24,b"},
    {"custom8f", "Arial,26,b"},
    {"custom9f", "Arial,28,b"},
    {"signaturef", "Lucida Handwriting,12,,#101040"},
}};

// ---------------------------------------------------------------------------
// The containers and current values, all in one place.

RecordList<StudentRecord> StudentList;
constinit LazyArray<StudentRecord, StudentArraySize> StudentArray;  // made on first use
RecordList<SubjectRecord> SubjectList;
RecordList<FormRecord> FormList;
ForenameGenderTable ForenameGenderMap;
RecordList<ReportRecord> ReportList;
RecordList<LayoutRecord> LayoutList;
RecordList<UserRecord> UserList;
RecordList<LoginUserRecord> LoginUserList;
RecordList<ReferralRecord> ReferralList;
RecordList<ParagraphStatusRecord> ParagraphStatusList;
RecordList<PendingSaveRecord> PendingSaveList;
constinit LazyArray<ImageRecord, ImageTableSize> ImageTable;  // made on first use
std::map<std::string, DocumentRecord> DocumentMap;
ParagraphTable ParagraphMap;
std::map<std::string, std::int32_t> ReportFormMap;
std::set<std::string> FailedImageSet;

// Its initialiser runs DefaultSchoolFonts, which reads SchoolFontKeys. That table is constinit, so
// it is complete before this or any other dynamic initialiser runs.
SchoolDetailsRecord SchoolDetails;
SchoolListStampsRecord SchoolListStamps;
std::array<AiActionRecord, AiActionCount> AiActionTable;
std::array<GradeScaleRecord, GradeScaleCount> GradeScaleTable;

std::string AccountCode;
std::string LoginUsername;
std::string LoginPassword;
std::int32_t CurrentUserId = 0;
std::int32_t UserIsAdministrator = 0;
std::int32_t CurrentUserFormId = 0;
std::string CurrentUserAccess;
std::string CurrentUserPastAccess;
std::string UserSubjectsText;
std::int32_t CurrentUserCensor = 0;
std::string FavouritesText;
std::string UserWordsText;
std::string CurrentUserGroups;
std::int32_t CurrentUserStudentRights = 0;
std::string CurrentUserFullName;
std::string DownloadedFavouritesText;
std::string DownloadedUserWordsText;
std::string DownloadedUserGroups;
std::atomic<std::int32_t> OfflineMode{0};
std::atomic<std::int32_t> ServerUnreachable{0};

std::int32_t CurrentReportId = 0;
std::int32_t CurrentReportLayoutId = 0;
std::string CurrentReportName;
std::int32_t CurrentStudentId = 0;
std::string CurrentStudentKnownAs;
std::string CurrentStudentForename;
std::string CurrentStudentSurname;
std::string CurrentStudentUpn;
std::string CurrentStudentFormName;
std::string CurrentStudentYearName;
std::string CurrentStudentTeachers;
std::int32_t CurrentStudentGender = 0;
std::int32_t CurrentDocumentId = 0;
std::int32_t CurrentSubjectId = 0;
std::string CurrentSubjectName;
std::int32_t StudentArrayCount = 0;
std::int32_t GroupWritingMode = 0;

// ---------------------------------------------------------------------------
// School details.


std::array<SchoolFontSpec, SchoolFontCount> DefaultSchoolFonts() {
  std::array<SchoolFontSpec, SchoolFontCount> fonts{};
  // The index ties each default to its name in school_font, for example 22 to signaturef, so the
  // order of SchoolFontKeys and of those constants must change together.
  for (int i = 0; i < SchoolFontCount; ++i) fonts[i].spec = std::string(SchoolFontKeys[i].defaultSpec);
  return fonts;
}

// Copies field by field because assigning def as a whole would also wipe the school's name,
// address and logo id. A new field with a default needs its own line here, or it keeps its old
// value on a reset.
void SetSchoolDetailsDefaults(SchoolDetailsRecord& d) {
  const SchoolDetailsRecord def;  // a new record holds the defaults
  d.encrypt2 = def.encrypt2;
  d.assessment = def.assessment;
  d.studentadd = def.studentadd;
  d.studentedit = def.studentedit;
  d.smtpemailhq = def.smtpemailhq;
  d.top = def.top;
  d.bottom = def.bottom;
  d.header = def.header;
  d.footer = def.footer;
  d.left = def.left;
  d.right = def.right;
  d.start = def.start;
  d.page0 = def.page0;
  d.oheader = def.oheader;
  d.eheader = def.eheader;
  d.ofooter = def.ofooter;
  d.efooter = def.efooter;
  d.fheader = def.fheader;
  d.ffooter = def.ffooter;
  d.vsubjects = def.vsubjects;
  d.gdprbackup = def.gdprbackup;
  d.gdprname = def.gdprname;
  d.gdprdelname = def.gdprdelname;
  d.gdprdate = def.gdprdate;
  d.gdprdelete = def.gdprdelete;
  d.subbreaks = def.subbreaks;
  d.twospaces = def.twospaces;
  d.forcedlimits = def.forcedlimits;
  d.boxw = def.boxw;
  d.boxc = def.boxc;
  d.boxb = def.boxb;
  d.boxm = def.boxm;
  d.borderw = def.borderw;
  d.borderd = def.borderd;
  d.borderc = def.borderc;
  d.border0 = def.border0;
  d.border1 = def.border1;
  d.bullet = def.bullet;
  // Only the text is copied, so each colour still belongs to the previous specification until it
  // is derived again.
  for (int i = 0; i < SchoolFontCount; ++i) d.fonts[i].spec = def.fonts[i].spec;
  d.pupil = def.pupil;
  d.class_ = def.class_;
  d.translate = def.translate;
  d.dumb = def.dumb;
  d.lportraits = def.lportraits;
  d.lportraitsosx = def.lportraitsosx;
  d.openaiorg = def.openaiorg;
  d.openaikey = def.openaikey;
}

// ---------------------------------------------------------------------------
// Reading rules.

namespace {

char LowerAscii(char c) {
  // The cast matters where char is signed: std::tolower is undefined for negative values other
  // than EOF, which bytes above 127 would give.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// True when text begins with prefix (given in lower case), ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (LowerAscii(text[i]) != lowerPrefix[i]) return false;
  }
  return true;
}

// Strips blanks only, not tabs or line breaks. The result is a view into the caller's text and
// must not outlive it.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Field n (from 0) of a text separated by sep; empty past the end.
std::string_view Field(std::string_view text, char sep, int n) {
  // Each pass drops one field and its separator: for "a,b,c" and n = 1 the text becomes "b,c", and
  // the cut below gives "b". The last field has no separator after it; find then returns npos and
  // substr takes the rest.
  for (int i = 0; i < n; ++i) {
    const std::size_t p = text.find(sep);
    if (p == std::string_view::npos) return {};
    text.remove_prefix(p + 1);
  }
  return text.substr(0, text.find(sep));
}

}  // namespace

std::int32_t NormaliseGenderCode(std::int32_t code) {
  return (code < GenderBoy || code > GenderNonBinary) ? GenderGirl : code;
}

// The bank argument must not be a view of subject.bank, because that field is overwritten before
// the language and country are read from the view.
void ReadSubjectBankMember(SubjectRecord& subject, std::string_view bank) {
  constexpr std::string_view kReligiousEducation = "religious education";
  if (StartsWithNoCase(bank, kReligiousEducation)) bank = bank.substr(0, kReligiousEducation.size());
  if (StartsWithNoCase(bank, "languages")) {
    // "Languages,Spanish,Mexico" gives the bank "Languages", the language "Spanish" and the
    // country "Mexico". "Languages,French" has no third field, so its country falls to the default
    // below. Blanks around these fields are kept.
    subject.bank = std::string(Field(bank, ',', 0));
    subject.language = std::string(Field(bank, ',', 1));
    subject.country = std::string(Field(bank, ',', 2));
  } else {
    subject.bank = std::string(TrimSpaces(bank));
    // Clearing removes the values of an earlier reading, so a subject that is no longer a language
    // gets the defaults below.
    subject.language.clear();
    subject.country.clear();
  }
  if (subject.language.empty()) subject.language = "English";
  if (subject.country.empty()) subject.country = "United Kingdom";
}

// "a|b|c" gives access "a" and pastAccess "b", and the rest is dropped. "a|" gives an empty
// pastAccess, which differs from the "*" set when there is no bar. The argument must not be a view
// of user.access, which is assigned before the second part is read.
void SplitUserAccessMember(UserRecord& user, std::string_view access) {
  const std::size_t bar = access.find('|');
  if (bar == std::string_view::npos) {
    user.access = std::string(access);
    user.pastAccess = "*";
    return;
  }
  user.access = std::string(access.substr(0, bar));
  user.pastAccess = std::string(Field(access.substr(bar + 1), '|', 0));
}

std::string FillSubjectPlaceholder(std::string_view text, std::string_view subjectName) {
  constexpr std::string_view kPlaceholder = "[subject]";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[' && StartsWithNoCase(text.substr(i), kPlaceholder)) {
      // The name goes straight to the output and is not scanned again, so a subject name that
      // itself contains the placeholder cannot cause endless replacement.
      out += subjectName;
      i += kPlaceholder.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The underscore keeps pairs apart that would otherwise run together: 1 and 23 give "1_23", 12 and
// 3 give "12_3".
std::string DocumentKey(std::int32_t reportId, std::int32_t studentId) {
  return std::to_string(reportId) + "_" + std::to_string(studentId);
}

// The empty test must come first, since front() is undefined on an empty view.
bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '!'; }

std::int32_t FormLayoutIdForSeason(const FormRecord& form, std::int32_t season) {
  switch (season) {
    case SeasonSpring:
      return form.profile1_id;
    case SeasonWinter:
      return form.profile2_id;
    default:
      return form.profile_id;
  }
}

// ---------------------------------------------------------------------------
// ParagraphTable.

std::uint64_t ParagraphTable::StudentKey(std::int32_t reportId, std::int32_t studentId) {
  // The report id fills the upper 32 bits and the student id the lower. Both pass through uint32
  // first, as a negative student id widened directly would set all the upper bits and overwrite
  // the report id.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(reportId)) << 32) |
         static_cast<std::uint32_t>(studentId);
}

void ParagraphTable::Notes::Add(Entry& entry, std::size_t most) {
  // Once every record counts as noted, single notes add nothing until Set(false) starts a new
  // list.
  if (everyRecord) return;
  if (entries.size() < most) {
    entries.push_back(&entry);
  } else {
    Set(true);
  }
}

void ParagraphTable::Note(Entry& entry) {
  // A list of notes longer than the table is worth no more than a walk.
  const std::size_t most = 2 * size() + 16;
  // An entry noted repeatedly is stored each time, so the limit counts notes, not distinct
  // records: with 10 paragraphs 36 notes fit, and the 37th switches to every record.
  toFile_.Add(entry, most);
  maybeUncached_.Add(entry, most);
}

// The lists may hold records that are gone: they are dropped unread.
void ParagraphTable::NoteEveryRecord() {
  toFile_.Set(true);
  maybeUncached_.Set(true);
}

ParagraphRecord& ParagraphTable::operator[](const std::string& key) {
  // Calls the map's own try_emplace, since the one of this class would note every record. A
  // missing key gets a default record. The pointer noted stays valid because a std::map does not
  // move its entries.
  Entry& entry = *Map::try_emplace(key).first;
  Note(entry);
  return entry.second;
}

ParagraphRecord& ParagraphTable::at(const std::string& key) {
  const iterator it = Map::find(key);
  if (it == Map::end()) return Map::at(key);  // throws std::out_of_range
  Note(*it);
  return it->second;
}

ParagraphTable::iterator ParagraphTable::find(const std::string& key) {
  const iterator it = Map::find(key);
  if (it != Map::end()) Note(*it);
  return it;
}

ParagraphTable::iterator ParagraphTable::begin() {
  // The caller can change any record through the iterator, so all of them have to count as
  // changed.
  NoteEveryRecord();
  return Map::begin();
}

void ParagraphTable::clear() {
  Map::clear();
  byStudent_.clear();
  filedUnder_.clear();
  // An empty table has nothing to file or write, so both lists restart empty instead of asking for
  // a full walk.
  toFile_.Set(false);
  maybeUncached_.Set(false);
}

namespace {

bool ParagraphKeyBefore(const ParagraphTable::Entry* a, const ParagraphTable::Entry* b) {
  // Keys compare as text, so "10" comes before "9", just as in the map.
  return a->first < b->first;
}

}  // namespace

void ParagraphTable::File(const Entry& entry) {
  const std::uint64_t student = StudentKey(entry.second.report_id, entry.second.student_id);
  // filedUnder_ remembers the list an entry is in. When its report or student id has changed, that
  // old key is the only way to find the list it must leave.
  const auto [filed, added] = filedUnder_.try_emplace(&entry, student);
  if (!added) {
    // Also makes repeated notes of one entry harmless, as it is already in the right list.
    if (filed->second == student) return;
    Unfile(entry, filed->second);
    filed->second = student;
  }
  std::vector<const Entry*>& list = byStudent_[student];
  list.insert(std::upper_bound(list.begin(), list.end(), &entry, ParagraphKeyBefore), &entry);
}

void ParagraphTable::Unfile(const Entry& entry, std::uint64_t student) {
  const auto slot = byStudent_.find(student);
  if (slot == byStudent_.end()) return;
  std::erase(slot->second, &entry);
  // Dropping an emptied list keeps byStudent_ free of keys without paragraphs.
  if (slot->second.empty()) byStudent_.erase(slot);
}

const std::vector<const ParagraphTable::Entry*>& ParagraphTable::OfStudent(std::int32_t reportId,
                                                                         std::int32_t studentId) {
  // With every record noted, the filed pointers may belong to removed entries, so both indexes are
  // rebuilt from nothing. Otherwise just the noted entries are filed, at most moving from one list
  // to another.
  if (toFile_.everyRecord) {
    byStudent_.clear();
    filedUnder_.clear();
    // Walking the base map as const avoids this class's begin(), which would note every record for
    // MaybeUncached too.
    for (const Entry& entry : std::as_const(static_cast<Map&>(*this))) File(entry);
  } else {
    for (Entry* entry : toFile_.entries) File(*entry);
  }
  toFile_.Set(false);
  // Lets an unknown student get a reference to an empty list without adding one to byStudent_.
  static const std::vector<const Entry*> kNone;
  const auto slot = byStudent_.find(StudentKey(reportId, studentId));
  return slot == byStudent_.end() ? kNone : slot->second;
}

std::vector<ParagraphTable::Entry*> ParagraphTable::MaybeUncached() {
  std::vector<Entry*> list;
  if (maybeUncached_.everyRecord) {
    // The cast selects the map's begin(); this class's own would make the next OfStudent rebuild
    // its indexes.
    for (Entry& entry : static_cast<Map&>(*this)) {
      if (entry.second.cached != 1) list.push_back(&entry);
    }
  } else {
    list = std::move(maybeUncached_.entries);
    // Sorting by key puts repeated notes of an entry side by side, which unique needs to reduce
    // them to one. Entries cached since they were noted are then dropped.
    std::sort(list.begin(), list.end(), ParagraphKeyBefore);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::erase_if(list, [](const Entry* entry) { return entry->second.cached == 1; });
  }
  // What is offered now and not written stays for the next call.
  maybeUncached_.Set(false);
  // Must follow Set(false), which empties the list.
  maybeUncached_.entries = list;
  return list;
}

}  // namespace core
