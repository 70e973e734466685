/*
 * Turns parsed JSON replies into the records of the core lists. A list reader looks for its array
 * first and touches the list only when the array is there, so a reply without it leaves the old
 * records in place. Elements go through tables that pair a member name with a small function
 * writing one field; unknown members are skipped, and fields without a member keep their starting
 * values. For users and students, members that fail to decode are also noted in a shared set,
 * which IsUndecodedField searches. Users, forms, layouts and subjects end up sorted by name.
 */
#include "server/list_readers.h"

#include <algorithm>
#include <limits>
#include <set>

#include "core/date_text.h"
#include "core/json_values.h"
#include "core/server_value.h"
#include "core/subject_list.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "server/request.h"

namespace server {

namespace {

// --- Values ---------------------------------------------------------------------

std::int32_t Low32(std::int64_t value) {
  // Keeps the low 32 bits instead of clamping, so 4294967295 becomes -1 and 4294967296 becomes 0.
  // The steps through unsigned types make the wrap-around well defined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Tells an empty result apart from a failed one: a member that is not a string (null, a number)
// gives empty text with failed false, while a string that cannot be decoded gives empty text with
// failed true.
std::string Decoded(const Json& value, bool& failed) {
  if (!value.is_string()) {
    failed = false;
    return {};
  }
  auto text = core::TryDecodeServerValue(value.get_ref<const std::string&>());
  failed = !text.has_value();
  return text ? std::move(*text) : std::string();
}

// Goes through ReplyText, so a null date reaches the parser as empty text and a bare number as its
// digits.
core::DateValue ReplyDate(const Json& value) {
  return core::ParseDateByMask(core::ServerDateMask, ReplyText(value));
}

// True when the key holds an upper-case ASCII letter (the server sends
// lower-case keys; other senders may not).
bool HasUpperAscii(std::string_view key) {
  return std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Calls read(lowerKey, value) for every member of an element object.
template <class Read>
void ForEachMember(const Json& element, Read&& read) {
  if (!element.is_object()) return;
  for (auto it = element.begin(); it != element.end(); ++it) {
    const std::string& key = it.key();
    if (HasUpperAscii(key)) {
      // The lower-cased key is a temporary that lives until this call returns, so read must not
      // keep the view.
      read(std::string_view(core::ToLowerText(key)), it.value());
    } else {
      read(std::string_view(key), it.value());
    }
  }
}

// One member of a record table: its name and how it is read into the record.
template <class Record>
struct MemberReader {
  std::string_view name;
  // A plain function pointer is enough because the table entries are lambdas without captures;
  // that also lets the tables be constexpr. The function sets undecoded to true only for text that
  // failed to decode.
  void (*read)(Record& record, const Json& value, bool& undecoded);
};

// Reads one element with a table; the names of the members that failed to
// decode go to undecoded.
template <class Record, std::size_t N>
void ReadWithTable(const Json& element, Record& record, const MemberReader<Record> (&table)[N],
                   UndecodedMembers* undecoded) {
  ForEachMember(element, [&](std::string_view key, const Json& value) {
    // A linear search through a short table. When two keys of an element differ only in letter
    // case, both match the same entry and the one visited later wins.
    for (const MemberReader<Record>& entry : table) {
      if (entry.name != key) continue;
      bool failed = false;
      entry.read(record, value, failed);
      // The name comes from a string literal in the table, so it stays valid after the JSON
      // element is gone. Callers that pass nullptr get the empty field without a note.
      if (failed && undecoded != nullptr) undecoded->push_back(entry.name);
      // Leaves only the lambda, so the walk goes on with the element's next member.
      return;
    }
  });
}

// The three macros build the usual table entries; the record type is passed in because each lambda
// needs the exact parameter type of its table. Only ENCODED can report a failure. They are
// undefined again after the last table.
#define NUMBER(Record, field) \
  [](Record& r, const Json& v, bool&) { r.field = ReplyInt32(v); }
#define TEXT(Record, field) \
  [](Record& r, const Json& v, bool&) { r.field = ReplyText(v); }
#define ENCODED(Record, field) \
  [](Record& r, const Json& v, bool& failed) { r.field = Decoded(v, failed); }

using core::UserRecord;
// Names must be written in lower case, since ForEachMember hands over lower-cased keys. The access
// member goes to a helper that gets the whole record, because one text supplies more than one
// field; ReadUserList later copies both access and pastAccess.
constexpr MemberReader<UserRecord> kUserMembers[] = {
    {"id", NUMBER(UserRecord, id)},
    {"login", TEXT(UserRecord, login)},
    {"fullname", ENCODED(UserRecord, fullname)},
    {"form_id", NUMBER(UserRecord, form_id)},
    {"email", ENCODED(UserRecord, email)},
    {"customer_id", NUMBER(UserRecord, customer_id)},
    {"access", [](UserRecord& r, const Json& v, bool&) { core::SplitUserAccessMember(r, ReplyText(v)); }},
    {"subjects", TEXT(UserRecord, subjects)},
    {"students", NUMBER(UserRecord, students)},
    {"censor", NUMBER(UserRecord, censor)},
    {"image_id", NUMBER(UserRecord, image_id)},
    {"weblogincount", NUMBER(UserRecord, weblogincount)},
    {"tokens", NUMBER(UserRecord, tokens)},
    {"weblastlogin", TEXT(UserRecord, weblastlogin)},
    {"favourites", ENCODED(UserRecord, favourites)},
    {"spelling", ENCODED(UserRecord, spelling)},
    {"banks", ENCODED(UserRecord, banks)},
    {"groups", ENCODED(UserRecord, groups)},
    {"sysuser", TEXT(UserRecord, sysuser)},
    {"sysos", TEXT(UserRecord, sysos)},
    {"sysname", TEXT(UserRecord, sysname)},
    {"sysdesk", TEXT(UserRecord, sysdesk)},
    {"avatar_id", NUMBER(UserRecord, avatar_id)},
    {"updated_on", TEXT(UserRecord, updated_on)},
    {"created_on", TEXT(UserRecord, created_on)},
    {"version", TEXT(UserRecord, version)},
};

using core::FormRecord;
constexpr MemberReader<FormRecord> kFormMembers[] = {
    {"id", NUMBER(FormRecord, id)},
    {"name", TEXT(FormRecord, name)},
    {"profile_id", NUMBER(FormRecord, profile_id)},
    {"profile1_id", NUMBER(FormRecord, profile1_id)},
    {"profile2_id", NUMBER(FormRecord, profile2_id)},
    {"next_id", NUMBER(FormRecord, next_id)},
    {"year", NUMBER(FormRecord, year)},
    {"image_id", NUMBER(FormRecord, image_id)},
    {"matched", TEXT(FormRecord, matched)},
    {"deleted_id", NUMBER(FormRecord, deleted_id)},
};

using core::StudentRecord;
// The dob text is parsed into a date value here, while updated_on stays text as received. The
// gender number passes through NormaliseGenderCode before it is stored.
constexpr MemberReader<StudentRecord> kStudentMembers[] = {
    {"id", NUMBER(StudentRecord, id)},
    {"upn", TEXT(StudentRecord, upn)},
    {"knownas", ENCODED(StudentRecord, knownas)},
    {"forename", ENCODED(StudentRecord, forename)},
    {"surname", ENCODED(StudentRecord, surname)},
    {"dob", [](StudentRecord& r, const Json& v, bool&) { r.dob = ReplyDate(v); }},
    {"gender", [](StudentRecord& r, const Json& v, bool&) { r.gender = core::NormaliseGenderCode(ReplyInt32(v)); }},
    {"form_id", NUMBER(StudentRecord, form_id)},
    {"profile_id", NUMBER(StudentRecord, profile_id)},
    {"year_id", NUMBER(StudentRecord, year_id)},
    {"image_id", NUMBER(StudentRecord, image_id)},
    {"email", ENCODED(StudentRecord, email)},
    {"copies", NUMBER(StudentRecord, copies)},
    {"updated_on", TEXT(StudentRecord, updated_on)},
    {"edited_id", NUMBER(StudentRecord, edited_id)},
    {"deleted_id", NUMBER(StudentRecord, deleted_id)},
};

using core::LayoutRecord;
// HTML entities are decoded in name and sectionlist. For sectionlist this happens before
// DecideAdvancedFlag looks at its first characters.
constexpr MemberReader<LayoutRecord> kLayoutMembers[] = {
    {"id", NUMBER(LayoutRecord, id)},
    {"name", [](LayoutRecord& r, const Json& v, bool&) { r.name = core::DecodeHtmlEntities(ReplyText(v)); }},
    {"orientation", NUMBER(LayoutRecord, orientation)},
    {"sectionlist",
     [](LayoutRecord& r, const Json& v, bool&) { r.sectionlist = core::DecodeHtmlEntities(ReplyText(v)); }},
    {"updated_on", TEXT(LayoutRecord, updated_on)},
    {"advanced", NUMBER(LayoutRecord, advanced)},
    {"deleted_id", NUMBER(LayoutRecord, deleted_id)},
    {"created_on", TEXT(LayoutRecord, created_on)},
};

using core::SubjectRecord;
constexpr MemberReader<SubjectRecord> kSubjectMembers[] = {
    {"id", NUMBER(SubjectRecord, id)},
    {"name", TEXT(SubjectRecord, name)},
    {"bank", [](SubjectRecord& r, const Json& v, bool&) { core::ReadSubjectBankMember(r, ReplyText(v)); }},
    {"updated_on", TEXT(SubjectRecord, updated_on)},
    {"deleted_id", NUMBER(SubjectRecord, deleted_id)},
};

using core::ReportRecord;
constexpr MemberReader<ReportRecord> kReportMembers[] = {
    {"id", NUMBER(ReportRecord, id)},
    {"name", TEXT(ReportRecord, name)},
    {"updated_on", TEXT(ReportRecord, updated_on)},
    {"documents", TEXT(ReportRecord, documents)},
    {"deleted_id", NUMBER(ReportRecord, deleted_id)},
    {"layout_id", NUMBER(ReportRecord, layout_id)},
};

using core::ImageRecord;
constexpr MemberReader<ImageRecord> kImageMembers[] = {
    {"id", NUMBER(ImageRecord, id)},
    {"name", TEXT(ImageRecord, name)},
    {"crc", NUMBER(ImageRecord, crc)},
    {"graphic", TEXT(ImageRecord, graphic)},
    {"offsetx", NUMBER(ImageRecord, offsetx)},
    {"offsety", NUMBER(ImageRecord, offsety)},
    {"resizex", NUMBER(ImageRecord, resizex)},
    {"resizey", NUMBER(ImageRecord, resizey)},
    {"imagetype_id", NUMBER(ImageRecord, imagetype_id)},
    {"created_on", TEXT(ImageRecord, created_on)},
    {"updated_on", TEXT(ImageRecord, updated_on)},
    {"user_id", NUMBER(ImageRecord, user_id)},
};

using core::ParagraphStatusRecord;
// There is no entry for the report number: ReadStatusElement sets it from its caller's argument,
// and nothing in the element can overwrite it.
constexpr MemberReader<ParagraphStatusRecord> kStatusMembers[] = {
    {"id", NUMBER(ParagraphStatusRecord, id)},
    {"student_id", NUMBER(ParagraphStatusRecord, student_id)},
    {"subject_id", NUMBER(ParagraphStatusRecord, subject_id)},
    {"state_id", NUMBER(ParagraphStatusRecord, state_id)},
    {"assessment_id", NUMBER(ParagraphStatusRecord, assessment_id)},
    {"assesstext", ENCODED(ParagraphStatusRecord, assesstext)},
    {"words", NUMBER(ParagraphStatusRecord, words)},
    {"updated_on", TEXT(ParagraphStatusRecord, updated_on)},
};

using core::DocumentRecord;
constexpr MemberReader<DocumentRecord> kDocumentMembers[] = {
    {"id", NUMBER(DocumentRecord, id)},
    {"state_id", NUMBER(DocumentRecord, state_id)},
    {"student_id", NUMBER(DocumentRecord, student_id)},
    {"form_id", NUMBER(DocumentRecord, form_id)},
    {"report_id", NUMBER(DocumentRecord, report_id)},
    {"profile_id", NUMBER(DocumentRecord, profile_id)},
    {"year", NUMBER(DocumentRecord, year)},
    {"attended", NUMBER(DocumentRecord, attended)},
    {"late", NUMBER(DocumentRecord, late)},
    {"unauthorised", NUMBER(DocumentRecord, unauthorised)},
    {"total", NUMBER(DocumentRecord, total)},
    {"created_on", TEXT(DocumentRecord, created_on)},
    {"updated_on", TEXT(DocumentRecord, updated_on)},
    {"app1", TEXT(DocumentRecord, app1)},
    {"app2", TEXT(DocumentRecord, app2)},
    {"app3", TEXT(DocumentRecord, app3)},
    {"app4", TEXT(DocumentRecord, app4)},
    {"user_id", NUMBER(DocumentRecord, user_id)},
    {"last_id", NUMBER(DocumentRecord, last_id)},
};

using core::ReferralRecord;
// Unlike the other tables, this one turns created_on into a date value instead of keeping the
// text.
constexpr MemberReader<ReferralRecord> kReferralMembers[] = {
    {"id", NUMBER(ReferralRecord, id)},
    {"state_id", NUMBER(ReferralRecord, state_id)},
    {"fee", NUMBER(ReferralRecord, fee)},
    {"paid", NUMBER(ReferralRecord, paid)},
    {"created_on", [](ReferralRecord& r, const Json& v, bool&) { r.created_on = ReplyDate(v); }},
    {"paid_on", [](ReferralRecord& r, const Json& v, bool&) { r.paid_on = ReplyDate(v); }},
    {"account", ENCODED(ReferralRecord, account)},
    {"sortno", ENCODED(ReferralRecord, sortno)},
    {"accountno", ENCODED(ReferralRecord, accountno)},
};

#undef NUMBER
#undef TEXT
#undef ENCODED

// --- Undecoded fields ----------------------------------------------------------

std::set<std::string, std::less<>>& UndecodedFieldSet() {
  // One set serves all lists and lives until the program ends; the list name at the start of each
  // key keeps their entries apart. Its sorted order is what lets ClearUndecodedFields remove one
  // list's entries as a single run.
  static std::set<std::string, std::less<>> fields;
  return fields;
}

// Joins the three parts with line feeds, so the email of user "anna" gives "users\nanna\nemail".
// The separators keep different splits of the same letters from giving the same key.
std::string UndecodedKey(std::string_view list, std::string_view recordKey, std::string_view member) {
  std::string key;
  // The 2 is for the two separators.
  key.reserve(list.size() + recordKey.size() + member.size() + 2);
  key.append(list).append(1, '\n').append(recordKey).append(1, '\n').append(member);
  return key;
}

void NoteUndecoded(std::string_view list, std::string_view recordKey, const UndecodedMembers& members) {
  for (std::string_view member : members) NoteUndecodedField(list, recordKey, member);
}

// --- Sorting ---------------------------------------------------------------------

// Sorts a record list by a text field without regard to letter case; records
// of equal names keep their order.
template <class Record>
void SortByNameNoCase(core::RecordList<Record>& list, std::string Record::*field) {
  // Each name is lower-cased once and kept beside its record, instead of being converted again at
  // each comparison.
  std::vector<std::pair<std::string, Record>> keyed;
  keyed.reserve(list.size());
  // The records are moved out, which leaves emptied ones in the list until Clear below; nothing
  // may read the list in between.
  for (Record& record : list) keyed.emplace_back(core::ToLowerText(record.*field), std::move(record));
  // Compares the lower-cased names only, byte by byte; the stable sort is what keeps equal names
  // in their received order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  list.Clear();
  for (auto& [key, record] : keyed) list.Add(std::move(record));
  // Any earlier position would point at a different record after the sort, so the list is left
  // without a current one.
  list.SetCurrentIndex(std::nullopt);
}

// Replaces a list with one record per element object of the array.
template <class Record, class ReadElement>
std::int32_t RefillList(core::RecordList<Record>& list, const Json& array, ReadElement read) {
  // The old records are gone from here on, so callers must have found the array before they call.
  // An empty array is a valid reply: it empties the list and returns 0.
  list.Clear();
  std::int32_t count = 0;
  for (const Json& element : array) {
    // Stray nulls, numbers or texts in the array are neither added nor counted, so the count
    // equals the number of records in the list.
    if (!element.is_object()) continue;
    list.Add(read(element));
    ++count;
  }
  list.SetCurrentIndex(std::nullopt);
  return count;
}

}  // namespace

// --- Values -----------------------------------------------------------------------

std::string ReplyText(const Json& value) {
  // Strings are returned without their JSON quotes, and null becomes empty text rather than the
  // word null. Other values are turned into text by JsonValueText.
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_null()) return {};
  return core::JsonValueText(value);
}

std::int32_t ReplyInt32(const Json& value) {
  // The unsigned test comes first because is_number_integer is also true for unsigned numbers, and
  // values above the signed 64-bit range need the unsigned read. Numbers that do not fit wrap to
  // 32 bits as in Low32.
  if (value.is_number_unsigned()) return Low32(static_cast<std::int64_t>(value.get<std::uint64_t>()));
  if (value.is_number_integer()) return Low32(value.get<std::int64_t>());
  if (value.is_string()) return core::ReadWholeNumber(value.get_ref<const std::string&>());
  // Reached by fractions, booleans, null, arrays and objects.
  return ReplyNumber(value);
}

// The strict counterpart of ReplyInt32: instead of wrapping or converting, it accepts only whole
// numbers from 1 to 2147483647, as a JSON integer or as plain decimal digits. Zero, negative
// numbers, fractions, null and an absent member all give no value.
std::optional<std::int32_t> ReadRecordNumber(const Json* value) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  std::int64_t number = 0;
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    // Compared while still unsigned, so a huge number is refused before the cast to a signed type.
    if (value->get<std::uint64_t>() > static_cast<std::uint64_t>(kLargest)) return std::nullopt;
    number = static_cast<std::int64_t>(value->get<std::uint64_t>());
  } else if (value->is_number_integer()) {
    number = value->get<std::int64_t>();
  } else if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Ten digits are the length of 2147483647, and the largest ten-digit text, 9999999999, still
    // fits in the 64-bit sum below. Refusing a leading zero rules out "0" and "007", so each
    // number has one accepted spelling.
    if (text.empty() || text.size() > 10 || text.front() == '0') return std::nullopt;
    for (const char c : text) {
      // Signs, spaces and decimal points end here too, so "+5" and "5 " give no value.
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
  } else {
    return std::nullopt;
  }
  // Catches what the branches let through: "2147483648" has ten digits but is one too large, and a
  // signed integer may be zero or negative.
  if (number < 1 || number > kLargest) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// --- Undecoded fields ----------------------------------------------------------

void NoteUndecodedField(std::string_view list, std::string_view recordKey, std::string_view member) {
  // Noting the same field twice changes nothing, as the set keeps one copy.
  UndecodedFieldSet().insert(UndecodedKey(list, recordKey, member));
}

// The record key must have the form used when the field was noted: the lower-cased login for
// "users", the decimal id for "students". Another spelling of the login finds nothing.
bool IsUndecodedField(std::string_view list, std::string_view recordKey, std::string_view member) {
  return UndecodedFieldSet().contains(UndecodedKey(list, recordKey, member));
}

void ClearUndecodedFields(std::string_view list) {
  auto& fields = UndecodedFieldSet();
  // The line feed ends the list name, so clearing "users" cannot touch a list whose name merely
  // begins with those letters.
  const std::string prefix = std::string(list) + '\n';
  // Keys with this prefix lie next to each other in the sorted set; the loop starts at the first
  // one and stops at the first key of another list. erase returns the next valid position.
  auto it = fields.lower_bound(prefix);
  while (it != fields.end() && it->starts_with(prefix)) it = fields.erase(it);
}

// --- Element readers -----------------------------------------------------------------

core::UserRecord ReadUserElement(const Json& element, UndecodedMembers* undecoded) {
  core::UserRecord user;
  ReadWithTable(element, user, kUserMembers, undecoded);
  return user;
}

core::FormRecord ReadFormElement(const Json& element) {
  core::FormRecord form;
  ReadWithTable(element, form, kFormMembers, nullptr);
  return form;
}

// A member that failed to decode is empty in the returned record, so a caller that needs to tell
// this from a truly empty field must look at undecoded.
core::StudentRecord ReadStudentElement(const Json& element, UndecodedMembers* undecoded) {
  core::StudentRecord student;
  ReadWithTable(element, student, kStudentMembers, undecoded);
  return student;
}

// Returns 0 for a normal layout and 1 for an advanced one, judged by how the section list begins.
// The longest prefix tested has three characters, so the first four are enough.
std::int32_t DecideAdvancedFlag(std::string_view sectionList) {
  const std::string lower = core::ToLowerText(sectionList.substr(0, 4));
  // A normal layout's list: an optional border digit (0 none, 1 square,
  // 2 round), an optional "*" and the front page.
  for (std::string_view normal : {"0f", "1f", "2f", "0*f", "1*f", "2*f", "f,"}) {
    // For example, "2*F,A" is cut and lower-cased to "2*f," and matches "2*f", giving 0. "3f"
    // matches nothing and gives 1, as does an empty list.
    if (std::string_view(lower).starts_with(normal)) return 0;
  }
  return 1;
}

core::LayoutRecord ReadLayoutElement(const Json& element) {
  core::LayoutRecord layout;
  // Set before reading, so a layout whose element has no advanced member counts as advanced.
  layout.advanced = 1;
  ReadWithTable(element, layout, kLayoutMembers, nullptr);
  // Values from 98 up are replaced by a flag worked out from the section list. This has to wait
  // until the whole element is read, because sectionlist may come after advanced.
  if (layout.advanced >= 98) layout.advanced = DecideAdvancedFlag(layout.sectionlist);
  return layout;
}

core::SubjectRecord ReadSubjectElement(const Json& element) {
  core::SubjectRecord subject;
  ReadWithTable(element, subject, kSubjectMembers, nullptr);
  return subject;
}

core::ReportRecord ReadReportElement(const Json& element) {
  core::ReportRecord report;
  ReadWithTable(element, report, kReportMembers, nullptr);
  return report;
}

core::ImageRecord ReadImageElement(const Json& element) {
  core::ImageRecord image;
  ReadWithTable(element, image, kImageMembers, nullptr);
  return image;
}

core::ParagraphStatusRecord ReadStatusElement(const Json& element, std::int32_t reportId) {
  core::ParagraphStatusRecord status;
  status.report_id = reportId;
  ReadWithTable(element, status, kStatusMembers, nullptr);
  return status;
}

// Fills a record the caller already holds, so fields whose members are absent from the element
// keep their present values.
void ReadDocumentMembers(const Json& element, core::DocumentRecord& document) {
  ReadWithTable(element, document, kDocumentMembers, nullptr);
}

core::ReferralRecord ReadReferralElement(const Json& element) {
  core::ReferralRecord referral;
  ReadWithTable(element, referral, kReferralMembers, nullptr);
  return referral;
}

// --- Finding the list ------------------------------------------------------------------

const Json* FindListArray(const Json& root, std::string_view lowerKey) {
  const Json* member = FindMember(root, lowerKey);
  // An absent member and one that is not an array both give a null pointer, which the list readers
  // turn into no value. That differs from the 0 they return for an empty array.
  return member != nullptr && member->is_array() ? member : nullptr;
}

// --- List readers ------------------------------------------------------------------------

std::optional<std::int32_t> ReadUserList(const Json& root) {
  const Json* array = FindListArray(root, "users");
  if (array == nullptr) return std::nullopt;
  // Notes from the previous list must go before the new elements add theirs, or a field that now
  // decodes would still be reported as undecoded.
  ClearUndecodedFields("users");
  const std::int32_t count = RefillList(core::UserList, *array, [](const Json& element) {
    UndecodedMembers undecoded;
    core::UserRecord user = ReadUserElement(element, &undecoded);
    // The login is lower-cased so that its letter case does not matter to lookups that lower-case
    // it too.
    NoteUndecoded("users", core::ToLowerText(user.login), undecoded);
    return user;
  });
  for (const core::UserRecord& user : core::UserList) {
    // Without the test for 0, an element lacking an id would match while CurrentUserId is 0 and
    // its rights would be taken over.
    if (user.id == 0 || user.id != core::CurrentUserId) continue;
    // Copies the signed-in user's rights and texts into the globals. If the list does not hold
    // that user, none of these globals change.
    core::CurrentUserAccess = user.access;
    core::CurrentUserPastAccess = user.pastAccess;
    core::UserSubjectsText = user.subjects;
    core::CurrentUserStudentRights = user.students;
    core::CurrentUserFormId = user.form_id;
    core::CurrentUserFullName = user.fullname;
    core::CurrentUserCensor = user.censor;
    core::FavouritesText = user.favourites;
    core::UserWordsText = user.spelling;
    core::CurrentUserGroups = user.groups;
    // The downloaded copies are taken from the values just set, so each pair is equal after a read
    // and a later difference shows a change made since.
    core::DownloadedFavouritesText = core::FavouritesText;
    core::DownloadedUserWordsText = core::UserWordsText;
    core::DownloadedUserGroups = core::CurrentUserGroups;
    // If an id occurs twice, the first record in the reply's order counts, as the list is sorted
    // only afterwards.
    break;
  }
  SortByNameNoCase(core::UserList, &core::UserRecord::fullname);
  return count;
}

std::optional<std::int32_t> ReadFormList(const Json& root) {
  const Json* array = FindListArray(root, "forms");
  if (array == nullptr) return std::nullopt;
  const std::int32_t count = RefillList(core::FormList, *array, ReadFormElement);
  SortByNameNoCase(core::FormList, &core::FormRecord::name);
  return count;
}

// Students stay in the order of the reply; unlike users, they are not sorted here.
std::optional<std::int32_t> ReadStudentList(const Json& root) {
  const Json* array = FindListArray(root, "students");
  if (array == nullptr) return std::nullopt;
  ClearUndecodedFields("students");
  return RefillList(core::StudentList, *array, [](const Json& element) {
    UndecodedMembers undecoded;
    core::StudentRecord student = ReadStudentElement(element, &undecoded);
    // Students are noted under their decimal id, which is complete only once the whole element has
    // been read.
    if (!undecoded.empty()) NoteUndecoded("students", std::to_string(student.id), undecoded);
    return student;
  });
}

std::optional<std::int32_t> ReadLayoutList(const Json& root) {
  const Json* array = FindListArray(root, "profiles");
  if (array == nullptr) return std::nullopt;
  const std::int32_t count = RefillList(core::LayoutList, *array, ReadLayoutElement);
  SortByNameNoCase(core::LayoutList, &core::LayoutRecord::name);
  return count;
}

std::optional<std::int32_t> ReadSubjectList(const Json& root) {
  const Json* array = FindListArray(root, "subjects");
  if (array == nullptr) return std::nullopt;
  // Runs before the reply's subjects are added. RefillList is not used here because it would clear
  // the list after this call and drop whatever the call put there.
  core::AppendTemplateSubjects();
  std::int32_t count = 0;
  for (const Json& element : *array) {
    if (!element.is_object()) continue;
    core::SubjectList.Add(ReadSubjectElement(element));
    // Counts the reply's subjects only, so the result can be smaller than the size of the list.
    ++count;
  }
  // Sorts the whole list, so subjects already there before the loop are mixed in with the reply's
  // by name.
  SortByNameNoCase(core::SubjectList, &core::SubjectRecord::name);
  return count;
}

// Reports keep the order of the reply, and no record is current afterwards.
std::optional<std::int32_t> ReadReportList(const Json& root) {
  const Json* array = FindListArray(root, "reports");
  if (array == nullptr) return std::nullopt;
  return RefillList(core::ReportList, *array, ReadReportElement);
}

}  // namespace server
