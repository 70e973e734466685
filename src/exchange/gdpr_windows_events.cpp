/*
 * Runs the GDPR export in a loop of its own and answers the buttons of the information window.
 * OpenGdprExportWindow decides between a full download and the cached data, then alternates
 * between waiting events and GdprExportRun::Step. The download half refreshes the cached copies
 * and ends by enabling Save; Save creates the archive and starts the archive half, which adds
 * those copies one step at a time until Complete finishes the file. Both halves count through
 * stepIndex_, so they must not run together, and Save refuses while a download is under way.
 */
#include "exchange/gdpr_windows_events.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "exchange/gdpr_file.h"
#include "exchange/gdpr_windows.h"
#include "exchange/ids.h"
#include "files/offline_cache.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/modal_loop.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/image_store.h"
#include "layouts/layout_lists.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/paragraph_download.h"
#include "server/report_period_lists.h"
#include "server/school_details_upload.h"
#include "server/server_globals.h"
#include "server/support_packages.h"

namespace exchange {

using namespace ids;
namespace fs = std::filesystem;

namespace {

// An export step is taken only when this wait ends without an event, so clicks go ahead of work at
// the price of up to this pause between steps.
constexpr int kExportEventWait = 10;  // ms
constexpr int kLastImageIndex = 8000;
// The downloads show no progress of their own here.
constexpr int kNoStatusBar = 0;
// The full download asks the server for every list whatever its stamp: the
// file holds what the server holds now, not the copies read at sign-in.
constexpr std::int32_t kForced = 1;
constexpr std::string_view kForgetDateMask = "%dd/%mm/%yyyy";

// The list replies before the report periods, with their log lines.
struct ListStep {
  std::string_view entry;
  std::string_view what;  // after "Download " and "Compressing "
  std::int32_t (*download)(std::string_view, std::string_view, std::string_view, int, std::int32_t);
};
// The order is fixed by the step numbers: download step n uses row n - 2, so steps 2 to 8 cover
// the seven rows, and archive steps 0 to 6 use the row of the same number. Another row would mean
// renumbering the cases of both switches. Words in brackets are put through ApplyTerminology when
// the line is logged.
constexpr ListStep kListSteps[] = {
    {kGdprListEntries[0].name, "School details", server::DownloadSchoolDetails},
    {kGdprListEntries[1].name, "Teachers", server::DownloadUsers},
    {kGdprListEntries[2].name, "[Forms]", server::DownloadForms},
    {kGdprListEntries[3].name, "Layouts", server::DownloadProfiles},
    {kGdprListEntries[4].name, "[Students]", server::DownloadStudents},
    {kGdprListEntries[5].name, "Subjects", server::DownloadSubjects},
    {kGdprListEntries[6].name, "Reports", server::DownloadReports},
};
constexpr int kListStepCount = static_cast<int>(std::size(kListSteps));

// An entry bears the same name in the archive as its cached copy in the data folder, so one name
// serves for both.
fs::path CopyOfEntry(std::string_view entry) { return core::DataFolder / std::string(entry); }

// One export: the download half's and the archive half's steps (-1: none).
class GdprExportRun {
 public:
  // The arguments are views; the run keeps strings of its own because the downloads need them
  // through the whole loop.
  GdprExportRun(std::string_view username, std::string_view password)
      : user_(username), password_(password) {}

  // Must come before the loop: with both steps at -1, Step would do nothing and Save would stay
  // disabled. Step 0 merely explains and enables Save, step 1 begins by asking the server.
  void Start(bool full) { downloadStep_ = full ? 1 : 0; }
  bool Leaving() const { return leave_; }
  void Leave() { leave_ = true; }

