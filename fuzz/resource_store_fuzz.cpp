// libFuzzer target for the packed resource store reader: any bytes as a
// store (a store kept as a file may be damaged), its entries counted, named,
// found and unpacked (in place and copied out), and any bytes as a packed block.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/resource_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const core::PackedResourceStore store(data, size);
  const std::int32_t count = core::CountPackEntries(store);
  for (std::int32_t i = 1; i <= count && i <= 64; ++i) {
    const std::string name = core::PackEntryNameByIndex(store, i);
    (void)core::PackEntrySize(store, name);
    (void)core::LoadPackEntry(store, name);
    if (const auto copied = core::CopyStoredPackEntry(store, name)) (void)core::UnpackStoredEntry(*copied);
  }
  (void)core::LoadPackEntry(store, "Version");
  (void)core::FindPackEntry(store, "translate.txt");
  if (size > 0) (void)core::PackEntryStart(store, size - 1);

  std::vector<std::uint8_t> destination(1 << 16);
  (void)core::UnpackBlock(store, destination);
  return 0;
}
