// The run-time error handler: the descriptions of faults, the listing of the
// instructions at a fault, and the handler itself in a child process that
// faults on purpose.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/disassembler_library.h"
#include "app/runtime_error_handler.h"
#include "support/library_loader_cases.h"

namespace {

TEST(RuntimeErrorTest, Descriptions) {
  struct Case {
    int signal;
    int code;
    bool nearStack;
    const char* text;
  } cases[] = {
      {SIGSEGV, SEGV_MAPERR, false, "Invalid memory access"},
      {SIGSEGV, SEGV_ACCERR, true, "Stack overflow"},
      {SIGBUS, BUS_ADRALN, false, "Misaligned data access"},
      {SIGBUS, BUS_OBJERR, false, "Memory page error"},
      {SIGFPE, FPE_INTDIV, false, "Division by zero "},
      {SIGFPE, FPE_INTOVF, false, "Integer overflow"},
      {SIGFPE, FPE_FLTDIV, false, "Division by zero (floating-point)"},
      {SIGFPE, FPE_FLTOVF, false, "Floating-point overflow (exponent to great)"},
      {SIGFPE, FPE_FLTUND, false, "Floating-point underflow (exponent too small)"},
      {SIGFPE, FPE_FLTSUB, false, "Array bounds exceeded"},
      {SIGILL, ILL_ILLOPC, false, "Illegal instruction"},
      {SIGILL, ILL_PRVOPC, false, "Privileged instruction"},
      {SIGTRAP, TRAP_BRKPT, false, "Debugger breakpoint reached"},
      {SIGTRAP, TRAP_TRACE, false, "Single step trap"},
      {SIGFPE, 999, false, "Unknown error code"},
      {SIGUSR1, 0, false, "Unknown error code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mainwindow::RuntimeErrorDescription(c.signal, c.code, c.nearStack), c.text);
  }
}

constexpr const char* kFirstParagraph = "This is very unusual, if this occurs again then please restart your computer.\r\r";
constexpr const char* kLastParagraphs =
    "Yes writes the texts that have not been sent yet to this computer and starts veltrano again.\r\r"
    "Do you want to try recover from this error?";
// The installed handler names the brand started ("/opt/veltrano": Veltrano).
constexpr const char* kLastParagraphsOfTheBrand =
    "Yes writes the texts that have not been sent yet to this computer and starts Veltrano again.\r\r"
    "Do you want to try recover from this error?";

#if defined(__x86_64__)
TEST(RuntimeErrorTest, ListsTheInstructionsAtTheFault) {
  const std::vector<std::uint8_t> code{0x55, 0x48, 0x89, 0xe5, 0x31, 0xc0, 0xc3};
  EXPECT_EQ(mainwindow::RuntimeErrorMessage(code, 0x401000, "veltrano"),
            std::string(kFirstParagraph) +
                "Computer code at error location:\r"
                "0000000000401000   PUSH RBP\r"
                "0000000000401001   MOV RBP, RSP\r"
                "0000000000401004   XOR EAX, EAX\r"
                "0000000000401006   RET\r"
                "\r" +
                kLastParagraphs);
}

TEST(RuntimeErrorTest, AtMostTenInstructions) {
  const std::vector<std::uint8_t> nops(14, 0x90);
  const std::string message = mainwindow::RuntimeErrorMessage(nops, 0x10, "veltrano");
  std::size_t count = 0;
  for (std::size_t at = message.find("   NOP\r"); at != std::string::npos; at = message.find("   NOP\r", at + 1))
    ++count;
  EXPECT_EQ(count, 10u);
  EXPECT_NE(message.find("0000000000000019   NOP\r\r"), std::string::npos);
}
#endif

TEST(RuntimeErrorTest, WithoutReadableCodeNoListing) {
  EXPECT_EQ(mainwindow::RuntimeErrorMessage({}, 0, "veltrano"), std::string(kFirstParagraph) + kLastParagraphs);
  // Bytes that are no instruction at all list nothing either.
  const std::vector<std::uint8_t> junk{0x0f, 0x0b};  // ud2 on x86 is an instruction; a lone 0x0f is not
  EXPECT_EQ(mainwindow::RuntimeErrorMessage(std::span(junk).first(1), 0, "veltrano"),
            std::string(kFirstParagraph) + kLastParagraphs);
}

// ---- The handler in a child that faults -------------------------------------------

int gReportPipe = -1;

void Report(const char* text) {
  std::size_t size = std::char_traits<char>::length(text);
  while (size > 0) {
    const ssize_t n = ::write(gReportPipe, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}
bool AnswerYes(const char* title, const char* text) {
  Report(title);
  Report("\n");
  Report(text);
  Report("\n");
  return true;
}
bool AnswerNo(const char* title, const char*) {
  Report(title);
  Report("\n");
  return false;
}
void SaveWork() { Report("saved\n"); }
void FaultWithNullPointer();
void SaveWorkAndFault() {
  Report("saving\n");
  FaultWithNullPointer();
}
void Restart() {
  Report("restart\n");
  ::_exit(42);
}

// The faults themselves, without the sanitizers' checks (which would stop
// the child before the processor faults).
#define REAL_FAULT __attribute__((noinline, no_sanitize("address", "undefined")))

// The compiler must keep both faults whatever the build type: the pointer
// and the divisor are read from volatile objects, so it cannot know they are
// null and zero (a null dereference it can see is undefined behaviour, which
// an optimised build turns into a trap or drops), and the store and the
// quotient go to volatile objects, which no build may leave out.
REAL_FAULT void FaultWithNullPointer() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 7;
}
REAL_FAULT void DivideByZero(int zero) {
  volatile int divisor = zero;
  volatile int quotient = 100 / divisor;
  (void)quotient;
}

struct ChildRun {
  int status = 0;
  std::string report;
};

template <typename Body>
ChildRun RunChild(mainwindow::RuntimeErrorServices services, Body body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    gReportPipe = fds[1];
    mainwindow::InstallRuntimeErrorHandler("/nonexistent/veltrano", {"/opt/veltrano", "-password", "secret"},
                                           services);
    body();
    ::_exit(3);  // the fault did not happen
  }
  ::close(fds[1]);
  ChildRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.report.append(buffer, n);
  ::close(fds[0]);
  ::waitpid(child, &run.status, 0);
  return run;
}

TEST(RuntimeErrorHandlerTest, YesWritesTheUnsentWorkAndRestarts) {
  // Loaded as the program does once its log-in window is painted.
  std::string why;
  ASSERT_NE(mainwindow::LoadDisassembler(&why), nullptr) << why;
  mainwindow::RuntimeErrorServices services;
  services.ask = AnswerYes;
  services.saveUnsentWork = SaveWork;
  services.restart = Restart;
  const ChildRun run = RunChild(services, [] { FaultWithNullPointer(); });
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 42);
  EXPECT_EQ(run.report.rfind("Error: Invalid memory access\n", 0), 0u) << run.report;
  EXPECT_NE(run.report.find("Computer code at error location:\r"), std::string::npos);
  EXPECT_NE(run.report.find("Do you want to try recover from this error?\nsaved\nrestart\n"), std::string::npos);
}

// A fault before the disassembler is loaded is reported all the same,
// without the listing: the handler never loads a library itself.
TEST(RuntimeErrorHandlerTest, BeforeTheDisassemblerIsLoadedTheReportHasNoListing) {
  mainwindow::RuntimeErrorServices services;
  services.ask = AnswerYes;
  services.saveUnsentWork = SaveWork;
  services.restart = Restart;
  const ChildRun run = RunChild(services, [] {
    mainwindow::WithdrawDisassemblerForTesting();
    FaultWithNullPointer();
  });
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 42);
  EXPECT_EQ(run.report, std::string("Error: Invalid memory access\n") + kFirstParagraph + kLastParagraphsOfTheBrand +
                            "\nsaved\nrestart\n");
}