  void Save() {
    // Step 0 does not count as a download. Once a download has ended, in success or refusal, the
    // step is -1 and this lets the save through.
    if (downloadStep_ >= 1) {
      core::ShowClickOkMessage("Please wait until data download is complete.");
      return;
    }
    if (archiveStep_ >= 0) {
      core::ShowWarningMessage("Already creating GDPR data file.");
      return;
    }
    // The name proposed is the account code's, which the restore reads as
    // the school's own.
    const std::string proposed =
        core::ToLowerText(core::TrimBlanks(core::AccountCode)) + "." + std::string(kGdprExtension);
    std::string file = plat::SaveFileRequester("GDPR Export", GdprChooserStart(lastFile_, proposed), kGdprPattern);
    // An empty name means that the chooser was cancelled; nothing has changed yet and Save can be
    // clicked again.
    if (core::TrimBlanks(file).empty()) return;
    lastFile_ = file;
    const std::string extension = fs::path(file).extension().string();
    // The comparison ignores case. A name with a different extension keeps it and gets the right
    // one added behind it, so the file written may differ from lastFile_, which holds the name as
    // chosen.
    if (core::ToLowerText(extension) != "." + std::string(kGdprExtension)) file += "." + std::string(kGdprExtension);
    std::string why;
    if (!archive_.Create(file, &why)) {
      core::ShowWarningMessage("Unable to create the GDPR data file.\r\r" + why);
      return;
    }
    // Disabled only after Create succeeded, so a failed attempt can be repeated at once with
    // another name. Complete enables it again.
    plat::DisableGadget(kGdprExportSaveButton, true);
    archiveStep_ = 0;
  }

  // One step of each half that is running.
  void Step() {
    // The archive half goes first because Complete may set leave_, and then no download step may
    // follow.
    if (archiveStep_ >= 0) ArchiveStep();
    if (!leave_ && downloadStep_ >= 0) DownloadStep();
  }

  // Leaving with an archive not finished deletes what was written.
  void Close() { archive_.Abandon(); }

 private:
  void Logged(std::string_view text, bool done) {
    AddGdprLogLine(text);
    MarkGdprLogLine(done);
  }

  void DownloadStep() {
    const std::string& account = core::AccountCode;
    switch (downloadStep_) {
      case 0:
        AddGdprLogLine("Please click 'Save' to backup previously cached data.");
        plat::DisableGadget(kGdprExportSaveButton, false);
        downloadStep_ = -1;
        return;
      case 1:
        // A refusal does not end the run: Save is enabled for the copies already cached, and
        // fullDownload_ stays false, so that save sends no export date.
        if (server::AskBackupAllowed(user_, password_, kNoStatusBar) == 0) {
          Logged(server::LastServerError.empty() ? "Server too busy right now, however you can 'Save' cached data."
                                                 : "Server error: " + server::LastServerError,
                 false);
          plat::DisableGadget(kGdprExportSaveButton, false);
          plat::SetGadgetState(kGdprExportProgress, 0);
          downloadStep_ = -1;
          return;
        }
        downloadStep_ = 2;
        return;
      case 9:
        ReportPeriodDownload();
        return;
      case 10:
        AddGdprLogLine("Download Images List");
        MarkGdprLogLine(server::DownloadImages(account, user_, password_, kNoStatusBar, kForced) != 0);
        stepIndex_ = 0;
        downloadStep_ = 11;
        return;
      case 11: {
        // The first id of 0 ends the table. The index is tested first, so that a table without
        // such a row is not read beyond kLastImageIndex.
        if (stepIndex_ > kLastImageIndex || core::ImageTable[static_cast<std::size_t>(stepIndex_)].id == 0) {
          downloadStep_ = 12;
          return;
        }
        const core::ImageRecord& image = core::ImageTable[static_cast<std::size_t>(stepIndex_)];
        AddGdprLogLine("Download Image: " + image.name);
        MarkGdprLogLine(layouts::FetchImageById(user_, password_, image.id, kNoStatusBar, 0) != 0);
        ++stepIndex_;
        return;
      }
      case 12:
        // The date of this export reaches the server once its file is
        // written (Complete): a Save cancelled or failed leaves the 90 days
        // unused.
        fullDownload_ = true;
        downloadStep_ = 13;
        return;
      case 13:
        // The download ends with Save enabled, so that it saves at once.
        Logged("Completed download of all data to cache, now click 'Save'.", true);
        plat::SetGadgetState(kGdprExportProgress, 0);
        plat::DisableGadget(kGdprExportSaveButton, false);
        downloadStep_ = -1;
        return;
      default:
        break;
    }
    // Steps 2 to 8: the lists.
    const ListStep& list = kListSteps[downloadStep_ - 2];
    AddGdprLogLine(core::ApplyTerminology("Download " + std::string(list.what)));
    MarkGdprLogLine(list.download(account, user_, password_, kNoStatusBar, kForced) != 0);
    // Step 8 has just fetched the report list again, so the index saved belongs to the new list.
    // ReportPeriodDownload puts it back after the last report.
    if (downloadStep_ == 8) {
      savedReport_ = core::ReportList.CurrentIndex();
      stepIndex_ = 0;
    }
    ++downloadStep_;
  }

