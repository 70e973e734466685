/*
 * Keeps a school's records, details, change stamps and credentials in memory as wire-form JSON,
 * and loads, saves and regenerates them. Field tables drive the conversion: plain seed values go
 * through WireRecord or ApplyPlainDetails, and both end in ApplyPlainValues and WireValue, which
 * check and encode one member at a time. LoadSchool builds a School from a folder of plain JSON or
 * from a file written by SaveSchool, whose records are already in wire form and are not converted
 * again. Stamps come from NextStamp, which moves the shared clock forward, so code that changes a
 * list must follow with Touch or BumpStamp for the change to show. The Make functions rewrite a
 * loaded School in place for larger scenarios.
 */
#include "support/school.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace reportserver {
namespace {

using K = FieldKind;

// The map is sorted by list name, and LoadSeedFolder walks it in that order, so "users" is loaded
// last. A member missing from a list's table is rejected by ApplyPlainValues as unknown. A new
// field therefore needs an entry here before seed data can use it.
const std::map<std::string, std::vector<FieldSpec>, std::less<>>& AllListFields() {
  // Built once, on the first call, and kept for the whole run. ListFields can therefore hand out
  // references into it.
  static const std::map<std::string, std::vector<FieldSpec>, std::less<>> fields = {
      {"users",
       {{"id", K::Number},         {"login", K::Text},       {"fullname", K::Encoded},
        {"form_id", K::Number},    {"email", K::Encoded},    {"customer_id", K::Number},
        {"access", K::Text},       {"subjects", K::Text},    {"students", K::Number},
        {"censor", K::Number},     {"image_id", K::Number},  {"weblogincount", K::Number},
        {"tokens", K::Number},     {"weblastlogin", K::Text}, {"favourites", K::Encoded},
        {"spelling", K::Encoded},  {"banks", K::Encoded},    {"groups", K::Encoded},
        {"sysuser", K::Text},      {"sysos", K::Text},       {"sysname", K::Text},
        {"sysdesk", K::Text},      {"avatar_id", K::Number}, {"updated_on", K::Text},
        {"created_on", K::Text},   {"version", K::Text}}},
      {"forms",
       {{"id", K::Number},          {"name", K::Text},         {"profile_id", K::Number},
        {"profile1_id", K::Number}, {"profile2_id", K::Number}, {"next_id", K::Number},
        {"year", K::Number},        {"image_id", K::Number},    {"matched", K::Text},
        {"deleted_id", K::Number},  {"customer_id", K::Number}, {"created_on", K::Text},
        {"updated_on", K::Text}}},
      {"profiles",
       {{"id", K::Number},
        {"name", K::Text},
        {"orientation", K::Number},
        {"sectionlist", K::Text},
        {"updated_on", K::Text},
        {"advanced", K::Number},
        {"deleted_id", K::Number},
        {"created_on", K::Text},
        {"customer_id", K::Number}}},
      {"students",
       {{"id", K::Number},         {"upn", K::Text},         {"knownas", K::Encoded},
        {"forename", K::Encoded},  {"surname", K::Encoded},  {"dob", K::Date},
        {"gender", K::Number},     {"form_id", K::Number},   {"profile_id", K::Number},
        {"year_id", K::Number},    {"image_id", K::Number},  {"email", K::Encoded},
        {"copies", K::Number},     {"updated_on", K::Text},  {"edited_id", K::Number},
        {"deleted_id", K::Number}, {"created_on", K::Text},  {"customer_id", K::Number}}},
      {"subjects",
       {{"id", K::Number},
        {"name", K::Text},
        {"bank", K::Text},
        {"updated_on", K::Text},
        {"deleted_id", K::Number},
        {"created_on", K::Text},
        {"customer_id", K::Number}}},
      {"reports",
       {{"id", K::Number},
        {"name", K::Text},
        {"updated_on", K::Text},
        {"documents", K::Text},
        {"deleted_id", K::Number},
        {"layout_id", K::Number},
        {"created_on", K::Text},
        {"customer_id", K::Number}}},
      {"images",
       {{"id", K::Number},
        {"name", K::Text},
        {"crc", K::Number},
        {"graphic", K::Text},
        {"offsetx", K::Number},
        {"offsety", K::Number},
        {"resizex", K::Number},
        {"resizey", K::Number},
        {"imagetype_id", K::Number},
        {"created_on", K::Text},
        {"updated_on", K::Text},
        {"user_id", K::Number}}},
      {"documents",
       {{"id", K::Number},        {"state_id", K::Number},     {"student_id", K::Number},
        {"form_id", K::Number},   {"report_id", K::Number},    {"profile_id", K::Number},
        {"year", K::Number},      {"attended", K::Number},     {"late", K::Number},
        {"unauthorised", K::Number}, {"total", K::Number},     {"created_on", K::Text},
        {"updated_on", K::Text},  {"app1", K::Text},           {"app2", K::Text},
        {"app3", K::Text},        {"app4", K::Text},           {"user_id", K::Number},
        {"last_id", K::Number},   {"customer_id", K::Number}}},
      {"paragraphs",
       {{"id", K::Number},          {"report_id", K::Number},  {"student_id", K::Number},
        {"subject_id", K::Number},  {"document_id", K::Number}, {"checksum", K::Number},
        {"state_id", K::Number},    {"assessment_id", K::Number}, {"words", K::Number},
        {"user_id", K::Number},     {"body", K::Encoded},      {"grade", K::Encoded},
        {"assesstext", K::Encoded}, {"created_on", K::Text},   {"updated_on", K::Text},
        {"locked", K::Text},        {"scaler", K::Number},     {"customer_id", K::Number}}},
      {"packages",
       {{"id", K::Number}, {"name", K::Text}, {"ext", K::Text}, {"required", K::Number}, {"updated_on", K::Date}}},
  };
  return fields;
}

// The settings keys of the 'variables' text, in the order the program writes
// them; openaikey is held encoded by the program and so travels encoded twice.
enum class VarKind { Plain, Encoded, EncodedTwice };
// The order matters: VariablesText and ApplyPlainDetails both write their lines by walking this
// table, not the caller's object. The names are views of string literals, so they stay valid
// without being copied.
const std::vector<std::pair<std::string_view, VarKind>>& VariableKeys() {
  static const std::vector<std::pair<std::string_view, VarKind>> keys = [] {
    std::vector<std::pair<std::string_view, VarKind>> k;
    for (std::string_view name :
         {"top", "bottom", "header", "footer", "left", "right", "start", "page0", "subbreaks", "twospaces",
          "translate", "dumb", "forcedlimits", "assessment", "studentadd", "studentedit", "oheader", "eheader",
          "ofooter", "efooter", "fheader", "ffooter", "boxw", "boxc", "boxb", "boxm", "borderw", "borderd",
          "borderc", "border0", "border1", "bullet", "headerf", "titlef", "subtitlef", "pref", "reportf", "postf",
          "footerf", "commandf", "rulerf", "gridhf", "gridtf", "gradesf", "custom0f", "custom1f", "custom2f",
          "custom3f", "custom4f", "custom5f", "custom6f", "custom7f", "custom8f", "custom9f", "signaturef"}) {
      k.emplace_back(name, VarKind::Plain);
    }
    k.emplace_back("smtpserver", VarKind::Encoded);
    k.emplace_back("smtpport", VarKind::Plain);
    k.emplace_back("smtpemailhq", VarKind::Plain);
    k.emplace_back("smtppdf", VarKind::Plain);
    k.emplace_back("smtpssl", VarKind::Plain);
    for (std::string_view name : {"smtpuser", "smtpfrom", "smtpsubject", "smtpcomment"}) {
      k.emplace_back(name, VarKind::Encoded);
    }
    k.emplace_back("pupil", VarKind::Plain);
    k.emplace_back("class", VarKind::Plain);
    for (std::string_view name : {"lportraits", "lportraitsosx", "openaiorg"}) {
      k.emplace_back(name, VarKind::Encoded);
    }
    k.emplace_back("openaikey", VarKind::EncodedTwice);
    return k;
  }();
  return keys;
}

// A settings value as the program's EncodeVarsLine leaves it: no "=", no CR.
std::string VarsValue(std::string text) {
  // Both characters have a meaning in the text: "=" parts key from value and CR ends a line. A CR
  // left inside a value would cut it short and start a bogus line; "a=b\rc" becomes "abc".
  std::erase(text, '=');
  std::erase(text, '\r');
  return text;
}

// Strings come back without quotes and null as an empty text. Other values use their JSON
// spelling, so 12 gives "12" and true gives "true".
std::string PlainText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// Lines of a plain seed value: an array of lines joined by CR, or a text.
std::string LinesText(const Json& value, bool closing_cr) {
  // A value that is not an array passes through as it stands, and closing_cr has no effect on it.
  if (!value.is_array()) return PlainText(value);
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (i > 0) text += '\r';
    text += PlainText(value[i]);
  }
  // ["a","b"] gives "a\rb\r" with closing_cr and "a\rb" without. An empty array stays empty and
  // gets no lone CR.
  if (closing_cr && !text.empty()) text += '\r';
  return text;
}

