/*
 * Decides whether the program is running from a place it should not stay in, asks the user where
 * to copy it, and carries out the answer. OfferProgramCopy checks the setting, takes the heading
 * from CopyOfferHeading and hands the choice to CopyAndStart or CopyToMemorySticks, which both
 * copy through CopyProgramTo and start the result through the services. The result tells the
 * caller to end this process (true) or to carry on from the present place (false). InstallKind,
 * ProgramFolder and ProgramFilePath are read as shared values, so they must be set before the
 * offer is made.
 */
#include "app/copy_offer.h"

#include <fstream>

#include "app/brand.h"
#include "app/copy_program_window.h"
#include "app/data_folder_choice.h"
#include "core/program_values.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "kit/message_window.h"
#include "mainwindow/startup_state.h"
#include "platform/requester.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace mainwindow {

namespace {

constexpr std::string_view kTryAgain = "\rDo you want to try again next time?";

// The first line of the folder's "ReadMe.txt", trimmed and in lower case;
// empty when there is no such file or it is empty.
std::string ReadMeFirstLine(const fs::path& folder) {
  std::ifstream in(folder / "ReadMe.txt", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  // The file is opened in binary, so a line ending in CR LF still carries its "\r" here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return core::ToLowerText(core::TrimBlanks(line));
}

void StopOffering() {
  // OfferProgramCopy goes on only for the value 1, so 0 silences it; the change counter is raised
  // along with it.
  core::Connection.MoveProgramOffer = 0;
  ++core::ConnectionSettingsChanged;
}

// Asks whether to offer again after a failed copy; No stops the offers.
void AskAgainNextTime(const std::string& message) {
  // Only a No changes the setting; after any other answer it stays 1 and the offer comes back at
  // the next start.
  if (core::AskYesNo(message + std::string(kTryAgain)) == core::MessageAnswer::kNo) StopOffering();
}

// Copies the running program to target; the size of the copy (0 when it
// could not be made or is empty), or nullopt when the copy failed.
std::optional<std::uintmax_t> CopyProgramTo(const fs::path& target) {
  std::error_code ec;
  // Resolves links and fails when the path does not exist, so what is copied is the program file
  // itself.
  const fs::path source = fs::canonical(ProgramFilePath, ec);
  if (ec) return std::nullopt;
  // An older copy at the target is replaced. When the target is the running program itself,
  // copy_file reports an error and the result is nullopt.
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec) return std::nullopt;
  // Makes the copy executable (rwxr-xr-x). An error here is overwritten by the next call, so a
  // file system that refuses permissions does not count as a failed copy.
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
  const auto size = fs::file_size(target, ec);
  return ec ? 0 : size;
}

// Copies to one target and starts it: true when the copy runs.
// The place is named in the two messages as given ("your desktop" and
// "your chosen desktop").
bool CopyAndStart(const fs::path& target, std::string_view problemPlace, std::string_view failedPlace,
                  const CopyOfferServices& services) {
  const auto size = CopyProgramTo(target);
  // There are three outcomes: a copy with content that starts gives true; a copy that is empty or
  // does not start gives the "problem" message; nullopt gives "Unable to copy". An empty copy is
  // never started.
  if (size && *size > 0 && services.startProgram(target)) return true;
  if (size) {
    AskAgainNextTime("There was a problem copying " + core::ProgramTitle + " to " + std::string(problemPlace) +
                     ".\r" + target.string());
  } else {
    AskAgainNextTime("Unable to copy " + core::ProgramTitle + " to " + std::string(failedPlace) + ".\r" +
                     target.string());
  }
  return false;
}

// Every stick without a "ReadMe.txt" gets a copy, but only the first good one is started. If none
// starts, the message names the stick tried last.
bool CopyToMemorySticks(const fs::path& name, const CopyOfferServices& services) {
  std::optional<fs::path> first;
  fs::path last;
  bool anyCandidate = false;
  for (const fs::path& root : services.removableRoots()) {
    std::error_code ec;
    if (fs::exists(root / "ReadMe.txt", ec)) continue;  // never the welcome pack itself
    anyCandidate = true;
    last = root / name;
    const auto size = CopyProgramTo(last);
    if (size && *size > 0 && !first) first = last;
  }
  if (first && services.startProgram(*first)) return true;
  // With no stick to copy to, the user is only told so; the setting is untouched and the offer
  // will come again.
  if (!anyCandidate) {
    core::ShowClickOkMessage("Unable to copy to memory stick.  Will use current location.");
  } else {
    AskAgainNextTime("There was a problem copying " + core::ProgramTitle + " to memory stick.\r" + last.string());
  }
  return false;
}

}  // namespace

