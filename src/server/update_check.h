#pragma once
// The software update check, the update download and the update news.
//
// The report server names the releases newer than the running program with
// their change notes ('version', always asked of the main brand's hosts);
// the check shows them and lets the user decide whether the new program is
// fetched at the end of the run (UpdateOnExit). The download takes the new
// program over a verified HTTPS connection into a new private file; starting
// it belongs to the end of the run. The news subscription asks once for a
// name and an e-mail address and sends them ('subscribe').

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace server {

// True when version a is newer than b: their runs of digits compare as
// numbers, everything else as text ("10.0" is newer than "9.9"; texts of one
// fixed width compare as they would character by character).
bool VersionIsNewer(std::string_view a, std::string_view b);

// What the update check says when its request found no server to answer it
// (no network, the server down): the network message, or nothing, for a
// program that is ending from the log-in window and asked nobody for it.
enum class UnansweredCheck { kTell, kSayNothing };

// Sends the version request: no starting version (empty) asks for the latest
// release only, "*" for every release with its change notes, any other text
// for the releases after it. Fills RevisionList, ChangeNoteList,
// LatestVersionText, BetasAllowed (and UpdateOnExit from 'forced'); shows
// its own failures (an unanswered request as `unanswered` says).
void FetchVersionInfo(std::string_view startingVersion, int statusBar,
                      UnansweredCheck unanswered = UnansweredCheck::kTell);

// After a version reply: with beta releases wanted the last release is
// offered (a beta release sets BetasAllowed); without, trailing beta
// releases and their change notes are dropped first. Sets LatestVersionText
// ("" when no release is left) and BetasAllowed.
void KeepOfferedReleases(bool betasWanted);

// The message of the update question for the lists as they stand.
std::string UpdateQuestionText();

// Asks the server for releases newer than the running program and offers
// them. Not 0 when the program should end now: 1 when the user accepted the
// update, the value of the important flag when an important update was
// declined; sets UpdateOnExit. An unanswered request is told as `unanswered`
// says; either way it offers nothing and answers 0.
std::int32_t CheckForSoftwareUpdate(UnansweredCheck unanswered = UnansweredCheck::kTell);

// The note shown at the end of the news form's text; the start-up sets the
// one about the Help menu, the Help menu an empty text.
inline constexpr std::string_view kNewsNoteAtStartUp =
    "\r\nThis 'newsletter' form is also available via the main Help menu icon on the toolbar.";

// Shows the news form and sends it. Writes "SeenNewsletter" once the form
// has been answered (an empty e-mail address is an answer) and sent. Not
// shown while working offline.
void AskForUpdateNews(std::string_view noteText);

// Sends a subscription; returns the server's 'reply' text (empty when none).
// Failures leave their text in LastServerError.
std::string SubscribeToUpdateNews(std::string_view fullName, std::string_view email, std::string_view accountCode,
                                  std::string_view username, int statusBar);

// The address of the new program: the update site, "downloads/", "beta/"
// when BetasAllowed, and the brand's update file name.
std::string UpdateDownloadAddress();

// Downloads the new program over a verified HTTPS connection into a new
// file "update" of a new folder that only this user can read (in the
// temporary folder, its name beginning with kUpdateFolderPrefix), under the
// progress text "Downloading update". Returns its path, or an empty path
// with the reason in LastServerError. The started update program removes
// the folder when it has done its work.
inline constexpr std::string_view kUpdateFolderPrefix = "veltrano-update-";
std::filesystem::path DownloadUpdateProgram(int statusBar);

}  // namespace server
