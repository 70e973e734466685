#pragma once
// The GDPR import's run: the eleven steps that read one kind of record from
// a data file, match each against the signed-in account's list, send an
// addition or a change, download the list again and record which new id each
// old id became, then the report texts. The window (gdpr_import_window)
// drives it one step at a time and shows its log.
//
// Each step compares the file with the account's list as the server holds
// it when the step starts: the whole list is downloaded first, and again
// after the step has sent something, for the new ids and to see what the
// server now holds. A list that cannot be downloaded (a failure, or a reply
// without the list) is never compared against: the run stops there, sends
// nothing more and names the steps that did not run, since every later step
// builds on the lists before it.
//
// Every reply is checked: a refused request marks its line with the cross
// and is counted. So is each record the server does not hold as the file has
// it afterwards, field by field as the step compares them (a server that
// answers "ok" to a change it did not carry out), and each record left out
// because one it depends on was not restored (the documents of a pupil, the
// texts of a subject): the closing count is the number of the file's records
// the server does not hold as the file has them. A reference that did not
// map is not sent: a changed record keeps the account's value, a new one
// goes without it, and the log names it. The import key and the generated
// teachers' passwords never reach the log.
//
// Window thread only.

#include <cstdint>
#include <map>
#include <set>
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
    // A pupil left out (old id): the account's pupils that may be the
    // child, whose documents and texts his are compared with (never
    // written to).
    std::map<std::int32_t, std::vector<std::int32_t>> studentsLeftOut;
  };
  const Maps& IdMaps() const { return maps_; }

 private:
  enum class ListRead { kRead, kMissing, kEnd };
  ListRead ReadListEntry(std::string_view entry, std::string_view kind, nlohmann::json& document);
  void Line(std::string_view text) { log_.Add(text); }
  void Mark(bool ok);
  // Marks the line of a request by its outcome (1 ok) and logs the reason
  // of a refusal; true when the server took it.
  bool Outcome(std::int32_t sent);
  // Closes a step with the tick, unless it failed since failuresAtStart.
  void StepDone(int failuresAtStart);

  using ListDownload = std::int32_t (*)(std::string_view, std::string_view, std::string_view, int, std::int32_t);
  // Downloads one of the account's lists afresh (forced); false, marked with
  // the cross and the reason, when the server's list could not be read: the
  // run then stops (StopRun).
  bool FetchList(ListDownload download, std::string_view what);
  // After a step that sent something, the list again; true when nothing was
  // sent since `sends` (the list read at the start still holds).
  bool RefetchAfterSending(int sends, ListDownload download, std::string_view what);
  // Ends the run after a list that could not be read: nothing more is sent,
  // and the log names the steps after the current one, which do not run.
  void StopRun();
  // A record of the file that the step restored (unchanged, or taken by the
  // server) but that the account's list lacks afterwards.
  void NotRestored(std::string_view name);
  // A record of the file the account's list holds afterwards, but not as
  // the file has it.
  void NotAsInFile(std::string_view name);
  // A record of the file left out because one it depends on was not restored.
  void LeftOut(std::string_view line);
  // A record whose send failed (its line crossed and counted), most often
  // for an answer that never came, that the list read afterwards holds as
  // the file has it: the server carried it out, so it is not counted.
  void RestoredAfterAll(std::string_view name);
  // Maps the id of each record of the file (expected: as the step sent it or
  // found it equal, its id the file's) to that of the account's record find
  // gives in the list read after the step's last request; a restored one
  // (restored: its send not failed) without it is NotRestored, one that is
  // not the same as expected NotAsInFile. One whose send failed and that is
  // the same as expected is RestoredAfterAll, and restored from then on.
  // passedOver, when given, marks the records not restored that were never
  // sent (nor counted as a failed send): they are neither checked nor taken
  // off the count.
  template <class Record, class Find, class Same>
  void CheckRecords(const std::vector<Record>& expected, std::vector<bool>& restored, ImportIdMap* map, Find find,
                    Same same, std::string Record::*name, const std::vector<bool>* passedOver = nullptr) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto* found = find(expected[i]);
      if (found != nullptr && map != nullptr) map->Set(expected[i].id, found->id);
      if (!restored[i]) {
        if (passedOver != nullptr && (*passedOver)[i]) continue;
        if (found != nullptr && same(*found, expected[i])) {
          RestoredAfterAll(expected[i].*name);
          restored[i] = true;
        }
        continue;
      }
      if (found == nullptr) {
        NotRestored(expected[i].*name);
      } else if (!same(*found, expected[i])) {
        NotAsInFile(expected[i].*name);
      }
    }
  }
  // The new id of an old reference; 0 for 0. For none, logs the reference
  // and gives `keep` (the account's value, or 0 for a new record).
  std::int32_t Mapped(const ImportIdMap& map, std::int32_t oldId, std::int32_t keep, std::string_view what,
                      std::string_view owner);

  // Sends a record of the file: as a change of the account's record found
  // (unless same says nothing differs), or as an addition when none was.
  // True when nothing needed sending or the server took it.
  template <class Record>
  bool SendRecord(const Record* found, Record sent, bool same, const std::string& name, std::string_view what,
                  std::int32_t (*change)(std::string_view, std::string_view, const Record&, int),
                  std::int32_t (*add)(std::string_view, std::string_view, const Record&, int)) {
    if (found != nullptr && same) return true;
    Line((found != nullptr ? "  Updating" : "  Adding") + std::string(what) + name);
    if (found != nullptr) sent.id = found->id;
    return Outcome(found != nullptr ? change(c_.user, c_.password, sent, 0) : add(c_.user, c_.password, sent, 0));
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
  // A record of a pupil left out that one of the account's pupils that may
  // be the child holds as the file has it: not sent, not counted.
  bool LeftOutAsHeld(const core::DocumentRecord& file) const;
  bool LeftOutAsHeld(const ImportParagraph& p) const;
  // True when the server took the text.
  bool SendText(const ImportParagraph& p, const core::PendingSaveRecord& entry, std::string_view line);

  GdprArchive archive_;
  std::string adminName_;
  ImportCredentials c_;
  ImportLog& log_;
  int step_ = 0;
  ImportEnd end_ = ImportEnd::kRunning;
  int failures_ = 0;
  int sends_ = 0;  // requests sent whose outcome was logged
  bool cancelled_ = false;
  Maps maps_;
  std::vector<core::UserRecord> users_;
  std::vector<core::ReportRecord> reports_;
  // The account's report periods whose texts were downloaded in step 9:
  // step 10 compares and sends only theirs.
  std::set<std::int32_t> textsRead_;
};

// The log text of an entry that was found but could not be read (states
// kTooLarge to kNoValue), for entries of a kind ("users", "image",
// "documents Summer 2025").
std::string EntryFailureText(JsonEntryState state, std::string_view kind);

// The file's paragraph entries and their records, as step 10 reads them
// (for the benchmark and the tests).
std::vector<ImportParagraph> ReadImportParagraphs(const GdprArchive& archive);

}  // namespace exchange