// The checks go from the most certain to the least: a CD-ROM outranks the welcome pack, which
// outranks the folder names.
std::optional<std::string> CopyOfferHeading(std::int32_t installKind, const fs::path& programFolder) {
  std::string folder = core::ToLowerText(programFolder.generic_string());
  // The closing slash lets the folder itself match: "/home/user/Downloads" becomes
  // "/home/user/downloads/", whose last 11 characters are "/downloads/". A folder below Downloads
  // does not match, while the cache names match anywhere in the path.
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  const bool welcomePack =
      installKind == InstallKinds::kMemoryStick && ReadMeFirstLine(programFolder).rfind("veltrano", 0) == 0;
  const bool downloads = folder.size() >= 11 && folder.compare(folder.size() - 11, 11, "/downloads/") == 0;
  const bool browserCache =
      folder.find("/temporary internet files/") != std::string::npos || folder.find("/inetcache/") != std::string::npos;
  if (installKind == InstallKinds::kCdrom) return "Running from a CDROM...";
  if (welcomePack) return "Running from welcome pack...";
  if (downloads || browserCache) return "Running from download folder...";
  return std::nullopt;
}

// The members are callables, so drives and folders are looked up when a choice is carried out, not
// when this object is built.
CopyOfferServices DefaultCopyOfferServices() {
  CopyOfferServices services;
  services.chooseCopy = [](std::string_view heading) { return OpenCopyProgramWindow(heading); };
  services.desktopFolder = [] { return fs::path(plat::UserFolder(plat::UserFolderKind::kDesktop)); };
  services.removableRoots = [] {
    std::vector<fs::path> roots;
    for (const plat::DriveInfo& drive : plat::RemovableDrives()) roots.emplace_back(drive.path);
    return roots;
  };
  services.askFolder = [](std::string_view title, std::string_view start) { return plat::PathRequester(title, start); };
  services.startProgram = [](const fs::path& program) { return plat::RunProgram(program.string(), {}); };
  return services;
}

bool OfferProgramCopy() { return OfferProgramCopy(DefaultCopyOfferServices()); }

bool OfferProgramCopy(const CopyOfferServices& services) {
  if (core::Connection.MoveProgramOffer != 1) return false;
  const std::optional<std::string> heading = CopyOfferHeading(InstallKind, ProgramFolder);
  if (!heading) return false;

  const fs::path name(std::string(ActiveBrandDetails().copyName));
  switch (services.chooseCopy(*heading)) {
    case CopyChoice::kDesktop:
      return CopyAndStart(services.desktopFolder() / name, "your desktop", "your chosen desktop", services);
    case CopyChoice::kMemoryStick:
      return CopyToMemorySticks(name, services);
    case CopyChoice::kFolder: {
      const std::string answer =
          services.askFolder("Run " + core::ProgramTitle + " from...", services.desktopFolder().string());
      const std::string_view folder = core::TrimBlanks(answer);
      // A blank answer counts like the "continue" choice: the program stays where it is and does
      // not ask again.
      if (folder.empty()) {
        StopOffering();
        return false;
      }
      return CopyAndStart(fs::path(std::string(folder)) / name, "your chosen location", "your chosen location",
                          services);
    }
    case CopyChoice::kContinue:
      StopOffering();
      return false;
    // Closing the window lands here and ends the program without touching the setting, so the next
    // start asks again.
    default:
      return true;
  }
}

}  // namespace mainwindow
