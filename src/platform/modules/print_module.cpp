// Printers, the print dialog and print jobs on Qt Print Support, built as a
// module of its own (see platform/print_module.h).
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/print_module.h"

namespace plat {
namespace {

// State shared by the printing functions, which lock the mutex before they touch it. The mutex is
// recursive because StartPrinting and the page size queries call UseDefaultPrinter while they hold
// it, and that locks it again on the same thread.
struct PrintState {
  std::recursive_mutex mutex;
  // Describes printer and changes together with it in Choose, so it means something only while
  // printer is set.
  PrintSettings settings;
  std::unique_ptr<QPrinter> printer;  // the chosen printer
  // Declared after printer so that it is destroyed first: a painter must not outlive the device it
  // paints on.
  std::unique_ptr<QPainter> painter;  // while a job runs
  bool drawing = false;               // a drawing is open on the page
};

PrintState& State() {
  static PrintState state;
  return state;
}

// Builds a printer without touching the shared state. A PDF file name wins over a printer name
// when both are given, and nullptr means that the named printer cannot be used.
std::unique_ptr<QPrinter> MakePrinter(const PrintSettings& settings) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!settings.pdf_file.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(settings.pdf_file));
    printer->setResolution(settings.resolution > 0 ? settings.resolution : 300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // With no margins and the full page in use, width and height cover the whole sheet, about 2480
    // by 3508 dots for upright A4 at 300 dots per inch.
    printer->setFullPage(true);
  } else {
    const QString name = QString::fromStdString(settings.printer);
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return nullptr;
    printer->setPrinterName(name);
    // Only a printer that Qt drives natively passes, so a job for a named printer cannot end up as
    // PDF output.
    if (!printer->isValid() || printer->outputFormat() != QPrinter::NativeFormat) return nullptr;
    // A high-resolution printer would otherwise get the driver's highest
    // resolution (1200 dots per inch and more), and every page drawn as
    // pictures would take hundreds of megabytes.
    printer->setResolution(settings.resolution > 0 ? settings.resolution : 300);
  }
  printer->setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer->setCopyCount(settings.copies > 0 ? settings.copies : 1);
  return printer;
}

// The caller holds the mutex. The new printer is made before the old one is replaced, so a failed
// choice leaves the earlier printer and settings in place. During a job the replacement would
// destroy the device under the painter.
bool Choose(PrintState& state, const PrintSettings& settings) {
  if (state.painter) return false;  // not while a job runs
  auto printer = MakePrinter(settings);
  if (!printer) return false;
  state.printer = std::move(printer);
  state.settings = settings;
  return true;
}

// Settings read back from a printer the dialog has set up.
PrintSettings SettingsOf(const QPrinter& printer) {
  PrintSettings settings;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    settings.pdf_file = printer.outputFileName().toStdString();
  } else {
    settings.printer = printer.printerName().toStdString();
  }
  // The resolution is not read back and keeps the default of PrintSettings.
  settings.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  settings.copies = printer.copyCount();
  return settings;
}

// The painter stays owned by the state and the lock ends with this call, so the pointer holds only
// until StopPrinting destroys it. It is nullptr when no job runs.
QPainter* PrintJobPainter() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return state.painter.get();
}

// Lets one drawing at a time use the job's painter: a second claim fails until the first is
// released, and so does a claim without a job. A release succeeds even when nothing was claimed.
bool ClaimPrintJobDrawing(bool claim) {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  if (claim) {
    if (state.drawing || !state.painter) return false;
    state.drawing = true;
    return true;
  }
  state.drawing = false;
  return true;
}

std::string DefaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdString(); }

std::vector<std::string> PrinterNames() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

