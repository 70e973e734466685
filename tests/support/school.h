#pragma once
// The school that the local report server keeps in memory. Records are held
// in their wire form: every member the replies carry, in the order of the
// readers' tables, with free texts already encoded as EncodedServerValue.
// A seed folder of plain JSON files (tests/data/school) or a file saved by
// the server fills it.

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/protocol_values.h"

namespace reportserver {

using Json = nlohmann::ordered_json;

// How a member travels: a number, a text as it stands, an encoded text
// (EncodedServerValue), or a date "%yyyy-%mm-%dd %hh:%ii:%ss".
enum class FieldKind { Number, Text, Encoded, Date };

struct FieldSpec {
  std::string_view name;
  FieldKind kind;
};

// The members of one record of a list ("users", "forms", "profiles",
// "students", "subjects", "reports", "images", "documents", "paragraphs",
// "packages"), and of the school details. Empty for an unknown list.
const std::vector<FieldSpec>& ListFields(std::string_view list);
const std::vector<FieldSpec>& DetailsFields();

// The lists whose stamp the school details carry.
inline constexpr std::string_view kStampedLists[] = {"users",    "forms",   "profiles", "students",
                                                     "subjects", "reports", "images"};

// A password as the server keeps it: a salted SHA-256 of the digest the
// program sends, never the password itself.
struct Credential {
  std::string salt;
  std::string hash;
};

class School {
 public:
  std::string account;  // the school's account code, lower case
  int customer_id = 0;
  int hebrew = 0;
  Json details = Json::object();  // wire members of 'getdetails' (stamps apart)
  std::string details_stamp;      // 'schoolupdate' of 'validate'
  std::map<std::string, std::string, std::less<>> stamps;         // per stamped list
  std::map<std::string, std::vector<Json>, std::less<>> lists;    // records, wire form
  std::map<int, Credential> credentials;                          // by user id
  std::vector<Json> subscriptions;                                // update-news sign-ups
  Json referrer = Json::object();  // the school's referrer details (wire form, 'getreferrals')
  std::time_t clock = 0;  // time of the newest stamp handed out
  long long first_id = 0;  // new records get ids above this one at least

  // A new stamp, later than every stamp before it (one second at least), so
  // that two changes within one second still give two stamps.
  std::string NextStamp();

  std::vector<Json>& List(std::string_view list);
  const std::vector<Json>* FindList(std::string_view list) const;
  Json* FindRecord(std::string_view list, long long id);
  const Json* FindRecord(std::string_view list, long long id) const;
  // The teacher whose login equals the text, letter case aside.
  const Json* FindUser(std::string_view login) const;
  long long NextId(std::string_view list) const;
  bool IsAdministrator(const Json& user) const;

  // Marks a record of a list as changed: its 'updated_on' and the list's
  // stamp (a document: its report period's 'documents' stamp) move on, and
  // with them 'schoolupdate', since the school details carry the stamps.
  void Touch(std::string_view list, Json& record);
  // Moves the stamp of a stamped list and 'schoolupdate', or only
  // 'schoolupdate' for "details".
  void BumpStamp(std::string_view list);

  void SetPassword(int user_id, std::string_view password, const ProtocolConstants& constants);
  // The same from the digest the program sends ('pass' of the teacher uploads).
  void SetPasswordDigest(int user_id, std::string_view digest);
  bool CheckPasswordDigest(int user_id, std::string_view digest) const;
};

// A record in wire form from a plain one (texts unencoded, numbers as
// numbers): members in the list's order, missing members at their defaults,
// encoded members encoded. An unknown member or a value of the wrong kind
// leaves error set and gives nullopt.
std::optional<Json> WireRecord(std::string_view list, const Json& plain, std::string* error);
// Applies plain member values to a wire record (same rules).
bool ApplyPlainValues(const std::vector<FieldSpec>& fields, const Json& plain, Json& wire,
                      std::string* error);
// The 'variables' text of the details from plain key/value pairs.
std::string VariablesText(const Json& plain_variables);
// Applies plain values to the wire details: 'variables' as an object is
// merged key by key into the settings text (as a text it replaces it);
// 'grades', 'actions' and 'banks' may be arrays of lines.
bool ApplyPlainDetails(const Json& plain, Json& details, std::string* error);

// Makes the school a new one that has not started its reports: no report
// periods, forms, students, documents or report texts, and no teacher with
// a form; its teachers, subjects, layouts and images stay.
void MakeNewSchool(School& school);

// Makes the school a second, empty account with its own code: its
// administrator (the seed's, login = code, same password) is its only
// teacher; no subjects, layouts, images, forms, report periods, students,
// documents or report texts; its own AI key and organisation; new records
// numbered from 501, so that no id happens to equal the seed's.
void MakeEmptyAccount(School& school, std::string_view code);

// Makes the school a year group of `pupils` made pupils in ten forms "9A" ..
// "9J" (added beside the seed's forms, which keep no pupil) on a layout of
// their own, "Year 9 report": a heading (school, pupil, form and period)
// above the eleven subjects of "Standard report". Each pupil has a document
// in every report period and, in the current one, a report text of about 100
// words for each of those subjects: two pages. The same pupils and texts
// every time (names and sentences drawn in turn from short lists); the
// seed's pupils, documents and report texts are gone.
void MakeYearGroup(School& school, int pupils);

// Loads a seed folder (a folder) or a saved file (a file).
std::optional<School> LoadSchool(const std::filesystem::path& path, const ProtocolConstants& constants,
                                 std::string* error);

// Writes the whole school, credentials as hashes, to a temporary file that
// then replaces the file.
bool SaveSchool(const School& school, const std::filesystem::path& path, std::string* error);

}  // namespace reportserver
