// The uploads and deletions of the school's records, the school details
// upload and the referrals. Request members arrive in the program's wire
// form (numbers as digit texts, encoded texts, server dates) and are kept in
// the records' wire form; members a request does not carry keep their value.
// Each handler checks the teacher's rights beyond the dispatcher's
// administrator check.

#include <algorithm>
#include <cstdlib>
#include <set>
#include <span>

#include "support/commands.h"

namespace reportserver {
namespace {

// The upload tests repeat the wording of these four refusals literally, so a change of text here
// has to be made there as well.
constexpr std::string_view kRefusedLoginInUse = "That username is already in use.";
constexpr std::string_view kRefusedAdministratorDelete = "You cannot delete the Administrator teacher.";
constexpr std::string_view kRefusedOfficialSubject = "Official subjects cannot be changed here.";
constexpr std::string_view kRefusedDamagedImage = "The image was damaged on its way, please try again.";

// A request member and the record member it fills.
struct MemberMap {
  // The name the client sends. CopyMembers leaves the record member alone when the request lacks
  // this name.
  std::string_view request;
  // The name in the stored record. It often differs from the request's: a pupil's "proper" is kept
  // as "knownas" and "form" as "form_id".
  std::string_view stored;
  // Decides how CopyMembers checks and stores the text: as a number, as it stands, as an encoded
  // text that must decode, or as a date.
  FieldKind kind;
};

using K = FieldKind;

// Members outside this table are ignored by CopyMembers, so a pupil upload cannot set the id or
// created_on through the request.
constexpr MemberMap kStudentMembers[] = {
    {"upn", "upn", K::Text},          {"proper", "knownas", K::Encoded}, {"forename", "forename", K::Encoded},
    {"surname", "surname", K::Encoded}, {"dob", "dob", K::Date},        {"gender", "gender", K::Number},
    {"form", "form_id", K::Number},   {"profile", "profile_id", K::Number}, {"year", "year_id", K::Number},
    {"image", "image_id", K::Number}, {"email", "email", K::Encoded},   {"copies", "copies", K::Number},
};
// "year" keeps its own name here, whereas the pupil table stores it as "year_id".
constexpr MemberMap kFormMembers[] = {
    {"name", "name", K::Text},           {"profile", "profile_id", K::Number}, {"profile1", "profile1_id", K::Number},
    {"profile2", "profile2_id", K::Number}, {"next", "next_id", K::Number},    {"year", "year", K::Number},
    {"image", "image_id", K::Number},    {"matched", "matched", K::Text},
};
constexpr MemberMap kProfileMembers[] = {
    {"name", "name", K::Text},
    {"sectionlist", "sectionlist", K::Text},
    {"advanced", "advanced", K::Number},
    {"orientation", "orientation", K::Number},
};
constexpr MemberMap kSubjectMembers[] = {{"name", "name", K::Text}, {"bank", "bank", K::Text}};
constexpr MemberMap kReportMembers[] = {{"name", "name", K::Text}, {"layout", "layout_id", K::Number}};
// "crc" is stored with the picture, and HandleUploadImage also compares it with the graphic before
// the copy.
constexpr MemberMap kImageMembers[] = {
    {"name", "name", K::Text},         {"graphic", "graphic", K::Text},   {"crc", "crc", K::Number},
    {"imagetype", "imagetype_id", K::Number}, {"resizex", "resizex", K::Number}, {"resizey", "resizey", K::Number},
    {"offsetx", "offsetx", K::Number}, {"offsety", "offsety", K::Number},
};
// "report" and "student" serve twice: HandleUpdateDocument looks an existing document up by them,
// and the copy then writes them into the record.
constexpr MemberMap kDocumentMembers[] = {
    {"report", "report_id", K::Number},  {"student", "student_id", K::Number}, {"profile", "profile_id", K::Number},
    {"form", "form_id", K::Number},      {"state", "state_id", K::Number},     {"attended", "attended", K::Number},
    {"unauthorised", "unauthorised", K::Number}, {"total", "total", K::Number}, {"late", "late", K::Number},
    {"app1", "app1", K::Text},           {"app2", "app2", K::Text},            {"app3", "app3", K::Text},
    {"app4", "app4", K::Text},
};
// The login and the password are left out because the handlers treat them apart: a login must be
// unused and a password digest is kept outside the user record. "access", "subjects", "censor" and
// "students" are in this table but not in kOwnUserMembers, so a teacher cannot send them for
// themselves.
constexpr MemberMap kUserMembers[] = {
    {"fullname", "fullname", K::Encoded}, {"email", "email", K::Encoded},    {"form", "form_id", K::Number},
    {"image", "image_id", K::Number},     {"access", "access", K::Text},     {"subjects", "subjects", K::Text},
    {"censor", "censor", K::Number},      {"students", "students", K::Number}, {"favourites", "favourites", K::Encoded},
    {"spelling", "spelling", K::Encoded}, {"banks", "banks", K::Encoded},    {"groups", "groups", K::Encoded},
};
// "vars" is missing here because HandleUpdateDetails merges it line by line instead of replacing
// the stored text.
constexpr MemberMap kDetailsMembers[] = {
    {"name", "name", K::Encoded},         {"address", "address", K::Encoded},   {"telephone", "telephone", K::Encoded},
    {"website", "website", K::Encoded},   {"email", "email", K::Encoded},       {"sessions", "sessions", K::Number},
    {"head", "headteacher", K::Number},   {"deputy", "deputyhead", K::Number},  {"image", "image", K::Number},
    {"report", "report", K::Number},      {"encrypt", "encrypt", K::Number},    {"encrypt2", "encrypt2", K::Number},
    {"alert", "alert", K::Encoded},       {"grades", "grades", K::Text},        {"actions", "actions", K::Encoded},
    {"banks", "banks", K::Encoded},       {"vsubjects", "vsubjects", K::Encoded}, {"gdprdate", "gdprdate", K::Date},
    {"gdprname", "gdprname", K::Encoded}, {"gdprdelete", "gdprdelete", K::Date}, {"gdprdelname", "gdprdelname", K::Encoded},
    {"gdprbackup", "gdprbackup", K::Date},
};
// The referrer's "code" is readable through HandleGetReferrals but has no entry here, so an upload
// cannot change it.
constexpr MemberMap kReferrerMembers[] = {
    {"name", "name", K::Encoded},       {"email", "email", K::Encoded},         {"account", "account", K::Encoded},
    {"sortno", "sortno", K::Encoded},   {"accountno", "accountno", K::Encoded},
};

// The members a teacher may change in their own record.
const std::set<std::string, std::less<>> kOwnUserMembers = {
    "username", "password", "check", "new", "pass", "email", "fullname", "form", "image",
    "favourites", "spelling", "banks", "groups"};

// Copies the request's members into a record in wire form; false (the
// request refused) when a value is not of its kind.
bool CopyMembers(CommandContext& context, std::span<const MemberMap> members, Json& record) {
  // All changes go into a copy that replaces the record after the last member has passed. A
  // refusal halfway, say a bad date after a good name, therefore leaves the record as it was.
  Json changed = record;
  for (const MemberMap& member : members) {
    // An absent member keeps its stored value, which is what lets a client send a change of one
    // member alone.
    if (!context.Has(member.request)) continue;
    const std::string text = context.Text(member.request);
    // Indexing creates the member when the record does not have it yet, so a record need not hold
    // all the table's names beforehand.
    Json& target = changed[std::string(member.stored)];
    switch (member.kind) {
      case K::Number:
        // Stored as a JSON number and not as the text received: a gender sent as "2" is kept as 2,
        // which the value("...", 0LL) reads elsewhere rely on.
        target = LeadingNumber(text);
        break;
      case K::Text:
        target = text;
        break;
      case K::Encoded:
        // Decoding is just a test here. The record keeps the encoded text, so replies can send it
        // on without encoding it again.
        if (!DecodeServerValue(text)) {
          context.Refuse(kRefusedBody);
          return false;
        }
        target = text;
        break;
      case K::Date: {
        // Both "NULL" and an empty text clear the date, and the stored form of no date is the
        // empty text.
        if (text == "NULL" || text.empty()) {
          target = "";
          break;
        }
        // The normalised form is stored, not the text received, so dates in the records share one
        // format.
        const auto date = NormaliseServerDate(text);
        if (!date) {
          context.Refuse(kRefusedBody);
          return false;
        }
        target = *date;
        break;
      }
    }
  }
  record = std::move(changed);
  return true;
}

// Judges the signed-in teacher. context.user must still point at a record, so this cannot be
// called after a handler has set it to null.
bool IsAdministrator(const CommandContext& context) { return context.school.IsAdministrator(*context.user); }

// A sum of bits as the handlers test them: 1 adds pupils, 2 edits them and 4 deletes them. A value
// of 3 allows adding and editing but not deleting, and a record without the member has no rights.
long long StudentRights(const CommandContext& context) { return context.user->value("students", 0LL); }

// A new record of a list at its defaults with the next id.
// Adds a record, or changes the one 'old' names; fills its members.
Json* UpsertRecord(CommandContext& context, std::string_view list, std::span<const MemberMap> members) {
  // Holds a new record outside the list until its members have been accepted, so a refused
  // addition leaves no half-filled record behind.
  Json fresh;
  Json* record = nullptr;
  if (context.Has("old")) {
    record = context.school.FindRecord(list, context.Number("old"));
    if (record == nullptr) {
      context.Refuse(kRefusedNotFound);
      return nullptr;
    }
  } else {
    fresh = NewRecord(context, list);
    record = &fresh;
  }
  // An existing record is filled in place, a new one while it is still local. Both are untouched
  // when this refuses.
  if (!CopyMembers(context, members, *record)) return nullptr;
  if (!context.Has("old")) {
    // Lists whose default record has no created_on do not gain one here.
    if (record->contains("created_on")) (*record)["created_on"] = context.school.NextStamp();
    context.school.List(list).push_back(std::move(fresh));
    // The local record has been moved from, so the pointer must turn to the element in the list
    // before the stamp is set.
    record = &context.school.List(list).back();
  }
  // Comes last so that the stamp goes to the record that is really in the list, with its final
  // members.
  context.school.Touch(list, *record);
  context.changed = true;
  return record;
}

// Removes the record 'old' names.
void DeleteRecord(CommandContext& context, std::string_view list) {
  auto& records = context.school.List(list);
  const long long id = context.Number("old");
  // A record without an id counts as id 0 in this comparison.
  const auto it = std::find_if(records.begin(), records.end(), [&](const Json& r) { return r.value("id", 0LL) == id; });
  if (it == records.end()) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  records.erase(it);
  // No record is left to touch, so the list's own stamp is raised to show that something has
  // changed.
  context.school.BumpStamp(list);
  context.changed = true;
}

// Finds a user by login without regard to case and gives a pointer that can be written through. It
// leads into the users list and is lost when a user is added or removed.
Json* FindUserRecord(School& school, std::string_view login) {
  const std::string wanted = LowerCase(login);
  for (Json& user : school.List("users")) {
    if (LowerCase(user.value("login", "")) == wanted) return &user;
  }
  return nullptr;
}

}  // namespace

// --- Students ------------------------------------------------------------------------

void HandleUploadStudent(CommandContext& context) {
  // An upload with 'old' needs bit 2, one without it needs bit 1. A teacher whose rights are 2 can
  // thus change a pupil but not add one.
  const long long needed = context.Has("old") ? 2 : 1;  // edit or add
  if (!IsAdministrator(context) && (StudentRights(context) & needed) == 0) {
    context.Refuse(kRefusedRights);
    return;
  }
  UpsertRecord(context, "students", kStudentMembers);
}

// Deletion has its own bit, 4, so the rights to add and edit (1 + 2 = 3) do not include it.
void HandleDeleteStudent(CommandContext& context) {
  if (!IsAdministrator(context) && (StudentRights(context) & 4) == 0) {
    context.Refuse(kRefusedRights);
    return;
  }
  DeleteRecord(context, "students");
}

// Takes pupils out of their form by setting form_id to 0; the records themselves stay in the list.
void HandleMarkInactive(CommandContext& context) {
  const long long form = context.Number("form");
  for (Json& student : context.school.List("students")) {
    // Form 0: every student who still has a form.
    const long long own = student.value("form_id", 0LL);
    // Pupils already without a form are passed over, so their stamps do not move and a request
    // that finds nobody leaves the changed flag alone.
    if (own != 0 && (form == 0 || own == form)) {
      student["form_id"] = 0;
      context.school.Touch("students", student);
      context.changed = true;
    }
  }
}

// --- Forms, layouts, subjects, report periods, images ---------------------------------------

void HandleUploadForm(CommandContext& context) { UpsertRecord(context, "forms", kFormMembers); }
void HandleDeleteForm(CommandContext& context) { DeleteRecord(context, "forms"); }
void HandleUploadProfile(CommandContext& context) { UpsertRecord(context, "profiles", kProfileMembers); }
void HandleDeleteProfile(CommandContext& context) { DeleteRecord(context, "profiles"); }

void HandleUploadSubject(CommandContext& context) {
  // Official subjects have ids of 0 or less. The id is looked at only when 'old' is present, since
  // an upload without it adds a subject.
  if (context.Has("old") && context.Number("old") <= 0) {
    context.Refuse(kRefusedOfficialSubject);
    return;
  }
  UpsertRecord(context, "subjects", kSubjectMembers);
}

void HandleDeleteSubject(CommandContext& context) {
  // A deletion needs no test for 'old' being present, because it has no meaning as an addition.
  if (context.Number("old") <= 0) {
    context.Refuse(kRefusedOfficialSubject);
    return;
  }
  DeleteRecord(context, "subjects");
}

void HandleUploadReport(CommandContext& context) { UpsertRecord(context, "reports", kReportMembers); }
void HandleDeleteReport(CommandContext& context) { DeleteRecord(context, "reports"); }

void HandleUploadImage(CommandContext& context) {
  // Teachers who may edit pupils add their portraits; the rest is the administrator's.
  if (!IsAdministrator(context) && (StudentRights(context) & 2) == 0) {
    context.Refuse(kRefusedRights);
    return;
  }
  // The checksum runs over the graphic's text as received, before any decoding. An upload without
  // a graphic skips the test, so a stored image can be renamed or moved without sending the
  // picture again.
  if (context.Has("graphic") && LeadingNumber(context.Text("crc")) != TextChecksum(context.Text("graphic"))) {
    context.Refuse(kRefusedDamagedImage);
    return;
  }
  UpsertRecord(context, "images", kImageMembers);
}

void HandleDeleteImage(CommandContext& context) { DeleteRecord(context, "images"); }

// --- Documents ----------------------------------------------------------------------------

void HandleUpdateDocument(CommandContext& context) {
  School& school = context.school;
  Json* document = nullptr;
  Json fresh;
  // A document is found by its own id when 'doc' is sent, otherwise by its pair of report period
  // and pupil, and is added when that pair has none yet.
  if (context.Has("doc")) {
    document = school.FindRecord("documents", context.Number("doc"));
    if (document == nullptr) {
      context.Refuse(kRefusedNotFound);
      return;
    }
  } else {
    const long long report = context.Number("report");
    const long long student = context.Number("student");
    // Both records must exist before a document can join them; otherwise an addition would refer
    // to a period or a pupil that is not there.
    if (school.FindRecord("reports", report) == nullptr || school.FindRecord("students", student) == nullptr) {
      context.Refuse(kRefusedNotFound);
      return;
    }
    // Looking for the pair first keeps a repeated upload from adding a second document for the
    // same pupil and period. The search runs through to the end, so the last match counts.
    for (Json& existing : school.List("documents")) {
      if (existing.value("report_id", 0LL) == report && existing.value("student_id", 0LL) == student) {
        document = &existing;
      }
    }
    if (document == nullptr) {
      fresh = NewRecord(context, "documents");
      // user_id is set once, at creation, and names the teacher who started the document; last_id
      // below is rewritten at each update.
      fresh["user_id"] = context.user->value("id", 0LL);
      fresh["created_on"] = school.NextStamp();
      document = &fresh;
    }
  }
  // A new document is not in the list yet, so a refusal here adds nothing.
  if (!CopyMembers(context, kDocumentMembers, *document)) return;
  (*document)["last_id"] = context.user->value("id", 0LL);
  // The address tells a new document from a found one. After the move the pointer has to change to
  // the list's element, as in UpsertRecord.
  if (document == &fresh) {
    school.List("documents").push_back(std::move(fresh));
    document = &school.List("documents").back();
  }
  school.Touch("documents", *document);
  context.changed = true;
}

// --- Teachers -------------------------------------------------------------------------------

void HandleCreateUser(CommandContext& context) {
  // 'new' is the login and 'pass' the password's digest, already computed by the client, so it is
  // stored without hashing it here.
  const std::string login = context.Text("new");
  const std::string digest = context.Text("pass");
  if (login.empty() || digest.empty()) {
    context.Refuse(kRefusedBody);
    return;
  }
  // FindUser ignores case, so "SJones" is refused while "sjones" exists.
  if (context.school.FindUser(login) != nullptr) {
    context.Refuse(kRefusedLoginInUse);
    return;
  }
  Json user = NewRecord(context, "users");
  user["login"] = login;
  user["created_on"] = context.school.NextStamp();
  // Comes before the record joins the list and before the digest is stored, so a refused member
  // leaves neither behind.
  if (!CopyMembers(context, kUserMembers, user)) return;
  // Read before the move below, which empties the local record.
  const int id = user.value("id", 0);
  context.school.List("users").push_back(std::move(user));
  context.user = nullptr;  // the list may have moved
  // The digest is kept by user id apart from the record, which is why the id is needed here.
  context.school.SetPasswordDigest(id, digest);
  context.school.Touch("users", context.school.List("users").back());
  context.changed = true;
}

void HandleUpdateUser(CommandContext& context) {
  const bool administrator = IsAdministrator(context);
  // Ownership is decided by id and not by login, since the login is what this request may change.
  const long long ownId = context.user->value("id", 0LL);
  // 'new' names the record to change; without it teachers change their own. The new login itself
  // comes in 'user'.
  Json* target = context.Has("new") ? FindUserRecord(context.school, context.Text("new"))
                                    : FindUserRecord(context.school, context.user->value("login", ""));
  if (target == nullptr) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  if (!administrator) {
    // A teacher changes only their own record, and not their rights.
    const bool own = target->value("id", 0LL) == ownId;
    bool onlyOwnMembers = true;
    // Looks at all the member names in the body, the credentials included, so one name outside
    // kOwnUserMembers refuses the whole request. "user" is not in that set, so teachers cannot
    // rename themselves.
    for (auto member = context.body.begin(); member != context.body.end(); ++member) {
      if (!kOwnUserMembers.contains(member.key())) onlyOwnMembers = false;
    }
    if (!own || !onlyOwnMembers) {
      context.Refuse(kRefusedRights);
      return;
    }
  }
  if (context.Has("user")) {
    const std::string login = context.Text("user");
    const Json* other = context.school.FindUser(login);
    // A match that is the target itself is allowed, so a login can be sent unchanged or with
    // different capitals, such as "tbrennan" to "TBrennan".
    if (login.empty() || (other != nullptr && other != target)) {
      context.Refuse(login.empty() ? kRefusedBody : kRefusedLoginInUse);
      return;
    }
    (*target)["login"] = login;
  }
  if (!CopyMembers(context, kUserMembers, *target)) return;
  // An empty 'pass' means that the password stays as it is.
  if (context.Has("pass") && !context.Text("pass").empty()) {
    context.school.SetPasswordDigest(target->value("id", 0), context.Text("pass"));
  }
  context.school.Touch("users", *target);
  context.changed = true;
}

void HandleDeleteUser(CommandContext& context) {
  auto& users = context.school.List("users");
  const std::string wanted = LowerCase(context.Text("old"));
  const auto it = std::find_if(users.begin(), users.end(),
                               [&](const Json& u) { return LowerCase(u.value("login", "")) == wanted; });
  if (it == users.end()) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  // Asks about the record to be deleted, not about the teacher who sent the request.
  if (context.school.IsAdministrator(*it)) {
    context.Refuse(kRefusedAdministratorDelete);
    return;
  }
  // The digest goes first because its key is read from the record, and the iterator is no longer
  // valid after the erase below.
  context.school.credentials.erase(it->value("id", 0));
  users.erase(it);
  context.user = nullptr;  // the list has moved
  context.school.BumpStamp("users");
  context.changed = true;
}

// --- School details ---------------------------------------------------------------------------

void HandleUpdateDetails(CommandContext& context) {
  School& school = context.school;
  // Members and settings lines are worked out on a copy, so a refusal leaves the school's details
  // untouched.
  Json details = school.details;
  if (!CopyMembers(context, kDetailsMembers, details)) return;
  if (context.Has("vars")) {
    // The settings lines sent replace those of the same key; the others stay.
    std::vector<std::pair<std::string, std::string>> lines;
    // Splits a text into "key=value" lines ended by '\r' and merges them into the list. A key
    // already present takes the new value in its old place; a new key goes to the end.
    auto add = [&](std::string_view text) {
      while (!text.empty()) {
        // A last line without '\r' ends at the end of the text, since find then gives npos and the
        // smaller size is taken.
        const size_t end = std::min(text.find('\r'), text.size());
        const std::string_view line = text.substr(0, end);
        // The first '=' divides the line, so a value may contain further ones: "a=b=c" has the key
        // "a" and the value "b=c". Lines without '=' are dropped.
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
          const std::string key(line.substr(0, equals));
          const std::string value(line.substr(equals + 1));
          const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == key; });
          if (found != lines.end()) {
            found->second = value;
          } else {
            lines.emplace_back(key, value);
          }
        }
        // Steps over the '\r' as well, but never past the end when the last line has none.
        text.remove_prefix(std::min(end + 1, text.size()));
      }
    };
    // The stored lines go in first so that those sent override them. Stored
    // "top=100\rbottom=200\r" with "top=150\rnewkey=1\r" sent gives
    // "top=150\rbottom=200\rnewkey=1\r".
    add(details.value("variables", ""));
    add(context.Text("vars"));
    std::string text;
    for (const auto& [key, value] : lines) text += key + "=" + value + "\r";
    details["variables"] = text;
  }
  school.details = std::move(details);
  school.BumpStamp("details");
  context.changed = true;
}

