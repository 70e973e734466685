#pragma once
// The offer to copy the program to a better place, made while the log-in
// window is built: a program started from a CD-ROM, from the welcome-pack
// memory stick it was sent on, from the browser's download folder or its
// temporary files is offered a copy on the desktop, on memory sticks or in a
// folder of the user's choice; a copy that worked is started and this
// program ends.
//
// The offer is made only while the connection setting "MoveProgram" is 1;
// every answer that stops further offers sets it to 0 (written back with the
// other connection settings at the end of the log-in window).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// The heading of the offer for where the program runs from, or nullopt when
// no offer is to be made there: "Running from a CDROM..." (install kind 5),
// "Running from welcome pack..." (a memory stick whose "ReadMe.txt" begins
// with "veltrano"), "Running from download folder..." (a folder named
// "Downloads", or the browser's temporary files).
std::optional<std::string> CopyOfferHeading(std::int32_t installKind, const std::filesystem::path& programFolder);

// What carrying out a choice needs of the system; tests give their own.
struct CopyOfferServices {
  std::function<std::int32_t(std::string_view heading)> chooseCopy;  // OpenCopyProgramWindow
  std::function<std::filesystem::path()> desktopFolder;
  std::function<std::vector<std::filesystem::path>()> removableRoots;  // memory sticks with a medium
  std::function<std::string(std::string_view title, std::string_view startFolder)> askFolder;
  std::function<bool(const std::filesystem::path& program)> startProgram;  // without parameters
};
CopyOfferServices DefaultCopyOfferServices();

// Makes the offer when one is due and carries out the choice. True when the
// program must end now (a copy was started, or the offer window was closed).
bool OfferProgramCopy(const CopyOfferServices& services);
bool OfferProgramCopy();

}  // namespace mainwindow
