#include "editor/output_commands.h"

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "editor/report_editor.h"
#include "kit/help_links.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/pdf_export.h"
#include "layouts/preview_window.h"
#include "layouts/print_pages.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/startup_state.h"
#include "pdf/pdf_writer.h"
#include "platform/beside_thread.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/print.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "platform/window.h"
#include "server/documents_ahead.h"
#include "writing/placeholders.h"
#include "writing/rtf_text.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace ids;

namespace {

constexpr int kTallPrintingHeight = 139;
constexpr int kRunWaitMs = 70;

constexpr std::string_view kNoDefaultPrinter =
    "No default printer!\x1bYou need to set the 'default printer' on your computer.\r\r"
    "The default printer also needs to be ready and available to print.";
constexpr std::string_view kInvalidLocation =
    "Invalid location!\x1bYou should choose a valid location to save the file(s).";
// The largest letter the merge reads into memory.
constexpr std::uintmax_t kLargestRtfLetter = std::uintmax_t{256} << 20;
constexpr std::string_view kSeparateJobsNote =
    "You have opted to print separate jobs to the the 'default printer'.\r\r"
    "You should make sure that the default printer has been seto how you would want to print.\r\r";

std::int32_t ProgressStep = 0;
// Why the last PDF file of a run could not be saved.
std::string LastPdfFailure;
std::int32_t ProgressTotal = 0;
// The students the run under way has left out, each "name: reason": told
// once, by the run's ReportIncomplete, which empties the list.
std::vector<std::string> LeftOutStudents;


std::string JobName() { return core::KeepAllowedCharacters(core::ReportNameById(core::CurrentReportId)); }

// Refuses in group writing mode with the restriction's warning.
bool RefusedInGroupWriting(std::string_view what) {
  if (core::GroupWritingMode == 0) return false;
  core::ShowWarningMessage("Tandemloom restriction:\x1bYou cannot " + std::string(what) + " whilst in Tandemloom.");
  return true;
}

// Fills OutputStudentList: every listed student, or the selected ones and
// the current one. False (after the warning "No [student]s available to
// <what>!") when no student is listed.
bool BuildOutputStudentList(bool allListed, std::string_view what = "print") {
  if (core::StudentArrayCount <= 0) {
    core::ShowWarningMessage(core::ApplyTerminology("No [student]s available to " + std::string(what) + "!"));
    return false;
  }
  OutputStudentList.clear();
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
    if (allListed || s.selected != 0 || s.id == core::CurrentStudentId) OutputStudentList.push_back(s.id);
  }
  return true;
}

void QueueChangedParagraphs() {
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
}

std::string CurrentStudentName() {
  return core::FormatFullName(core::CurrentStudentForename, core::CurrentStudentSurname, core::Settings.StudentSortMode);
}

// One run over OutputStudentList: opens each student's report in turn, the
// documents of the next few students fetched ahead meanwhile, and restores
// the editor and the current student at the end.
class OutputRun {
 public:
  OutputRun() : remembered_(core::CurrentStudentId) {
    core::PrintCancelled = 0;
    LeftOutStudents.clear();
    // The names as listed when the run began: a student the server has
    // since taken out of the list is named as the teacher chose her.
    for (const std::int32_t id : OutputStudentList) {
      for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
        const core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(i)];
        if (student.id == id)
          listedNames_[id] = core::FormatFullName(student.forename, student.surname, core::Settings.StudentSortMode);
      }
    }
    // What the run writes is what the server holds as it reaches each
    // student, not what was read earlier in this sitting.
    writing::BeginOutputRun(OutputStudentList);
    ahead_.emplace();
    EditorCanvasesHeldBack = true;
    writing::ListsDrawnWhenDue = true;
  }
  ~OutputRun() {
    // What was fetched ahead and not used goes with the run.
    ahead_.reset();
    ShowPrintingProgress("", 0, false);
    EditorCanvasesHeldBack = false;
    writing::ListsDrawnWhenDue = false;
    layouts::ReleaseOutputImages();
    if (layouts::PageBreaksShown == 0) layouts::RemoveAutoPageBreaks();
    layouts::LayOutPages();
    core::CurrentStudentId = remembered_;
    layouts::EditorDrawingMode = 1;
    writing::LoadStudentDocument(core::LoginUsername, core::LoginPassword, 0, 1);
    writing::ClearAllDrawnFlags();
  }
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;

  // Opens the i-th student of OutputStudentList, having asked for the
  // documents of the ones that follow. False when the report could not be
  // downloaded whole: the student is left out (named in LeftOutStudents),
  // never output from what memory holds.
  [[nodiscard]] bool Open(std::size_t i) {
    for (std::size_t j = i; j < OutputStudentList.size() && j < i + server::kDocumentsAhead; ++j) {
      if (!writing::FetchStudentDocumentAhead(core::LoginUsername, core::LoginPassword, OutputStudentList[j])) break;
    }
    core::CurrentStudentId = OutputStudentList[i];
    const std::string failure = writing::LoadStudentForOutput(core::LoginUsername, core::LoginPassword);
    if (failure.empty()) return true;
    const auto listed = listedNames_.find(OutputStudentList[i]);
    LeftOutStudents.push_back((listed != listedNames_.end() ? listed->second : CurrentStudentName()) + ": " + failure);
    return false;
  }
  // The progress call of the i-th student (from 0).
  static void Progress(std::size_t i) {
    ShowPrintingProgress(CurrentStudentName(), i == 0 ? static_cast<std::int32_t>(OutputStudentList.size()) : 0,
                         i == 0);
  }
  // Lays the current student's pages out and draws them; the page list.
  static std::string LayOut(std::int32_t& failures) {
    layouts::EditorDrawingMode = 0;
    const layouts::PreparedPages prepared = layouts::BeginPageOutput();
    failures += prepared.failedBoxes;
    return layouts::ParsePageRanges(prepared.lastPage);
  }

 private:
  std::int32_t remembered_;
  std::map<std::int32_t, std::string> listedNames_;
  std::optional<server::DocumentsAheadRun> ahead_;
};

