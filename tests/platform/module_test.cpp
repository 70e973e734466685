// The HTTP client and printing live in modules that the build packs into the
// program and that are opened from there on first use. Bytes that are no
// module, or none at all, fail the request or the print job with a sentence
// naming the module, never the program; the packed modules are the built
// ones and load without any file beside the program.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

namespace {

namespace fs = std::filesystem;
using plat::detail::ModuleBytes;

const unsigned char kNotAModule[] =
    "A page of text where a module should be: long enough to hold an ELF file's header, but no ELF file.";

ModuleBytes Bytes(const unsigned char* data, std::size_t size) { return ModuleBytes{data, size}; }

// The real HTTP module made for another processor: whole, but refused by the
// loader.
ModuleBytes ForAnotherMachine() {
  static const std::string bytes = [] {
    const ModuleBytes real = plat::detail::EmbeddedHttpModule();
    std::string copy(reinterpret_cast<const char*>(real.data), real.size);
    Elf64_Ehdr header{};
    std::memcpy(&header, copy.data(), sizeof header);
    header.e_machine = EM_AARCH64;
    std::memcpy(copy.data(), &header, sizeof header);
    return copy;
  }();
  return Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The cases of bytes that are no module, with what the sentence then says.
struct BrokenModule {
  const char* what;
  ModuleBytes bytes;
  const char* says;
};

std::vector<BrokenModule> BrokenModules() {
  return {{"no bytes", ModuleBytes{}, "is missing from the program file."},
          {"not a module", Bytes(kNotAModule, sizeof kNotAModule), "cannot be loaded: the file is not a shared library of this system."},
          {"the first bytes of the real one", Bytes(plat::detail::EmbeddedHttpModule().data, 16),
           "cannot be loaded: the file is too short."},
          {"the first half of the real one",
           Bytes(plat::detail::EmbeddedHttpModule().data, plat::detail::EmbeddedHttpModule().size / 2),
           "cannot be loaded: the file is cut off."},
          {"the real one for another machine", ForAnotherMachine(), "cannot be loaded: "}};
}

// Loads the modules from `bytes` while it lives.
class ModulesFrom {
 public:
  explicit ModulesFrom(const ModuleBytes* bytes) {
    plat::detail::UseHttpModuleBytesForTesting(bytes);
    plat::detail::UsePrintModuleBytesForTesting(bytes);
  }
  ~ModulesFrom() {
    plat::detail::UseHttpModuleBytesForTesting(nullptr);
    plat::detail::UsePrintModuleBytesForTesting(nullptr);
  }
};

plat::HttpRequest ClosedPortRequest() {
  plat::HttpRequest request;
  request.url = "http://127.0.0.1:9/version";
  return request;
}

std::string FileBytes(const fs::path& path) { return core_test::ReadBytes(path); }

std::string AsString(ModuleBytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size); }

TEST(Modules, BrokenHttpModuleBytesFailTheRequestBeforeItIsSent) {
  for (const BrokenModule& broken : BrokenModules()) {
    SCOPED_TRACE(broken.what);
    ModulesFrom modules(&broken.bytes);
    const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
    EXPECT_EQ(response.outcome, plat::HttpOutcome::kCannotStart);
    EXPECT_TRUE(response.notSent);
    EXPECT_NE(response.errorText.find(std::string("The program's module libveltrano-http.so ") + broken.says),
              std::string::npos)
        << response.errorText;
  }
  // The real module answers once more: the closed port refuses the connection.
  const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
  EXPECT_EQ(response.outcome, plat::HttpOutcome::kFailed) << response.errorText;
  EXPECT_TRUE(response.notSent);
}

TEST(Modules, BrokenPrintModuleBytesMeanNoPrinterAndNoJob) {
  const std::string pdf = std::string(VELTRANO_BINARY_DIR) + "/platform_test_module.pdf";
  std::remove(pdf.c_str());
  plat::PrintSettings settings;
  settings.pdf_file = pdf;
  for (const BrokenModule& broken : BrokenModules()) {
    SCOPED_TRACE(broken.what);
    ModulesFrom modules(&broken.bytes);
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

// The program carries the modules as built: a module rebuilt is packed again.
TEST(Modules, TheProgramCarriesTheBuiltModules) {
  for (const PackedModule& module : PackedModules()) {
    SCOPED_TRACE(module.name);
    const std::string packed = AsString(module.bytes);
    ASSERT_GT(packed.size(), 4u);
    EXPECT_EQ(packed.substr(0, 4), "\x7f" "ELF");
    const fs::path built = fs::path(VELTRANO_BINARY_DIR) / "src/platform/modules" / module.name;
    EXPECT_TRUE(packed == FileBytes(built)) << "the packed module differs from " << built;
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
      Dl_info info{};
      ASSERT_NE(::dladdr(reinterpret_cast<void*>(entry), &info), 0);
      EXPECT_EQ(std::string(info.dli_fname).rfind("/proc/self/fd/", 0), 0u) << info.dli_fname;
    }
  }
}

// Where the system has no memory file, the module is written to an owner-only
// temporary file that is gone as soon as the module is open, or failed to open.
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
                                                           plat::detail::EmbeddedHttpModule(),
                                                           plat::detail::kHttpModuleEntry, error),
            nullptr);
  EXPECT_NE(error.find("The program's module libveltrano-http.so cannot be loaded: no temporary file in "),
            std::string::npos)
      << error;
}

}  // namespace
