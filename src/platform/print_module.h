#pragma once
// Internal to the platform layer: printing's module (Qt Print Support),
// opened when printing is first asked for. Both the module
// (modules/print_module.cpp) and the program side (printing.cpp) include
// this header. The module keeps the chosen printer and the running job; the
// functions are those of print.h, the print dialog's answerer being kept by
// the program side and handed to the dialog.

#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/print.h"

class QPainter;

namespace plat::detail {

// The module's file name; the file is installed with the program and packed
// into it.
inline constexpr const char* kPrintModuleFile = "libveltrano-print.so";
inline constexpr const char* kPrintModuleEntry = "veltrano_print_module";

struct PrintModuleApi {
  std::string (*defaultPrinterName)();
  std::vector<std::string> (*printerNames)();
  bool (*printRequester)(const PrintDialogAnswerer& answerer);
  bool (*useDefaultPrinter)();
  bool (*usePrinter)(const PrintSettings& settings);
  PrintSettings (*chosenPrinter)();
  bool (*startPrinting)(const std::string& job_name);
  bool (*newPrinterPage)();
  bool (*stopPrinting)();
  bool (*isPrinting)();
  int (*printerPageWidth)();
  int (*printerPageHeight)();
  int (*printerResolution)();
  // The running job's painter (nullptr without one) and the claim of it by
  // a drawing (drawing_session.h).
  QPainter* (*jobPainter)();
  bool (*claimJobDrawing)(bool claim);
};

// The module's file as the build packed it into the program.
ModuleBytes EmbeddedPrintModule();

// Tests only: the module is loaded from `origin` (nullptr: the real one again).
void UsePrintModuleOriginForTesting(const ModuleOrigin* origin);

}  // namespace plat::detail

// The module's entry point: its table, when it was built with the program's
// `interface` (module.h).
extern "C" const plat::detail::PrintModuleApi* veltrano_print_module(const char* interface);