// A student of a PDF run drawn, whose pages wait to be written.
struct PdfStudentAhead {
  std::unique_ptr<layouts::PdfPagesAhead> pages;
  std::int32_t boxes = 0;     // the progress steps of its pages
  std::int32_t failures = 0;  // boxes whose image could not be made
  std::int32_t studentId = 0;
  std::string bookmark;  // in the combined file
  std::string name;      // the file's name as the template gives it
};

// Tells the user what part of a run did not get done: the students with a
// page or picture that could not be made, and those left out.
void ReportIncomplete(std::string_view title, std::int32_t done, std::int32_t failed, std::string_view what) {
  // A later print from the Preview is no run of these students.
  const std::vector<std::string> leftOut = std::exchange(LeftOutStudents, {});
  if (failed == 0 && leftOut.empty()) return;
  std::string text = std::string(title) + "\x1b" + std::to_string(done) + " " + std::string(what) + " done";
  if (failed > 0) text += ", " + std::to_string(failed) + " with a page or picture that could not be made";
  text += ".";
  if (!leftOut.empty()) {
    constexpr std::size_t kNamed = 20;
    text += core::ApplyTerminology("\r\r" + std::to_string(leftOut.size()) +
                                   " [student](s) left out: the report could not be downloaded whole. "
                                   "A later run downloads it again.\r");
    for (std::size_t i = 0; i < leftOut.size() && i < kNamed; ++i) text += "\r" + leftOut[i];
    if (leftOut.size() > kNamed) {
      text += "\r... and " + std::to_string(leftOut.size() - kNamed) + " more.";
    }
  }
  core::ShowWarningMessage(text);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Where the folder requester for the teacher's own files starts: the folder
// chosen last, else her documents folder (the home folder without one),
// never the program's own data folder.
std::string RequesterStartFolder(const std::string& last) {
  if (!last.empty()) return last;
  const std::string documents = plat::UserFolder(plat::UserFolderKind::kDocuments);
  std::error_code error;
  if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
  return plat::UserFolder(plat::UserFolderKind::kHome);
}

// Writes the open PDF document with the pages of the current students;
// false when it could not be saved. The preview's file stays in the
// program's data folder, the teacher's alone; a file in a folder the
// teacher chose is made as any new file of hers is. Given `inOrder` (a run
// of one file per student), the file is only handed over to it: it is in
// place, and in LastPdfFiles, once the run has waited for it.
bool SavePdf(const std::string& file, bool inDataFolder, core::UserFilesInOrder* inOrder = nullptr) {
  bool written = false;
  const core::FileWriter write = [&written](const std::filesystem::path& newFile) {
    written = true;
    return pdf::PdfSaveEntry(newFile.string());
  };
  const bool saved = inOrder != nullptr ? inOrder->Write(file, write)
                     : inDataFolder     ? core::WriteFileAtomically(file, write)
                                        : core::WriteUserFile(file, write);
  // A document that never reached the writer is closed all the same.
  if (!written) pdf::PdfSaveEntry("");
  if (!saved) {
    const std::string pdfError = written ? pdf::PdfErrorText() : std::string();
    LastPdfFailure = pdfError.empty() ? core::LastFileError() : pdfError;
    return false;
  }
  if (inOrder == nullptr) LastPdfFiles.push_back(file);
  return true;
}

// The destination folder of the rich-text commands; empty when none was
// chosen or the choice was refused.
std::string AskRtfFolder() {
  const std::string folder = plat::PathRequester("Destination folder", RequesterStartFolder(LastRtfFolder));
  if (folder.empty()) return folder;
  if (folder == "\\" || folder == "/") {
    core::ShowWarningMessage(kInvalidLocation);
    return "";
  }
  LastRtfFolder = folder;
  return folder;
}

// The rich-text files of a run: written whole, each in the teacher's
// folder, the ones that could not be written counted.
class RtfFileRun {
 public:
  RtfFileRun() { LastRtfFiles.clear(); }
  void Write(const std::string& file, std::string_view text) {
    if (core::WriteUserFile(file, text)) {
      LastRtfFiles.push_back(file);
    } else {
      ++unsaved_;
      failure_ = core::LastFileError();
    }
  }
  // One file for each student of OutputStudentList (within an OutputRun),
  // holding the text `make` gives while the student is on screen, named
  // after UPN, name and period (a suffix, or the student id, when that is
  // not a name of its own); stops when the run is cancelled.
  void WritePerStudent(OutputRun& run, const std::function<std::string()>& make) {
    layouts::PdfFileNames names;
    for (std::size_t i = 0; i < OutputStudentList.size(); ++i) {
      if (core::PrintCancelled != 0) break;
      if (!run.Open(i)) continue;
      layouts::EditorDrawingMode = 0;
      OutputRun::Progress(i);
      const std::string name = names.Take(core::CurrentStudentUpn + " - " + CurrentStudentName() + " - " +
                                              core::ReportNameById(core::CurrentReportId),
                                          core::CurrentStudentId, ".rtf");
      Write(InFolder(LastRtfFolder, name), make());
      layouts::PumpOutputEventsWhenDue();
    }
  }
  // Tells the teacher which files are missing; opens the last one written
  // when asked to.
  void End(bool open) const {
    if (unsaved_ > 0) {
      core::ShowErrorMessage("Unable to save the RTF file(s)!\x1b" + std::to_string(LastRtfFiles.size()) +
                             " file(s) written, " + std::to_string(unsaved_) + " could not be written. " + failure_);
    }
    if (open && !LastRtfFiles.empty() && !plat::OpenDocument(LastRtfFiles.back())) {
      core::ShowWarningMessage("No word processor could be opened.\x1bThe document was saved as:\r\r" +
                               LastRtfFiles.back());
    }
  }

 private:
  std::int32_t unsaved_ = 0;
  std::string failure_;
};

void SwitchOption(std::int32_t& option, int menu, std::string_view key) {
  option = 1 - option;
  plat::SetMenuItemChecked(kPrintMenu, menu, option != 0);
  core::WriteSettingNumber(key, option);
}

void ChooseOption(std::int32_t& option, int first, int last, int chosen, int popup, std::string_view key) {
  option = chosen - first;
  core::WriteSettingNumber(key, option);
  for (int item = first; item <= last; ++item) plat::SetMenuItemChecked(popup, item, item - first == option);
}

void AskPageSelection() {
  const std::string answer =
      plat::InputRequester("Enter the pages/order to print:", "Eg: 0 or 1-10 or 10-0 or use commands odd,even,blank",
                           layouts::PageSelectionText);
  std::string kept;
  for (const char c : answer) {
    if (c != ' ') kept += c;
  }
  layouts::PageSelectionText = kept;
}

}  // namespace

