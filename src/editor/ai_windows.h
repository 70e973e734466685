#pragma once
// The AI rewriting of report text (main brand only): the editor's AI
// commands (rewrite the highlighted text in a chosen manner, or write from a
// comment word), and the three AI windows: "AI Settings" (16), where the
// administrator keeps the school's AI organisation and key and tries an
// action; "AI Copy" (17), where a teacher rewrites the highlighted text and
// pastes the result; and "Actions" (18), the school's list of 23 actions.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

inline constexpr int kAiSettingsWindow = 16;
inline constexpr int kAiCopyWindow = 17;
inline constexpr int kAiActionsWindow = 18;

// Gadgets of the three windows.
namespace aigadgets {
inline constexpr int kSettingsHelp = 322;
inline constexpr int kSettingsKey = 323;
inline constexpr int kSettingsFind = 324;
inline constexpr int kSettingsOrganisation = 325;
inline constexpr int kSettingsSample = 326;
inline constexpr int kSettingsAction = 327;
inline constexpr int kSettingsResult = 328;
inline constexpr int kSettingsPerform = 329;
inline constexpr int kSettingsStatus = 332;
inline constexpr int kSettingsProgress = 333;
inline constexpr int kSettingsActions = 334;
inline constexpr int kSettingsUsage = 335;
inline constexpr int kSettingsOk = 336;
inline constexpr int kSettingsCancel = 337;
inline constexpr int kCopyHelp = 338;
inline constexpr int kCopyOriginal = 339;
inline constexpr int kCopyAction = 340;
inline constexpr int kCopyResult = 341;
inline constexpr int kCopyPerform = 342;
inline constexpr int kCopyStatus = 345;
inline constexpr int kCopyProgress = 346;
inline constexpr int kCopyPaste = 347;
inline constexpr int kCopyCancel = 348;
inline constexpr int kActionsList = 367;
inline constexpr int kActionsHelp = 368;
inline constexpr int kActionsRefresh = 369;
inline constexpr int kActionsEdit = 370;
inline constexpr int kActionsDefaults = 371;
inline constexpr int kActionsOk = 372;
inline constexpr int kActionsCancel = 373;
}  // namespace aigadgets

inline constexpr std::string_view kWaitingForAiText = "Contacting AI server then waiting for its reply, please wait...";
inline constexpr std::string_view kAiPastPeriodText = "You can't use AI with past reports.";

// The text the AI Copy window works on, and the last result as a template.
inline std::string AiCopyText;
inline std::string AiResultTemplate;

// The prompts of the editor's AI commands. They name the pupil as the
// made-up pupil (writing::CurrentPupilAsMadeUp): no real pupil's name is
// sent to the service.
std::string AiWritingPrompt(std::string_view commentWord);
std::string AiRewritePrompt(std::string_view action);
// The editor's AI commands: menu 557 + k rewrites the highlighted text with
// the k-th enabled action; menu 580 + k writes from the k-th enabled comment
// word. The answer goes in at the caret only in the school's current period.
void RunAiEditorCommand(int menu);

// The AI commands change report text, which only the school's current
// period takes: true there; elsewhere false, after saying so.
bool AiAllowedInShownPeriod();

void StartAiCopy();
void OpenAiSettingsWindow(std::string_view user, std::string_view password, int owner);
void OpenAiCopyWindow(std::string_view user, std::string_view password, int owner);
void OpenAiActionsWindow(int owner);
// The AI Copy window belongs to the pupil it was opened on: once another
// pupil's report is open, it closes (its text and result are that pupil's).
void CloseAiCopyOfAnotherPupil();
void FillAiActionsList();

// Sets the handlers of the AI menus and of the three windows' gadgets (only
// under the main brand).
void InstallAiHandlers();

}  // namespace mainwindow
