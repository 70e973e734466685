// The HTTP client and printing live in modules opened on first use. A
// module that cannot be loaded fails the request or the print job with a
// sentence naming it, never the program; the real modules are found by the
// test program's own search path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/draw.h"
#include "platform/http_client.h"
#include "platform/http_module.h"
#include "platform/module.h"
#include "platform/print.h"
#include "platform/print_module.h"

namespace {

constexpr const char* kMissingModule = "libveltrano-no-such-module.so";

// Loads the modules from a file that does not exist while it lives.
class MissingModules {
 public:
  MissingModules() {
    plat::detail::UseHttpModuleFileForTesting(kMissingModule);
    plat::detail::UsePrintModuleFileForTesting(kMissingModule);
  }
  ~MissingModules() {
    plat::detail::UseHttpModuleFileForTesting(nullptr);
    plat::detail::UsePrintModuleFileForTesting(nullptr);
  }
};

plat::HttpRequest ClosedPortRequest() {
  plat::HttpRequest request;
  request.url = "http://127.0.0.1:9/version";
  return request;
}

TEST(Modules, AMissingHttpModuleFailsTheRequestBeforeItIsSent) {
  {
    MissingModules missing;
    const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
    EXPECT_EQ(response.outcome, plat::HttpOutcome::kCannotStart);
    EXPECT_TRUE(response.notSent);
    EXPECT_NE(response.errorText.find(kMissingModule), std::string::npos) << response.errorText;
  }
  // The real module answers once more: the closed port refuses the connection.
  const plat::HttpResponse response = plat::PerformHttp(ClosedPortRequest());
  EXPECT_EQ(response.outcome, plat::HttpOutcome::kFailed) << response.errorText;
  EXPECT_TRUE(response.notSent);
}

TEST(Modules, AMissingPrintModuleMeansNoPrinterAndNoJob) {
  const std::string pdf = std::string(VELTRANO_BINARY_DIR) + "/platform_test_module.pdf";
  std::remove(pdf.c_str());
  plat::PrintSettings settings;
  settings.pdf_file = pdf;
  {
    MissingModules missing;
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

TEST(Modules, AModuleServesOnlyTheInterfaceItWasBuiltWith) {
  for (const auto& [file, entryName] : {std::pair{plat::detail::kHttpModuleFile, plat::detail::kHttpModuleEntry},
                                        std::pair{plat::detail::kPrintModuleFile, plat::detail::kPrintModuleEntry}}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(VELTRANO_BINARY_DIR) + "/lib/veltrano/" + file;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using EntryPoint = const void* (*)(const char*);
    const auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, entryName));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry(plat::detail::ModuleInterface()), nullptr);
    EXPECT_EQ(entry("another interface"), nullptr);
    ::dlclose(handle);
  }
}

}  // namespace