void ShowPrintingProgress(std::string_view text, std::int32_t total, bool tall) {
  if (!plat::IsWindow(kPrintingWindow)) return;
  if (text.empty()) {
    plat::SetWindowTopMost(kPrintingWindow, false);
    plat::HideWindow(kPrintingWindow, true);
    return;
  }
  const std::string shown = core::ApplyTerminology(text);
  if (total != 0) {
    core::PrintCancelled = 0;
    plat::DisableGadget(kPrintingCancel, false);
    ProgressStep = 1;
    ProgressTotal = total;
    plat::SetGadgetState(kPrintingProgress, 0);
    plat::ResizeWindow(kPrintingWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged,
                       tall ? kTallPrintingHeight : kPrintingWindowHeight);
  } else {
    ++ProgressStep;
  }
  const std::string line =
      ProgressTotal >= 2 ? std::to_string(ProgressStep) + "/" + std::to_string(ProgressTotal) + " - " + shown : shown;
  plat::SetGadgetText(kPrintingText, line + "...");
  if (ProgressStep == 1) {
    plat::HideWindow(kPrintingWindow, false);
    plat::SetWindowTopMost(kPrintingWindow, true);
  }
  plat::ActivateWindow(kPrintingWindow);
  // The events waiting (Cancel, the window's painting) are taken for every
  // student, so that Cancel acts before the next one; a fixed wait per
  // student would add up over a year group.
  core::TakeWaitingEvents();
}

