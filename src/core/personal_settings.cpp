/*
 * Reads and writes the user's settings and search history in one prefs file. A table ties each key
 * to a member of Settings, and LoadSettings walks it. AssignSettingDefaults has to run before
 * LoadSettings, because a key that is missing or out of range leaves the member as it is. The
 * writers load the file, change their own part and save the whole, so the other keys survive; they
 * do not touch Settings.
 */
#include "core/personal_settings.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"

namespace core {
namespace {

constexpr std::string_view kSettingsGroup = "Settings";
constexpr std::string_view kSearchesGroup = "Searches";

using NumberField = std::int32_t PersonalSettings::*;
using TextField = std::string PersonalSettings::*;

// One key of the file and where its value goes. The type held by field decides whether the key is
// read as a number or as text. The limits count for numbers only, and a row that gives none
// accepts any 32-bit value.
struct SettingsKey {
  const char* key;
  std::variant<std::monostate, NumberField, TextField> field;  // monostate: read and ignored
  // The values the program can use; a hand-edited value outside them is not taken.
  std::int32_t low = std::numeric_limits<std::int32_t>::min();
  std::int32_t high = std::numeric_limits<std::int32_t>::max();
};

// In the order in which LoadSettings reads them ("LastSubject" twice, as the file
// has always been read).
const SettingsKey kSettingsKeyTable[] = {
    {"RenderScale", &PersonalSettings::RenderScaleSetting},
    {"RenderScaleDraw", std::monostate{}},
    {"RenderUpdateTime", &PersonalSettings::RenderUpdateInterval, 1, 1000},
    {"RenderThreads", &PersonalSettings::RenderThreadCount, 1, 256},
    {"RenderThreaded", &PersonalSettings::RenderThreadedEnabled},
    {"RenderAutoShow", &PersonalSettings::AutoShowCommands},
    {"RenderBankType", &PersonalSettings::BankTypeOption},
    {"RenderHRuler", &PersonalSettings::ShowHorizontalRuler},
    {"RenderVRuler", &PersonalSettings::ShowVerticalRuler},
    {"RenderImageBorder", &PersonalSettings::ShowImageBorder},
    {"RenderFontQuality", &PersonalSettings::FontQuality},
    {"RenderPronouns", &PersonalSettings::ShowPronouns},
    {"RenderQuickReplace", &PersonalSettings::ShowQuickReplace},
    {"RenderSpellingErrors", &PersonalSettings::ShowSpellingErrors},
    {"RenderMissingPortraits", &PersonalSettings::ShowMissingPortraits},
    {"RenderHighVisibility", &PersonalSettings::HighVisibilityErrors},
    {"RenderSpeed", std::monostate{}},
    {"ToolbarHeight", &PersonalSettings::ToolbarHeightSetting, 0, 1000},
    {"ToolbarUpdateTime", &PersonalSettings::ToolbarUpdateInterval, 1, 1000},
    {"LastSubject", &PersonalSettings::LastSubjectText},
    {"LastFolderTab", &PersonalSettings::LastFolderTabText},
    {"LastLevel", &PersonalSettings::LastLevelText},
    {"LastFavourite", &PersonalSettings::LastFavouriteText},
    {"PastReports", &PersonalSettings::PastReportsFolder},
    {"SeenTerms", &PersonalSettings::SeenTermsFlag},
    {"SeenNewsletter", &PersonalSettings::SeenNewsletterFlag},
    {"LastSubject", &PersonalSettings::LastSubjectText},
    {"LastBank", &PersonalSettings::LastBankText},
    {"SpareBlank", &PersonalSettings::PrintSpareBlankPage},
    {"OpenPDF", &PersonalSettings::OpenPdfAfterCreation},
    {"HighQualityPDF", &PersonalSettings::HighQualityPdfEnabled},
    {"HighQualityPreview", &PersonalSettings::HighQualityPreviewEnabled},
    {"PDFPreview", &PersonalSettings::PreviewUsingPdf},
    {"SkipBlank", &PersonalSettings::SkipBlankSubjects},
    {"RotateLandscape", &PersonalSettings::RotateLandscapeEnabled},
    {"SeparateJobs", &PersonalSettings::SeparateJobsToDefaultPrinter},
    {"PrintDirect", &PersonalSettings::PrintDirectEnabled},
    {"SortStudents", &PersonalSettings::StudentSortMode, 0, 13},
    {"WordCount", &PersonalSettings::ShowSubjectWordCount},
    {"StatementSelect", &PersonalSettings::StatementSelectOption, 0, 2},
    {"AutoSave", &PersonalSettings::AutoSaveChoice, 0, 5},
    // Written whenever the option changes; read back so that it lasts.
    {"RenderCommands", &PersonalSettings::ShowCommands},
};

// Tells the user about a failed save itself, so callers just pass the result on.
bool SaveOrReport(const PrefsFile& file, const std::filesystem::path& path) {
  if (file.Save(path)) return true;
  ReportFileFailure("The settings could not be saved. " + LastFileError());
  return false;
}

}  // namespace

void AssignSettingDefaults(int processor_count) {
  // Replaces the whole structure, so a call after LoadSettings would throw away what was read.
  Settings = PersonalSettings{};
  // Two fewer threads than processors, but at least 4: 8 processors give 6 threads, and 4
  // processors give 4.
  Settings.RenderThreadCount = std::max(4, processor_count - 2);
}

void LoadSettings() {
  PrefsFile file = PrefsFile::Load(SettingsFilePath);
  for (const SettingsKey& entry : kSettingsKeyTable) {
    // get_if gives a pointer to the member pointer, hence the double step to reach the value. A
    // monostate row matches neither branch and is passed over.
    if (auto* number = std::get_if<NumberField>(&entry.field)) {
      std::int32_t& value = Settings.*(*number);
      std::int32_t read = file.Number(kSettingsGroup, entry.key, value);
      // Both limits are allowed values. An "AutoSave" of 5 is taken, while a 9 leaves the value
      // that was there before.
      if (read >= entry.low && read <= entry.high) value = read;
    } else if (auto* text = std::get_if<TextField>(&entry.field)) {
      std::string& value = Settings.*(*text);
      // Texts are taken unchecked. The file is loaded once, ahead of the loop, so a key listed
      // twice gives the same text both times.
      value = file.Text(kSettingsGroup, entry.key, value);
    }
  }
}

bool WriteSettingText(std::string_view key, std::string_view text) {
  // Loaded afresh for each write: saving puts out the whole file, and starting from an empty one
  // would lose every other key.
  PrefsFile file = PrefsFile::Load(SettingsFilePath);
  file.SetText(kSettingsGroup, key, text);
  return SaveOrReport(file, SettingsFilePath);
}

// Without a file the number goes into the "Settings" group of the settings file. With one it goes
// into that file under an empty group name, so the same key lands in a different place.
bool WriteSettingNumber(std::string_view key, std::int32_t value, const std::filesystem::path& file) {
  const std::filesystem::path& path = file.empty() ? SettingsFilePath : file;
  PrefsFile prefs = PrefsFile::Load(path);
  prefs.SetNumber(file.empty() ? kSettingsGroup : std::string_view(), key, value);
  return SaveOrReport(prefs, path);
}

bool SaveSearchHistory(const std::vector<std::string>& search_box_items) {
  // An unchanged history counts as saved, and the file is not touched. The flag is only read here,
  // not cleared.
  if (SearchHistoryChanged == 0) return true;
  PrefsFile file = PrefsFile::Load(SettingsFilePath);
  // The old group goes first, since a shorter list would leave old entries behind: after five
  // searches, saving three would keep "s3" and "s4".
  file.RemoveGroup(kSearchesGroup);
  for (std::size_t i = 0; i < search_box_items.size(); ++i) {
    // The keys follow the order of the list: "s0", "s1" and so on.
    file.SetText(kSearchesGroup, "s" + std::to_string(i), search_box_items[i]);
  }
  return SaveOrReport(file, SettingsFilePath);
}

std::vector<std::string> LoadSearchHistory() {
  std::vector<std::string> items;
  // Only the values are kept, in the order in which Entries gives them; the numbers in the keys
  // are not used for sorting.
  for (auto& [key, value] : PrefsFile::Load(SettingsFilePath).Entries(kSearchesGroup)) {
    items.push_back(value);
  }
  return items;
}

}  // namespace core
