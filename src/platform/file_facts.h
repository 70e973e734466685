// What tells that a file changed since it was last read: its identity, size
// and modification time. Header-only, so that the loadable modules (which
// link no library of ours) share it with the program.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

struct FileFacts {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileFacts&) const = default;
};

// The facts of the file at `path`; none when it cannot be seen.
inline std::optional<FileFacts> FactsOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileFacts{info.st_dev, info.st_ino, info.st_size,
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace plat