void CancelPrinting() {
  core::PrintCancelled = 1;
  plat::SetGadgetText(kPrintingText, core::kCancellingText);
  plat::DisableGadget(kPrintingCancel, true);
}

void PreviewCommand() {
  if (core::Settings.PreviewUsingPdf != 0) {
    PdfCommand(true, false);
    return;
  }
  if (RefusedInGroupWriting("preview")) return;
  // The student shown, as the server holds the report now (with the
  // teacher's own changes not yet saved).
  if (core::CurrentStudentId != 0) {
    QueueChangedParagraphs();
    writing::BeginOutputRun({core::CurrentStudentId});
    LeftOutStudents.clear();
    if (const std::string failure = writing::LoadStudentForOutput(core::LoginUsername, core::LoginPassword);
        !failure.empty()) {
      LeftOutStudents.push_back(CurrentStudentName() + ": " + failure);
      ReportIncomplete("Preview incomplete.", 0, 0, "preview(s)");
      return;
    }
  }
  layouts::OpenPreviewWindow(0, kMainWindow);
  if (layouts::PageImageFailures > 0) {
    core::ShowWarningMessage("Preview incomplete:\x1b" + std::to_string(layouts::PageImageFailures) +
                             " page or picture could not be made.");
  }
}

void PrintCommand(bool booklet, bool allListed) {
  if (RefusedInGroupWriting("print")) return;
  if (!BuildOutputStudentList(allListed)) return;
  QueueChangedParagraphs();
  const bool separate = core::Settings.SeparateJobsToDefaultPrinter != 0;
  layouts::BookletPrinting = booklet ? 1 : 0;
  if (booklet) {
    std::string text =
        "Booklet printing information.\x1b"
        "Booklet printing will print up to 4 pages per sheet of paper.\r\r"
        "You will need to set your printer to duplex operation (print on both sides).\r\r"
        "If there is an option, set your printer to flip the paper on the long edge.\r\r"
        "Do not set your printer to Booklet mode.\r\r";
    if (separate) text += kSeparateJobsNote;
    text += "Are you sure you want to print in booklet format?";
    if (core::AskYesNo(text, 0, core::MessageFlags::kQuestion) != core::MessageAnswer::kYes) return;
  } else if (separate) {
    const std::string text = "Separate print jobs.\x1b" + std::string(kSeparateJobsNote) +
                             "Are you sure you want to print as separate jobs?";
    if (core::AskYesNo(text, 0, core::MessageFlags::kQuestion) != core::MessageAnswer::kYes) return;
  }
  if (separate) {
    if (!plat::UseDefaultPrinter()) {
      core::ShowErrorMessage(kNoDefaultPrinter);
      return;
    }
  } else {
    if (!plat::PrintRequester()) return;
    if (!plat::StartPrinting(JobName())) {
      core::ShowErrorMessage("Unable to print!\x1bThe print job could not be started.");
      return;
    }
  }

  std::int32_t printed = 0;
  std::int32_t failed = 0;
  std::int32_t notStarted = 0;
  {
    OutputRun run;
    bool firstInJob = true;
    for (std::size_t i = 0; i < OutputStudentList.size(); ++i) {
      if (core::PrintCancelled != 0) break;
      if (!run.Open(i)) continue;
      if (separate) {
        firstInJob = true;
        if (!plat::IsPrinting() && !plat::StartPrinting(JobName() + " - " + std::to_string(i + 1))) {
          ++notStarted;
          continue;
        }
      }
      if (!firstInJob && !plat::NewPrinterPage()) {
        ++failed;
        continue;
      }
      firstInJob = false;
      OutputRun::Progress(i);
      layouts::PrintablePageWidth = plat::PrinterPageWidth();
      std::int32_t failures = 0;
      const std::string pages = OutputRun::LayOut(failures);
      const layouts::PrintOutcome outcome = layouts::PrintReportPages(pages, kPrintingProgress);
      layouts::ReleaseOutputImages();
      if (failures + outcome.failures > 0) ++failed;
      else ++printed;
      layouts::PumpOutputEventsWhenDue();
      if (separate && i + 1 < OutputStudentList.size()) {
        plat::StopPrinting();
        plat::UseDefaultPrinter();
      }
    }
    if (plat::IsPrinting()) plat::StopPrinting();
  }
  ReportIncomplete("Printing incomplete.", printed, failed, "printed");
  if (notStarted > 0) {
    core::ShowErrorMessage("Unable to print!\x1b" + std::to_string(notStarted) + " of " +
                           std::to_string(OutputStudentList.size()) + " print jobs could not be started.");
  }
}

