#pragma once
// The GDPR import's run: the eleven steps that read one kind of record from
// a data file, match each against the signed-in account's list, send an
// addition or a change, download the list again and record which new id each
// old id became, then the report texts. The window (gdpr_import_window)
// drives it one step at a time and shows its log.
//
// Every reply is checked: a refused request marks its line with the cross
// and is counted. A reference that did not map is not sent: a changed record
// keeps the account's value, a new one goes without it, and the log names
// it. The import key and the generated teachers' passwords never reach the
// log.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_reader.h"

namespace exchange {

// The window's log: a line is added at the top; Mark sets the tick (true) or
// the cross (false) on the top line.
class ImportLog {
 public:
  virtual ~ImportLog() = default;
  virtual void Add(std::string_view line) = 0;
  virtual void Mark(bool ok) = 0;
};

// The end of a run.
enum class ImportEnd { kRunning, kCompleted, kFailed, kCancelled };

// How long one report text's save may take before the import gives it up
// (the tests shorten it).
inline int SaveParagraphTimeoutMs = 60'000;

struct ImportCredentials {
  std::string account;   // the importing account's code (its administrator's login)
  std::string user;      // the signed-in administrator, as typed
  std::string password;
};

class GdprImportRun {
 public:
  // adminName: the file's name without extension, trimmed and in lower case.
  GdprImportRun(GdprArchive archive, std::string adminName, ImportCredentials credentials, ImportLog& log);

  // Runs the current step and moves on; false once the run has ended.
  bool RunStep();
  int Step() const { return step_; }
  ImportEnd End() const { return end_; }
  // Requests refused or lost, and entries that could not be read.
  int Failures() const { return failures_; }
  // Set from outside (the window's Cancel, also during a request wait): the
  // run ends after the current request.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

  // The maps, for the tests and the benchmark.
  struct Maps {
    ImportIdMap users, subjects, images, layouts, forms, reports, students, documents;
  };
  const Maps& IdMaps() const { return maps_; }

 private:
  enum class ListRead { kRead, kMissing, kEnd };
  ListRead ReadListEntry(std::string_view entry, std::string_view kind, nlohmann::json& document);
  void Line(std::string_view text) { log_.Add(text); }
  void Mark(bool ok);
  // Marks the line of a request by its outcome (1 ok) and logs the reason of a refusal.
  void Outcome(std::int32_t sent);
  // The new id of an old reference; 0 for 0. For none, logs the reference
  // and gives `keep` (the account's value, or 0 for a new record).
  std::int32_t Mapped(const ImportIdMap& map, std::int32_t oldId, std::int32_t keep, std::string_view what,
                      std::string_view owner);

  // Sends a record of the file: as a change of the account's record found
  // (unless same says nothing differs), or as an addition when none was.
  template <class Record>
  void SendRecord(const Record* found, Record sent, bool same, const std::string& name, std::string_view what,
                  std::int32_t (*change)(std::string_view, std::string_view, const Record&, int),
                  std::int32_t (*add)(std::string_view, std::string_view, const Record&, int)) {
    if (found != nullptr && same) return;
    Line((found != nullptr ? "  Updating" : "  Adding") + std::string(what) + name);
    if (found != nullptr) sent.id = found->id;
    Outcome(found != nullptr ? change(c_.user, c_.password, sent, 0) : add(c_.user, c_.password, sent, 0));
  }

  void FindAdministrator();    // 0
  void ImportSubjects();       // 1
  void ImportImages();         // 2
  void ImportLayouts();        // 3
  void ImportForms();          // 4
  void ImportTeachers();       // 5
  void ImportReportPeriods();  // 6
  void ImportDetails();        // 7
  void ImportStudents();       // 8
  void ImportDocuments();      // 9
  void ImportTexts();          // 10
  void Finish();               // 11
  void SendText(const ImportParagraph& p, const core::PendingSaveRecord& entry, std::string_view line);
  void FetchAccountTexts(std::int32_t reportId);

  GdprArchive archive_;
  std::string adminName_;
  ImportCredentials c_;
  ImportLog& log_;
  int step_ = 0;
  ImportEnd end_ = ImportEnd::kRunning;
  int failures_ = 0;
  bool cancelled_ = false;
  Maps maps_;
  std::vector<core::UserRecord> users_;
  std::vector<core::ReportRecord> reports_;
};

// The log text of an entry that was found but could not be read (states
// kTooLarge to kNoValue), for entries of a kind ("users", "image",
// "documents Summer 2025").
std::string EntryFailureText(JsonEntryState state, std::string_view kind);

// The file's paragraph entries and their records, as step 10 reads them
// (for the benchmark and the tests).
std::vector<ImportParagraph> ReadImportParagraphs(const GdprArchive& archive);

}  // namespace exchange