  void ReportPeriodDownload() {
    if (stepIndex_ >= static_cast<int>(core::ReportList.size())) {
      core::ReportList.SetCurrentIndex(savedReport_);
      downloadStep_ = 10;
      return;
    }
    // The index moves on before anything can fail, so a report without documents is marked and the
    // next pass takes the next one. Id and name are copied, so nothing after the downloads begin
    // reads the list's record again.
    const core::ReportRecord& report = core::ReportList[static_cast<std::size_t>(stepIndex_++)];
    const std::int32_t id = report.id;
    const std::string name = report.name;
    const std::string listLine = "Download Documents List for Report: " + name;
    AddGdprLogLine(listLine);
    // Success is judged by this text staying empty; an error left from an earlier request would
    // otherwise be taken for this one's. The second request needs no clearing, as it is reached
    // only when the text is empty.
    server::LastServerError.clear();
    server::DownloadDocuments(core::AccountCode, user_, password_, id, kNoStatusBar, kForced);
    if (!server::LastServerError.empty()) {
      SetGdprLogLineText(listLine + " (no documents)");
      MarkGdprLogLine(false);
      return;
    }
    MarkGdprLogLine(true);
    const std::string dataLine = "Download Documents Data for Report: " + name;
    AddGdprLogLine(dataLine);
    server::DownloadParagraphs(user_, password_, id, kNoStatusBar);
    if (!server::LastServerError.empty()) {
      SetGdprLogLineText(dataLine + " (no data)");
      MarkGdprLogLine(false);
      return;
    }
    MarkGdprLogLine(true);
  }

  bool AddEntry(const fs::path& source, std::string_view entry) {
    if (entry != kGdprDetailsEntry) return archive_.AddFile(source, entry);
    // The school details go without the AI service's key and organisation.
    const std::optional<std::string> text = core::ReadWholeFile(source);
    // A file that cannot be read and one that cannot be filtered end alike: the entry is left out
    // and counted as failed. The unfiltered text is never added in its place.
    const std::optional<std::string> kept = text ? DetailsWithoutSecrets(*text) : std::nullopt;
    if (!kept) {
      archive_.CountFailedEntry();
      return false;
    }
    return archive_.AddBytes(entry, *kept);
  }

  // Takes one step per call: 0 to 6 add the lists, 7 one report period, 8 the images list, 9
  // gathers the image files, 10 adds one image, and 11 completes the file. A failed entry gets a
  // cross and is counted by the writer, and the run goes on.
  void ArchiveStep() {
    if (archiveStep_ < kListStepCount) {
      const ListStep& list = kListSteps[archiveStep_];
      AddGdprLogLine(core::ApplyTerminology("Compressing " + std::string(list.what)));
      const bool added = AddEntry(CopyOfEntry(list.entry), list.entry);
      MarkGdprLogLine(added);
      if (list.entry == kGdprReportsEntry) {
        core::CreateOfflineDataFolders();
        reportIds_.clear();
        // The ids come from the cached copy that was just packed, not from the list in memory. If
        // that copy could not be added, there are no ids and step 7 passes straight on.
        if (added) reportIds_ = ReportIdsOfCopy(CopyOfEntry(list.entry));
        stepIndex_ = 0;
      }
      ++archiveStep_;
      return;
    }
    switch (archiveStep_) {
      case 7:
        if (stepIndex_ >= static_cast<int>(reportIds_.size())) {
          archiveStep_ = 8;
          return;
        }
        ReportPeriodEntries(reportIds_[static_cast<std::size_t>(stepIndex_++)]);
        return;
      case 8:
        AddGdprLogLine("Compressing Images List");
        MarkGdprLogLine(archive_.AddFile(CopyOfEntry(kGdprImagesEntry), kGdprImagesEntry));
        archiveStep_ = 9;
        return;
      case 9:
        // The folder is read once and decides which images are packed. With no files found, step
        // 10 moves straight to completion.
        images_ = ImageFilesInFolder(core::DataFolder / "images");
        stepIndex_ = 0;
        archiveStep_ = 10;
        return;
      case 10:
        if (stepIndex_ >= static_cast<int>(images_.size())) {
          archiveStep_ = 11;
          return;
        }
        {
          const GdprSourceFile& image = images_[static_cast<std::size_t>(stepIndex_++)];
          AddGdprLogLine("Compressing Image ID#: " + std::to_string(image.id));
          MarkGdprLogLine(archive_.AddFile(image.path, image.entry));
        }
        return;
      default:
        Complete();
        return;
    }
  }

