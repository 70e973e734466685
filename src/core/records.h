#pragma once
// The school's data as downloaded from the report server, and the values of
// the current log-in and selection.
//
// Every record type is defined here once, field by field in record order.
// Fields named like a reply member are filled by the list downloads from that
// member; the others are working fields of the program. int32 fields are
// 0 when absent, texts empty, date values 0. Ids are positive; 0 means none;
// only the built-in subjects have negative ids. A name beginning with "!"
// marks a hidden form, layout or report period (IsHiddenName).
//
// All containers and current values are globals of this header, defined
// together in records.cpp. They are used on the window thread, except the
// flags that a request thread may read, which are atomic.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/lazy_array.h"
#include "core/record_list.h"

namespace core {

// ---------------------------------------------------------------------------
// Gender codes of StudentRecord.gender.
inline constexpr std::int32_t GenderBoy = 0;
inline constexpr std::int32_t GenderGirl = 1;
inline constexpr std::int32_t GenderNonBinary = 2;

// Seasons: the value of ReportRecord.layout_id and CurrentReportLayoutId, and
// the place of a season's name in SeasonList.
inline constexpr std::int32_t SeasonSummer = 0;
inline constexpr std::int32_t SeasonSpring = 1;
inline constexpr std::int32_t SeasonWinter = 2;

// ---------------------------------------------------------------------------
// One student ('getstudents', member "students").
struct StudentRecord {
  std::int32_t id = 0;               // "id"
  std::string upn;                   // "upn": unique pupil number
  std::string knownas;               // "knownas", decoded
  std::string forename;              // "forename", decoded
  std::string surname;               // "surname", decoded
  DateValue dob = 0;                 // "dob", date
  std::int32_t gender = 0;           // "gender": 0 boy, 1 girl, 2 non-binary (NormaliseGenderCode)
  std::int32_t form_id = 0;          // "form_id"
  std::int32_t profile_id = 0;       // "profile_id": own layout, 0 = the form's layout applies
  std::int32_t year_id = 0;          // "year_id": 0 = the form's year, else YearGroupRecord id + 3
  std::int32_t image_id = 0;         // "image_id": portrait
  std::string email;                 // "email", decoded
  std::int32_t copies = 0;           // "copies"
  std::string updated_on;            // "updated_on"
  std::int32_t edited_id = 0;        // "edited_id"
  // Working fields, valid for the current report period only.
  std::string sortKey;               // sort key of the student list
  std::int32_t documentId = 0;       // the student's DocumentRecord id in the current period, 0 = none
  std::int32_t selected = 0;         // 1 while marked in the student list
  std::int32_t documentState = 0;    // the document's state + 1, 0 without a document
  std::int32_t layoutId = 0;         // the layout that applies in the current period
  std::int32_t effectiveFormId = 0;  // the form that applies in the current period
  std::int32_t attended = 0;
  std::int32_t late = 0;
  std::int32_t unauthorised = 0;
  std::int32_t total = 0;
  std::int32_t savedAttended = 0;    // the four counts as last stored
  std::int32_t savedLate = 0;
  std::int32_t savedUnauthorised = 0;
  std::int32_t savedTotal = 0;
  std::string app1;                  // the document's four assessment texts
  std::string app2;
  std::string app3;
  std::string app4;
  std::weak_ptr<StudentRecord> listRecord;  // StudentArray only: the StudentList record copied from
  std::string formName;              // name of the effective form
  std::string layoutName;            // name of the layout that applies
  std::string displayName;           // the name as shown in lists
  std::string statusText;            // the student manager's status text of the subjects
  std::string assessmentText;        // the assessment grid values
  std::int32_t deleted_id = 0;       // "deleted_id": not 0 once the student is deleted
};

// One subject ('getsubjects', member "subjects"; the built-in subjects are
// added with negative ids).
struct SubjectRecord {
  std::int32_t id = 0;           // "id", negative for built-in subjects
  std::int32_t layoutOrder = 0;  // place in the layout the layout wizard builds, 0 = not chosen
  std::string name;              // "name"
  std::string bank;              // statement bank, from "bank" (ReadSubjectBankMember)
  std::string language;          // "English" when none is given
  std::string country;           // "United Kingdom" when none is given
  std::string updated_on;        // "updated_on"
  std::int32_t deleted_id = 0;   // "deleted_id"
  std::string templateName;      // built-in subjects: the name the built-in table gives
  std::string templateBank;      // built-in subjects: the bank the built-in table gives
};

// One form ('getforms', member "forms").
struct FormRecord {
  std::int32_t id = 0;           // "id"
  std::string name;              // "name" (leading "!": hidden)
  std::int32_t profile_id = 0;   // "profile_id": layout of the season Summer
  std::int32_t profile1_id = 0;  // "profile1_id": layout of the season Spring
  std::int32_t profile2_id = 0;  // "profile2_id": layout of the season Winter
  std::int32_t next_id = 0;      // "next_id": the form that follows this one
  std::int32_t year = 0;         // "year": YearGroupRecord id
  std::int32_t image_id = 0;     // "image_id": form photograph
  std::string matched;           // "matched"
  std::int32_t deleted_id = 0;   // "deleted_id"
};

// One report period ('getreports', member "reports").
struct ReportRecord {
  std::int32_t id = 0;          // "id"
  std::string name;             // "name" (leading "!": hidden)
  std::string updated_on;       // "updated_on"
  std::string documents;        // "documents": stamp of the period's document list
  std::int32_t deleted_id = 0;  // "deleted_id"
  std::int32_t layout_id = 0;   // "layout_id": the period's season (0 Summer, 1 Spring, 2 Winter)
};

// One report layout, a "profile" on the server ('getprofiles', member "profiles").
struct LayoutRecord {
  std::int32_t id = 0;           // "id"
  std::string name;              // "name", HTML entities decoded (leading "!": hidden)
  std::int32_t orientation = 0;  // "orientation": 0 portrait, any other value landscape
  std::string sectionlist;       // "sectionlist", HTML entities decoded
  std::string updated_on;        // "updated_on"
  std::int32_t advanced = 0;     // "advanced": 1 advanced layout, 0 normal layout
  std::int32_t deleted_id = 0;   // "deleted_id"
  std::string created_on;        // "created_on"
};

// One stored image ('getimages' member "images", and 'downloadimage').
struct ImageRecord {
  std::int32_t id = 0;            // "id"; 0 marks a free entry of ImageTable
  std::string name;               // "name"
  std::int32_t crc = 0;           // "crc": CRC-32 of the graphic
  std::string graphic;            // "graphic": the picture file in Base64
  std::int32_t offsetx = 0;       // "offsetx", "offsety": crop offsets
  std::int32_t offsety = 0;
  std::int32_t resizex = 0;       // "resizex", "resizey": size after cropping
  std::int32_t resizey = 0;
  std::int32_t imagetype_id = 0;  // "imagetype_id" (ImageTypeNames)
  std::string created_on;         // "created_on"
  std::string updated_on;         // "updated_on"
  std::int32_t user_id = 0;       // "user_id": owner (a signature)
  std::int32_t picture = 0;       // image object made from the graphic, 0 before it is made
};

// One student's report document in one report period ('getdocuments' member
// "documents", and the "document" object of 'downloaddocument').
struct DocumentRecord {
  DateValue downloadStamp = 0;  // when its paragraphs were fetched in this run, 0 = not yet
  std::int32_t id = 0;          // "id"
  std::int32_t state_id = 0;    // "state_id" (DocumentStateText)
  std::int32_t student_id = 0;  // "student_id"
  std::int32_t form_id = 0;     // "form_id": the student's form for this period
  std::int32_t report_id = 0;   // "report_id"
  std::int32_t profile_id = 0;  // "profile_id": the layout for this period
  std::int32_t year = 0;        // "year" ("year_id" in 'downloaddocument')
  std::int32_t attended = 0;    // "attended", "late", "unauthorised", "total"
  std::int32_t late = 0;
  std::int32_t unauthorised = 0;
  std::int32_t total = 0;
  std::string created_on;       // "created_on"
  std::string updated_on;       // "updated_on"
  std::string app1;             // "app1" to "app4": assessment texts
  std::string app2;
  std::string app3;
  std::string app4;
  std::int32_t user_id = 0;     // "user_id"
  std::int32_t last_id = 0;     // "last_id"
};

// One report text of a student for one subject ('downloaddocument' member
// "paragraphs", or an offline paragraph file).
struct ParagraphRecord {
  std::int32_t student_id = 0;     // "student_id"
  std::int32_t user_id = 0;        // "user_id": who wrote it
  std::int32_t document_id = 0;    // "document_id"
  std::int32_t report_id = 0;      // "report_id"
  std::int32_t subject_id = 0;     // "subject_id"
  std::int32_t state_id = 0;       // "state_id"
  std::int32_t assessment_id = 0;  // "assessment_id"
  std::string assesstext;          // "assesstext", decoded
  std::int32_t words = 0;          // "words"
  std::string body;                // original with "[subject]" filled in (FillSubjectPlaceholder)
  std::string grade;               // the current grade, first a copy of ograde
  std::string original;            // "body", decoded, review markers removed
  std::string ograde;              // "grade", decoded
  std::int32_t checksum = 0;       // "checksum": TextChecksum of the stored text
  std::string created_on;          // "created_on"
  std::string updated_on;          // "updated_on"
  std::string locked;              // "locked"
  std::int32_t cached = 0;         // 1 when written to or read from its offline file
  std::int32_t scaler = 0;         // "scaler", also copied into oscaler
  std::int32_t oscaler = 0;        // the scaler as downloaded
  bool enciphered = false;         // "body" as downloaded is in the enciphered ("~") form
};

// The server's state of one paragraph of a report period ('getstatus' member
// "stats", extended by the saving of paragraphs).
struct ParagraphStatusRecord {
  std::int32_t id = 0;             // "id"
  std::int32_t report_id = 0;      // the report period asked for
  std::int32_t student_id = 0;     // "student_id"
  std::int32_t subject_id = 0;     // "subject_id"
  std::int32_t state_id = 0;       // "state_id"
  std::int32_t assessment_id = 0;  // "assessment_id"
  std::string assesstext;          // "assesstext", decoded
  std::int32_t words = 0;          // "words"
  std::string updated_on;          // "updated_on"
};

// How many texts sent without an answer a queued change remembers.
inline constexpr std::size_t kSentTextsKept = 16;

// One queued change of a report text, waiting until the server has stored it.
struct PendingSaveRecord {
  std::int32_t id = 0;          // the paragraph's id on the server, 0 = not held yet
  std::string original;         // the text as last received from the server
  std::string ograde;           // the grade as last received from the server
  std::int32_t checksum = 0;    // TextChecksum of the server's copy of the text
  std::int32_t user = 0;        // the teacher who made the change; 0 is never stored
  std::int32_t document = 0;    // the student's document id (not kept in the stack)
  std::int32_t report = 0;
  std::int32_t student = 0;
  std::int32_t subject = 0;
  std::int32_t state = 0;       // writing state of the paragraph
  std::int32_t assessment = 0;  // assessment level
  std::string assesstext;
  std::int32_t words = 0;
  std::string text;             // the changed text
  std::string grade;            // the changed grade
  DateValue date = 0;           // when the change was queued
  std::int32_t status = 0;      // 0 not saved, 1 error, 2 saved
  std::string updated;          // a stamp carried unchanged
  std::int32_t invalid = 0;     // 1 when a newer change replaced this entry
  std::int32_t retry = 0;       // 1: sent again in the second pass of a save (not kept in the stack)
  std::int32_t scaler = 0;
  std::int32_t oscaler = 0;     // the scaler as last received from the server
  // The texts of this entry's sends whose answer never came (the run ended
  // or the connection failed), oldest first, since the last answer that
  // told what the server holds: the server may hold any of them in place of
  // `original`. At most kSentTextsKept: the first and the newest
  // (AddSentText).
  std::vector<std::string> sent;
  bool sentThisRun = false;     // the newest of `sent` is of this run's sends (not kept in the stack)
  std::int32_t stackGroup = 0;  // its group in the stack on disk, 0 when none (not kept in the stack)
  // The paragraph the server no longer held when this change went as a new
  // text in its place, 0 when none; it goes once the new text is saved (not
  // kept in the stack).
  std::int32_t replaces = 0;
};

// One teacher of the school ('getusers', member "users").
struct UserRecord {
  std::int32_t id = 0;             // "id"
  std::string login;               // "login": username
  std::string fullname;            // "fullname", decoded
  std::int32_t form_id = 0;        // "form_id": the user's own form
  std::string email;               // "email", decoded
  std::int32_t customer_id = 0;    // "customer_id"
  std::string access;              // "access" before the first "|" (SplitUserAccessMember)
  std::string pastAccess;          // "access" between the first and the next "|"; "*" without "|"
  std::string subjects;            // "subjects": names separated by ","
  std::int32_t students = 0;       // "students": rights over students (1 add, 2 edit, 4 delete)
  std::int32_t censor = 0;         // "censor"
  std::int32_t image_id = 0;       // "image_id": signature image
  std::int32_t weblogincount = 0;  // "weblogincount"
  std::int32_t tokens = 0;         // "tokens": AI tokens used
  std::string weblastlogin;        // "weblastlogin"
  std::string favourites;          // "favourites", decoded
  std::string spelling;            // "spelling", decoded: own dictionary words, one a line
  std::string banks;               // "banks", decoded
  std::string groups;              // "groups", decoded: student groups separated by "|"
  std::string sysuser;             // "sysuser", "sysos", "sysname", "sysdesk": the last log-in's computer
  std::string sysos;
  std::string sysname;
  std::string sysdesk;
  std::int32_t avatar_id = 0;      // "avatar_id"
  std::string updated_on;          // "updated_on"
  std::string created_on;          // "created_on"
  std::string version;             // "version": program version of the last log-in
};

// One entry of the log-in window's user list ('getusernames' member
// "results", or the remembered log-ins of this computer).
struct LoginUserRecord {
  std::int32_t id = 0;             // "id"
  std::string login;               // "login"
  DateValue lastUsedHere = 0;      // last log-in on this computer (remembered log-ins only)
  std::string weblastlogin;        // "weblastlogin"
  std::string fullname;            // "fullname", decoded
  std::int32_t weblogincount = 0;  // "weblogincount"
  std::int32_t tokens = 0;         // "tokens"
  std::int32_t avatar_id = 0;      // "avatar_id"
};

// One school referred by this school ('getreferrals', member "referrals").
struct ReferralRecord {
  std::int32_t id = 0;        // "id"
  std::int32_t state_id = 0;  // "state_id"
  std::int32_t fee = 0;       // "fee"
  std::int32_t paid = 0;      // "paid"
  DateValue created_on = 0;   // "created_on", date
  DateValue paid_on = 0;      // "paid_on", date
  std::string account;        // "account", "sortno", "accountno", decoded
  std::string sortno;
  std::string accountno;
};

// Records of the built-in tables (filled from builtin_tables.h).
struct YearGroupRecord {
  std::int32_t id = 0;    // -2 "Nursery 1" to 14
  std::string_view name;
};

struct LanguageRecord {
  std::string_view language;  // ","-separated names, as in "Hindi,Punjabi,Urdu"
  std::string_view country;   // ","-separated names, as in "Spain,Mexico"
};

// ---------------------------------------------------------------------------
// The school details ('getdetails'): one record for the signed-in school.

// A font specification of the school ("face,size,style,#rrggbb") with the
// colour derived from it.
struct SchoolFontSpec {
  std::string spec;
  std::int32_t colour = 0;
};

// The 23 font specifications in record order, with their keys in the
// details' variables and their defaults.
inline constexpr int SchoolFontCount = 23;
struct SchoolFontKey {
  std::string_view key;
  std::string_view defaultSpec;
};
extern const std::array<SchoolFontKey, SchoolFontCount> SchoolFontKeys;
// Indexes of SchoolDetailsRecord::fonts, named after their keys.
namespace school_font {
inline constexpr int headerf = 0, titlef = 1, subtitlef = 2, pref = 3, reportf = 4, postf = 5,
                     footerf = 6, commandf = 7, rulerf = 8, gridhf = 9, gridtf = 10, gradesf = 11,
                     custom0f = 12, custom1f = 13, custom2f = 14, custom3f = 15, custom4f = 16,
                     custom5f = 17, custom6f = 18, custom7f = 19, custom8f = 20, custom9f = 21,
                     signaturef = 22;
}  // namespace school_font

// The 23 font specifications at their defaults (colours 0).
std::array<SchoolFontSpec, SchoolFontCount> DefaultSchoolFonts();

// Fields start at their defaults; the fields without one start empty or 0.
struct SchoolDetailsRecord {
  std::string name;
  std::string address;          // lines separated by CR
  std::string telephone;
  std::string website;
  std::string email;
  std::int32_t sessions = 0;    // attendance counted in sessions (not 0) or days (0)
  std::int32_t report = 0;      // the school's current report period
  std::int32_t headteacher = 0;
  std::int32_t deputyhead = 0;
  std::int32_t encrypt = 0;     // the "Local" encryption choice
  std::int32_t encrypt2 = 1;    // the "Server" encryption choice
  std::int32_t assessment = 0;  // assessment tracker style
  std::int32_t image = 0;       // image id of the school logo
  std::int32_t studentadd = 0;
  std::int32_t studentedit = 1;
  std::string smtpfrom;
  std::string smtpsubject;
  std::string smtpcomment;
  std::string smtpserver;
  std::int32_t smtpport = 0;
  std::int32_t smtpemailhq = 0;
  std::int32_t smtppdf = 0;
  std::string smtpuser;
  std::string SmtpPassword;     // typed in the e-mail window; never read from or sent to the server
  std::int32_t smtpssl = 0;     // 0 "Unencrypted", 1 "SSL/TLS", 2 "STARTTLS"
  std::string alert;            // the school's administration message
  std::string banks;            // the school's statement bank list
  std::int32_t top = 200;       // margins and distances in tenths of a millimetre
  std::int32_t bottom = 200;
  std::int32_t header = 50;
  std::int32_t footer = 50;
  std::int32_t left = 100;
  std::int32_t right = 100;
  std::int32_t start = 0;       // added to every page number
  std::int32_t page0 = 0;
  std::string oheader = "[r][school]";
  std::string eheader = "[r][school]";
  std::string ofooter = "[forename] [surname][r][pageno,Page ]";
  std::string efooter = "[forename] [surname][r][pageno,Page ]";
  std::string fheader;
  std::string ffooter;
  std::string vsubjects;        // overrides of the built-in subjects
  DateValue gdprbackup = 0;
  std::string gdprname;         // name "|" position
  std::string gdprdelname;      // name "|" position
  DateValue gdprdate = 0;
  DateValue gdprdelete = 0;
  std::int32_t subbreaks = 1;
  std::int32_t twospaces = 1;
  std::int32_t forcedlimits = 0;
  std::int32_t boxw = 3;
  std::int32_t boxc = 0x404040;
  std::int32_t boxb = 0xFFFFFF;
  std::int32_t boxm = 20;
  std::int32_t borderw = 3;
  std::int32_t borderd = 70;
  std::int32_t borderc = 0;
  std::int32_t border0 = 0;
  std::int32_t border1 = 0;
  std::int32_t bullet = 14;
  std::array<SchoolFontSpec, SchoolFontCount> fonts = DefaultSchoolFonts();  // by school_font
  std::int32_t pupil = 1;       // word for [student]: 0 "Student", 1 "Pupil"
  std::int32_t class_ = 1;      // "class": word for [form]: 0 "Form", 1 "Class"
  std::int32_t translate = 0;   // labels: 0 English, 1 Welsh, 2 English / Welsh, 3 Welsh / English
  std::int32_t dumb = 0;
  std::string lportraits;
  std::string lportraitsosx;
  std::string openaiorg;
  std::string openaikey;        // held as an EncodedServerValue; decoded where it is used
};

// Sets every field of the school details that has a default to that default
// (fonts get their default specifications; colours are left to be derived);
// the other fields keep their values.
void SetSchoolDetailsDefaults(SchoolDetailsRecord& details);

// One update stamp per list, from the school details; the stamp of the
// school details themselves comes with the log-in ('schoolupdate').
struct SchoolListStampsRecord {
  std::string details;
  std::string forms;
  std::string profiles;
  std::string reports;
  std::string students;
  std::string subjects;
  std::string users;
  std::string images;
};

struct AiActionRecord {
  std::int32_t enabled = 0;
  std::string name;
};

struct GradeScaleRecord {
  std::int32_t enabled = 0;
  std::string title;   // a title beginning with ";" is not shown
  std::string grades;  // grades separated by ",", or a text with one "$" for a free grade
};

// ---------------------------------------------------------------------------
// The paragraphs in memory by their id as text (ParagraphMap), with two
// things kept beside the map so that what concerns one student, or the few
// paragraphs just changed, is found without walking every paragraph held:
// each student's paragraphs of each report period, in key order, and the
// records that may differ from their offline files.
//
// A record reached through operator[], at or find of the changeable table is
// noted: it is filed again, and counted as possibly changed, at the next
// look-up, so its ids may be changed until then. A walk of the changeable
// table (its begin()), and any insertion or removal other than operator[],
// notes every record. Walks that only read go through std::as_const.
class ParagraphTable : public std::map<std::string, ParagraphRecord> {
 public:
  using Map = std::map<std::string, ParagraphRecord>;
  using Entry = Map::value_type;

