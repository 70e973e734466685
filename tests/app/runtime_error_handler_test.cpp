// The run-time error handler: the descriptions of faults, the listing of the
// instructions at a fault, and the handler itself in a child process that
// faults on purpose, each started fresh and waited for with a bound.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/disassembler_library.h"
#include "app/runtime_error_handler.h"
#include "support/bounded_child.h"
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
// Each child is this test program started again (never a fork of this
// threaded process, which could inherit a lock another thread held), running
// the role that kRoleVariable names through the disabled case below; it
// reports to the descriptor kReportDescriptor.

constexpr const char* kRoleVariable = "VELTRANO_FAULT_HANDLER_ROLE";
constexpr int kReportDescriptor = 10;
// A child starts the test program (a second or two under the sanitizers on
// a busy machine) and handles one fault: a minute is far more than it needs.
constexpr std::chrono::milliseconds kChildBound{60000};

void Report(const char* text) {
  std::size_t size = std::char_traits<char>::length(text);
  while (size > 0) {
    const ssize_t n = ::write(kReportDescriptor, text, size);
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

// Whatever reaches std::terminate writes the unsent texts first, with the
// saver the program set, and then ends as it would have. (The throw leaves
// a function that may not throw: the test's own handlers never see it.)
[[gnu::noinline]] void Throw() { throw std::runtime_error("nobody catches this"); }
void ThrowNothingCatches() noexcept { Throw(); }

// A fault while a lock is taken that the writing of the unsent texts needs
// in its turn: a mutex of the program's own taken by the thread that
// faults, or the C library's lock of the error output (the program's writer
// reports a failure there) held by another thread.
pthread_mutex_t gTextsLock = PTHREAD_MUTEX_INITIALIZER;
void SaveWorkUnderTheLock() {
  Report("saving\n");
  pthread_mutex_lock(&gTextsLock);
  Report("saved\n");
  pthread_mutex_unlock(&gTextsLock);
}
void SaveWorkReportingToTheErrorOutput() {
  Report("saving\n");
  std::fprintf(stderr, "a failure while saving\n");
  Report("saved\n");
}

[[gnu::noinline]] void BlockForeverOnPurpose() {
  Report("blocking in BlockForeverOnPurpose\n");
  for (;;) ::pause();
}

struct Role {
  const char* name;
  mainwindow::RuntimeErrorServices services;
  void (*body)();
  // The writer given to SetUnsentWorkSaver, as the program's composition does.
  void (*programSaver)() = nullptr;
};

const std::vector<Role>& Roles() {
  const auto services = [](bool (*ask)(const char*, const char*), void (*save)(), int deadline = 0) {
    mainwindow::RuntimeErrorServices s;
    s.ask = ask;
    s.saveUnsentWork = save;
    s.restart = Restart;
    s.saveDeadlineMilliseconds = deadline;
    return s;
  };
  static const std::vector<Role> roles = {
      // Loaded as the program does once its log-in window is painted.
      {"yes", services(AnswerYes, SaveWork),
       [] {
         std::string why;
         if (mainwindow::LoadDisassembler(&why) == nullptr) Report(("no disassembler: " + why + "\n").c_str());
         FaultWithNullPointer();
       }},
      {"before the disassembler", services(AnswerYes, SaveWork), [] { FaultWithNullPointer(); }},
      {"no", services(AnswerNo, SaveWork), [] { DivideByZero(0); }},
      {"second fault", services(AnswerYes, SaveWorkAndFault), [] { FaultWithNullPointer(); }},
      {"terminate by a throw", {}, [] { ThrowNothingCatches(); }, SaveWork},
      {"terminate called", {}, [] { std::terminate(); }, SaveWork},
      {"failing saver at terminate", services(nullptr, [] {
         Report("saving\n");
         throw std::runtime_error("the saver fails too");
       }),
       [] { ThrowNothingCatches(); }},
      {"fault holding the texts' lock", services(AnswerYes, SaveWorkUnderTheLock, 1000),
       [] {
         pthread_mutex_lock(&gTextsLock);
         FaultWithNullPointer();
       }},
      {"fault while another thread holds the error output's lock",
       services(AnswerYes, SaveWorkReportingToTheErrorOutput, 1000),
       [] {
         std::atomic<bool> held{false};
         std::thread writer([&held] {
           flockfile(stderr);
           held = true;
           for (;;) ::pause();
         });
         writer.detach();
         while (!held) std::this_thread::yield();
         FaultWithNullPointer();
       }},
      {"blocks", services(AnswerYes, SaveWork), [] { BlockForeverOnPurpose(); }},
  };
  return roles;
}

// The child's side: runs the role its parent named (skipped in a plain run).
TEST(RuntimeErrorHandlerTest, DISABLED_ChildRunsItsRole) {
  const char* name = std::getenv(kRoleVariable);
  if (name == nullptr) GTEST_SKIP() << "run only as a child of the handler's cases";
  for (const Role& role : Roles()) {
    if (role.name != std::string_view(name)) continue;
    if (role.programSaver != nullptr) mainwindow::SetUnsentWorkSaver(role.programSaver);
    mainwindow::InstallRuntimeErrorHandler("/nonexistent/veltrano", {"/opt/veltrano", "-password", "secret"},
                                           role.services);
    role.body();
    ::_exit(3);  // the fault did not happen
  }
  ::_exit(4);  // no such role
}

std::unique_ptr<reportserver::BoundedChild> StartChild(const std::string& role) {
  return std::make_unique<reportserver::BoundedChild>(
      std::vector<std::string>{"/proc/self/exe", "--gtest_filter=RuntimeErrorHandlerTest.DISABLED_ChildRunsItsRole",
                               "--gtest_also_run_disabled_tests"},
      std::vector<std::string>{std::string(kRoleVariable) + "=" + role},
      std::vector<std::string>{"GTEST_", kRoleVariable}, kReportDescriptor);
}

std::string WaitedFor(const std::string& role) { return "the child that plays \"" + role + "\" to end"; }

reportserver::BoundedRun RunChild(const std::string& role) {
  return StartChild(role)->Wait(kChildBound, WaitedFor(role));
}

// Fails with what was waited for and where the child stood when it did not
// end within its bound.
#define ASSERT_ENDED(run) ASSERT_TRUE((run).ended) << (run).stall << "\n" << (run).output

TEST(RuntimeErrorHandlerTest, YesWritesTheUnsentWorkAndRestarts) {
  const reportserver::BoundedRun run = RunChild("yes");
  ASSERT_ENDED(run);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 42);
  EXPECT_EQ(run.report.rfind("Error: Invalid memory access\n", 0), 0u) << run.report;
  EXPECT_NE(run.report.find("Computer code at error location:\r"), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("Do you want to try recover from this error?\nsaved\nrestart\n"), std::string::npos)
      << run.report;
}

// A fault before the disassembler is loaded is reported all the same,
// without the listing: the handler never loads a library itself.
TEST(RuntimeErrorHandlerTest, BeforeTheDisassemblerIsLoadedTheReportHasNoListing) {
  const reportserver::BoundedRun run = RunChild("before the disassembler");
  ASSERT_ENDED(run);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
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
  const reportserver::BoundedRun run = RunChild("no");
  ASSERT_ENDED(run);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.report, "Error: Division by zero \n");
}

