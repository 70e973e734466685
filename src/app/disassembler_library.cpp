/*
 * Loads the Capstone function table once and hands it on through one atomic pointer, so readers
 * take no lock. The table is filled and published by a background worker or by a direct caller of
 * LoadDisassembler; until then readers get null.
 */
#include "app/disassembler_library.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace mainwindow {

namespace {

std::atomic<const CapstoneApi*> gPublished{nullptr};

// The worker, joined when the program ends.
struct LoadingThread {
  std::mutex lock;
  std::thread worker;
  ~LoadingThread() {
    if (worker.joinable()) worker.join();
  }
};

}  // namespace

bool LoadCapstoneLibrary(const char* soname, CapstoneApi& api, std::string& error) {
  return core::LoadSharedLibrary(soname, error, [&api](const core::SharedLibraryResolver& resolve) {
    return VELTRANO_CAPSTONE_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION) true;
  });
}

const CapstoneApi* LoadDisassembler(std::string* error) {
  static core::LibraryOnFirstUse<CapstoneApi> library("libcapstone.so.4", LoadCapstoneLibrary);
  const CapstoneApi* api = library.Get(error);
  // Release here pairs with the acquire in PublishedDisassembler: a thread that sees the pointer
  // also sees what was written before it.
  if (api != nullptr) gPublished.store(api, std::memory_order_release);
  return api;
}

void LoadDisassemblerInBackground() {
  static LoadingThread loading;
  std::lock_guard guard(loading.lock);
  if (PublishedDisassembler() != nullptr) return;
  // Assigning to a std::thread that is still joinable would end the program.
  if (loading.worker.joinable()) loading.worker.join();  // an earlier one, done or nearly
  loading.worker = std::thread([] { LoadDisassembler(); });
}

const CapstoneApi* PublishedDisassembler() { return gPublished.load(std::memory_order_acquire); }

void WithdrawDisassemblerForTesting() { gPublished.store(nullptr, std::memory_order_release); }

}  // namespace mainwindow