// Checks one plain value against its field's kind and returns its wire form. A mismatch yields
// nullopt, with the field name put before the reason in error, which may be null.
std::optional<Json> WireValue(const FieldSpec& field, const Json& plain, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Json> {
    if (error != nullptr) *error = std::string(field.name) + ": " + why;
    return std::nullopt;
  };
  switch (field.kind) {
    case FieldKind::Number:
      // Only JSON integers pass. 2.0 is a floating value and is refused, as are "2" and true.
      if (plain.is_number_integer()) return plain;
      if (plain.is_null()) return Json(0);
      return fail("a whole number was expected");
    case FieldKind::Text:
      if (plain.is_string() || plain.is_null()) return Json(PlainText(plain));
      return fail("a text was expected");
    case FieldKind::Encoded:
      if (plain.is_string() || plain.is_null() || plain.is_array()) {
        // An array is joined before encoding, so its lines travel as one encoded value without a
        // CR at the end.
        return Json(EncodeServerValue(LinesText(plain, false)));
      }
      return fail("a text was expected");
    case FieldKind::Date: {
      if (plain.is_null()) return Json("");
      if (!plain.is_string()) return fail("a date text was expected");
      // The normalised date is stored, not the spelling given in the seed.
      auto date = NormaliseServerDate(plain.get<std::string>());
      if (!date) return fail("\"" + plain.get<std::string>() + "\" is no date");
      return Json(*date);
    }
  }
  return fail("unknown kind");
}