TEST(RuntimeErrorHandlerTest, ASecondFaultIsNotCaught) {
  const reportserver::BoundedRun run = RunChild("second fault");
  ASSERT_ENDED(run);
  EXPECT_TRUE(WIFSIGNALED(run.status) || (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 42))
      << "status " << run.status;
  EXPECT_NE(run.report.find("saving\n"), std::string::npos) << run.report;
  EXPECT_EQ(run.report.find("\nrestart\n"), std::string::npos) << run.report;
}

// A fault that struck while a lock was taken that the writing of the unsent
// texts needs: the writing is given up at its deadline and the program
// starts again, within the child's bound.
TEST(RuntimeErrorHandlerTest, AFaultHoldingALockTheWritingNeedsStillRestarts) {
  for (const char* role : {"fault holding the texts' lock", "fault while another thread holds the error output's lock"}) {
    SCOPED_TRACE(role);
    const auto start = std::chrono::steady_clock::now();
    const reportserver::BoundedRun run = RunChild(role);
    ASSERT_ENDED(run);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 42) << run.status << "\n" << run.output;
    EXPECT_NE(run.report.find("Do you want to try recover from this error?\nsaving\nrestart\n"), std::string::npos)
        << run.report;
    EXPECT_NE(run.output.find("The texts not yet sent could not be written in time."), std::string::npos)
        << run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kChildBound);
  }
}

TEST(RuntimeErrorHandlerTest, TerminateWritesTheUnsentWorkFirst) {
  for (const char* role : {"terminate by a throw", "terminate called"}) {
    SCOPED_TRACE(role);
    const reportserver::BoundedRun run = RunChild(role);
    ASSERT_ENDED(run);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_EQ(run.report, "saved\n");
  }
}

TEST(RuntimeErrorHandlerTest, AFailingSaverAtTerminateEndsTheProgram) {
  const reportserver::BoundedRun run = RunChild("failing saver at terminate");
  ASSERT_ENDED(run);
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
  EXPECT_EQ(run.report, "saving\n");
}

// The wait on a child is bounded: a child that blocks is killed at the
// bound, and the failure says where it stood (its report, and its stack
// when gdb can take it).
TEST(RuntimeErrorHandlerTest, AChildThatBlocksEndsAtItsBoundSayingWhereItStood) {
  const std::unique_ptr<reportserver::BoundedChild> child = StartChild("blocks");
  ASSERT_TRUE(child->AwaitReport("blocking in", kChildBound)) << "the child did not start blocking";
  const auto bound = std::chrono::seconds(2);
  const auto start = std::chrono::steady_clock::now();
  const reportserver::BoundedRun run = child->Wait(bound, WaitedFor("blocks"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(run.ended);
  // The bound, then at most gdb's own bound and the kill.
  EXPECT_GE(took, bound);
  EXPECT_LT(took, bound + std::chrono::seconds(35));
  EXPECT_NE(run.stall.find("waited 2000 ms for the child that plays \"blocks\" to end"), std::string::npos)
      << run.stall;
  EXPECT_NE(run.stall.find("Its report so far: blocking in BlockForeverOnPurpose\n"), std::string::npos)
      << run.stall;
  if (run.stall.find("Its stack: (no stack") == std::string::npos)
    EXPECT_NE(run.stall.find("BlockForeverOnPurpose", run.stall.find("Its stack: ")), std::string::npos)
        << run.stall;
}

}  // namespace