// Proposes the present choice, or the default printer when there is none, to the answerer or else
// to the dialog. A refusal or a cancelled dialog changes nothing. The mutex stays held meanwhile,
// so other threads wait.
bool PrintRequester(const PrintDialogAnswerer& answerer) {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  PrintSettings proposed = state.printer ? state.settings : PrintSettings{};
  if (proposed.printer.empty() && proposed.pdf_file.empty()) proposed.printer = DefaultPrinterName();
  if (answerer) {
    if (!answerer(proposed)) return false;
    return Choose(state, proposed);
  }
  // A print dialog is a widget and needs a QApplication; a program with only a core application
  // gets false here.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  QPrinter printer(QPrinter::HighResolution);
  if (!proposed.printer.empty()) printer.setPrinterName(QString::fromStdString(proposed.printer));
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog's printer is local to this call, so its settings are read and Choose makes a new
  // printer under the same checks as elsewhere.
  return Choose(state, SettingsOf(printer));
}

bool UseDefaultPrinter() {
  const std::string name = DefaultPrinterName();
  if (name.empty()) return false;
  PrintSettings settings;
  settings.printer = name;
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return Choose(state, settings);
}

bool UsePrinter(const PrintSettings& settings) {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return Choose(state, settings);
}

PrintSettings ChosenPrinter() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return state.printer ? state.settings : PrintSettings{};
}

bool StartPrinting(const std::string& job_name) {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.painter) return false;
  if (!state.printer && !UseDefaultPrinter()) return false;
  state.printer->setDocName(QString::fromStdString(job_name));
  auto painter = std::make_unique<QPainter>();
  // If the painter cannot begin, it is dropped here and the state still shows no job, while the
  // chosen printer stays.
  if (!painter->begin(state.printer.get())) return false;
  state.painter = std::move(painter);
  state.drawing = false;
  return true;
}

// Beginning the job already opens the first page, so this is called between pages: twice for a job
// of three. A running job implies a printer, so testing the painter is enough.
bool NewPrinterPage() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return state.painter && state.printer->newPage();
}

bool StopPrinting() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.painter) return false;
  // The result is kept before the painter goes. The job is cleared even when ending it failed, so
  // that another can start.
  const bool ended = state.painter->end();
  state.painter.reset();
  state.drawing = false;
  return ended;
}

bool IsPrinting() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  return state.painter != nullptr;
}

// The chosen printer, choosing the default one when none was; nullptr when
// no printer can be used.
QPrinter* Printer(PrintState& state) {
  // The result needs no test: after a failure printer is still null, and that is what the callers
  // check.
  if (!state.printer) UseDefaultPrinter();
  return state.printer.get();
}

// The width in dots at the printer's resolution, or 0 without a usable printer. Asking may choose
// the default printer as a side effect.
int PrinterPageWidth() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  QPrinter* printer = Printer(state);
  return printer ? printer->width() : 0;
}

int PrinterPageHeight() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  QPrinter* printer = Printer(state);
  return printer ? printer->height() : 0;
}

int PrinterResolution() {
  PrintState& state = State();
  std::lock_guard lock(state.mutex);
  QPrinter* printer = Printer(state);
  return printer ? printer->resolution() : 0;
}

// The entries are matched by position to the fields of PrintModuleApi. Two with the same
// signature, such as UseDefaultPrinter and NewPrinterPage, could be swapped without a compile
// error.
constexpr detail::PrintModuleApi kApi{
    &DefaultPrinterName, &PrinterNames,      &PrintRequester,   &UseDefaultPrinter, &UsePrinter,
    &ChosenPrinter,      &StartPrinting,     &NewPrinterPage,   &StopPrinting,      &IsPrinting,
    &PrinterPageWidth,   &PrinterPageHeight, &PrinterResolution, &PrintJobPainter,  &ClaimPrintJobDrawing,
};

}  // namespace
}  // namespace plat

extern "C" __attribute__((visibility("default"))) const plat::detail::PrintModuleApi* veltrano_print_module(
    const char* interface) {
  // The caller passes the interface it was built for; on a mismatch it gets nullptr instead of a
  // table it might read with another layout.
  return std::strcmp(interface, VELTRANO_MODULE_INTERFACE) == 0 ? &plat::kApi : nullptr;
}
