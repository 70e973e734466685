#pragma once
// The main window's output commands: preview, printing (one job, a job per
// student, booklets), PDF files (one for all with a bookmark per student, or
// one per student), the output options of the print and backup menus, the
// page selection, the Printing progress window (49) and the Preview
// window's buttons and page keys; the report texts as rich-text documents
// ("Text to Word", one for all or one per student) and merged into the
// school's own rich-text letter, one copy per student.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// The students of the last run, in the order of the student array.
inline std::vector<std::int32_t> OutputStudentList;
// The name template of a run's per-student PDF files.
inline constexpr std::string_view kDefaultPdfNameTemplate = "[upn] - [name] - [report]";
inline std::string PdfNameTemplate = std::string(kDefaultPdfNameTemplate);
// The folder chosen last for PDF files; never stored.
inline std::string LastPdfFolder;
// The files written by the last PDF run.
inline std::vector<std::string> LastPdfFiles;
// The folder and the letter chosen last for rich-text files; never stored.
inline std::string LastRtfFolder;
inline std::string LastRtfSource;
// The files written by the last rich-text run.
inline std::vector<std::string> LastRtfFiles;

// Starts (total not 0), advances (total 0) or, with an empty text, ends a
// run of the Printing window: "step/total - text..." while the total is 2 or
// more, else "text...". Takes events for 70 ms.
void ShowPrintingProgress(std::string_view text, std::int32_t total, bool tall);
// The Printing window's Cancel: the run stops before the next student.
void CancelPrinting();

// The commands.
void PreviewCommand();                        // menu 86
void PrintCommand(bool booklet, bool allListed);  // 87 to 90
void PdfCommand(bool preview, bool allListed);    // 86 as PDF, 91, 92
void RtfExportCommand(bool allListed);            // 93, 94
void RtfMergeCommand(bool allListed);             // 95, 96
// Print from the Preview window: closes it and prints the previewed
// student's selected pages.
void PrintFromPreview();
// The Left and Right keys of the Preview window.
void TurnPreviewPage(int step);

// Sets the handlers of the menus and gadgets above.
void ConnectOutputCommands();

}  // namespace mainwindow
