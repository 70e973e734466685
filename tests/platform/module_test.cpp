// The HTTP client and printing live in modules opened on first use: from
// their files installed with the program (lib/veltrano beside the program's
// folder, or the program's folder), else from the copies the build packs
// into the program. A module file or bytes that are no module, or none at
// all, fail the request or the print job with a sentence naming the module,
// never the program; the packed modules are the built ones and load without
// any file beside the program, also where the system refuses memory files.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/temp_folder.h"
#include "platform/draw.h"
#include "platform/http_client.h"
#include "platform/http_module.h"
#include "platform/module.h"
#include "platform/print.h"
#include "platform/print_module.h"

#ifndef MFD_NOEXEC_SEAL
#define MFD_NOEXEC_SEAL 0x0008U
#endif

namespace {

namespace fs = std::filesystem;
using plat::detail::ModuleBytes;
using plat::detail::ModuleOrigin;

const unsigned char kNotAModule[] =
    "A page of text where a module should be: long enough to hold an ELF file's header, but no ELF file.";

ModuleBytes Bytes(const unsigned char* data, std::size_t size) { return ModuleBytes{data, size}; }
ModuleBytes Bytes(const std::string& bytes) {
  return Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string AsString(ModuleBytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size); }

ModuleBytes PackedHttp() { return plat::detail::EmbeddedHttpModule(); }

// The real HTTP module with its ELF header changed by `change`.
std::string WithHeader(void (*change)(Elf64_Ehdr&)) {
  std::string copy = AsString(PackedHttp());
  Elf64_Ehdr header{};
  std::memcpy(&header, copy.data(), sizeof header);
  change(header);
  std::memcpy(copy.data(), &header, sizeof header);
  return copy;
}

// Where the parts the loader maps end in the real HTTP module: whatever
// follows (the symbol table, debug information) is not loaded.
std::size_t LoadedEnd() {
  const std::string bytes = AsString(PackedHttp());
  Elf64_Ehdr header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  std::size_t end = 0;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr part{};
    std::memcpy(&part, bytes.data() + header.e_phoff + i * sizeof part, sizeof part);
    if (part.p_type == PT_LOAD) end = std::max<std::size_t>(end, part.p_offset + part.p_filesz);
  }
  return end;
}

// The real HTTP module made for another processor: whole, but refused by the
// loader.
const std::string& ForAnotherMachine() {
  static const std::string bytes = WithHeader([](Elf64_Ehdr& header) { header.e_machine = EM_AARCH64; });
  return bytes;
}

// The real HTTP module with its header broken: no ELF file any more.
const std::string& WithBrokenHeader() {
  static const std::string bytes = WithHeader([](Elf64_Ehdr& header) { header.e_ident[EI_MAG1] = 'X'; });
  return bytes;
}

// The real HTTP module whose program headers are said to lie beyond its end.
const std::string& WithHeadersPastItsEnd() {
  static const std::string bytes =
      WithHeader([](Elf64_Ehdr& header) { header.e_phoff = PackedHttp().size - sizeof(Elf64_Phdr); });
  return bytes;
}

// The real HTTP module cut in the middle of what the loader maps, in every
// build type (a module with debug information still holds every loaded part
// in its first half).
const std::string& CutWithinItsLoadedParts() {
  static const std::string bytes = AsString(PackedHttp()).substr(0, LoadedEnd() / 2);
  return bytes;
}

// The cases of bytes that are no module, with what the sentence then says.
struct BrokenModule {
  const char* what;
  ModuleBytes bytes;
  const char* says;
};