TEST(DisassemblerLibrary, LoadsOrSaysWhatIsMissing) {
  reportserver::ExpectLoadsOrSaysWhatIsMissing<mainwindow::CapstoneApi>(
      mainwindow::LoadCapstoneLibrary, "libcapstone.so.4", "cs_option",
      [](const mainwindow::CapstoneApi& api) { return api.cs_close != nullptr; });
}

TEST(RuntimeErrorHandlerTest, NoEndsTheProgram) {
  mainwindow::RuntimeErrorServices services;
  services.ask = AnswerNo;
  services.saveUnsentWork = SaveWork;
  services.restart = Restart;
  const ChildRun run = RunChild(services, [] { DivideByZero(0); });
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.report, "Error: Division by zero \n");
}

TEST(RuntimeErrorHandlerTest, ASecondFaultIsNotCaught) {
  mainwindow::RuntimeErrorServices services;
  services.ask = AnswerYes;
  services.saveUnsentWork = SaveWorkAndFault;
  services.restart = Restart;
  const ChildRun run = RunChild(services, [] { FaultWithNullPointer(); });
  EXPECT_TRUE(WIFSIGNALED(run.status) || (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 42))
      << "status " << run.status;
  EXPECT_NE(run.report.find("saving\n"), std::string::npos);
  EXPECT_EQ(run.report.find("\nrestart\n"), std::string::npos);
}

// Whatever reaches std::terminate writes the unsent texts first, with the
// saver the program set, and then ends as it would have. (The throw leaves
// a function that may not throw: the test's own handlers never see it.)
[[gnu::noinline]] void Throw() { throw std::runtime_error("nobody catches this"); }
void ThrowNothingCatches() noexcept { Throw(); }

TEST(RuntimeErrorHandlerTest, TerminateWritesTheUnsentWorkFirst) {
  mainwindow::SetUnsentWorkSaver(SaveWork);
  const ChildRun thrown = RunChild({}, [] { ThrowNothingCatches(); });
  const ChildRun called = RunChild({}, [] { std::terminate(); });
  mainwindow::SetUnsentWorkSaver(nullptr);
  for (const ChildRun& run : {thrown, called}) {
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_EQ(run.report, "saved\n");
  }
}

TEST(RuntimeErrorHandlerTest, AFailingSaverAtTerminateEndsTheProgram) {
  mainwindow::RuntimeErrorServices services;
  services.saveUnsentWork = [] {
    Report("saving\n");
    throw std::runtime_error("the saver fails too");
  };
  const ChildRun run = RunChild(services, [] { ThrowNothingCatches(); });
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
  EXPECT_EQ(run.report, "saving\n");
}

}  // namespace