  void ReportPeriodEntries(std::int32_t reportId) {
    AddGdprLogLine("Compressing Documents List for Report ID#: " + std::to_string(reportId));
    const bool added = archive_.AddFile(server::DocumentsCopyPath(reportId), DocumentsEntryName(reportId));
    MarkGdprLogLine(added);
    // Without its documents list a period's paragraphs are left out too, and only the list counts
    // as failed.
    if (!added) return;
    // Comes before the folder is listed, because the loop below packs only the files found at that
    // moment.
    core::FinishOfflineCopies();
    for (const GdprSourceFile& paragraph : ParagraphFilesOfPeriod(core::OfflineDataFolder / std::to_string(reportId))) {
      AddGdprLogLine("Compressing Paragraph ID#: " + std::to_string(paragraph.id));
      MarkGdprLogLine(archive_.AddFile(paragraph.path, paragraph.entry));
      // Help and Cancel stay live through a long period.
      core::TakeWaitingEvents();
      // The flag is only read here. The loop in OpenGdprExportWindow clears it and leaves, and
      // Close then abandons the archive.
      if ((core::GdprExportClickFlags & core::GdprExportClick::kCancel) != 0) return;
    }
  }

  void Complete() {
    // Taken before Finish, so that the number covers the entries alone. The log line is also added
    // before Finish, so that the mark after it falls on that line.
    const int failed = archive_.FailedEntries();
    AddGdprLogLine("Completed exporting GDPR data.");
    const bool written = archive_.Finish();
    MarkGdprLogLine(written && failed == 0);
    archiveStep_ = -1;
    plat::DisableGadget(kGdprExportSaveButton, false);
    // The window stays open with Save enabled. fullDownload_ is still set, so a later save that
    // succeeds records the date after all.
    if (!written) {
      SetGdprLogLineText("Unable to write the GDPR data file.");
      core::ShowWarningMessage("Unable to write the GDPR data file.");
      return;
    }
    if (fullDownload_) RecordExportDate();
    if (failed == 0) {
      core::ShowClickOkMessage("Completed exporting GDPR data.");
    } else {
      core::ShowClickOkMessage("Completed exporting GDPR data.\r\r" + std::to_string(failed) +
                               (failed == 1 ? " file was" : " files were") +
                               " not added (marked with a cross in the log).");
    }
    // Reached with failed entries too: the file has been written and the message has told the user
    // how many are absent.
    leave_ = true;
  }

  // The full download's date, sent once its file is written.
  void RecordExportDate() {
    // Cleared first, so one full download sends its date at most once, whether or not the server
    // accepts it.
    fullDownload_ = false;
    const core::DateValue before = server::GdprBackupDate;
    if (server::UpdateGdprBackupDate(user_, password_, kNoStatusBar) == 0) {
      // Puts back the earlier date, so that the 90-day rule at the next opening does not count an
      // export the server has not recorded. On success the new date goes to SchoolDetails, where
      // the information window reads it.
      server::GdprBackupDate = before;
      Logged("Unable to record the date of this export on the server: " + server::LastServerError, false);
      return;
    }
    core::SchoolDetails.gdprbackup = server::GdprBackupDate;
  }

