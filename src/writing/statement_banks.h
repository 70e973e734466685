#pragma once
// Statement banks: the bank text format, where a bank's text comes from (the
// teacher's statements folder, else the packed store's "subjects\" entry),
// the search that turns one bank, the favourites or every bank at once into
// StatementSearchResults, the list of banks the school uses, the mapping of
// subject names to favourites topics and the switching between the sources
// Favourites, Curriculum and General.
//
// The statement panel's controls are plain values here (StatementPanel): the
// search reads and sets them, and the panel mirrors them into its gadgets
// when StatementPanelHooks().layoutStatementPanel is called. Statements are
// returned as stored; filling their placeholders is the panel's drawing.
//
// Window thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lazy_array.h"
#include "core/resource_store.h"

namespace writing {

// ---- Bank file format -----------------------------------------------------------
// A bank is a text of lines "code TAB text": "T" curriculum topic, "t" general
// topic, "L" level (a folder under the topic; "label|tooltip"), "H" heading,
// "S" statement. The encoding follows the byte-order mark; without one the
// favourites are UTF-8 and every other bank is Windows-1252.

// A bank's bytes as UTF-8 text. nullopt for the encodings that are not read
// (UTF-32 either way, UTF-16 big-endian): such a bank contributes nothing.
std::optional<std::string> DecodeBankText(std::string_view bytes, bool favourites);

// One line of a bank text as the reader sees it.
struct BankLine {
  std::size_t start = 0;  // offset of the line's first character
  std::size_t end = 0;    // offset of its CR, LF or the end of the text
  std::int32_t number = 0;  // 1-based among the lines read
};

// Walks the lines of a UTF-8 bank text: a line runs to the next CR or LF;
// after it (and before the first) the reader moves on to the next character
// whose lower case is "t", "l", "h" or "s", so every line starts with one of
// them. `visit` returns false to stop.
void ForEachBankLine(std::string_view text, const std::function<bool(const BankLine&)>& visit);

// ---- The catalogue of banks ----------------------------------------------------------

// One searchable statement bank. The catalogue (start-up) sets the names,
// file name, bank type and sole-variant flag; the text is loaded on first use.
struct BankRecord {
  std::string name;      // display name; "*Favourites" for the favourites
  std::string sortName;  // file name with "_" as "(" and "-" as ")"; the list's order
  std::string fileName;  // entry or file name without ".txt"; "Favourites" for the favourites
  std::optional<std::string> text;  // the loaded text as UTF-8; none while not loaded
  std::int32_t bankType = 0;     // 0 years, 1 levels, 2 full
  std::int32_t soleVariant = 1;  // 1 when no levels or full bank shares the display name
};

inline constexpr std::string_view kFavouritesBankName = "*Favourites";
inline constexpr std::string_view kFavouritesFileName = "Favourites";

// Every bank; the first record is the favourites.
inline std::vector<BankRecord> BankList;
// The distinct display names of BankList not beginning with "*", in its order.
inline std::vector<std::string> BankNameList;

// True for the favourites record (its file name is "favourites" in any case).
bool IsFavouritesBank(const BankRecord& bank);

// Empties BankList and BankNameList but for the favourites record, which
// holds FavouritesText (no text when it is empty).
void ResetBankList();

// The packed store the banks are read from (the program's own unless a test
// sets another).
inline std::optional<core::PackedResourceStore> BankStoreOverride;
core::PackedResourceStore BankStore();

// Loads the text of BankList[index]: the statements folder's file (when its
// size is above 0), else the packed entry "subjects\" + file name + ".txt".
// A favourites file read from the statements folder becomes FavouritesText.
// 1 when a text was loaded.
std::int32_t LoadStatementBankText(std::size_t index);

// ---- The banks the school uses ---------------------------------------------------------

struct StatementBankEntry {
  std::string name;
  std::string note;
  std::int32_t kind = 0;  // 0 school's list, 1 school's list with a note, 2 named by a subject only
};
inline std::vector<StatementBankEntry> StatementBankList;

// Rebuilds StatementBankList from the school's 'banks' text and the banks the
// subjects name, sorted by name without regard to case.
void RebuildStatementBankList();

// ---- Search results ----------------------------------------------------------------------

inline constexpr std::size_t kFoundStatementRows = 10001;  // rows 0 to 10,000
inline constexpr std::size_t kTopicRows = 101;
inline constexpr std::size_t kTopicLevels = 21;

struct FoundStatement {
  std::uint8_t heading = 0;  // 1 for an "H" line
  std::string text;
  std::int32_t line = 0;  // the line's 1-based number in its bank text
};

struct TopicRow {
  std::int32_t tabRow = 0;  // for the row at a tab's position: the index of the tab's topic row
  std::uint8_t kind = 0;    // 0 "T", 1 "t"
  std::string title;
  std::array<std::string, kTopicLevels> levelNames;
  // Slot 0 is shared by the topic itself and its first level.
  std::array<std::int32_t, kTopicLevels> firstIndex{};
  std::array<std::int32_t, kTopicLevels> count{};
};

// The rows and topics get their storage when first reached (LazyArray), so
// FoundStatements costs nothing before main.
struct StatementSearchResults {
  core::LazyArray<FoundStatement, kFoundStatementRows> rows;
  std::int32_t count = 0;  // FoundStatementCount
  core::LazyArray<TopicRow, kTopicRows> topics;
  std::size_t topicCount = 0;  // topic rows in use
  bool tooMany = false;      // the parse stopped at 10,001 rows
  bool sawCurriculum = false;  // a "T" topic was read
  bool sawGeneral = false;     // a "t" topic was read
};
inline constinit StatementSearchResults FoundStatements;

// What one parse takes: every line (browsing), or only the statements that
// contain `searchText` without regard to case (an empty text matches none).
struct BankParseMode {
  bool search = false;
  std::string_view searchText;
};

// Empties the rows and topics.
void ClearSearchResults(StatementSearchResults& results);

// Adds the lines of one UTF-8 bank text to the results. False when the parse
// ended early (topics or levels full, or "too many results").
bool ParseBankText(std::string_view text, const BankParseMode& mode, StatementSearchResults& results);

// Sorts the rows by text without regard to case and drops each row whose
// trimmed text equals that of the row kept before it.
void SortAndDropDuplicateRows(StatementSearchResults& results);

// ---- The statement panel's controls ------------------------------------------------------

enum StatementSource : std::int32_t { kSourceFavourites = 0, kSourceCurriculum = 1, kSourceGeneral = 2 };

struct StatementPanelState {
  // Pressed (1) or released (0): the source toggles and the Search toggle.
  std::int32_t favourites = 0;
  std::int32_t curriculum = 1;
  std::int32_t general = 0;
  std::int32_t search = 0;
  // The data of the Curriculum and General toggles: 1 while disabled.
  std::int32_t curriculumDisabled = 0;
  std::int32_t generalDisabled = 0;
  // StatementSearchText: the search field's text, trimmed.
  std::string searchText;
  // The bank the bank combo is to show (the panel selects the item of that
  // text, none when it has none); the text of the combo's selection.
  std::string bank;
  // The folder tabs (titles, in tab order) and the selected one (-1 none).
  std::vector<std::string> folderTabs;
  std::int32_t selectedTab = -1;
  // The scroll bar: the first statement shown.
  std::int32_t firstShown = 0;
};
inline StatementPanelState StatementPanel;

// What the search asks of the panel, which assigns these; an empty one does nothing.
struct StatementPanelHooks {
  // Lays the panel out from StatementPanel and FoundStatements and redraws it.
  std::function<void()> layoutStatementPanel;
  // Puts a successful search text at the top of the search history list.
  std::function<void(const std::string& searchText)> rememberSearch;
};
StatementPanelHooks& PanelHooks();

// The search history with `text` at its top: an item equal to it (trimmed,
// without regard to case) is removed and the text inserted first. False when
// it already was first (nothing changed).
bool PutFirstInSearchHistory(std::vector<std::string>& items, std::string_view text);

// The last bank and folder searched (private to the search; tests reset them).
inline std::string LastSearchedBank;
inline std::string LastSearchedFolder;

// Fills FoundStatements from a bank ("*favourites" in any case: the
// favourites; empty: the last bank again, forced), sets the source toggles'
// availability and, unless keepTabs is 1, the folder tabs. With Search
// pressed every bank the school uses is searched for the search text. 1 when
// a bank text was available.
std::int32_t SearchStatements(std::string_view bank, std::int32_t force, std::string_view folder,
                              std::int32_t select, std::int32_t keepTabs);

// Points the panel at a bank or, in Favourites mode with followFavourites 1,
// at the subject's favourites topic (made when missing).
void ShowStatementsForSubject(std::string_view bank, std::int32_t force, std::string_view folder,
                              std::int32_t followFavourites);

// Chooses the source (a disabled one gives way) and searches again; with
// save 1 the choice is stored as "StatementSelect". The source chosen.
std::int32_t SelectStatementSource(std::int32_t source, std::int32_t save);

// The favourites topic of a subject name.
std::string NormaliseSubjectName(std::string_view name);

// Back to the state before the first search (tests).
void ResetStatementSearchState();

}  // namespace writing