  ParagraphTable() = default;
  ParagraphTable(const ParagraphTable&) = delete;
  ParagraphTable& operator=(const ParagraphTable&) = delete;

  ParagraphRecord& operator[](const std::string& key);
  ParagraphRecord& at(const std::string& key);
  const ParagraphRecord& at(const std::string& key) const { return Map::at(key); }
  iterator find(const std::string& key);
  const_iterator find(const std::string& key) const { return Map::find(key); }
  iterator begin();
  const_iterator begin() const { return Map::begin(); }
  void clear();
  template <class... Args>
  auto erase(Args&&... args) {
    NoteEveryRecord();
    return Map::erase(std::forward<Args>(args)...);
  }
  template <class... Args>
  auto emplace(Args&&... args) {
    NoteEveryRecord();
    return Map::emplace(std::forward<Args>(args)...);
  }
  template <class... Args>
  auto try_emplace(Args&&... args) {
    NoteEveryRecord();
    return Map::try_emplace(std::forward<Args>(args)...);
  }
  template <class... Args>
  auto insert(Args&&... args) {
    NoteEveryRecord();
    return Map::insert(std::forward<Args>(args)...);
  }
  template <class... Args>
  auto extract(Args&&... args) {
    NoteEveryRecord();
    return Map::extract(std::forward<Args>(args)...);
  }
  void swap(ParagraphTable&) = delete;
  template <class Source>
  void merge(Source&&) = delete;