  std::string user_;
  std::string password_;
  bool fullDownload_ = false;  // a full download's file is still to be written
  int downloadStep_ = -1;
  int archiveStep_ = -1;
  // The position within the current phase, used in turn for reports, images, report ids and image
  // files. The step that leads into such a phase must set it to 0.
  int stepIndex_ = 0;
  std::optional<std::size_t> savedReport_;
  std::vector<std::int32_t> reportIds_;
  std::vector<GdprSourceFile> images_;
  // Lasts as long as the run, so the chooser returns to this file only while the window stays
  // open.
  std::string lastFile_;
  GdprArchiveWriter archive_;
  bool leave_ = false;
};

// Handles the events the export's own loop takes from the queue. Clicks on the window's buttons
// act directly on the run; a move or loss of focus brings the window back to the front, and timer
// events are passed on because no other loop receives them meanwhile.
void HandleExportEvent(GdprExportRun& run, const plat::Event& event) {
  switch (event.kind) {
    case plat::EventKind::kClose:
      if (event.window == kGdprExportWindow) run.Leave();
      return;
    case plat::EventKind::kMove:
    case plat::EventKind::kDeactivate:
      if (event.window == kGdprExportWindow) plat::ActivateWindow(kGdprExportWindow);
      return;
    case plat::EventKind::kTimer:
      core::ForwardTimerEvent(event);
      return;
    case plat::EventKind::kGadget:
      if (event.type != plat::GadgetEventType::kLeftClick) return;
      if (event.gadget == kGdprExportHelpButton) {
        core::OpenHelpTopic("");
      } else if (event.gadget == kGdprExportCancelButton) {
        run.Leave();
      } else if (event.gadget == kGdprExportSaveButton) {
        run.Save();
      }
      return;
    default:
      return;
  }
}

// --- The information window's buttons ------------------------------------------------

std::string WithoutBars(int field) {
  std::string text = plat::GetGadgetText(field);
  // The bar separates name from position in the stored text, so one typed by the user would shift
  // the fields: "A|B" becomes "AB".
  std::erase(text, '|');
  return std::string(core::TrimBlanks(text));
}

void AskToForget() {
  if (core::UserIsAdministrator == 0) {
    core::ShowWarningMessage("Only the Administrator can ask to forget the school's personal data.");
    return;
  }
  if (!core::ConfirmAction("delete all personal school data (no undo)")) return;
  const std::string name = WithoutBars(kGdprForgetNameField);
  const std::string position = WithoutBars(kGdprForgetPositionField);
  if (name.empty() || position.empty()) {
    core::ShowClickOkMessage("You must enter your full name and position.");
    return;
  }
  core::SchoolDetailsRecord& details = core::SchoolDetails;
  details.gdprdelname = name + "|" + position;
  // Taken once, so that the server, the record and the field on screen all get the same date.
  const core::DateValue today = core::NowDateValue();
  // The request carries both contacts, so the officer's date and name are sent along unchanged
  // beside the new ones.
  if (server::UpdateGdprContacts(core::LoginUsername, core::LoginPassword, details.gdprdate, details.gdprname, today,
                                 details.gdprdelname, kNoStatusBar) == 0) {
    core::ShowClickOkMessage("Somethng went wrong with the 'forget' request, please try again later.");
    return;
  }
  details.gdprdelete = today;
  plat::SetGadgetText(kGdprForgetDateField, core::FormatDateByMask(kForgetDateMask, today));
  plat::SetGadgetText(kGdprForgetNameField, name);
  plat::SetGadgetText(kGdprForgetPositionField, position);
  // The window stays open and is not rebuilt, so the locks that BuildGdprInformationWindow would
  // choose are set by hand.
  plat::SetGadgetReadOnly(kGdprForgetNameField, true);
  plat::SetGadgetReadOnly(kGdprForgetPositionField, true);
  plat::DisableGadget(kGdprForgetButton, true);
  core::ShowClickOkMessage("Your school personal data is now scheduled for deletion.");
}

void ExportFromInformation() {
  if (core::UserIsAdministrator == 0) {
    core::ShowWarningMessage("Only the Administrator can export data.");
    return;
  }
  // The editor's unsaved changes are queued before the data run.
  if (layouts::LayoutListHooks().queueChangedParagraphs) layouts::LayoutListHooks().queueChangedParagraphs();
  OpenGdprExportWindow(core::LoginUsername, core::LoginPassword, core::ids::kMainWindow);
}

}  // namespace

int OpenGdprExportWindow(std::string_view username, std::string_view password, int owner) {
  if (owner == 0) owner = core::ids::kMainWindow;
  if (!PrepareGdprExportWindow(owner)) return 0;
  bool full = GdprFullDownloadAllowed(server::GdprBackupDate, server::ServerDate);
  if (!full) core::ShowWarningMessage(GdprNinetyDaysText(server::GdprBackupDate));
  // Declining does not cancel the export: the window still opens and offers the cached data, as it
  // does after the 90-day warning.
  if (full && !core::ConfirmAction("download all data (allowed once per 90 days)")) full = false;

  // Save stays disabled until a download step enables it: at once for cached data, otherwise after
  // the download or the server's refusal.
  plat::DisableGadget(kGdprExportSaveButton, true);
  core::SetWindowDisabled(owner, true);
  plat::HideWindow(kGdprExportWindow, false);
  plat::SetWindowTopMost(kGdprExportWindow, true);
  plat::ActivateWindow(kGdprExportWindow);
  // A Help or Cancel click left from an earlier run must not act on this one.
  core::GdprExportClickFlags = 0;

  GdprExportRun run(username, password);
  run.Start(full);
  while (!run.Leaving()) {
    const plat::Event event = plat::WaitEvent(kExportEventWait);
    if (event) {
      HandleExportEvent(run, event);
      continue;
    }
    // Clicks also arrive as flags, for instance while a step takes waiting events itself. Each
    // flag is cleared as it is handled, so that it acts once, and Cancel is looked at before the
    // next step starts.
    if ((core::GdprExportClickFlags & core::GdprExportClick::kHelp) != 0) {
      core::GdprExportClickFlags &= ~core::GdprExportClick::kHelp;
      core::OpenHelpTopic("");
    }
    if ((core::GdprExportClickFlags & core::GdprExportClick::kCancel) != 0) {
      core::GdprExportClickFlags &= ~core::GdprExportClick::kCancel;
      run.Leave();
      break;
    }
    run.Step();
  }
  // Passed on every way out of the loop, so a cancelled or closed export leaves no half-written
  // archive behind.
  run.Close();
  plat::SetWindowTopMost(kGdprExportWindow, false);
  plat::HideWindow(kGdprExportWindow, true);
  // The owner is enabled before it is activated, so that it can take input again. It may have been
  // closed in the meantime, hence the test.
  core::SetWindowDisabled(owner, false);
  if (plat::IsWindow(owner)) plat::ActivateWindow(owner);
  return 0;
}

void ConnectGdprWindows() {
  using mainwindow::SetGadgetHandler;
  // The export window's gadgets are handled by its own run; an event left
  // over after the run does nothing.
  for (int gadget : {kGdprExportLog, kGdprExportProgress, kGdprExportHelpButton, kGdprExportSaveButton,
                     kGdprExportCancelButton})
    SetGadgetHandler(gadget, [] {});
  // Typing in the fields needs no action; AskToForget reads their text when its button is clicked.
  for (int field : {kGdprOfficerDateField, kGdprOfficerNameField, kGdprOfficerPositionField, kGdprForgetDateField,
                    kGdprForgetNameField, kGdprForgetPositionField, kGdprExportedField})
    SetGadgetHandler(field, [] {});
  SetGadgetHandler(kGdprHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kGdprForgetButton, AskToForget);
  SetGadgetHandler(kGdprExportButton, ExportFromInformation);
  SetGadgetHandler(kGdprExitButton, [] { core::CloseDialogWindow(kGdprInformationWindow); });
}

}  // namespace exchange
