#include "app/self_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <new>
#include <thread>

#include "app/brand.h"
#include "app/data_folder_choice.h"
#include "core/unicode_text.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "server/update_check.h"

namespace fs = std::filesystem;

namespace mainwindow {

namespace {

// The installed program as the target names it: the file itself, never
// what a link names; a regular file of at least one byte, owned by this user
// and executable by its owner, whose own name is a brand's name, in the
// folder the target names. Gives the file to replace, or an empty path.
fs::path ProgramFileToReplace(const fs::path& target) {
  std::error_code ec;
  if (!target.has_filename()) return {};
  const ProgramMode mode = ModeForTitle(ProgramTitleFromPath(target.filename().string()));
  if (mode != ProgramMode::kMainBrand && mode != ProgramMode::kSecondBrand) return {};
  const fs::path folder = fs::canonical(fs::absolute(target, ec).parent_path(), ec);
  if (ec) return {};
  const fs::path file = folder / target.filename();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 1 || (st.st_mode & S_IXUSR) == 0 ||
      st.st_uid != ::geteuid()) {
    return {};
  }
  return file;
}

// Removes the private folder the download of the update made, once this
// program (the file in it) has done its work; any other folder stays.
void RemoveDownloadFolder(const fs::path& ownFile) {
  const fs::path folder = ownFile.parent_path();
  if (!folder.filename().string().starts_with(server::kUpdateFolderPrefix)) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Writes the bytes as `file` through a new private file in the same folder
// that is renamed over it; the mode of the file it replaces is kept.
bool ReplaceFileWith(const fs::path& file, const std::vector<char>& bytes) {
  mode_t mode = 0755;
  struct stat old {};
  if (::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(pattern.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

SelfUpdateResult ReplaceAndStart(const fs::path& ownFile, const std::vector<std::string>& parameters,
                                 const SelfUpdateServices& services) {
  SelfUpdateResult result;
  const std::vector<std::string> passed = ParametersWithoutPassword(parameters, 1);
  const fs::path target = parameters.empty() ? fs::path() : fs::path(parameters[0]);

  const fs::path replace = target.empty() ? fs::path() : ProgramFileToReplace(target);
  if (replace.empty()) {
    result.failure = std::string(kUpdateTargetMissing) + target.string();
    return result;
  }

  std::error_code ec;
  const auto ownSize = fs::file_size(ownFile, ec);
  if (ec || ownSize == 0) {
    result.failure = std::string(kUpdateSelfMissing);
    return result;
  }

  std::vector<char> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(ownSize));
  } catch (const std::bad_alloc&) {
    result.failure = std::string(kUpdateNoMemory);
    return result;
  }
  {
    std::ifstream in(ownFile, std::ios::binary);
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      result.failure = std::string(kUpdateReadFailed);
      return result;
    }
  }

  if (services.wait) services.wait(kSelfUpdateWait);

  fs::path written = replace;
  fs::path start = target;
  if (!ReplaceFileWith(written, bytes)) {
    const std::string folder =
        services.askFolder ? services.askFolder(kUpdateWriteProtectedTitle, replace.parent_path().string()) : "";
    const std::string_view chosen = core::TrimBlanks(folder);
    written.clear();
    if (!chosen.empty()) {
      const fs::path other = fs::path(std::string(chosen)) / target.filename();
      if (ReplaceFileWith(other, bytes)) written = start = other;
    }
  }
  if (written.empty()) {
    result.failure = std::string(kUpdateWriteFailed);
    return result;
  }
  result.written = written;

  if (!services.startProgram || !services.startProgram(start, passed)) {
    result.failure = std::string(kUpdateStartFailed);
    return result;
  }
  result.started = true;
  return result;
}

}  // namespace

SelfUpdateServices DefaultSelfUpdateServices() {
  SelfUpdateServices services;
  services.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  services.askFolder = [](std::string_view title, std::string_view start) {
    return plat::PathRequester(title, start);
  };
  services.startProgram = [](const fs::path& program, const std::vector<std::string>& arguments) {
    return plat::RunProgram(program.string(), arguments);
  };
  return services;
}

SelfUpdateResult RunSelfUpdate(const fs::path& ownFile, const std::vector<std::string>& parameters,
                               const SelfUpdateServices& services) {
  SelfUpdateResult result = ReplaceAndStart(ownFile, parameters, services);
  RemoveDownloadFolder(ownFile);
  return result;
}

void ShowSelfUpdateProblem(std::string_view reason) {
  plat::MessageRequester(kUpdateProblemTitle, reason, plat::MessageFlag::kOk | plat::MessageFlag::kIconWarning);
}

}  // namespace mainwindow
