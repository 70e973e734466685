#include "app/runtime_error_handler.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/brand.h"
#include "app/data_folder_choice.h"
#include "app/disassembler_library.h"
#include "platform/application.h"
#include "platform/requester.h"

extern char** environ;

namespace mainwindow {

namespace {

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// The environment variable that makes a copy of the program show a fault's
// message: the title, chr(27), the text.
constexpr const char* kReportVariable = "VELTRANO_RUNTIME_ERROR";
constexpr std::size_t kAlternativeStackSize = 1u << 20;
// Writing the unsent texts may meet a lock that the fault left taken: after a
// fault the writing is given up by then, at std::terminate the process ends.
constexpr unsigned kSaveDeadlineSeconds = 20;
// How far from the stack pointer a memory fault counts as a stack overflow.
constexpr std::uint64_t kStackOverflowReach = 64 * 1024;
constexpr std::size_t kMaxCodeBytes = 16 * kListedInstructions;

// ---- Text without the heap ------------------------------------------------------
// The handler builds its texts in fixed buffers: the heap may be what failed.
struct FixedText {
  char* data;
  std::size_t capacity;
  std::size_t size = 0;
  void Add(std::string_view text) {
    for (char c : text)
      if (size + 1 < capacity) data[size++] = c;
    data[size] = '\0';
  }
  void AddUpper(std::string_view text) {
    for (char c : text)
      if (size + 1 < capacity) data[size++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    data[size] = '\0';
  }
  void AddHex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
      const char c = kDigits[(value >> (4 * i)) & 15];
      Add(std::string_view(&c, 1));
    }
  }
};

// ---- Capstone without the heap --------------------------------------------------
// Capstone's memory comes from a fixed arena, emptied before each listing.
alignas(16) unsigned char gArena[512 * 1024];
std::size_t gArenaUsed = 0;

void* ArenaMalloc(std::size_t size) {
  const std::size_t need = ((size + sizeof(std::size_t) + 15) / 16) * 16;
  if (gArenaUsed + need > sizeof gArena) return nullptr;
  unsigned char* block = gArena + gArenaUsed;
  gArenaUsed += need;
  std::memcpy(block, &size, sizeof size);
  return block + sizeof(std::size_t);
}
void* ArenaCalloc(std::size_t count, std::size_t size) {
  void* p = ArenaMalloc(count * size);
  if (p != nullptr) std::memset(p, 0, count * size);
  return p;
}
void* ArenaRealloc(void* old, std::size_t size) {
  void* p = ArenaMalloc(size);
  if (p != nullptr && old != nullptr) {
    std::size_t oldSize = 0;
    std::memcpy(&oldSize, static_cast<unsigned char*>(old) - sizeof(std::size_t), sizeof oldSize);
    std::memcpy(p, old, oldSize < size ? oldSize : size);
  }
  return p;
}
void ArenaFree(void*) {}

#if defined(__x86_64__)
constexpr cs_arch kArch = CS_ARCH_X86;
constexpr cs_mode kMode = CS_MODE_64;
constexpr int kAddressDigits = 16;
#elif defined(__i386__)
constexpr cs_arch kArch = CS_ARCH_X86;
constexpr cs_mode kMode = CS_MODE_32;
constexpr int kAddressDigits = 8;
#elif defined(__aarch64__)
constexpr cs_arch kArch = CS_ARCH_ARM64;
constexpr cs_mode kMode = CS_MODE_ARM;
constexpr int kAddressDigits = 16;
#else
#define VELTRANO_NO_DISASSEMBLER 1
constexpr int kAddressDigits = 16;
#endif

// Adds "Computer code at error location:" and the instructions; false when
// none could be listed, also while Capstone is not loaded (the handler never
// loads it).
bool AddInstructionListing(FixedText& out, const std::uint8_t* code, std::size_t size, std::uint64_t address) {
#ifdef VELTRANO_NO_DISASSEMBLER
  (void)out, (void)code, (void)size, (void)address;
  return false;
#else
  const CapstoneApi* cs = PublishedDisassembler();
  if (size == 0 || cs == nullptr) return false;
  gArenaUsed = 0;
  cs_opt_mem mem{ArenaMalloc, ArenaCalloc, ArenaRealloc, ArenaFree, std::vsnprintf};
  if (cs->cs_option(0, CS_OPT_MEM, reinterpret_cast<std::size_t>(&mem)) != CS_ERR_OK) return false;
  csh handle = 0;
  if (cs->cs_open(kArch, kMode, &handle) != CS_ERR_OK) return false;
  cs_insn* insn = cs->cs_malloc(handle);
  int listed = 0;
  if (insn != nullptr) {
    const std::uint8_t* at = code;
    std::size_t left = size;
    std::uint64_t pc = address;
    while (listed < kListedInstructions && cs->cs_disasm_iter(handle, &at, &left, &pc, insn)) {
      if (listed == 0) out.Add("Computer code at error location:\r");
      out.AddHex(insn->address, kAddressDigits);
      out.Add("   ");
      out.AddUpper(insn->mnemonic);
      if (insn->op_str[0] != '\0') {
        out.Add(" ");
        out.AddUpper(insn->op_str);
      }
      out.Add("\r");
      ++listed;
    }
    cs->cs_free(insn, 1);
  }
  cs->cs_close(&handle);
  return listed > 0;
#endif
}

void ComposeMessage(FixedText& out, const std::uint8_t* code, std::size_t size, std::uint64_t address,
                    std::string_view programTitle) {
  out.Add("This is very unusual, if this occurs again then please restart your computer.\r\r");
  if (AddInstructionListing(out, code, size, address)) out.Add("\r");
  out.Add("Yes writes the texts that have not been sent yet to this computer and starts ");
  out.Add(programTitle);
  out.Add(" again.\r\r");
  out.Add("Do you want to try recover from this error?");
}

// ---- Installed state ---------------------------------------------------------------
RuntimeErrorServices gServices;
// The writer of the unsent texts, shared by the fault and the terminate
// handlers; kept apart from the services so that installing the handler
// does not forget it.
void (*gUnsentWorkSaver)() = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;
std::atomic<bool> gTerminating{false};
std::array<struct sigaction, kFaultSignals.size()> gPrevious{};
bool gInstalled = false;
pthread_t gWindowThread{};
std::atomic<bool> gHandling{false};
std::atomic<bool> gWindowThreadParked{false};
int gParkSignal = 0;

// The restart: the program file and its arguments, made before any fault.
std::string gProgramFile;
std::string gProgramTitle;
std::vector<std::string> gRestartArguments;
std::vector<char*> gRestartArgv;

char gTitle[256];
char gMessage[16384];
char gReportVariable[sizeof gTitle + sizeof gMessage + 64];
std::array<char*, 4096> gReportEnvironment{};
std::uint8_t gCode[kMaxCodeBytes];

// Copies what can be read of `size` bytes at `address`; the count copied.
std::size_t ReadOwnMemory(std::uint64_t address, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    iovec local{out + done, size - done};
    iovec remote{reinterpret_cast<void*>(address + done), size - done};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (n <= 0) {
      // A read across the end of a mapping: take the part before it.
      const std::uint64_t page = 4096;
      const std::uint64_t start = address + done;
      const std::size_t toBoundary = static_cast<std::size_t>(page - start % page);
      if (toBoundary >= size - done) break;
      local.iov_len = remote.iov_len = toBoundary;
      const ssize_t m = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
      if (m <= 0) break;
      done += static_cast<std::size_t>(m);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteAll(int fd, const char* text) {
  std::size_t size = std::strlen(text);
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Shows the message with a copy of the program started for it (the system
// message box, Yes and No, warning icon).
bool DefaultAsk(const char* title, const char* text) {
  FixedText variable{gReportVariable, sizeof gReportVariable};
  variable.Add(kReportVariable);
  variable.Add("=");
  variable.Add(title);
  variable.Add("\x1b");
  variable.Add(text);
  std::size_t count = 0;
  for (char** e = environ; e != nullptr && *e != nullptr && count + 2 < gReportEnvironment.size(); ++e)
    if (std::strncmp(*e, kReportVariable, std::strlen(kReportVariable)) != 0) gReportEnvironment[count++] = *e;
  gReportEnvironment[count++] = gReportVariable;
  gReportEnvironment[count] = nullptr;
  char* argv[] = {gRestartArgv.empty() ? const_cast<char*>("veltrano") : gRestartArgv[0], nullptr};
  const pid_t child = ::vfork();
  if (child == 0) {
    ::execve(gProgramFile.c_str(), argv, gReportEnvironment.data());
    ::_exit(127);
  }
  if (child < 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == plat::kAnswerYes;
}

void DefaultRestart() {
  ::execve(gProgramFile.c_str(), gRestartArgv.data(), environ);
  ::_exit(0);
}

void (*UnsentWorkSaver())() {
  return gServices.saveUnsentWork != nullptr ? gServices.saveUnsentWork : gUnsentWorkSaver;
}

void ParkHandler(int) {
  gWindowThreadParked = true;
  for (;;) ::pause();
}

std::uint64_t InstructionPointer(void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return uc->uc_mcontext.pc;
#else
  (void)uc;
  return 0;
#endif
}

std::uint64_t StackPointer(void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return uc->uc_mcontext.sp;
#else
  (void)uc;
  return 0;
#endif
}

void RestorePreviousHandlers() {
  if (!gInstalled) return;
  for (std::size_t i = 0; i < kFaultSignals.size(); ++i) ::sigaction(kFaultSignals[i], &gPrevious[i], nullptr);
  std::set_terminate(gPreviousTerminate);
  gInstalled = false;
}

// Stops the window thread when another thread calls (its data is about to be
// written).
void ParkWindowThread() {
  if (!pthread_equal(pthread_self(), gWindowThread) && gParkSignal != 0) {
    if (pthread_kill(gWindowThread, gParkSignal) == 0)
      for (int i = 0; i < 200 && !gWindowThreadParked; ++i) ::usleep(1000);
  }
}

// Writes the unsent texts once, in the process itself (std::terminate: no
// signal is being handled), the process ended when the writing hangs on a
// lock another thread left taken.
void SaveUnsentWork() {
  void (*save)() = UnsentWorkSaver();
  if (save == nullptr) return;
  ParkWindowThread();
  ::alarm(kSaveDeadlineSeconds);
  save();
  ::alarm(0);
}

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes the unsent texts after a fault. The writer allocates, builds texts
// and writes files, none of which is safe inside a signal: the fault may have
// struck inside the allocator or with any other lock taken. So it runs in a
// copy of the process (_Fork copies only this thread and runs no fork
// handlers, and is safe here), which this thread waits for only so long
// (waitpid, nanosleep and kill are safe here); a copy that has not finished
// by then is killed and the program starts again without it, with what the
// files already hold. A fault in the copy (a second fault: the handler is
// gone) ends the program the same way. Gives false when the copy ended by a
// signal other than the deadline's kill; `signal` is that signal.
bool SaveUnsentWorkAfterFault(int& signal) {
  signal = 0;
  void (*save)() = UnsentWorkSaver();
  if (save == nullptr) return true;
  ParkWindowThread();
  const pid_t copy = ::_Fork();
  if (copy == 0) {
    save();
    ::_exit(0);
  }
  if (copy < 0) return true;  // no copy: nothing can be written safely
  const int deadline =
      gServices.saveDeadlineMilliseconds > 0 ? gServices.saveDeadlineMilliseconds
                                                : static_cast<int>(kSaveDeadlineSeconds) * 1000;
  const std::int64_t end = MonotonicMilliseconds() + deadline;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(copy, &status, WNOHANG);
    if (ended == copy) break;
    if (ended < 0 && errno != EINTR) return true;
    if (MonotonicMilliseconds() >= end) {
      WriteAll(STDERR_FILENO, "The texts not yet sent could not be written in time.\n");
      ::kill(copy, SIGKILL);
      while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
      }
      return true;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
    return false;
  }
  return true;
}

// Ends the process by `signal` as the system would have (the handlers are
// gone by now).
[[noreturn]] void EndBySignal(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signal, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (gHandling.exchange(true)) {
    // Another thread's fault is being handled: this thread waits for the end.
    for (;;) ::pause();
  }
  RestorePreviousHandlers();

  const std::uint64_t ip = InstructionPointer(context);
  const std::uint64_t sp = StackPointer(context);
  const auto faultAddress = reinterpret_cast<std::uint64_t>(info->si_addr);
  const bool nearStack = (signal == SIGSEGV || signal == SIGBUS) && sp != 0 &&
                         (faultAddress > sp ? faultAddress - sp : sp - faultAddress) < kStackOverflowReach;
  const std::size_t codeSize = ip != 0 ? ReadOwnMemory(ip, gCode, sizeof gCode) : 0;

  FixedText title{gTitle, sizeof gTitle};
  title.Add("Error: ");
  title.Add(RuntimeErrorDescription(signal, info->si_code, nearStack));
  FixedText message{gMessage, sizeof gMessage};
  ComposeMessage(message, gCode, codeSize, ip, gProgramTitle);
  WriteAll(STDERR_FILENO, gTitle);
  WriteAll(STDERR_FILENO, "\n");

  const bool yes = (gServices.ask ? gServices.ask : DefaultAsk)(gTitle, gMessage);
  if (!yes) ::_exit(0);

  if (int failed = 0; !SaveUnsentWorkAfterFault(failed)) EndBySignal(failed);
  (gServices.restart ? gServices.restart : DefaultRestart)();
  ::_exit(0);
}

// Whatever reaches std::terminate (an exception that nothing caught, a
// destructor that threw): the unsent texts are written, then the handler
// that was there before ends the program as it would have.
[[noreturn]] void OnTerminate() {
  const std::terminate_handler previous = gPreviousTerminate;
  if (!gTerminating.exchange(true)) {
    // A fault or a second terminate while writing is left to the system.
    RestorePreviousHandlers();
    WriteAll(STDERR_FILENO, "The program must end: the texts not yet sent are written first.\n");
    SaveUnsentWork();
  }
  if (previous != nullptr && previous != OnTerminate) previous();
  std::abort();
}

}  // namespace

std::string_view RuntimeErrorDescription(int signal, int code, bool nearStackPointer) {
  switch (signal) {
    case SIGSEGV:
      return nearStackPointer ? "Stack overflow" : "Invalid memory access";
    case SIGBUS:
      if (nearStackPointer) return "Stack overflow";
      return code == BUS_ADRALN ? "Misaligned data access" : "Memory page error";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "Division by zero ";
        case FPE_INTOVF: return "Integer overflow";
        case FPE_FLTDIV: return "Division by zero (floating-point)";
        case FPE_FLTOVF: return "Floating-point overflow (exponent to great)";
        case FPE_FLTUND: return "Floating-point underflow (exponent too small)";
        case FPE_FLTRES: return "Inexact floating-point result";
        case FPE_FLTINV: return "Invalid floating-point operation";
        case FPE_FLTSUB: return "Array bounds exceeded";
        default: return "Unknown error code";
      }
    case SIGILL:
      return (code == ILL_PRVOPC || code == ILL_PRVREG) ? "Privileged instruction" : "Illegal instruction";
    case SIGTRAP:
      if (code == TRAP_TRACE) return "Single step trap";
      if (code == TRAP_BRKPT || code == SI_KERNEL) return "Debugger breakpoint reached";
      return "Unknown error code";
    default:
      return "Unknown error code";
  }
}

std::string RuntimeErrorMessage(std::span<const std::uint8_t> code, std::uint64_t address,
                                std::string_view programTitle) {
  LoadDisassembler();  // not the handler: loading is safe here
  std::vector<char> buffer(sizeof gMessage);
  FixedText out{buffer.data(), buffer.size()};
  ComposeMessage(out, code.data(), code.size(), address, programTitle);
  return std::string(buffer.data(), out.size);
}

void InstallRuntimeErrorHandler(const std::string& programFile, const std::vector<std::string>& arguments,
                                const RuntimeErrorServices& services) {
  RemoveRuntimeErrorHandler();
  // The saver set before the handler is installed stays unless one is given.
  gServices = services;
  gProgramFile = programFile;
  gRestartArguments = ParametersWithoutPassword(arguments, 1);
  gRestartArguments.insert(gRestartArguments.begin(), arguments.empty() ? programFile : arguments[0]);
  gRestartArgv.clear();
  for (std::string& a : gRestartArguments) gRestartArgv.push_back(a.data());
  gRestartArgv.push_back(nullptr);
  // The message names the brand started, as every window does.
  gProgramTitle = std::string(ModeForTitle(ProgramTitleFromPath(gRestartArguments[0])) == ProgramMode::kSecondBrand
                                  ? SecondBrandDetails().name
                                  : MainBrandDetails().name);
  gWindowThread = pthread_self();
  gHandling = false;
  gWindowThreadParked = false;

  // The window thread's alternative stack, kept for the whole run.
  static void* stack = nullptr;
  if (stack == nullptr) {
    stack = ::mmap(nullptr, kAlternativeStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) stack = nullptr;
  }
  if (stack != nullptr) {
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = kAlternativeStackSize;
    ::sigaltstack(&alt, nullptr);
  }

  gParkSignal = SIGRTMIN + 3;
  struct sigaction park {};
  park.sa_handler = ParkHandler;
  sigfillset(&park.sa_mask);
  ::sigaction(gParkSignal, &park, nullptr);

  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFaultSignals.size(); ++i) ::sigaction(kFaultSignals[i], &action, &gPrevious[i]);
  gTerminating = false;
  gPreviousTerminate = std::set_terminate(OnTerminate);
  gInstalled = true;
}

void RemoveRuntimeErrorHandler() { RestorePreviousHandlers(); }

void SetUnsentWorkSaver(void (*saveUnsentWork)()) { gUnsentWorkSaver = saveUnsentWork; }
bool UnsentWorkSaverSet() { return gUnsentWorkSaver != nullptr; }

bool RuntimeErrorReportRequested() { return std::getenv(kReportVariable) != nullptr; }

int RunRuntimeErrorReport(int& argc, char** argv) {
  const std::string value = std::getenv(kReportVariable) != nullptr ? std::getenv(kReportVariable) : "";
  const std::size_t separator = value.find('\x1b');
  const std::string title = value.substr(0, separator);
  const std::string text = separator == std::string::npos ? std::string() : value.substr(separator + 1);
  ::unsetenv(kReportVariable);
  plat::Application app(argc, argv);
  return plat::MessageRequester(title, text, plat::MessageFlag::kYesNo | plat::MessageFlag::kIconWarning);
}

}  // namespace mainwindow
