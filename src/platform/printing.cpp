// Printing's program side: printers and jobs are handled by the printing
// module, loaded when printing is first asked for (module.h). Without the module no printer can be chosen and no job starts; the
// print dialog then counts as answered, so that the job's start fails as any
// job that cannot start does.
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "platform/drawing_session.h"
#include "platform/module.h"
#include "platform/print_module.h"

// The module's file, packed into the program by the build.
extern "C" const unsigned char veltrano_module_print_begin[];
extern "C" const unsigned char veltrano_module_print_end[];

namespace plat {
namespace {

detail::ModuleOnFirstUse<detail::PrintModuleApi>& PrintModule() {
  static detail::ModuleOnFirstUse<detail::PrintModuleApi> module(
      detail::kPrintModuleFile, detail::EmbeddedPrintModule(), detail::kPrintModuleEntry);
  return module;
}

const detail::PrintModuleApi* Printing() { return PrintModule().Get(nullptr); }

// A job runs only once the module is loaded: what asks about the job never
// loads it.
const detail::PrintModuleApi* PrintingIfLoaded() { return PrintModule().IfLoaded(); }

struct Answerer {
  std::mutex mutex;
  PrintDialogAnswerer answerer;
};

Answerer& DialogAnswerer() {
  static Answerer answerer;
  return answerer;
}

}  // namespace

namespace detail {

ModuleBytes EmbeddedPrintModule() {
  return {veltrano_module_print_begin,
          static_cast<std::size_t>(veltrano_module_print_end - veltrano_module_print_begin)};
}

void UsePrintModuleOriginForTesting(const ModuleOrigin* origin) { PrintModule().UseOriginForTesting(origin); }

QPainter* PrintJobPainter() {
  const PrintModuleApi* api = PrintingIfLoaded();
  return api != nullptr ? api->jobPainter() : nullptr;
}

bool ClaimPrintJobDrawing(bool claim) {
  const PrintModuleApi* api = PrintingIfLoaded();
  if (api == nullptr) return !claim;
  return api->claimJobDrawing(claim);
}

}  // namespace detail

std::string DefaultPrinterName() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr ? api->defaultPrinterName() : std::string();
}

std::vector<std::string> PrinterNames() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr ? api->printerNames() : std::vector<std::string>();
}

void SetPrintDialogAnswerer(PrintDialogAnswerer answerer) {
  Answerer& dialog = DialogAnswerer();
  std::lock_guard lock(dialog.mutex);
  dialog.answerer = std::move(answerer);
}

bool PrintRequester() {
  const detail::PrintModuleApi* api = Printing();
  if (api == nullptr) return true;
  PrintDialogAnswerer answerer;
  {
    Answerer& dialog = DialogAnswerer();
    std::lock_guard lock(dialog.mutex);
    answerer = dialog.answerer;
  }
  return api->printRequester(answerer);
}

bool UseDefaultPrinter() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr && api->useDefaultPrinter();
}

bool UsePrinter(const PrintSettings& settings) {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr && api->usePrinter(settings);
}

PrintSettings ChosenPrinter() {
  const detail::PrintModuleApi* api = PrintingIfLoaded();
  return api != nullptr ? api->chosenPrinter() : PrintSettings{};
}

bool StartPrinting(const std::string& job_name) {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr && api->startPrinting(job_name);
}

bool NewPrinterPage() {
  const detail::PrintModuleApi* api = PrintingIfLoaded();
  return api != nullptr && api->newPrinterPage();
}

bool StopPrinting() {
  const detail::PrintModuleApi* api = PrintingIfLoaded();
  return api != nullptr && api->stopPrinting();
}

bool IsPrinting() {
  const detail::PrintModuleApi* api = PrintingIfLoaded();
  return api != nullptr && api->isPrinting();
}

int PrinterPageWidth() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr ? api->printerPageWidth() : 0;
}

int PrinterPageHeight() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr ? api->printerPageHeight() : 0;
}

int PrinterResolution() {
  const detail::PrintModuleApi* api = Printing();
  return api != nullptr ? api->printerResolution() : 0;
}

}  // namespace plat
