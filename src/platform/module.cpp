#include "platform/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace plat::detail {

namespace {

// How often a file is given another name before its module counts as not
// loadable; one more is needed only in the cases NameTaken describes.
constexpr int kNameTries = 16;

bool WriteAll(int fd, ModuleBytes bytes) {
  std::size_t done = 0;
  while (done < bytes.size) {
    const ssize_t written = ::write(fd, bytes.data + done, bytes.size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// True when the bytes hold every part of the file the loader maps: it maps
// a cut-off file's parts from beyond its end and ends the process when they
// are touched, rather than reporting it. Anything else wrong the loader
// reports itself.
bool Whole(ModuleBytes bytes, std::string& why) {
  ElfW(Ehdr) header{};
  if (bytes.size < sizeof header) {
    why = "the file is too short";
    return false;
  }
  std::memcpy(&header, bytes.data, sizeof header);
  constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    why = "the file is not a shared library of this system";
    return false;
  }
  if (header.e_phoff > bytes.size || header.e_phnum > (bytes.size - header.e_phoff) / sizeof(ElfW(Phdr))) {
    why = "the file is cut off";
    return false;
  }
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) part{};
    std::memcpy(&part, bytes.data + header.e_phoff + i * sizeof part, sizeof part);
    if (part.p_type == PT_LOAD && (part.p_offset > bytes.size || part.p_filesz > bytes.size - part.p_offset)) {
      why = "the file is cut off";
      return false;
    }
  }
  return true;
}

std::string LoaderError() {
  const char* why = ::dlerror();
  return why != nullptr ? why : "unknown reason";
}

// The dynamic loader knows a library it loaded by the name it was opened
// with and answers a later open of the same name with that library, without
// looking at the file. A memory file is opened by its descriptor's name,
// which a later descriptor reuses once the earlier one is closed (and a
// removed temporary file's name can come round again): true when `path`
// names a library that is loaded already.
bool NameTaken(const std::string& path) {
  void* loaded = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (loaded == nullptr) {
    ::dlerror();
    return false;
  }
  ::dlclose(loaded);
  return true;
}

// Loads the module from an anonymous memory file. Null with `why` empty when
// the system offers no memory file or no /proc to open it by; null with `why`
// set when the bytes are not a module that loads.
void* OpenFromMemoryFile(const char* name, ModuleBytes bytes, std::string& why) {
  int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!WriteAll(fd, bytes)) {
    ::close(fd);
    return nullptr;
  }
  std::string path;
  for (int tries = 0;; ++tries) {
    path = "/proc/self/fd/" + std::to_string(fd);
    if (::access(path.c_str(), R_OK) != 0 || tries == kNameTries) {
      ::close(fd);
      return nullptr;
    }
    if (!NameTaken(path)) break;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, fd + 1);
    ::close(fd);
    if (moved < 0) return nullptr;
    fd = moved;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) why = LoaderError();
  ::close(fd);
  return handle;
}

// Loads the module from a file in a folder of its own below `folder`, both
// the program user's only; the file and the folder are removed as soon as
// the module is open (or failed to open).
void* OpenFromTemporaryFile(const std::string& folder, ModuleBytes bytes, std::string& why) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string own = folder + "/veltrano-module-XXXXXX";
    if (::mkdtemp(own.data()) == nullptr) {
      why = "no temporary file in " + folder + " (" + std::strerror(errno) + ")";
      return nullptr;
    }
    std::string path = own + "/module-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      why = "no temporary file in " + folder + " (" + std::strerror(errno) + ")";
      ::rmdir(own.c_str());
      return nullptr;
    }
    void* handle = nullptr;
    bool taken = false;
    if (!WriteAll(fd, bytes)) {
      why = "the temporary file cannot be written (" + std::string(std::strerror(errno)) + ")";
    } else if (!(taken = NameTaken(path))) {
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) why = LoaderError();
    }
    ::close(fd);
    ::unlink(path.c_str());
    ::rmdir(own.c_str());
    if (!taken) return handle;
  }
  why = "no unused temporary file name";
  return nullptr;
}

std::string CannotBeLoaded(const char* name, const std::string& why) {
  return "The program's module " + std::string(name) + " cannot be loaded: " + why + ".";
}

void* EntryOf(void* handle, const char* name, const char* entry, std::string& error) {
  void* function = ::dlsym(handle, entry);
  if (function == nullptr) {
    error = "The program's module " + std::string(name) + " has no entry point " + entry + ".";
    ::dlclose(handle);
  }
  return function;
}

// True when the bytes can be handed to the loader; else `error` says why not.
bool Loadable(const char* name, ModuleBytes bytes, std::string& error) {
  if (bytes.data == nullptr || bytes.size == 0) {
    error = "The program's module " + std::string(name) + " is missing from the program file.";
    return false;
  }
  std::string why;
  if (Whole(bytes, why)) return true;
  error = CannotBeLoaded(name, why);
  return false;
}

}  // namespace

void* OpenModuleEntry(const char* name, ModuleBytes bytes, const char* entry, std::string& error) {
  if (!Loadable(name, bytes, error)) return nullptr;
  std::string why;
  void* handle = OpenFromMemoryFile(name, bytes, why);
  if (handle == nullptr && why.empty()) {
    return OpenModuleEntryFromTemporaryFile(UserFolder(UserFolderKind::kTemp), name, bytes, entry, error);
  }
  if (handle == nullptr) {
    error = CannotBeLoaded(name, why);
    return nullptr;
  }
  return EntryOf(handle, name, entry, error);
}

void* OpenModuleEntryFromTemporaryFile(const std::string& folder, const char* name, ModuleBytes bytes,
                                       const char* entry, std::string& error) {
  if (!Loadable(name, bytes, error)) return nullptr;
  std::string why;
  void* handle = OpenFromTemporaryFile(folder, bytes, why);
  if (handle == nullptr) {
    error = CannotBeLoaded(name, why);
    return nullptr;
  }
  return EntryOf(handle, name, entry, error);
}

const char* ModuleInterface() { return VELTRANO_MODULE_INTERFACE; }

std::string ModuleWithoutTable(const char* name) {
  return "The program's module " + std::string(name) + " was built for another version of the program.";
}

}  // namespace plat::detail
