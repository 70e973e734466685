// libFuzzer target for the preference file reader ("personal.txt",
// "proxy.txt", "local.txt", the offline paragraph files ...): any bytes as
// a file, read, walked, and written back; what it writes must read back to
// the same document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/prefs_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  core::PrefsFile file = core::PrefsFile::Parse(bytes);
  for (const core::PrefsGroup& group : file.NamedGroups()) {
    for (const auto& [key, value] : group.Entries()) {
      (void)group.Number(key);
      (void)group.Number64(key);
      (void)file.Text(group.Name(), key);
    }
  }
  (void)file.Number("Settings", "AutoSave", 60);
  const std::string written = file.Serialise(true);
  if (core::PrefsFile::Parse(written).Serialise(true) != written) __builtin_trap();
  file.SetText("Settings", "Fuzz", bytes.substr(0, 64));
  file.RemoveGroup("Searches");
  (void)file.Serialise(false);
  return 0;
}
