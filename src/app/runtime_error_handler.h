#pragma once
// The run-time error handler: a processor fault anywhere in the program (an
// invalid memory access, a division by zero, an illegal instruction ...)
// reaches one handler, which tells the user what happened, lists the machine
// instructions at the fault, and asks "Do you want to try recover from this
// error?".
//
// Resuming after a fault is unsafe (the program's data may be damaged, and an
// automatic save could send damaged texts to the server), so recovering
// means: the texts not yet sent are written to the computer, and the program
// starts again (the teacher logs in again; a password is never passed on).
// No ends the program. Either way the handler is removed first, so a fault
// during recovery is left to the system.
//
// Inside the signal the handler does only what is safe there (fixed buffers,
// write, fork and exec, no allocation, no locks). The writing of the unsent
// texts is not: it runs in a copy of the process, so that a fault that
// struck with a lock taken (inside the allocator, say) cannot hang the
// program. A copy that has not finished within 20 seconds is killed and the
// program starts again all the same, with the unsent texts as its files held
// them before the fault; a fault in the copy ends the program.
//
// Anything that reaches std::terminate (an exception nothing caught) ends the
// program as before, but the texts not yet sent are written first.
//
// The handler catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP on an
// alternative stack (a stack overflow of the window thread is caught too).
// The message is shown by a fresh copy of the program, started only to show
// it: the faulting process keeps its windows untouched. A fault on another
// thread stops the window thread before the texts are written.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// The description of a fault, by its signal and the signal's code; near the
// stack pointer a memory fault is a stack overflow. "Unknown error code"
// for any other signal or code.
std::string_view RuntimeErrorDescription(int signal, int code, bool nearStackPointer = false);

// The message of a fault at `address` whose instruction bytes (as many as
// could be read; none when the address itself cannot be read) are `code`:
// the first paragraph, then "Computer code at error location:" and up to 10
// instructions, each "ADDRESS   INSTRUCTION" in upper case, then the line on
// recovering and the question. Lines end with CR. Loads the disassembler
// first (the handler lists instructions only once it is loaded).
std::string RuntimeErrorMessage(std::span<const std::uint8_t> code, std::uint64_t address,
                                std::string_view programTitle);
inline constexpr int kListedInstructions = 10;

// What the handler does after composing the message; the defaults show the
// message with a fresh copy of the program, and restart the program with
// its own parameters. Tests give their own. Called from the signal handler:
// plain functions.
struct RuntimeErrorServices {
  // Shows the message; true for Yes.
  bool (*ask)(const char* title, const char* text) = nullptr;
  // Writes the texts not yet sent; empty: the saver SetUnsentWorkSaver set.
  void (*saveUnsentWork)() = nullptr;
  // Starts the program again; does not return.
  void (*restart)() = nullptr;
  // How long the writing of the unsent texts after a fault may take; 0: 20 s.
  int saveDeadlineMilliseconds = 0;
};

// Installs the handler on the window thread (the calling thread). The
// program restarts as `programFile` with `arguments` (argument 0 first, the
// name it was started under); a "-password" switch and its value are left
// out. Services left empty keep their defaults.
void InstallRuntimeErrorHandler(const std::string& programFile, const std::vector<std::string>& arguments,
                                const RuntimeErrorServices& services = {});
// Puts the handlers that were there before back.
void RemoveRuntimeErrorHandler();
// The procedure that writes the unsent texts after a fault and before the end
// through std::terminate (the program's composition sets it); it outlives
// installing and removing the handler.
void SetUnsentWorkSaver(void (*saveUnsentWork)());
bool UnsentWorkSaverSet();

// The copy of the program started to show a fault's message: true when this
// process is one; RunRuntimeErrorReport shows the message and gives the
// answer as the exit code (6 Yes, 7 No).
bool RuntimeErrorReportRequested();
int RunRuntimeErrorReport(int& argc, char** argv);

}  // namespace mainwindow