std::vector<BrokenModule> BrokenModules() {
  return {{"no bytes", ModuleBytes{}, "is missing: it is neither installed with the program nor packed into it."},
          {"not a module", Bytes(kNotAModule, sizeof kNotAModule),
           "cannot be loaded: the file is not a shared library of this system."},
          {"the real one with its header broken", Bytes(WithBrokenHeader()),
           "cannot be loaded: the file is not a shared library of this system."},
          {"the first bytes of the real one", Bytes(PackedHttp().data, 16), "cannot be loaded: the file is too short."},
          {"the real one cut within its loaded parts", Bytes(CutWithinItsLoadedParts()),
           "cannot be loaded: the file is cut off."},
          {"the real one with its program headers past its end", Bytes(WithHeadersPastItsEnd()),
           "cannot be loaded: the file is cut off."},
          {"the real one for another machine", Bytes(ForAnotherMachine()), "cannot be loaded: "}};
}

// Loads the modules from `origin` while it lives.
class ModulesFrom {
 public:
  explicit ModulesFrom(const ModuleOrigin* origin) {
    plat::detail::UseHttpModuleOriginForTesting(origin);
    plat::detail::UsePrintModuleOriginForTesting(origin);
  }
  ~ModulesFrom() {
    plat::detail::UseHttpModuleOriginForTesting(nullptr);
    plat::detail::UsePrintModuleOriginForTesting(nullptr);
  }
};

plat::HttpRequest ClosedPortRequest() {
  plat::HttpRequest request;
  request.url = "http://127.0.0.1:9/version";
  return request;
}

// The request fails as only a loaded module fails it: the closed port
// refuses the connection.
void ExpectTheHttpModuleServes() {
  const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
  EXPECT_EQ(response.outcome, plat::HttpOutcome::kFailed) << response.errorText;
  EXPECT_TRUE(response.notSent);
}

// The request is not sent; the sentence names the module and says `says`.
void ExpectTheRequestCannotStart(const std::string& says) {
  const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
  EXPECT_EQ(response.outcome, plat::HttpOutcome::kCannotStart);
  EXPECT_TRUE(response.notSent);
  EXPECT_EQ(response.errorText.rfind("The HTTP client cannot be started. The program's module libveltrano-http.so ", 0),
            0u)
      << response.errorText;
  EXPECT_NE(response.errorText.find(says), std::string::npos) << response.errorText;
}

TEST(Modules, BrokenHttpModuleBytesFailTheRequestBeforeItIsSent) {
  for (const BrokenModule& broken : BrokenModules()) {
    SCOPED_TRACE(broken.what);
    const ModuleOrigin origin{{}, broken.bytes};
    ModulesFrom modules(&origin);
    ExpectTheRequestCannotStart(broken.says);
  }
  // The real module answers once more.
  ExpectTheHttpModuleServes();
}

TEST(Modules, BrokenPrintModuleBytesMeanNoPrinterAndNoJob) {
  const std::string pdf = std::string(VELTRANO_BINARY_DIR) + "/platform_test_module.pdf";
  std::remove(pdf.c_str());
  plat::PrintSettings settings;
  settings.pdf_file = pdf;
  for (const BrokenModule& broken : BrokenModules()) {
    SCOPED_TRACE(broken.what);
    const ModuleOrigin origin{{}, broken.bytes};
    ModulesFrom modules(&origin);
    EXPECT_FALSE(plat::UsePrinter(settings));
    EXPECT_FALSE(plat::UseDefaultPrinter());
    EXPECT_TRUE(plat::PrinterNames().empty());
    EXPECT_EQ(plat::PrinterPageWidth(), 0);
    EXPECT_EQ(plat::PrinterResolution(), 0);
    // The dialog counts as answered, so that the job's start fails and says so.
    plat::SetPrintDialogAnswerer([](plat::PrintSettings&) { return true; });
    EXPECT_TRUE(plat::PrintRequester());
    plat::SetPrintDialogAnswerer(nullptr);
    EXPECT_FALSE(plat::StartPrinting("Summer"));
    EXPECT_FALSE(plat::IsPrinting());
    EXPECT_FALSE(plat::NewPrinterPage());
    EXPECT_FALSE(plat::StopPrinting());
    EXPECT_FALSE(plat::StartDrawing(plat::PrinterOutput()));
  }
  // The real module prints again.
  ASSERT_TRUE(plat::UsePrinter(settings));
  ASSERT_TRUE(plat::StartPrinting("Summer"));
  ASSERT_TRUE(plat::StartDrawing(plat::PrinterOutput()));
  plat::StopDrawing();
  EXPECT_TRUE(plat::StopPrinting());
  EXPECT_FALSE(plat::IsPrinting());
  std::remove(pdf.c_str());
}

