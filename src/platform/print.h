#pragma once
// Printing: choosing a printer, print jobs and their pages.
//
// A printer is chosen first (the print dialog, the default printer or a PDF
// file); a job is then started under a name, drawn page by page through
// StartDrawing(PrinterOutput()) (draw.h) in the printer's dots, and ended.
// The chosen printer stays chosen for later jobs. Printing runs on the
// window thread.
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct PrintSettings {
  std::string printer;      // a printer name; empty with pdf_file set
  std::string pdf_file;     // print into this PDF file instead of a printer
  bool landscape = false;
  int copies = 1;
  int resolution = 300;     // dots per inch of the pages (a printer takes its nearest)
};

// The default printer's name; empty when there is none.
std::string DefaultPrinterName();
std::vector<std::string> PrinterNames();

// Answers the print dialog instead of the user (tests, the test driver):
// given the proposed settings, returns false for Cancel or true with the
// settings chosen. An empty answerer restores the real dialog.
using PrintDialogAnswerer = std::function<bool(PrintSettings& settings)>;
void SetPrintDialogAnswerer(PrintDialogAnswerer answerer);

// Shows the print dialog; the printer chosen becomes the printer of the next
// jobs. False when cancelled (or no dialog can be shown). True when printing
// itself cannot be loaded: the job's start then fails and says so.
bool PrintRequester();
// Chooses the default printer; false when there is none.
bool UseDefaultPrinter();
// Chooses a printer or a PDF file by settings; false when it cannot be used.
bool UsePrinter(const PrintSettings& settings);
PrintSettings ChosenPrinter();

// Starts a job on the chosen printer (the default printer when none was
// chosen). False when no printer can be used or the job cannot start.
bool StartPrinting(const std::string& job_name);
bool NewPrinterPage();
// Ends the job (a PDF file is complete afterwards). False when none was open.
bool StopPrinting();
bool IsPrinting();

// The page of the chosen printer in dots (its printable area; a PDF page is
// the whole A4 sheet), and its resolution. 0 when no printer can be used.
int PrinterPageWidth();
int PrinterPageHeight();
int PrinterResolution();

}  // namespace plat