void PdfCommand(bool preview, bool allListed) {
  if (RefusedInGroupWriting("create a PDF")) return;
  if (!BuildOutputStudentList(allListed)) return;
  bool combined = preview && OutputStudentList.size() > 1;
  if (!preview && OutputStudentList.size() > 1) {
    const std::int32_t answer = core::AskYesNoCancel(
        core::ApplyTerminology("Single PDF?\x1b" "Do you want to create a single PDF containing all the [student]s?"), 0,
        core::MessageFlags::kQuestion);
    if (answer == core::MessageAnswer::kCancel) return;
    combined = answer == core::MessageAnswer::kYes;
  }
  QueueChangedParagraphs();
  PdfNameTemplate = std::string(kDefaultPdfNameTemplate);
  std::string folder;
  if (preview) {
    folder = core::AccountFolder.string();
  } else {
    folder = plat::PathRequester("", RequesterStartFolder(LastPdfFolder));
    if (folder.empty()) return;
    if (!combined) {
      const std::int32_t answer = core::AskYesNoCancel(
          core::ApplyTerminology("Change PDF filename?\x1bWould you like to change the filename?\r\r"
                                 "Currently it's the UPN followed by the [student] name and report name."),
          0, core::MessageFlags::kQuestion);
      if (answer == core::MessageAnswer::kCancel) return;
      if (answer == core::MessageAnswer::kYes) {
        const std::string name = plat::InputRequester("New PDF filename", "Enter the new name:", PdfNameTemplate);
        const std::string trimmed(core::TrimBlanks(name));
        if (trimmed.empty()) return;
        PdfNameTemplate = trimmed;
      }
    }
    if (folder == "\\" || folder == "/") {
      core::ShowWarningMessage(kInvalidLocation);
      return;
    }
    LastPdfFolder = folder;
  }
  const std::int32_t quality = core::Settings.HighQualityPdfEnabled;
  auto outputWidth = [&] {
    const std::int32_t w = writing::PageWidth;
    if (preview) return core::Settings.HighQualityPreviewEnabled == 1 ? w : w / 2;
    return quality >= 1 && quality <= 3 ? quality * w : w / 2;
  };
  LastPdfFiles.clear();
  std::int32_t done = 0;
  std::int32_t failed = 0;
  std::int32_t unsaved = 0;
  {
    // Boxes alike (gaps, borders, headers) are encoded once in the run.
    layouts::PdfPictureCache pictures;
    OutputRun run;
    // Each student's pages are written while the next student is opened
    // and drawn, their pictures encoded meanwhile: with threads to spare on
    // a thread beside the window's (the progress bar moved for them once
    // they are written), else after the next student is drawn. One student
    // is written at a time, in the list's order.
    const std::int32_t jpeg = combined ? ((quality > 0 || preview) ? 1 : 0) : ((quality > 0 || preview) ? 0 : 1);
    const auto drawNext = [&](std::size_t i) -> std::optional<PdfStudentAhead> {
      if (!run.Open(i)) return std::nullopt;
      OutputRun::Progress(i);
      layouts::PrintablePageWidth = outputWidth();
      PdfStudentAhead next;
      const std::string pages = OutputRun::LayOut(next.failures);
      next.studentId = core::CurrentStudentId;
      next.pages = std::make_unique<layouts::PdfPagesAhead>(core::CurrentStudentId, pages, jpeg, &pictures);
      next.boxes = next.pages->BoxCount();
      layouts::ReleaseOutputImages();
      next.bookmark = combined ? CurrentStudentName() : std::string();
      if (!combined && !preview) {
        next.name = writing::ReplacePlaceholders(PdfNameTemplate, 1, core::SecondBrandActive != 0);
      }
      return next;
    };
    const bool writeBeside = layouts::OutputThreadCount() > 1;
    const auto drawAll = [&](const std::function<void(PdfStudentAhead&, int)>& write) {
      std::optional<PdfStudentAhead> pending;
      plat::BesideThread writing;  // pending's pages being written
      // Waits for the pending student's pages to be written (writes them
      // here without threads to spare).
      const auto written = [&] {
        if (!pending) return;
        if (writing.Started()) {
          const std::shared_future<void> done = writing.Done();
          writing = plat::BesideThread();
          done.get();
          for (std::int32_t b = 0; b < pending->boxes; ++b) layouts::AdvanceOutputProgress(kPrintingProgress, b);
        } else {
          write(*pending, kPrintingProgress);
        }
        pending.reset();
        layouts::PumpOutputEventsWhenDue();
      };
      for (std::size_t i = 0; i < OutputStudentList.size(); ++i) {
        if (core::PrintCancelled != 0) break;
        std::optional<PdfStudentAhead> next = drawNext(i);
        if (!next) continue;
        written();
        pending = std::move(next);
        if (writeBeside) {
          try {
            writing = plat::BesideThread([&] { write(*pending, 0); });
          } catch (const std::system_error&) {
            // Without a thread they are written here.
          }
        }
      }
      written();
    };
    if (combined) {
      if (!pdf::PdfCreateEntry("", "", "")) {
        core::ShowErrorMessage("Unable to create the PDF file.");
        return;
      }
      const auto write = [&](PdfStudentAhead& student, int progress) {
        student.failures += student.pages->Write(student.bookmark, progress);
        student.pages.reset();
        if (student.failures > 0) ++failed;
        else ++done;
      };
      drawAll(write);
      const std::string file =
          preview ? InFolder(folder, "preview.pdf") : InFolder(LastPdfFolder, JobName() + ".pdf");
      if (!SavePdf(file, preview)) ++unsaved;
    } else {
      layouts::PdfFileNames names;
      // The teacher's files are flushed to disk and put in place beside the
      // run, in the list's order; the preview's file is written at once.
      std::optional<core::UserFilesInOrder> inOrder;
      if (!preview) inOrder.emplace();
      std::map<std::string, bool> incomplete;  // a file handed over: a picture left out
      const auto write = [&](PdfStudentAhead& student, int progress) {
        if (!pdf::PdfCreateEntry("", "", "")) {
          ++unsaved;
          return;
        }
        student.failures += student.pages->Write("", progress);
        student.pages.reset();
        const std::string name =
            preview ? std::string("preview.pdf") : names.Take(student.name, student.studentId, ".pdf");
        const std::string file = InFolder(preview ? folder : LastPdfFolder, name);
        if (!SavePdf(file, preview, inOrder ? &*inOrder : nullptr)) {
          ++unsaved;
        } else if (inOrder) {
          incomplete[file] = student.failures > 0;
        } else if (student.failures > 0) {
          ++failed;
        } else {
          ++done;
        }
      };
      drawAll(write);
      if (inOrder) {
        core::UserFilesInOrder::Outcome placed = inOrder->Finish();
        for (const std::filesystem::path& file : placed.placed) {
          LastPdfFiles.push_back(file.string());
          if (incomplete[file.string()]) ++failed;
          else ++done;
        }
        unsaved += static_cast<std::int32_t>(placed.failed);
        if (placed.failed > 0) LastPdfFailure = placed.lastError;
      }
    }
  }
  if (unsaved > 0) {
    core::ShowErrorMessage("Unable to save the PDF file!\x1b" + std::to_string(unsaved) +
                           " PDF file(s) could not be written. " + LastPdfFailure);
  }
  ReportIncomplete("PDF incomplete.", done, failed, "report(s)");
  if (LastPdfFiles.empty()) return;
  const bool open = combined ? core::Settings.OpenPdfAfterCreation != 0
                             : preview || (OutputStudentList.size() == 1 && core::Settings.OpenPdfAfterCreation != 0);
  if (open && !plat::OpenDocument(LastPdfFiles.back())) {
    // Without a reader the teacher still needs to know where the file is.
    core::ShowWarningMessage("No PDF reader could be opened.\x1bThe PDF file was saved as:\r\r" + LastPdfFiles.back());
  }
}

