#pragma once
// The values the start-up fixes and the log-in window's state, in one place.
// All belong to the window thread. The program's title, brand flags and
// version are the core's (core/program_values.h);
// the current log-in's account code, username and password too
// (core/records.h).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mainwindow {

// ---- Fixed at start-up ----------------------------------------------------------
// The image of the Favourites button and tab, the running brand's
// (app/brand.h sets it with the brand).
extern std::int32_t BrandFavouritesImage;
// The company named in rich-text exports, the running brand's (set with the
// brand as well).
extern std::string BrandCompanyText;
// The program as started: the full path of the name it was started under
// (a link keeps its own name, which chose the brand), and its folder.
extern std::filesystem::path ProgramFilePath;
extern std::filesystem::path ProgramFolder;
// Where the program runs from (InstallKinds) and the log-in window's text of it.
extern std::int32_t InstallKind;
extern std::string InstallKindText;
// 1 when the program was installed by a system package store (never here).
extern std::int32_t StoreInstall;
// The favourites of a teacher who has none.
inline constexpr std::string_view DefaultFavouritesText =
    "L\tGeneral\rL\tExcellent\rL\tGood\rL\tSatisfactory\rL\tParagraphs\rL\tTargets\r";
// The millisecond clock at which the main loop quits when nothing happened
// (seven days after the start).
extern std::int64_t InactivityDeadline;
inline constexpr std::int64_t kInactivityLimit = 604800000;  // ms

// ---- The log-in window ------------------------------------------------------------
// Set when the log-in succeeded; ends the log-in window's loop.
extern std::int32_t LoginAccepted;
// Set by closing the log-in window (or a log-in that ends for an update):
// the program ends after the log-in window.
extern std::int32_t QuitRequested;
// Set with QuitRequested by the confirmed "Exit without saving?" (the
// shutdown then keeps only the unsent texts from before this run).
inline std::int32_t ExitWithoutSaving = 0;
// 1 when a password came from the command line: the log-in starts at once.
extern std::int32_t AutoLoginRequested;
// Frames the slate renderer drew since the last check (it is never in use
// on this system: the platform has no slate screen).
extern std::int32_t SlateFrameCount;

// ---- The main window ---------------------------------------------------------------
// True once this run has read the stack of unsent texts ("istack.txt"): until
// then nothing may write it, or the texts kept from the last run would be
// replaced by an empty list. Read by the run-time error handler.
extern std::atomic<bool> PendingSavesLoaded;

// Back to the state before start-up (for tests that start several times).
void ResetStartUpState();

}  // namespace mainwindow
