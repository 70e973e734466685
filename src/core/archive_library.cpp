/*
 * Fills a table of libarchive functions by name from the shared library, and keeps one table for
 * the process in a function-local static.
 */
#include "core/archive_library.h"

namespace core {

bool LoadArchiveLibrary(const char* soname, ArchiveApi& api, std::string& error) {
  return LoadSharedLibrary(soname, error, [&api](const SharedLibraryResolver& resolve) {
    // The closing true completes the expression the two lists expand to.
    return VELTRANO_ARCHIVE_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION)
        VELTRANO_ARCHIVE_READ_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION) true;
  });
}

const ArchiveApi* Archive(std::string* error) {
  static LibraryOnFirstUse<ArchiveApi> library("libarchive.so.13", LoadArchiveLibrary);
  return library.Get(error);
}

}  // namespace core