struct PackedModule {
  const char* name;
  ModuleBytes bytes;
  const char* entry;
};

std::vector<PackedModule> PackedModules() {
  return {{plat::detail::kHttpModuleFile, plat::detail::EmbeddedHttpModule(), plat::detail::kHttpModuleEntry},
          {plat::detail::kPrintModuleFile, plat::detail::EmbeddedPrintModule(), plat::detail::kPrintModuleEntry}};
}

using EntryPoint = const void* (*)(const char*);

const void* TableOf(void* entry) { return reinterpret_cast<EntryPoint>(entry)(plat::detail::ModuleInterface()); }

// The file a module's function or table was loaded from.
std::string LoadedFrom(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

const fs::path kBuiltProgram = fs::path(VELTRANO_BINARY_DIR) / "src/veltrano";

// The built program finds the built modules where `cmake --install` puts
// them beside the installed one, and carries them as built: a module
// rebuilt is packed again.
TEST(Modules, TheProgramFindsAndCarriesTheBuiltModules) {
  EXPECT_EQ(plat::detail::ModuleFoldersOf("/opt/school/bin/veltrano"),
            (std::vector<std::string>{"/opt/school/lib/veltrano", "/opt/school/bin"}));
  EXPECT_TRUE(plat::detail::ModuleFoldersOf("veltrano").empty());
  const std::vector<std::string> folders = plat::detail::ModuleFoldersOf(kBuiltProgram.string());
  ASSERT_FALSE(folders.empty());
  for (const PackedModule& module : PackedModules()) {
    SCOPED_TRACE(module.name);
    const fs::path built = fs::path(folders.front()) / module.name;
    ASSERT_TRUE(fs::is_regular_file(built));
    const std::string packed = AsString(module.bytes);
    ASSERT_GT(packed.size(), 4u);
    EXPECT_EQ(packed.substr(0, 4), "\x7f" "ELF");
    EXPECT_TRUE(packed == core_test::ReadBytes(built)) << "the packed module differs from " << built;
  }
  // This test program lies elsewhere: it looks beside itself and has only
  // the packed modules.
  const std::vector<std::string> own = plat::detail::ProgramModuleFolders();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(fs::path(own[1]), fs::canonical("/proc/self/exe").parent_path());
}

// A module installed with the program is opened from its file, in
// lib/veltrano beside the program's folder or else beside the program; the
// request and the print job then need no packed bytes.
TEST(Modules, AnInstalledModuleIsOpenedFromItsFile) {
  for (const char* where : {"lib/veltrano", "bin"}) {
    SCOPED_TRACE(where);
    core_test::TempFolder install;
    fs::create_directories(install / "bin");
    fs::create_directories(install / where);
    for (const PackedModule& module : PackedModules()) {
      fs::copy_file(fs::path(VELTRANO_BINARY_DIR) / "lib/veltrano" / module.name, install / where / module.name);
    }
    const ModuleOrigin installed{plat::detail::ModuleFoldersOf((install / "bin/veltrano").string()), {}};
    for (const PackedModule& module : PackedModules()) {
      SCOPED_TRACE(module.name);
      std::string error;
      const void* table = plat::detail::OpenModuleTable(module.name, installed, module.entry, TableOf, error);
      ASSERT_NE(table, nullptr) << error;
      EXPECT_EQ(fs::path(LoadedFrom(table)), install / where / module.name);
    }
    ModulesFrom modules(&installed);
    ExpectTheHttpModuleServes();
    plat::PrintSettings settings;
    settings.pdf_file = (install / "printed.pdf").string();
    EXPECT_TRUE(plat::UsePrinter(settings));
    EXPECT_GT(plat::PrinterResolution(), 0);
  }
}

// An installed module file that is missing or does not serve this program
// (broken, or left by another version) is passed over for the packed
// module; without one the request fails with a sentence saying why.
TEST(Modules, AMissingOrBrokenInstalledModuleFallsBackToThePackedOneOrFailsTheRequest) {
  const std::string printModule = core_test::ReadBytes(fs::path(VELTRANO_BINARY_DIR) / "lib/veltrano" /
                                                       plat::detail::kPrintModuleFile);
  struct InstalledFile {
    const char* what;
    std::string bytes;  // "-": none; "/": a folder of that name
    std::string says;
  };
  const std::vector<InstalledFile> files = {
      {"no file", "-", "is missing: it is neither installed with the program nor packed into it."},
      {"an empty file", "", "cannot be loaded: the file is too short."},
      {"a folder", "/", "is not a file."},
      {"not a module", AsString(Bytes(kNotAModule, sizeof kNotAModule)),
       "cannot be loaded: the file is not a shared library of this system."},
      {"the real one with its header broken", WithBrokenHeader(),
       "cannot be loaded: the file is not a shared library of this system."},
      {"the real one cut within its loaded parts", CutWithinItsLoadedParts(), "cannot be loaded: the file is cut off."},
      {"the real one for another machine", ForAnotherMachine(), "cannot be loaded: "},
      {"another module", printModule, "has no entry point veltrano_http_module."}};
  for (const InstalledFile& file : files) {
    SCOPED_TRACE(file.what);
    core_test::TempFolder install;
    fs::create_directories(install / "lib/veltrano");
    const fs::path path = install / "lib/veltrano" / plat::detail::kHttpModuleFile;
    if (file.bytes == "/") {
      fs::create_directories(path);
    } else if (file.bytes != "-") {
      core_test::WriteBytes(path, file.bytes);
    }
    const std::vector<std::string> folders = plat::detail::ModuleFoldersOf((install / "bin/veltrano").string());
    {
      const ModuleOrigin alone{folders, {}};
      ModulesFrom modules(&alone);
      ExpectTheRequestCannotStart(file.says);
    }
    const ModuleOrigin withPacked{folders, PackedHttp()};
    std::string error;
    const void* table = plat::detail::OpenModuleTable(plat::detail::kHttpModuleFile, withPacked,
                                                      plat::detail::kHttpModuleEntry, TableOf, error);
    ASSERT_NE(table, nullptr) << error;
    EXPECT_NE(fs::path(LoadedFrom(table)), path);
    ModulesFrom modules(&withPacked);
    ExpectTheHttpModuleServes();
  }
}

// Each module opened from the packed bytes is itself, however many were opened
// before it (the loader knows an opened library by the name it was opened
// with, and a memory file's name is its descriptor's), and serves only the
// interface it was built with.
TEST(Modules, EachPackedModuleOpensAsItselfAndServesOnlyItsInterface) {
  for (int round = 0; round < 2; ++round) {
    for (const PackedModule& module : PackedModules()) {
      SCOPED_TRACE(module.name);
      std::string error;
      const auto entry =
          reinterpret_cast<EntryPoint>(plat::detail::OpenModuleEntry(module.name, module.bytes, module.entry, error));
      ASSERT_NE(entry, nullptr) << error;
      EXPECT_NE(entry(plat::detail::ModuleInterface()), nullptr);
      EXPECT_EQ(entry("another interface"), nullptr);
      EXPECT_EQ(LoadedFrom(reinterpret_cast<void*>(entry)).rfind("/proc/self/fd/", 0), 0u)
          << LoadedFrom(reinterpret_cast<void*>(entry));
    }
  }
}

// Where the system has no memory file, or one the loader may not map for
// running (vm.memfd_noexec), the module is written to an owner-only temporary
// file that is gone as soon as the module is open, or failed to open.
int RefuseMemoryFile(const char*, unsigned) {
  errno = EACCES;
  return -1;
}
// A memory file as vm.memfd_noexec=1 makes it when the program does not ask
// for a runnable one (the kernel's own, where it knows the seal).
int SealedMemoryFile(const char* name, unsigned flags) { return ::memfd_create(name, flags | MFD_NOEXEC_SEAL); }
// A memory file the loader finds nothing in.
int MemoryFileTheLoaderCannotOpen(const char*, unsigned) { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }

class MemoryFilesMadeBy {
 public:
  explicit MemoryFilesMadeBy(int (*make)(const char*, unsigned)) { plat::detail::SetMemoryFileMakerForTesting(make); }
  ~MemoryFilesMadeBy() { plat::detail::SetMemoryFileMakerForTesting(nullptr); }
};

TEST(Modules, WhereMemoryFilesFailThePackedModulesLoadFromATemporaryFile) {
  const std::pair<const char*, int (*)(const char*, unsigned)> systems[] = {
      {"memory files refused", RefuseMemoryFile},
      {"memory files sealed against running", SealedMemoryFile},
      {"memory files the loader cannot open", MemoryFileTheLoaderCannotOpen}};
  for (const auto& [what, make] : systems) {
    SCOPED_TRACE(what);
    MemoryFilesMadeBy memoryFiles(make);
    for (const PackedModule& module : PackedModules()) {
      SCOPED_TRACE(module.name);
      std::string error;
      void* entry = plat::detail::OpenModuleEntry(module.name, module.bytes, module.entry, error);
      ASSERT_NE(entry, nullptr) << error;
      EXPECT_NE(TableOf(entry), nullptr);
      const fs::path file = LoadedFrom(entry);
      if (make != SealedMemoryFile) {
        EXPECT_NE(file.string().rfind("/proc/self/fd/", 0), 0u) << file;
        EXPECT_EQ(file.parent_path().filename().string().rfind("veltrano-module-", 0), 0u) << file;
        EXPECT_FALSE(fs::exists(file.parent_path())) << file;
      }
    }
    const ModuleOrigin packed{{}, PackedHttp()};
    ModulesFrom modules(&packed);
    ExpectTheHttpModuleServes();
  }
}

TEST(Modules, TheTemporaryFileFallbackLeavesNothingBehind) {
  core_test::TempFolder folder;
  for (const PackedModule& module : PackedModules()) {
    SCOPED_TRACE(module.name);
    std::string error;
    const auto entry = reinterpret_cast<EntryPoint>(plat::detail::OpenModuleEntryFromTemporaryFile(
        folder.path().string(), module.name, module.bytes, module.entry, error));
    ASSERT_NE(entry, nullptr) << error;
    EXPECT_NE(entry(plat::detail::ModuleInterface()), nullptr);
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
  for (const BrokenModule& broken : BrokenModules()) {
    SCOPED_TRACE(broken.what);
    std::string error;
    EXPECT_EQ(plat::detail::OpenModuleEntryFromTemporaryFile(folder.path().string(), plat::detail::kHttpModuleFile,
                                                             broken.bytes, plat::detail::kHttpModuleEntry, error),
              nullptr);
    EXPECT_NE(error.find(broken.says), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
  std::string error;
  EXPECT_EQ(plat::detail::OpenModuleEntryFromTemporaryFile((folder / "none").string(), plat::detail::kHttpModuleFile,
                                                           PackedHttp(), plat::detail::kHttpModuleEntry, error),
            nullptr);
  EXPECT_NE(error.find("The program's module libveltrano-http.so cannot be loaded: no temporary file in "),
            std::string::npos)
      << error;
}

}  // namespace