void RtfExportCommand(bool allListed) {
  if (RefusedInGroupWriting("print to Word")) return;
  if (!BuildOutputStudentList(allListed, "print to Word")) return;
  bool combined = false;
  if (OutputStudentList.size() > 1) {
    const std::int32_t answer = core::AskYesNoCancel(
        core::ApplyTerminology("Single Word document?\x1b"
                               "Do you want to create a single Word document containing all the [student]s?"),
        0, core::MessageFlags::kQuestion);
    if (answer == core::MessageAnswer::kCancel) return;
    combined = answer == core::MessageAnswer::kYes;
  }
  QueueChangedParagraphs();
  if (AskRtfFolder().empty()) return;
  const bool second = core::SecondBrandActive != 0;
  const auto period = [] { return core::ReportNameById(core::CurrentReportId); };
  RtfFileRun files;
  {
    OutputRun run;
    if (combined) {
      const std::string file = InFolder(LastRtfFolder, JobName() + ".rtf");
      std::string text = writing::RtfDocumentStart(core::ProgramTitle, period(), BrandCompanyText);
      layouts::EditorDrawingMode = 0;
      for (std::size_t i = 0; i < OutputStudentList.size(); ++i) {
        if (core::PrintCancelled != 0) break;
        if (!run.Open(i)) continue;
        OutputRun::Progress(i);
        text += writing::RtfStudentReport(core::CurrentStudentForename, core::CurrentStudentSurname, period(),
                                          writing::WriterBoxList, second);
        layouts::PumpOutputEventsWhenDue();
      }
      text += writing::kRtfDocumentEnd;
      files.Write(file, text);
    } else {
      files.WritePerStudent(run, [&] {
        return writing::RtfDocumentStart(core::ProgramTitle, period(), BrandCompanyText) +
               writing::RtfStudentReport(core::CurrentStudentForename, core::CurrentStudentSurname, period(),
                                         writing::WriterBoxList, second) +
               std::string(writing::kRtfDocumentEnd);
      });
    }
  }
  files.End(combined ? core::Settings.OpenPdfAfterCreation != 0 : OutputStudentList.size() == 1);
  ReportIncomplete("RTF incomplete.", static_cast<std::int32_t>(LastRtfFiles.size()), 0, "file(s)");
}