  // A student's paragraphs of a report period, in key order (the order in
  // which a walk of the table meets them). Valid until the table changes.
  const std::vector<const Entry*>& OfStudent(std::int32_t reportId, std::int32_t studentId);

  // The records that may not match their offline files (cached 0), in key
  // order: every record not yet known to be cached, then only those noted
  // since. A record found cached by the next call drops from the list.
  std::vector<Entry*> MaybeUncached();

 private:
  static std::uint64_t StudentKey(std::int32_t reportId, std::int32_t studentId);
  void Note(Entry& entry);
  void NoteEveryRecord();
  void File(const Entry& entry);
  void Unfile(const Entry& entry, std::uint64_t student);

  // The records noted since some point, or every record once the list
  // would cost no less than a walk of the table.
  struct Notes {
    std::vector<Entry*> entries;
    bool everyRecord = true;
    void Add(Entry& entry, std::size_t most);
    void Set(bool every) {
      entries.clear();
      everyRecord = every;
    }
  };

  std::unordered_map<std::uint64_t, std::vector<const Entry*>> byStudent_;
  std::unordered_map<const Entry*, std::uint64_t> filedUnder_;
  Notes toFile_;         // since the last look-up
  Notes maybeUncached_;  // since the last MaybeUncached
};

// ---------------------------------------------------------------------------
// Containers. Every list has a current element (RecordList). The two large
// arrays get their storage on first use (LazyArray), not before main.

inline constexpr int StudentArraySize = 3001;   // entries 0 to 3000
inline constexpr int StudentArrayLimit = 3000;  // at most this many in use
inline constexpr int ImageTableSize = 8001;     // entries 0 to 8000
inline constexpr int AiActionCount = 23;
inline constexpr int GradeScaleCount = 49;

extern RecordList<StudentRecord> StudentList;    // reply order, then sorted by sortKey
extern LazyArray<StudentRecord, StudentArraySize> StudentArray;  // the current period's students
extern RecordList<SubjectRecord> SubjectList;    // built-in subjects first, then the reply's
extern RecordList<FormRecord> FormList;
extern RecordList<ReportRecord> ReportList;
extern RecordList<LayoutRecord> LayoutList;
extern RecordList<UserRecord> UserList;
extern RecordList<LoginUserRecord> LoginUserList;
extern RecordList<ReferralRecord> ReferralList;
extern RecordList<ParagraphStatusRecord> ParagraphStatusList;
extern RecordList<PendingSaveRecord> PendingSaveList;
extern LazyArray<ImageRecord, ImageTableSize> ImageTable;
extern std::map<std::string, DocumentRecord> DocumentMap;    // key: DocumentKey
extern ParagraphTable ParagraphMap;                          // key: the paragraph's "id" as text
extern std::map<std::string, std::int32_t> ReportFormMap;    // key: form id in decimal
extern std::set<std::string> FailedImageSet;                 // image ids in decimal

extern SchoolDetailsRecord SchoolDetails;
extern SchoolListStampsRecord SchoolListStamps;
extern std::array<AiActionRecord, AiActionCount> AiActionTable;
extern std::array<GradeScaleRecord, GradeScaleCount> GradeScaleTable;

// ---------------------------------------------------------------------------
// Values of the current log-in.
extern std::string AccountCode;      // the school account code typed at log-in
extern std::string LoginUsername;
extern std::string LoginPassword;    // as typed; never logged or stored in the clear
extern std::int32_t CurrentUserId;
extern std::int32_t UserIsAdministrator;  // 1 when the username equals the account code
extern std::int32_t CurrentUserFormId;    // copied from the signed-in user's UserRecord ...
extern std::string CurrentUserAccess;
extern std::string CurrentUserPastAccess;
extern std::string UserSubjectsText;
extern std::int32_t CurrentUserCensor;
extern std::string FavouritesText;
extern std::string UserWordsText;
extern std::string CurrentUserGroups;
extern std::int32_t CurrentUserStudentRights;  // students of that record
extern std::string CurrentUserFullName;        // fullname of that record
extern std::string DownloadedFavouritesText;   // the three texts above as downloaded
extern std::string DownloadedUserWordsText;
extern std::string DownloadedUserGroups;
extern std::atomic<std::int32_t> OfflineMode;        // 1 while working from the cached replies
extern std::atomic<std::int32_t> ServerUnreachable;  // 1 when the log-in fell back to the cache

// Values of the current selection. The current form is not held here: it is
// the selected entry of the main window's form combo box.
extern std::int32_t CurrentReportId;
extern std::int32_t CurrentReportLayoutId;  // the current period's season, 0 when none
extern std::string CurrentReportName;
extern std::int32_t CurrentStudentId;       // 0 when none
extern std::string CurrentStudentKnownAs;
extern std::string CurrentStudentForename;
extern std::string CurrentStudentSurname;
extern std::string CurrentStudentUpn;
extern std::string CurrentStudentFormName;
extern std::string CurrentStudentYearName;
extern std::string CurrentStudentTeachers;
extern std::int32_t CurrentStudentGender;
extern std::int32_t CurrentDocumentId;
extern std::int32_t CurrentSubjectId;
extern std::string CurrentSubjectName;
extern std::int32_t StudentArrayCount;      // entries in use in StudentArray
extern std::int32_t GroupWritingMode;       // 1 while one text is written for several students

// ---------------------------------------------------------------------------
// Reading rules of the record members.

// A gender code outside 0 to 2 reads as 1.
std::int32_t NormaliseGenderCode(std::int32_t code);

// Sets bank, language and country of a subject from its "bank" member:
// "Religious Education..." keeps its first 19 characters; "Languages,<language>,
// <country>" gives the three fields; anything else is the bank, trimmed.
// An empty language or country becomes "English" or "United Kingdom".
void ReadSubjectBankMember(SubjectRecord& subject, std::string_view bank);

// Splits the "access" member into access and pastAccess.
void SplitUserAccessMember(UserRecord& user, std::string_view access);

// The text with every "[subject]", in any letter case, replaced by subjectName.
std::string FillSubjectPlaceholder(std::string_view text, std::string_view subjectName);

// The DocumentMap key of a student's document in a report period: "12_345".
std::string DocumentKey(std::int32_t reportId, std::int32_t studentId);

// True for the name of a hidden form, layout or report period.
bool IsHiddenName(std::string_view name);

// A form's layout for a season (0 Summer, 1 Spring, 2 Winter); any other
// season value gives the Summer layout.
std::int32_t FormLayoutIdForSeason(const FormRecord& form, std::int32_t season);

}  // namespace core