Json DefaultValue(FieldKind kind) { return kind == FieldKind::Number ? Json(0) : Json(""); }

// If the file cannot be opened, out keeps its old value; if the content does not parse, out is
// left holding a discarded value. Callers must not use it after false.
bool ReadJsonFile(const std::filesystem::path& path, Json& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + path.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns parse exceptions off, so bad input comes back as a discarded value and
  // is reported through error like the other failures.
  out = Json::parse(text.str(), nullptr, false);
  if (out.is_discarded()) {
    if (error != nullptr) *error = path.string() + " is not JSON";
    return false;
  }
  return true;
}

// Counts the steps from blank to non-blank, so runs of blanks and blanks at the ends add nothing:
// " one  two\r" is 2. A dash standing alone between spaces counts as a word.
int CountWords(std::string_view text) {
  int words = 0;
  bool in_word = false;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  return words;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  RAND_bytes(buffer.data(), static_cast<int>(buffer.size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : buffer) {
    // High half first, so the byte 0x3f becomes "3f" and the result has two characters per byte.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// The settings lines of a 'variables' text by key.
std::map<std::string, std::string> VariableLines(std::string_view text) {
  // A key that occurs twice keeps its last value, and the order of the text is lost because the
  // map sorts by key. ApplyPlainDetails restores the order from VariableKeys.
  std::map<std::string, std::string> lines;
  while (!text.empty()) {
    // Without a CR, find returns npos, and the minimum turns that into the end of the text, so an
    // unclosed last line is still read.
    const size_t end = std::min(text.find('\r'), text.size());
    const std::string_view line = text.substr(0, end);
    // The first "=" splits the line. A line without one is dropped.
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      lines[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    // Steps past the CR. After an unclosed last line, end + 1 would exceed the length, so it is
    // clipped and the loop ends.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

bool KnownVariable(std::string_view key) {
  return std::any_of(VariableKeys().begin(), VariableKeys().end(), [&](const auto& k) { return k.first == key; });
}

}  // namespace

// An unknown name gives a shared empty table instead of a failure. WireRecord relies on this and
// treats an empty table as an unknown list.
const std::vector<FieldSpec>& ListFields(std::string_view list) {
  static const std::vector<FieldSpec> none;
  const auto& all = AllListFields();
  const auto it = all.find(list);
  return it == all.end() ? none : it->second;
}

const std::vector<FieldSpec>& DetailsFields() {
  static const std::vector<FieldSpec> fields = {
      {"name", K::Encoded},       {"address", K::Encoded},   {"telephone", K::Encoded},
      {"website", K::Encoded},    {"email", K::Encoded},     {"alert", K::Encoded},
      {"image", K::Number},       {"headteacher", K::Number}, {"deputyhead", K::Number},
      {"report", K::Number},      {"sessions", K::Number},   {"encrypt", K::Number},
      {"encrypt2", K::Number},    {"variables", K::Text},    {"grades", K::Text},
      {"actions", K::Encoded},    {"banks", K::Encoded},     {"vsubjects", K::Encoded},
      {"gdprdate", K::Date},      {"gdprname", K::Encoded},  {"gdprdelete", K::Date},
      {"gdprdelname", K::Encoded}, {"gdprbackup", K::Date}};
  return fields;
}

// Brings the members that have a plain form of their own into text, then leaves checking and
// encoding to ApplyPlainValues. Members absent from plain keep their value in details. An unknown
// settings key fails before details is changed, but a later failure may leave some members already
// written.
bool ApplyPlainDetails(const Json& plain, Json& details, std::string* error) {
  if (!plain.is_object()) {
    if (error != nullptr) *error = "an object was expected";
    return false;
  }
  // A working copy, since the plain object is const and some of its members are rewritten below.
  Json values = plain;
  // Only an object is merged. A "variables" given as text skips this block and replaces the whole
  // held text.
  if (values.contains("variables") && values["variables"].is_object()) {
    // Merge: the settings already held keep their wire values.
    std::map<std::string, std::string> lines = VariableLines(details.value("variables", ""));
    for (auto& [key, value] : values["variables"].items()) {
      if (!KnownVariable(key)) {
        if (error != nullptr) *error = "variables: unknown key " + key;
        return false;
      }
      const std::string line = VariablesText(Json{{key, value}});
      lines[key] = line.substr(key.size() + 1, line.size() - key.size() - 2);
    }
    std::string text;
    // Rebuilds the text in table order. Held lines whose key is not in the table are left out
    // here.
    for (const auto& [key, kind] : VariableKeys()) {
      const auto it = lines.find(std::string(key));
      if (it != lines.end()) text += it->first + "=" + it->second + "\r";
    }
    values["variables"] = text;
  }
  for (const char* member : {"grades", "actions"}) {
    // Must come before ApplyPlainValues. "grades" is a Text field, which refuses arrays, and
    // "actions" would otherwise be joined without its closing CR.
    if (values.contains(member)) values[member] = LinesText(values[member], true);
  }
  return ApplyPlainValues(DetailsFields(), values, details, error);
}

// Writes one "key=value\r" line for each known key present in the input. Unknown keys are skipped
// without notice, so ApplyPlainDetails checks them first. An input with none of the keys gives an
// empty text.
std::string VariablesText(const Json& plain_variables) {
  std::string text;
  for (const auto& [key, kind] : VariableKeys()) {
    const std::string name(key);
    if (!plain_variables.contains(name)) continue;
    std::string value = PlainText(plain_variables[name]);
    // Encoding comes before VarsValue, so an "=" or CR in the encoded result is stripped as well.
    // Doing it the other way round could put such characters back into the line.
    if (kind == VarKind::EncodedTwice) value = EncodeServerValue(EncodeServerValue(value));
    if (kind == VarKind::Encoded) value = EncodeServerValue(value);
    text += name + "=" + VarsValue(value) + "\r";
  }
  return text;
}

// Converts the given members and writes them into wire, leaving its other members alone. It stops
// at the first unknown member or bad value, and those converted before it stay written, so a
// caller that needs all or nothing must work on a copy.
bool ApplyPlainValues(const std::vector<FieldSpec>& fields, const Json& plain, Json& wire,
                      std::string* error) {
  if (!plain.is_object()) {
    if (error != nullptr) *error = "an object was expected";
    return false;
  }
  for (auto& [key, value] : plain.items()) {
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const FieldSpec& f) { return f.name == key; });
    if (field == fields.end()) {
      if (error != nullptr) *error = "unknown member " + key;
      return false;
    }
    auto wire_value = WireValue(*field, value, error);
    if (!wire_value) return false;
    wire[key] = *wire_value;
  }
  return true;
}

// Builds a complete record: defaults for the list's fields first, then the given values over them.
// Later code can thus read record["id"] and the like directly. A missing id shows up as 0, which
// LoadSeedFolder refuses.
std::optional<Json> WireRecord(std::string_view list, const Json& plain, std::string* error) {
  const auto& fields = ListFields(list);
  if (fields.empty()) {
    if (error != nullptr) *error = "unknown list " + std::string(list);
    return std::nullopt;
  }
  Json wire = Json::object();
  for (const FieldSpec& field : fields) wire[std::string(field.name)] = DefaultValue(field.kind);
  if (!ApplyPlainValues(fields, plain, wire, error)) return std::nullopt;
  return wire;
}

std::string School::NextStamp() {
  // Keeps stamps strictly rising even within one second. If clock is 1000 and the time is still
  // 1000, the result is 1001. After a burst of changes the clock runs ahead of real time until
  // that catches up.
  clock = std::max(std::time(nullptr), clock + 1);
  return FormatServerDate(clock);
}

// Creates the list when it is missing, so asking for a name adds it to what SaveSchool writes. Use
// FindList to look without creating.
std::vector<Json>& School::List(std::string_view list) {
  auto it = lists.find(list);
  if (it == lists.end()) it = lists.emplace(std::string(list), std::vector<Json>{}).first;
  return it->second;
}

const std::vector<Json>* School::FindList(std::string_view list) const {
  const auto it = lists.find(list);
  return it == lists.end() ? nullptr : &it->second;
}

// Goes through List, so a search in an unknown list leaves an empty one behind. The pointer leads
// into a vector and must not be kept once records are added to or removed from that list. The
// const overload creates nothing.
Json* School::FindRecord(std::string_view list, long long id) {
  for (Json& record : List(list)) {
    if (record.value("id", 0LL) == id) return &record;
  }
  return nullptr;
}

const Json* School::FindRecord(std::string_view list, long long id) const {
  const auto* records = FindList(list);
  if (records == nullptr) return nullptr;
  for (const Json& record : *records) {
    if (record.value("id", 0LL) == id) return &record;
  }
  return nullptr;
}

const Json* School::FindUser(std::string_view login) const {
  const auto* users = FindList("users");
  // An empty login finds nobody; without this test it would match a user record whose login is
  // blank.
  if (users == nullptr || login.empty()) return nullptr;
  // Both sides are lowered, so the match ignores case. LoadSeedFolder uses this to refuse logins
  // that differ only in case.
  const std::string wanted = LowerCase(login);
  for (const Json& user : *users) {
    if (LowerCase(user.value("login", "")) == wanted) return &user;
  }
  return nullptr;
}

// One above the highest id in use or first_id, whichever is larger. With first_id at 500 an empty
// list gives 501, and a list that reaches 620 gives 621. Nothing is reserved: a second call before
// the record is added returns the same id.
long long School::NextId(std::string_view list) const {
  long long highest = 0;
  if (const auto* records = FindList(list)) {
    for (const Json& record : *records) highest = std::max(highest, record.value("id", 0LL));
  }
  return std::max(highest, first_id) + 1;
}

bool School::IsAdministrator(const Json& user) const {
  // Only the login is lowered here, so account must already be lower case. LoadSeedFolder and
  // MakeEmptyAccount store it that way.
  return LowerCase(user.value("login", "")) == account;
}

// Marks a whole list as changed without touching its records. The name "details" moves the details
// stamp alone.
void School::BumpStamp(std::string_view list) {
  const std::string stamp = NextStamp();
  // The school details carry the lists' stamps, so they change with them.
  details_stamp = stamp;
  if (list != "details") stamps[std::string(list)] = stamp;
}

// Marks one record as changed, giving the record and the stamps that cover it the same time. The
// record is altered in place, so it should be the stored one and not a copy.
void School::Touch(std::string_view list, Json& record) {
  const std::string stamp = NextStamp();
  // Some lists have no such member, and it is not added to their records.
  if (record.contains("updated_on")) record["updated_on"] = stamp;
  if (list == "documents") {
    // The documents stamp travels in the report period's record, so the
    // report periods' list changes with it.
    if (Json* report = FindRecord("reports", record.value("report_id", 0LL))) {
      (*report)["documents"] = stamp;
      // The reports list and the details share the document's stamp. If the document's report_id
      // matches no report, only the document itself is marked.
      stamps["reports"] = stamp;
      details_stamp = stamp;
    }
    return;
  }
  // For a list outside kStampedLists, only the record's own updated_on moves.
  if (std::find(std::begin(kStampedLists), std::end(kStampedLists), list) != std::end(kStampedLists)) {
    stamps[std::string(list)] = stamp;
    details_stamp = stamp;  // the school details carry the lists' stamps
  }
}

// Reduces the password to its digest and stores it as SetPasswordDigest does, so it can later be
// checked from the digest alone.
void School::SetPassword(int user_id, std::string_view password, const ProtocolConstants& constants) {
  SetPasswordDigest(user_id, DigestPassword(constants, password));
}

// Replaces any earlier credential of the user. The digest is hashed behind a new 32-character
// salt, so two users with the same password get different hashes.
void School::SetPasswordDigest(int user_id, std::string_view digest) {
  Credential credential;
  credential.salt = RandomHex(16);
  credential.hash = Sha256Hex(credential.salt + std::string(digest));
  credentials[user_id] = credential;
}

bool School::CheckPasswordDigest(int user_id, std::string_view digest) const {
  const auto it = credentials.find(user_id);
  if (it == credentials.end()) return false;
  // Must join salt and digest in the same order as SetPasswordDigest, or no stored credential
  // would match.
  return Sha256Hex(it->second.salt + std::string(digest)) == it->second.hash;
}

namespace {

// SaveSchool writes this marker and LoadSavedFile refuses a file without it. Changing it makes
// files saved earlier unreadable.
constexpr std::string_view kSavedFormat = "veltrano-local-report-server";

// Builds a School from plain JSON files, one per list, and stops at the first error with the file
// and record named. Account and details come first, since the records take customer_id and a stamp
// from the school.
std::optional<School> LoadSeedFolder(const std::filesystem::path& folder, const ProtocolConstants& constants,
                                     std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<School> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  Json root;
  if (!ReadJsonFile(folder / "school.json", root, error)) return std::nullopt;
  School school;
  school.account = LowerCase(root.value("account", ""));
  if (school.account.empty() ||
      !std::all_of(school.account.begin(), school.account.end(),
                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); })) {
    return fail("school.json: the account code must be letters and digits");
  }
  school.customer_id = root.value("customer_id", 0);
  school.hebrew = root.value("hebrew", 0);
  std::string why;
  // Gives the details a value for each known field before the seed is applied, so fields the seed
  // omits still exist.
  for (const FieldSpec& field : DetailsFields()) school.details[std::string(field.name)] = DefaultValue(field.kind);
  if (!ApplyPlainDetails(root.value("details", Json::object()), school.details, &why)) {
    return fail("school.json: details: " + why);
  }

  // One stamp serves the details, the lists and the records without dates, so a freshly loaded
  // school looks as if written in a single moment.
  const std::string stamp = school.NextStamp();
  school.details_stamp = stamp;
  for (std::string_view list : kStampedLists) school.stamps[std::string(list)] = stamp;

  for (const auto& [list, fields] : AllListFields()) {
    // The list is created even when its file is absent. Such a list is simply empty; only
    // users.json is required.
    std::vector<Json>& records = school.List(list);
    const auto path = folder / (list + ".json");
    if (!std::filesystem::exists(path)) {
      if (list == "users") return fail("users.json is missing");
      continue;
    }
    Json plain_list;
    if (!ReadJsonFile(path, plain_list, error)) return std::nullopt;
    if (!plain_list.is_array()) return fail(list + ".json: an array was expected");
    std::set<long long> ids;
    // Taken by value because the password is removed from it below.
    for (Json plain : plain_list) {
      const std::string where = list + ".json record " + std::to_string(records.size() + 1) + ": ";
      std::string password;
      if (list == "users") {
        password = plain.value("password", "");
        if (password.empty()) return fail(where + "a password is needed");
        // "password" is not in the users table, so WireRecord would refuse the record if it were
        // left in.
        plain.erase("password");
      }
      auto wire = WireRecord(list, plain, &why);
      if (!wire) return fail(where + why);
      Json& record = *wire;
      const long long id = record["id"].get<long long>();
      // insert reports false for an id already seen in this file. A record without an id carries
      // the default 0 and fails here too.
      if (id <= 0 || !ids.insert(id).second) return fail(where + "the id must be positive and unique");
      for (const char* member : {"created_on", "updated_on"}) {
        // Dates given in the seed are kept; only blank ones are filled.
        if (record.contains(member) && record[member] == "") record[member] = stamp;
      }
      if (record.contains("customer_id") && record["customer_id"] == 0) record["customer_id"] = school.customer_id;
      // The checksum comes from the graphic, whatever crc the seed gives.
      if (list == "images") record["crc"] = TextChecksum(record["graphic"].get<std::string>());
      if (list == "paragraphs") {
        // Checksum and word count are taken from the plain body, because record already holds the
        // encoded one. A word count given in the seed is kept, while a checksum is overwritten.
        const std::string body = plain.value("body", "");
        record["checksum"] = TextChecksum(body);
        if (!plain.contains("words")) record["words"] = CountWords(body);
      }
      if (list == "users") {
        // Must run before push_back, or the record would find itself and each user would be
        // reported as a duplicate.
        if (school.FindUser(record["login"].get<std::string>()) != nullptr) return fail(where + "login twice");
        school.SetPassword(static_cast<int>(id), password, constants);
      }
      records.push_back(std::move(record));
    }
  }
  // A period's documents stamp is set once it has documents.
  for (Json& report : school.List("reports")) {
    const long long id = report["id"].get<long long>();
    const auto& documents = school.List("documents");
    const bool has_documents = std::any_of(documents.begin(), documents.end(), [&](const Json& d) {
      return d.value("report_id", 0LL) == id;
    });
    if (report["documents"] == "" && has_documents) report["documents"] = stamp;
  }
  return school;
}

// Restores what SaveSchool wrote. Apart from the format marker, absent members fall back to empty
// or zero values, and records are taken as they are without a check against the field tables.
std::optional<School> LoadSavedFile(const std::filesystem::path& path, std::string* error) {
  Json root;
  if (!ReadJsonFile(path, root, error)) return std::nullopt;
  if (!root.is_object() || root.value("format", "") != kSavedFormat) {
    if (error != nullptr) *error = path.string() + " is not a file saved by the report server";
    return std::nullopt;
  }
  School school;
  school.account = root.value("account", "");
  school.customer_id = root.value("customer_id", 0);
  school.hebrew = root.value("hebrew", 0);
  // Restoring the clock keeps new stamps later than the saved ones, even if the system time now
  // lies before them.
  school.clock = root.value("clock", std::time_t{0});
  school.details = root.value("details", Json::object());
  school.details_stamp = root.value("details_stamp", "");
  // Kept in a named value because items() refers to the object it is called on; a temporary could
  // be gone while the loop still reads it.
  const Json stamps = root.value("stamps", Json::object());
  for (const auto& [list, stamp] : stamps.items()) school.stamps[list] = stamp;
  const Json lists = root.value("lists", Json::object());
  for (const auto& [list, records] : lists.items()) {
    auto& target = school.List(list);
    for (const Json& record : records) target.push_back(record);
  }
  const Json credentials = root.value("credentials", Json::object());
  for (const auto& [id, credential] : credentials.items()) {
    // User ids are text in the file because JSON member names must be strings, so they are turned
    // back into numbers.
    school.credentials[std::stoi(id)] = Credential{credential.value("salt", ""), credential.value("hash", "")};
  }
  const Json subscriptions = root.value("subscriptions", Json::array());
  for (const Json& entry : subscriptions) school.subscriptions.push_back(entry);
  school.referrer = root.value("referrer", Json::object());
  return school;
}

}  // namespace

// The kind of path decides the format: a directory is read as seed data, a regular file as a saved
// school. constants are needed only for the seed, whose plain passwords must be digested.
std::optional<School> LoadSchool(const std::filesystem::path& path, const ProtocolConstants& constants,
                                 std::string* error) {
  if (std::filesystem::is_directory(path)) return LoadSeedFolder(path, constants, error);
  if (std::filesystem::is_regular_file(path)) return LoadSavedFile(path, error);
  if (error != nullptr) *error = path.string() + " is neither a school folder nor a saved file";
  return std::nullopt;
}

// Writes the full text to a temporary file beside the target and then renames it. A failed write
// leaves the earlier file as it was.
bool SaveSchool(const School& school, const std::filesystem::path& path, std::string* error) {
  Json root = Json::object();
  root["format"] = kSavedFormat;
  root["account"] = school.account;
  root["customer_id"] = school.customer_id;
  root["hebrew"] = school.hebrew;
  root["clock"] = school.clock;
  root["details"] = school.details;
  root["details_stamp"] = school.details_stamp;
  root["stamps"] = Json::object();
  for (const auto& [list, stamp] : school.stamps) root["stamps"][list] = stamp;
  root["lists"] = Json::object();
  for (const auto& [list, records] : school.lists) root["lists"][list] = records;
  root["credentials"] = Json::object();
  for (const auto& [id, credential] : school.credentials) {
    root["credentials"][std::to_string(id)] = {{"salt", credential.salt}, {"hash", credential.hash}};
  }
  root["subscriptions"] = school.subscriptions;
  root["referrer"] = school.referrer;

  const std::string text = root.dump(1);
  auto temporary = path;
  // The process id keeps two processes that save to the same path from writing into one temporary
  // file.
  temporary += ".tmp" + std::to_string(::getpid());
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes buffered data out, so that a write error such as a full disk shows in the stream
    // state tested next.
    out.flush();
    if (!out) {
      if (error != nullptr) *error = "cannot write " + temporary.string();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  // On POSIX the rename replaces the target in one step, so a reader sees the old content or the
  // new. This works only within one file system, which is why the temporary file sits next to the
  // target.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    if (error != nullptr) *error = "cannot replace " + path.string() + ": " + ec.message();
    // Reusing ec is fine here because its message has already been copied into error.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// Clears the yearly data but keeps users, subjects, profiles and images. The seven bumps each take
// a new stamp, so the clock ends at least six seconds after the first of them.
void MakeNewSchool(School& school) {
  for (const char* list : {"reports", "forms", "students", "documents", "paragraphs"}) {
    school.List(list).clear();
    school.BumpStamp(list);
  }
  // The forms are gone, so users must not go on pointing to one.
  for (Json& user : school.List("users")) user["form_id"] = 0;
  school.BumpStamp("users");
  // Resets the member but keeps its JSON type, text or number, as it was held before.
  if (school.details.contains("report")) school.details["report"] = school.details["report"].is_string() ? Json("0") : Json(0);
  school.BumpStamp("details");
}

// Turns the school into another account with just its administrator left. Unlike MakeNewSchool it
// also clears subjects, profiles and images.
void MakeEmptyAccount(School& school, std::string_view code) {
  // Copied before account is overwritten, because the old code is what identifies the
  // administrator's record below.
  const std::string old = school.account;
  school.account = LowerCase(code);
  school.customer_id += 1;
  // NextId starts above this value, so the first record added to an emptied list gets id 501.
  school.first_id = 500;
  for (const char* list : {"reports", "forms", "students", "documents", "paragraphs", "subjects", "profiles", "images"}) {
    school.List(list).clear();
    school.BumpStamp(list);
  }
  std::vector<Json>& users = school.List("users");
  std::erase_if(users, [&old](const Json& user) { return LowerCase(user.value("login", "")) != old; });
  // Only the named members change. The user's id stays, and with it the credential stored under
  // that id, so the password still holds for the new login.
  for (Json& user : users)
    ApplyPlainValues(ListFields("users"),
                     Json{{"login", school.account}, {"fullname", "Ashgrove Office"}, {"email", "office@ashgrove.example.org"},
                          {"form_id", 0}, {"image_id", 0}},
                     user, nullptr);
  school.BumpStamp("users");
  for (const char* member : {"report", "headteacher", "deputyhead", "image"})
    if (school.details.contains(member)) school.details[member] = school.details[member].is_string() ? Json("0") : Json(0);
  // The settings are merged, so the other lines of the held "variables" text survive.
  ApplyPlainDetails(Json{{"name", "Ashgrove Academy"},
                         {"variables", {{"openaikey", "sk-ashgrove-own"}, {"openaiorg", "org-ashgrove"}}}},
                    school.details, nullptr);
  school.BumpStamp("details");
}

namespace {

// 14 forenames and 15 surnames give 210 different pairs before MakeYearGroup starts to repeat
// them.
constexpr const char* kMadeForenames[] = {"Ava",  "Noah", "Mia",   "Leo",   "Isla", "Oscar", "Zara",
                                          "Finn", "Ruby", "Arlo",  "Nina",  "Ezra", "Lola",  "Kai"};
constexpr const char* kMadeSurnames[] = {"Ashford", "Bell",   "Carver", "Dunmore", "Ellis",  "Fairley",
                                         "Grant",   "Holloway", "Irving", "Jarvis", "Kendall", "Lowe",
                                         "Marsh",   "Norwood", "Oakley"};
// The bracketed words are stored as they stand; nothing here fills them in.
constexpr const char* kMadeSentences[] = {
    "[forename] has worked steadily this year and takes real care over the presentation of written work.",
    "In lessons [he/she] listens closely, asks thoughtful questions and helps others when they are stuck.",
    "Homework is handed in on time and shows that [he/she] has gone back over the ideas from class.",
    "The next step is to check answers carefully before moving on, so that small slips do not cost marks.",
    "[forename] has grown in confidence when speaking to the class and now explains [his/her] reasoning clearly.",
    "Practical tasks are approached with enthusiasm, and [he/she] records results neatly and accurately.",
    "Reading more widely at home would help [forename] to build the vocabulary needed for longer answers.",
    "[He/She] should be proud of the progress made since September and aim to keep it up next year.",
};

// About 100 words of report text, the sentences taken in turn from `from`.
std::string MadeReportText(std::size_t from) {
  std::string text;
  // Six consecutive sentences out of eight, wrapping at the end, so none repeats within a text.
  // From 5 the order is 5, 6, 7, 0, 1, 2. Only from modulo 8 matters, which makes eight different
  // texts.
  for (std::size_t i = 0; i < 6; ++i) {
    if (!text.empty()) text += ' ';
    text += kMadeSentences[(from + i) % std::size(kMadeSentences)];
  }
  return text;
}

}  // namespace

// Fills the school with made pupils spread over ten forms. Each pupil gets a document for every
// existing report and, for the current report only, a paragraph per subject. With 60 pupils, 3
// reports and 12 subjects that is 180 documents and 720 paragraphs. The reports must exist
// beforehand; without them only pupils, forms and the layout are made.
void MakeYearGroup(School& school, int pupils) {
  constexpr long long kFirst = 101;  // of the made forms and layout
  constexpr int kForms = 10;
  // The current report's id may be held as a number or as text, so both are read. If it matches no
  // report, no paragraphs are made.
  const Json reportMember = school.details.value("report", Json(0));
  const long long current = reportMember.is_number() ? reportMember.get<long long>()
                                                     : std::atoll(reportMember.get<std::string>().c_str());
  const std::string stamp = school.NextStamp();
  // Adds one record with the shared stamp and the school's customer_id. The result of WireRecord
  // is used unchecked, so plain may only hold known fields with values of the right kind. The
  // returned reference is good until the next add to the same list.
  const auto add = [&school, &stamp](std::string_view list, const Json& plain) -> Json& {
    Json record = *WireRecord(list, plain, nullptr);
    for (const char* member : {"created_on", "updated_on"})
      if (record.contains(member)) record[member] = stamp;
    if (record.contains("customer_id")) record["customer_id"] = school.customer_id;
    return school.List(list).emplace_back(std::move(record));
  };
  // The layout: a heading of the school, the pupil and the period above the
  // subjects of "Standard report" (its whole front page left out).
  std::vector<long long> subjects;
  std::string sections =
      "1F," +
      EncodeServerValue("text c,120,c,title:[school]\r\ntext c,260,c,header:[forename] [surname]\r\n"
                        "text c,380,c,1:[form]   |   [report]") +
      ",480,0";
  // The subjects come from the layout with id 1. Without it the list stays empty and the pupils
  // get no paragraphs.
  if (const Json* standard = school.FindRecord("profiles", 1)) {
    const std::string list = standard->value("sectionlist", "");
    for (std::size_t at = list.find(":S,"); at != std::string::npos; at = list.find(":S,", at + 1)) {
      // Skips the three characters of ":S," and reads digits up to the next other character, so
      // ":S,12,4" gives 12.
      subjects.push_back(std::atoll(list.c_str() + at + 3));
      sections += ":S," + std::to_string(subjects.back()) + ",,,,0,0,0,0";
    }
  }
  // Removes what an earlier call made, so a second call does not create the same ids twice.
  // Layouts and forms with ids below 101 stay.
  std::erase_if(school.List("profiles"), [](const Json& layout) { return layout.value("id", 0LL) >= kFirst; });
  add("profiles", Json{{"id", kFirst}, {"name", "Year 9 report"}, {"sectionlist", sections}});
  std::vector<Json>& forms = school.List("forms");
  std::erase_if(forms, [](const Json& form) { return form.value("id", 0LL) >= kFirst; });
  // Makes forms 101 to 110, named "9A" to "9J", all using the layout just added.
  for (int f = 0; f < kForms; ++f)
    add("forms", Json{{"id", kFirst + f}, {"name", "9" + std::string(1, static_cast<char>('A' + f))},
                      {"profile_id", kFirst}, {"profile1_id", kFirst}, {"profile2_id", kFirst}, {"year", 9}});
  for (const char* list : {"students", "documents", "paragraphs"}) school.List(list).clear();
  long long document = 1;
  long long paragraph = 1;
  for (int p = 0; p < pupils; ++p) {
    const long long student = p + 1;
    // Deals pupils out in turn: p = 23 goes to 101 + 3 = 104, which is form "9D".
    const long long form = kFirst + p % kForms;
    const std::string forename = kMadeForenames[p % std::size(kMadeForenames)];
    add("students", Json{{"id", student}, {"upn", "M" + std::to_string(900000000000LL + student)},
                         {"knownas", forename}, {"forename", forename},
                         {"surname", kMadeSurnames[(p / std::size(kMadeForenames)) % std::size(kMadeSurnames)]},
                         {"dob", "2011-09-01"}, {"gender", p % 2}, {"form_id", form}, {"copies", 1}});
    // The body adds documents and paragraphs but must not add reports, since a growing vector
    // would invalidate this loop.
    for (const Json& report : school.List("reports")) {
      const long long period = report["id"].get<long long>();
      add("documents", Json{{"id", document}, {"report_id", period}, {"student_id", student}, {"form_id", form},
                            {"year", 9}, {"state_id", 1}, {"attended", 120 + p % 10}, {"total", 130}});
      if (period == current) {
        for (std::size_t s = 0; s < subjects.size(); ++s) {
          // Starting at p + s makes neighbouring subjects of a pupil open with different
          // sentences.
          const std::string body = MadeReportText(static_cast<std::size_t>(p) + s);
          Json& text = add("paragraphs", Json{{"id", paragraph++}, {"report_id", period}, {"student_id", student},
                                              {"subject_id", subjects[s]}, {"document_id", document},
                                              {"state_id", 1}, {"user_id", 1}, {"body", body}});
          // Computed from the plain body, as in LoadSeedFolder, since the stored one is encoded.
          text["checksum"] = TextChecksum(body);
          text["words"] = CountWords(body);
        }
      }
      // Raised only after the paragraphs, which carry this document's id as document_id.
      ++document;
    }
  }
  // The lists are stamped after the records are in place, each with a later time than the stamp
  // shared by the records.
  for (const char* list : {"profiles", "forms", "students"}) school.BumpStamp(list);
  for (Json& report : school.List("reports")) report["documents"] = stamp;
  school.BumpStamp("reports");
}

}  // namespace reportserver