void RtfMergeCommand(bool allListed) {
  if (RefusedInGroupWriting("merge with RTF")) return;
  if (!BuildOutputStudentList(allListed, "merge with RTF document")) return;
  const std::string source(
      core::TrimBlanks(plat::OpenFileRequester("Source RTF document", LastRtfSource, "RTF document|*.rtf")));
  if (source.empty()) return;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(source, error);
  if (error || size == 0) return;
  LastRtfSource = source;
  QueueChangedParagraphs();
  if (AskRtfFolder().empty()) return;
  if (size > kLargestRtfLetter) {
    core::ShowWarningMessage("Not enough memory.\x1bYou don't have enough memory to load the original RTF document.");
    return;
  }
  const std::optional<std::string> letter = core::ReadWholeFile(source);
  if (!letter) {
    core::ShowWarningMessage("Unable to read file.\x1bThe original RTF document cannot be read.");
    return;
  }
  const bool second = core::SecondBrandActive != 0;
  RtfFileRun files;
  {
    OutputRun run;
    files.WritePerStudent(
        run, [&] { return writing::MergeRtfLetter(*letter, writing::WriterBoxList, core::SubjectList, second); });
  }
  files.End(OutputStudentList.size() == 1);
  ReportIncomplete("RTF incomplete.", static_cast<std::int32_t>(LastRtfFiles.size()), 0, "file(s)");
}

void PrintFromPreview() {
  layouts::ClosePreviewWindow();
  layouts::BookletPrinting = 0;
  if (core::Settings.SeparateJobsToDefaultPrinter != 0) {
    if (!plat::UseDefaultPrinter()) {
      core::ShowErrorMessage(kNoDefaultPrinter);
      return;
    }
  } else if (!plat::PrintRequester()) {
    return;
  }
  if (!plat::StartPrinting(JobName())) {
    core::ShowErrorMessage("Unable to print!\x1bThe print job could not be started.");
    return;
  }
  layouts::EditorDrawingMode = 0;
  layouts::PrintablePageWidth = plat::PrinterPageWidth();
  const layouts::PreparedPages prepared = layouts::BeginPageOutput();
  const layouts::PrintOutcome outcome =
      layouts::PrintReportPages(layouts::ParsePageRanges(prepared.lastPage), 0);
  core::WaitWhileProcessingEvents(kRunWaitMs);
  plat::StopPrinting();
  layouts::EndPageOutput();
  ReportIncomplete("Printing incomplete.", 0, prepared.failedBoxes + outcome.failures > 0 ? 1 : 0, "printed");
}

void TurnPreviewPage(int step) {
  if (!plat::IsGadget(layouts::kPreviewPageSelector)) return;
  const int page = plat::GetGadgetState(layouts::kPreviewPageSelector);
  const int last = plat::GetGadgetAttribute(layouts::kPreviewPageSelector, plat::GadgetAttribute::kMaximum);
  const int next = page + step;
  if (next < 0 || next > last || next == page) return;
  plat::SetGadgetState(layouts::kPreviewPageSelector, next);
  layouts::ShowPreviewPage(next);
}