// --- Referrals -----------------------------------------------------------------------------------

void HandleGetReferrals(CommandContext& context) {
  const Json& referrer = context.school.referrer;
  for (const char* member : {"name", "email", "code", "account", "sortno", "accountno"}) {
    // Members the referrer does not have are sent as empty texts, so the reply carries all six
    // names.
    context.reply[member] = referrer.value(member, "");
  }
  Json referrals = Json::array();
  // A school without a referrals list gives an empty array and not a missing member.
  if (const auto* stored = context.school.FindList("referrals")) {
    for (const Json& referral : *stored) referrals.push_back(referral);
  }
  context.reply["referrals"] = std::move(referrals);
}

void HandleUpdateReferral(CommandContext& context) {
  // The referrer is a single record of the school and not part of a list, so no list stamp is
  // raised here.
  if (!CopyMembers(context, kReferrerMembers, context.school.referrer)) return;
  context.changed = true;
}

// 'updatetokens': adds 'increment' (a bare positive number) to the
// signed-in teacher's AI token count.
void HandleUpdateTokens(CommandContext& context) {
  const auto increment = context.body.find("increment");
  // Unlike the members read as digit texts, this one must be a JSON integer: 5 is accepted, while
  // "5", 0 and -3 are refused.
  if (increment == context.body.end() || !increment->is_number_integer() || increment->get<long long>() <= 0) {
    context.Refuse(kRefusedBody);
    return;
  }
  // Looks the teacher up again in the users list to get a record that can be written to.
  Json* user = FindUserRecord(context.school, context.user->value("login", ""));
  if (user == nullptr) {
    context.Refuse(kRefusedNotFound);
    return;
  }
  // Creates the member as null when the teacher has no count yet; neither branch below matches
  // null, so the count starts from 0.
  Json& tokens = (*user)["tokens"];
  long long count = 0;
  if (tokens.is_number_integer()) count = tokens.get<long long>();
  else if (tokens.is_string()) count = std::atoll(tokens.get<std::string>().c_str());
  count += increment->get<long long>();
  // The count keeps the form it was stored in: "12" plus 5 becomes the text "17", 12 becomes the
  // number 17, and a missing count becomes the number 5.
  if (tokens.is_string()) tokens = std::to_string(count);
  else tokens = count;
  context.school.Touch("users", *user);
  context.changed = true;
}

}  // namespace reportserver
