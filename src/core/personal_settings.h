#pragma once
// The teacher's own preferences in "personal.txt" of the account folder:
// group "Settings" (view, print and editing options, last choices) and group
// "Searches" (the recent statement searches). Every preference lives in a
// field of `Settings` with its built-in default; LoadSettings overwrites them
// from the file after the log-in, and every change is written back at once,
// one key at a time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct PersonalSettings {
  std::int32_t RenderScaleSetting = 0;      // "RenderScale": drawing scale of the report editor
  std::int32_t RenderUpdateInterval = 16;   // "RenderUpdateTime": main window timer 0, ms
  std::int32_t RenderThreadCount = 4;       // "RenderThreads": drawing threads
  std::int32_t RenderThreadedEnabled = 1;   // "RenderThreaded": draw writer boxes on worker threads
  std::int32_t AutoShowCommands = 0;        // "RenderAutoShow"
  std::int32_t BankTypeOption = 0;          // "RenderBankType"
  std::int32_t ShowHorizontalRuler = 0;     // "RenderHRuler"
  std::int32_t ShowVerticalRuler = 0;       // "RenderVRuler"
  std::int32_t ShowImageBorder = 0;         // "RenderImageBorder"
  std::int32_t FontQuality = 0;             // "RenderFontQuality"
  std::int32_t ShowPronouns = 1;            // "RenderPronouns"
  std::int32_t ShowQuickReplace = 1;        // "RenderQuickReplace"
  std::int32_t ShowSpellingErrors = 1;      // "RenderSpellingErrors"
  std::int32_t ShowMissingPortraits = 0;    // "RenderMissingPortraits"
  std::int32_t HighVisibilityErrors = 0;    // "RenderHighVisibility"
  std::int32_t ToolbarHeightSetting = 66;   // "ToolbarHeight"
  std::int32_t ToolbarUpdateInterval = 40;  // "ToolbarUpdateTime": main window timer 1, ms
  std::string LastSubjectText;              // "LastSubject"
  std::string LastFolderTabText;            // "LastFolderTab"
  std::string LastLevelText = "2b";         // "LastLevel"
  std::string LastFavouriteText = "General";  // "LastFavourite"
  std::string PastReportsFolder;            // "PastReports"
  std::int32_t SeenTermsFlag = 0;           // "SeenTerms"
  std::int32_t SeenNewsletterFlag = 0;      // "SeenNewsletter"
  std::string LastBankText;                 // "LastBank"
  std::int32_t PrintSpareBlankPage = 0;     // "SpareBlank"
  std::int32_t OpenPdfAfterCreation = 1;    // "OpenPDF"
  std::int32_t HighQualityPdfEnabled = 0;   // "HighQualityPDF"
  std::int32_t HighQualityPreviewEnabled = 0;  // "HighQualityPreview"
  std::int32_t PreviewUsingPdf = 0;         // "PDFPreview"
  std::int32_t SkipBlankSubjects = 0;       // "SkipBlank"
  std::int32_t RotateLandscapeEnabled = 1;  // "RotateLandscape"
  std::int32_t SeparateJobsToDefaultPrinter = 0;  // "SeparateJobs"
  std::int32_t PrintDirectEnabled = 1;      // "PrintDirect"
  std::int32_t StudentSortMode = 1;         // "SortStudents": 0 to 13
  std::int32_t ShowSubjectWordCount = 1;    // "WordCount"
  std::int32_t StatementSelectOption = 0;   // "StatementSelect": 0 Favourites, 1 Curriculum, 2 General
  std::int32_t AutoSaveChoice = 3;          // "AutoSave": index of 0/15/30/60/90/120 minutes
  std::int32_t ShowCommands = 0;            // "RenderCommands"
};

// The preferences in force.
inline PersonalSettings Settings;

// Changes to the statement search box since the start; the search history is
// written at shutdown only when this is not 0.
inline std::int32_t SearchHistoryChanged = 0;

// The built-in defaults; the drawing threads are 4, or the processor count
// less 2 when that is larger.
void AssignSettingDefaults(int processor_count);

// Reads group "Settings" of SettingsFilePath into `Settings`; a key the file
// lacks, or a value outside the range the program can use, keeps the value in
// force.
void LoadSettings();

// Write one key to group "Settings" of SettingsFilePath, or, for
// WriteSettingNumber with a file named, at the top of that file (no group).
// Other keys of the file are kept. False (after reporting the failure) when
// the file cannot be written; the value stays in force in memory.
bool WriteSettingText(std::string_view key, std::string_view text);
bool WriteSettingNumber(std::string_view key, std::int32_t value,
                        const std::filesystem::path& file = {});

// Replaces group "Searches" of SettingsFilePath with keys "s0", "s1", ... of
// the search box's items, when SearchHistoryChanged is not 0; with no items
// the group is only removed. True when nothing had to be written or the write
// worked.
bool SaveSearchHistory(const std::vector<std::string>& search_box_items);

// The values of group "Searches" in file order, for the search box.
std::vector<std::string> LoadSearchHistory();

}  // namespace core
