#pragma once
// libarchive, loaded when the first archive is written (the support backup)
// or read (a GDPR data file) rather than when the program starts.

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "core/shared_library.h"

namespace core {

#define VELTRANO_ARCHIVE_FUNCTIONS(X)                                                                    \
  X(archive_write_new) X(archive_write_set_format_zip) X(archive_write_set_options) X(archive_write_open_fd) \
  X(archive_write_header)                                                                              \
  X(archive_write_data) X(archive_write_close) X(archive_write_free) X(archive_entry_new)               \
  X(archive_entry_set_pathname) X(archive_entry_set_filetype) X(archive_entry_set_perm)                 \
  X(archive_entry_set_size) X(archive_entry_set_mtime) X(archive_entry_free)

// The reading side: archives are read into memory, never extracted to disk.
#define VELTRANO_ARCHIVE_READ_FUNCTIONS(X)                                                               \
  X(archive_read_new) X(archive_read_support_format_zip_seekable)                                      \
  X(archive_read_support_format_zip_streamable) X(archive_read_open_filename)                           \
  X(archive_read_open_memory) X(archive_read_next_header) X(archive_read_data) X(archive_read_data_skip) \
  X(archive_read_free) X(archive_entry_pathname) X(archive_error_string)

// The functions of libarchive that the program calls.
struct ArchiveApi {
  VELTRANO_ARCHIVE_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION)
  VELTRANO_ARCHIVE_READ_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION)
};

// libarchive's functions, the library loaded on the first call (from any
// thread). Null when it cannot be loaded; `error`, when given, then says why.
const ArchiveApi* Archive(std::string* error = nullptr);

// Loads the library `soname` into `api`: the loader behind Archive(), open
// to the tests with a name of their own.
bool LoadArchiveLibrary(const char* soname, ArchiveApi& api, std::string& error);

}  // namespace core
