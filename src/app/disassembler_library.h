#pragma once
// Capstone, the disassembler of the run-time error report. The report is
// written inside the faulting process's signal handler, where loading a
// library is not safe; so the library is loaded ahead of need, on a worker
// once the log-in window is first painted, and the handler lists the
// instructions only when the table is there by then.

#include <capstone/capstone.h>

#include <string>

#include "core/shared_library.h"

namespace mainwindow {

#define VELTRANO_CAPSTONE_FUNCTIONS(X) \
  X(cs_option) X(cs_open) X(cs_malloc) X(cs_disasm_iter) X(cs_free) X(cs_close)

// The functions of Capstone that the error report calls.
struct CapstoneApi {
  VELTRANO_CAPSTONE_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION)
};

// Loads the library `soname` into `api`: the loader behind the others, open
// to the tests with a name of their own.
bool LoadCapstoneLibrary(const char* soname, CapstoneApi& api, std::string& error);

// Loads Capstone on the calling thread (once) and publishes its table. Null
// when it cannot be loaded; `error`, when given, then says why.
const CapstoneApi* LoadDisassembler(std::string* error = nullptr);

// Starts LoadDisassembler on a worker thread unless the table is published.
void LoadDisassemblerInBackground();

// The published table, or null while it is not loaded: safe in a signal
// handler, never loads anything.
const CapstoneApi* PublishedDisassembler();

// Test hook: the handler behaves as before the table was published.
void WithdrawDisassemblerForTesting();

}  // namespace mainwindow