void ConnectOutputCommands() {
  core::PersonalSettings& s = core::Settings;
  SetMenuHandler(kMenuPreview, PreviewCommand);
  SetMenuHandler(kMenuBookletSelected, [] { PrintCommand(true, false); });
  SetMenuHandler(kMenuBookletAllListed, [] { PrintCommand(true, true); });
  SetMenuHandler(kMenuPrintSelected, [] { PrintCommand(false, false); });
  SetMenuHandler(kMenuPrintAllListed, [] { PrintCommand(false, true); });
  SetMenuHandler(kMenuPdfSelected, [] { PdfCommand(false, false); });
  SetMenuHandler(kMenuPdfAllListed, [] { PdfCommand(false, true); });
  SetMenuHandler(kMenuWordSelected, [] { RtfExportCommand(false); });
  SetMenuHandler(kMenuWordAllListed, [] { RtfExportCommand(true); });
  SetMenuHandler(kMenuMergeSelected, [] { RtfMergeCommand(false); });
  SetMenuHandler(kMenuMergeAllListed, [] { RtfMergeCommand(true); });
  SetMenuHandler(kMenuPrintSpareBlankPage,
                 [] { SwitchOption(s.PrintSpareBlankPage, kMenuPrintSpareBlankPage, "SpareBlank"); });
  SetMenuHandler(kMenuOpenPdfAfterCreation,
                 [] { SwitchOption(s.OpenPdfAfterCreation, kMenuOpenPdfAfterCreation, "OpenPDF"); });
  SetMenuHandler(kMenuPreviewUsingPdf, [] {
    SwitchOption(s.PreviewUsingPdf, kMenuPreviewUsingPdf, "PDFPreview");
    plat::SetMenuItemText(kPrintMenu, kMenuPreview, s.PreviewUsingPdf != 0 ? "Preview as PDF" : "Preview");
  });
  SetMenuHandler(kMenuPreviewQualityLow, kMenuPreviewQualityMedium, [] {
    ChooseOption(s.HighQualityPreviewEnabled, kMenuPreviewQualityLow, kMenuPreviewQualityMedium, CurrentEventMenu,
                 kPrintMenu, "HighQualityPreview");
  });
  SetMenuHandler(kMenuPdfQualityLow, kMenuPdfQualityHigh, [] {
    ChooseOption(s.HighQualityPdfEnabled, kMenuPdfQualityLow, kMenuPdfQualityHigh, CurrentEventMenu, kBackupMenu,
                 "HighQualityPDF");
  });
  SetMenuHandler(kMenuSkipBlankSubjects,
                 [] { SwitchOption(s.SkipBlankSubjects, kMenuSkipBlankSubjects, "SkipBlank"); });
  SetMenuHandler(kMenuRotateLandscape,
                 [] { SwitchOption(s.RotateLandscapeEnabled, kMenuRotateLandscape, "RotateLandscape"); });
  SetMenuHandler(kMenuSeparateJobs,
                 [] { SwitchOption(s.SeparateJobsToDefaultPrinter, kMenuSeparateJobs, "SeparateJobs"); });
  SetMenuHandler(kMenuPrintDirect, [] { SwitchOption(s.PrintDirectEnabled, kMenuPrintDirect, "PrintDirect"); });
  SetMenuHandler(kMenuSelectPagesToPrint, AskPageSelection);

  // The Preview window.
  SetGadgetHandler(layouts::kPreviewHelpButton, [] {
    if (LeftClicked()) core::OpenHelpTopic("");
  });
  SetGadgetHandler(layouts::kPreviewPrintButton, [] {
    if (LeftClicked()) PrintFromPreview();
  });
  SetGadgetHandler(layouts::kPreviewExitButton, [] {
    if (LeftClicked()) layouts::ClosePreviewWindow();
  });
  for (int gadget : {layouts::kPreviewScrollArea, layouts::kPreviewCanvas, layouts::kPreviewPageSelector}) {
    SetGadgetHandler(gadget, [] {});
  }
  SetMenuHandler(layouts::kMenuPreviewPreviousPage, [] { TurnPreviewPage(-1); });
  SetMenuHandler(layouts::kMenuPreviewNextPage, [] { TurnPreviewPage(1); });
  SetWindowSizeHandler(layouts::kPreviewWindow, layouts::ResizePreviewWindow);
}

}  // namespace mainwindow
