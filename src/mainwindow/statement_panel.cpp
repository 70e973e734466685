/*
 * Runs the panel of report statements: its search, source toggles, folder tabs, level buttons,
 * drawn list, favourites, bank combos and the window that edits the school's banks. The gadgets
 * and writing::StatementPanel hold the same state twice, so a command first reads the gadgets into
 * it, then lets the search change it, then mirrors it back. Results arrive in
 * writing::FoundStatements, which LayoutStatementPanel and DrawStatementList show; the row number
 * the latter returns drives insertion and the popup menu. Handlers read the current event from
 * globals, and are registered by InstallStatementPanelHandlers.
 */
#include "mainwindow/statement_panel.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/image_button.h"
#include "kit/help_links.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/startup_state.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/school_details_upload.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/favourites.h"
#include "writing/imported_banks.h"
#include "writing/statement_banks.h"
#include "writing/statement_text.h"
#include "writing/writer_box.h"

namespace mainwindow {

using namespace ids;

namespace {

// Passed to ResizeGadget for a position or size that is to stay as it is.
constexpr int kStatementKeep = plat::kLeaveUnchanged;

constexpr plat::Colour kListBackground = plat::RGB(255, 255, 255);
constexpr plat::Colour kHeadingDefault = plat::RGB(0, 0, 0);
constexpr plat::Colour kStatementFirstLine = plat::RGB(64, 64, 64);
constexpr plat::Colour kStatementFurtherLines = plat::RGB(128, 128, 128);
// Partly transparent, because the bar is drawn over the text of the row, which has to stay
// readable under it.
constexpr plat::Colour kHoverBar = plat::RGBA(0, 128, 255, 96);
constexpr int kHeadingX = 4;
constexpr int kStatementX = 30;
constexpr int kRowGap = 4;

// The folders of the add-favourite commands, General to Targets.
constexpr std::string_view kFavouriteFolders[] = {"General", "Excellent", "Good", "Satisfactory", "Paragraphs",
                                                  "Targets"};

bool EqualNoCase(std::string_view a, std::string_view b) { return core::ToLowerText(a) == core::ToLowerText(b); }

// A gadget that doesn't exist counts as not pressed, so callers need no check of their own.
bool Pressed(int gadget) { return plat::IsGadget(gadget) && plat::GetGadgetState(gadget) != 0; }

// The whole heading is compared, in any case of letters, so "Above average" and "Average" don't
// get mixed up. A heading not named here is black.
plat::Colour HeadingColour(std::string_view text) {
  const std::string lower = core::ToLowerText(text);
  if (lower == "excellent" || lower == "positive") return plat::RGB(0, 160, 0);
  if (lower == "above average") return plat::RGB(16, 16, 160);
  if (lower == "average") return plat::RGB(255, 255, 0);
  if (lower == "below average" || lower == "negative") return plat::RGB(160, 0, 0);
  return kHeadingDefault;
}

// The colour of a statement's level code ("E", "M" or "L" and a digit); none otherwise.
std::optional<plat::Colour> LevelCodeColour(std::string_view text) {
  // Only the first two characters count and the letter must be a capital: "E2 Writes well" is
  // coloured, while "Every" has no digit in second place and is not.
  if (text.size() < 2 || text[1] < '0' || text[1] > '9') return std::nullopt;
  switch (text[0]) {
    case 'E': return plat::RGB(32, 112, 48);
    case 'M': return plat::RGB(32, 48, 112);
    case 'L': return plat::RGB(160, 0, 0);
    default: return std::nullopt;
  }
}

// The byte length of the longest start of `text` that fits `width`; at a
// space before the overflow when there is one (the space stays on the line).
std::size_t WrapPoint(std::string_view text, int width) {
  // Text that fits is taken whole, and an empty text gives 0. Otherwise the loop below measures
  // longer and longer starts, stepping by code point so that a UTF-8 character is never cut. When
  // "good wor" is all that fits of "good work done", fits is 8, the last space is at 4 and the
  // result is 5: "good " stays and "work done" goes on.
  if (plat::TextWidth(text) <= width) return text.size();
  std::size_t fits = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    core::NextCodePoint(text, next);
    if (plat::TextWidth(text.substr(0, next)) > width) break;
    fits = next;
    pos = next;
  }
  const std::size_t space = text.substr(0, fits).rfind(' ');
  if (space != std::string_view::npos) return space + 1;
  if (fits > 0) return fits;
  // Not even one character fits: the first one goes on the line whole.
  std::size_t first = 0;
  core::NextCodePoint(text, first);
  // At least one byte is returned for text that is not empty. DrawStatementList removes that many
  // bytes per line, and a result of 0 would keep its loop from ending.
  return std::max<std::size_t>(first, 1);
}

// The current subject's language and country, from its report-text box.
const writing::WriterBox* CurrentSubjectBox() {
  // Returns a pointer into WriterBoxList, to be used before that list changes, or null when the
  // current subject has no report-text box.
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText && box.subject == core::CurrentSubjectId) return &box;
  return nullptr;
}

// Gathers what the wording of a statement depends on: pupil, caret, settings, school and subject.
// The list and StatementShown both go through here, so they show the same words for the same row.
writing::StatementReader CurrentReader() {
  writing::StatementReader reader;
  reader.gender = core::NormaliseGenderCode(core::CurrentStudentGender);
  reader.knownAs = core::CurrentStudentKnownAs;
  reader.caretInEmptyText = writing::CaretInEmptyText != 0;
  reader.showCommands = core::Settings.ShowCommands != 0;
  reader.student = core::CurrentStudentId != 0;
  reader.secondBrand = core::SecondBrandActive != 0;
  reader.school = core::SchoolDetails.name;
  reader.subject = core::CurrentSubjectName;
  const writing::WriterBox* box = CurrentSubjectBox();
  // Without a box for the subject, or with an empty language or country in it, British English is
  // assumed.
  reader.language = box != nullptr && !box->language.empty() ? box->language : "English";
  reader.country = box != nullptr && !box->country.empty() ? box->country : "United Kingdom";
  return reader;
}

// The topic row of the selected tab; null without one.
const writing::TopicRow* SelectedTopicRow() {
  // The tab number is not the topic's row: topics[tab].tabRow gives the row that belongs to the
  // tab. If tabRow of topics[1] is 7, the second tab shows topics[7]. Both numbers are checked, as
  // there may be no tab selected or no row for it.
  const std::int32_t tab = plat::IsGadget(kBankTabs) ? plat::GetGadgetState(kBankTabs) : -1;
  if (tab < 0 || tab >= static_cast<std::int32_t>(writing::kTopicRows)) return nullptr;
  const std::int32_t row = writing::FoundStatements.topics[static_cast<std::size_t>(tab)].tabRow;
  if (row < 0 || row >= static_cast<std::int32_t>(writing::kTopicRows)) return nullptr;
  return &writing::FoundStatements.topics[static_cast<std::size_t>(row)];
}

// The search's panel state into the gadgets.
void MirrorPanelState() {
  // Everything goes one way here, from the state to the gadgets. A handler that changes a gadget
  // has to store the new value in the state too, or the next call puts the old one back.
  const writing::StatementPanelState& p = writing::StatementPanel;
  if (!plat::IsGadget(kStatementsCanvas)) return;
  plat::SetGadgetState(kFavouritesToggle, p.favourites);
  plat::SetGadgetState(kCurriculumToggle, p.curriculum);
  plat::SetGadgetState(kGeneralToggle, p.general);
  plat::SetGadgetState(kSearchButton, p.search);
  plat::DisableGadget(kCurriculumToggle, p.curriculumDisabled != 0);
  plat::SetGadgetData(kCurriculumToggle, p.curriculumDisabled);
  plat::DisableGadget(kGeneralToggle, p.generalDisabled != 0);
  plat::SetGadgetData(kGeneralToggle, p.generalDisabled);
  if (!p.bank.empty()) {
    // The combo is set only when another row is wanted. A bank that is not in the list leaves the
    // choice alone.
    for (int i = 0; i < plat::CountGadgetItems(kBankCombo); ++i) {
      if (EqualNoCase(plat::GetGadgetItemText(kBankCombo, i), p.bank)) {
        if (plat::GetGadgetState(kBankCombo) != i) plat::SetGadgetState(kBankCombo, i);
        break;
      }
    }
  }
  // The tabs are rebuilt only when their number or a title differs. They are hidden first and come
  // back in LayoutStatementPanel, which also gives them their size.
  bool same = plat::CountGadgetItems(kBankTabs) == static_cast<int>(p.folderTabs.size());
  for (std::size_t t = 0; same && t < p.folderTabs.size(); ++t)
    same = plat::GetGadgetItemText(kBankTabs, static_cast<int>(t)) == p.folderTabs[t];
  if (!same) {
    plat::HideGadget(kBankTabs, true);
    plat::ClearGadgetItems(kBankTabs);
    for (const std::string& title : p.folderTabs) plat::AddGadgetItem(kBankTabs, -1, title);
  }
  // The selection comes after the tabs, since the rebuild above clears them, and a number outside
  // the present tabs is passed over.
  if (p.selectedTab >= 0 && p.selectedTab < plat::CountGadgetItems(kBankTabs) &&
      plat::GetGadgetState(kBankTabs) != p.selectedTab)
    plat::SetGadgetState(kBankTabs, p.selectedTab);
  plat::SetGadgetState(kStatementsScrollBar, p.firstShown);
}

// The gadgets' states back into the search's panel state.
void ReadPanelState() {
  // Takes back only what the user can change in the gadgets. The bank, the tab titles and the
  // disabled flags are left as the state has them.
  writing::StatementPanelState& p = writing::StatementPanel;
  if (!plat::IsGadget(kStatementsCanvas)) return;
  p.favourites = plat::GetGadgetState(kFavouritesToggle);
  p.curriculum = plat::GetGadgetState(kCurriculumToggle);
  p.general = plat::GetGadgetState(kGeneralToggle);
  p.search = plat::GetGadgetState(kSearchButton);
  p.selectedTab = plat::GetGadgetState(kBankTabs);
  p.firstShown = plat::GetGadgetState(kStatementsScrollBar);
}

std::string BankComboChoice() {
  const int item = plat::IsGadget(kBankCombo) ? plat::GetGadgetState(kBankCombo) : -1;
  // Row 0 is the "- - -" row FillCombo puts in first, so it counts as no bank, like -1 for no
  // choice.
  return item > 0 ? plat::GetGadgetItemText(kBankCombo, item) : std::string();
}

// Runs the search of every bank for the search field's text.
void SearchAllBanks(const std::string& text) {
  writing::StatementPanelState& p = writing::StatementPanel;
  // The gadgets are read first so that tab and scroll position are current; the lines below then
  // overwrite the four source flags. A search of every bank has search pressed and the three
  // toggles up, and the gadgets show this before the search runs.
  ReadPanelState();
  p.searchText = text;
  p.search = 1;
  p.curriculum = 0;
  p.general = 0;
  p.favourites = 0;
  MirrorPanelState();
  writing::SearchStatements("", 0, "", 1, 0);
}

// The menu form of the search, which the Return key in the search field also starts. With nothing
// but blanks in the field it beeps, where the button shows a message.
void SearchCommand() {
  const std::string text(core::TrimBlanks(plat::GetGadgetText(kSearchField)));
  if (text.empty()) {
    core::PlayBeep(2000, 100);
    return;
  }
  SearchAllBanks(text);
}

void SearchButton() {
  const std::string text(core::TrimBlanks(plat::GetGadgetText(kSearchField)));
  if (text.empty()) {
    // The click has already pressed the button, so it is let up again when no search follows.
    plat::SetGadgetState(kSearchButton, 0);
    core::ShowClickOkMessage(
        "Nothing to search for.\x1bYou need to enter text to search for in order to search the statement banks.");
    return;
  }
  SearchAllBanks(text);
}

void SourceButton(std::int32_t source) {
  // The click has already changed the toggle, and the state has to know that before the source is
  // selected. What SelectStatementSource returns is stored as the option, and the mirroring then
  // sets all toggles to match the state.
  ReadPanelState();
  core::Settings.StatementSelectOption = writing::SelectStatementSource(source, 1);
  MirrorPanelState();
}

void PastSearch() {
  // A right click offers the two delete commands and a double click searches again; other events
  // do nothing. The double-clicked text also goes into the search field, so that the field shows
  // what was searched for.
  if (CurrentEventType != static_cast<int>(plat::GadgetEventType::kLeftDoubleClick)) {
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kRightClick)) {
      plat::CreatePopupMenu(kStatementListMenu);
      AddMenuItemWithIcon(kMenuDeletePastSearch, "Delete", kImageRemove, kItemWithIcon, kStatementListMenu);
      AddMenuItemWithIcon(kMenuDeleteAllPastSearches, "Delete All", kImageRemove, kItemWithIcon, kStatementListMenu);
      plat::ShowPopupMenu(kStatementListMenu, kMainWindow);
    }
    return;
  }
  const int item = plat::GetGadgetState(kSearchHistoryList);
  if (item < 0) return;
  const std::string text = plat::GetGadgetItemText(kSearchHistoryList, item);
  plat::SetGadgetText(kSearchField, text);
  if (!core::TrimBlanks(text).empty()) SearchAllBanks(std::string(core::TrimBlanks(text)));
}

void FolderTab() {
  // Scroll position and tab are set in the gadget and in the state alike, because
  // LayoutStatementPanel starts by mirroring the state into the gadgets.
  plat::SetGadgetState(kStatementsScrollBar, 0);
  writing::StatementPanel.firstShown = 0;
  writing::StatementPanel.selectedTab = plat::GetGadgetState(kBankTabs);
  const int tab = writing::StatementPanel.selectedTab;
  // The tab is remembered by its title and only for curriculum banks, so tabs of favourites or
  // general statements don't replace it.
  if (Pressed(kCurriculumToggle) && tab >= 0) {
    core::Settings.LastFolderTabText = plat::GetGadgetItemText(kBankTabs, tab);
    core::WriteSettingText("LastFolderTab", core::Settings.LastFolderTabText);
  }
  LayoutStatementPanel();
}

void LevelButton() {
  const int button = CurrentEventGadget;
  // The buttons are options: the one chosen is the one pressed.
  for (int j = 0; j < kStatementChoiceCount; ++j)
    plat::SetGadgetState(kFirstStatementChoice + j, kFirstStatementChoice + j == button ? 1 : 0);
  plat::SetGadgetState(kStatementsScrollBar, 0);
  writing::StatementPanel.firstShown = 0;
  // With the mouse at 0, 0 no row is highlighted, as the rows begin at y = 4.
  DrawStatementList(0, 0);
  const std::string caption = plat::GetGadgetText(button);
  // The caption is kept apart for favourites and for curriculum banks. LayoutStatementFolderTabs
  // reads the same two settings to press the level again when the topic changes.
  if (Pressed(kFavouritesToggle)) {
    core::Settings.LastFavouriteText = caption;
    core::WriteSettingText("LastFavourite", caption);
  } else if (Pressed(kCurriculumToggle)) {
    core::Settings.LastLevelText = caption;
    core::WriteSettingText("LastLevel", caption);
  }
}

// The row must be a valid index into FoundStatements.rows, as DrawStatementList returns it. The
// text is made from the stored statement, not from the words shown in the list.
void InsertClickedStatement(int row) {
  std::string text = writing::StatementForInsertion(writing::FoundStatements.rows[static_cast<std::size_t>(row)].text,
                                                     core::SchoolDetails.twospaces != 0, core::CurrentSubjectName);
  // The statement is spaced against the text it goes into.
  if (const writing::WriterBox* box = writing::EditableReportBox()) text = writing::SpacedForSelection(text, *box);
  writing::InsertTextAtCaret(text, 0, 1, 1, 1);
  // The statement put in may name the pupil (or end its paragraph): the
  // list reads from where the caret now stands.
  const writing::WriterBox* box = writing::EditableReportBox();
  const std::int32_t before = box != nullptr ? writing::CaretBeforeNaming(*box) : 0;
  if (before != writing::CaretInEmptyText) {
    writing::CaretInEmptyText = before;
    DrawStatementList(0, 0);
  }
}

void AdvancedFavouritesMenu() {
  OpenSubMenuWithIcon("Advanced", 0);
  AddMenuItemWithIcon(kMenuImportFavourites, "Import favourites", 0, kItemPlain, kStatementListMenu);
  AddMenuItemWithIcon(kMenuExportFavourites, "Export favourites", kImageSave2, kItemWithIcon, kStatementListMenu);
  plat::AddMenuSeparator();
  AddMenuItemWithIcon(kMenuDeleteAllFavourites, "Delete all favourites", kImageRemove, kItemWithIcon,
                      kStatementListMenu);
  plat::CloseSubMenu();
}

// A row of -1 means the click hit no statement. Favourites then still offer the Advanced menu,
// while other sources show no menu at all.
void StatementListMenu(int row) {
  const bool favourites = Pressed(kFavouritesToggle);
  if (row >= 0) {
    // Text and row are kept because the chosen command comes later, as an event of its own that
    // doesn't say which statement was clicked.
    ClickedStatementText = writing::FoundStatements.rows[static_cast<std::size_t>(row)].text;
    ClickedStatementRow = row;
  }
  if (row < 0 && !favourites) return;
  plat::CreatePopupMenu(kStatementListMenu);
  if (favourites) {
    if (row >= 0) {
      AddMenuItemWithIcon(kMenuDeleteFavourite, "Delete", kImageRemove, kItemWithIcon, kStatementListMenu);
      plat::AddMenuSeparator();
    }
    AdvancedFavouritesMenu();
  } else {
    OpenSubMenuWithIcon("Add favourite", BrandFavouritesImage);
    // The order must match kFavouriteFolders: item i gets the command number
    // kMenuFirstStatementFavourite + i, and its handler takes folder i. "New good statement" is
    // item 2 and so goes to "Good".
    constexpr std::string_view kItems[] = {"New general statement", "New excellent statement", "New good statement",
                                           "New satisfactory statement", "New paragraph", "New target"};
    for (int i = 0; i < 6; ++i)
      AddMenuItemWithIcon(kMenuFirstStatementFavourite + i, kItems[i], 0, kItemPlain, kStatementListMenu);
    plat::CloseSubMenu();
  }
  plat::ShowPopupMenu(kStatementListMenu, kMainWindow);
}

void StatementListEvent() {
  using T = plat::GadgetEventType;
  const auto type = static_cast<T>(CurrentEventType);
  const plat::Event& e = CurrentEvent;
  switch (type) {
    case T::kMouseMove: DrawStatementList(e.x, e.y); break;
    case T::kMouseLeave: DrawStatementList(0, 0); break;
    case T::kMouseWheel: {
      // The gadget is asked again after the new position is set, so that the state holds the
      // position the scroll bar took, which may be lower than the one asked for at the end of the
      // list.
      const int position = std::max(0, plat::GetGadgetState(kStatementsScrollBar) - e.wheelDelta);
      plat::SetGadgetState(kStatementsScrollBar, position);
      writing::StatementPanel.firstShown = plat::GetGadgetState(kStatementsScrollBar);
      DrawStatementList(e.x, e.y);
      break;
    }
    case T::kLeftDoubleClick: {
      // A statement can be inserted only while the current report period is shown; for another
      // period the double click just beeps.
      if (!core::ShowingCurrentReportPeriod()) {
        core::PlayBeep(2000, 100);
        break;
      }
      // Drawing is also the hit test: it returns the statement under the mouse, or -1 over a
      // heading, a gap or empty space.
      const int row = DrawStatementList(e.x, e.y);
      if (row >= 0) InsertClickedStatement(row);
      break;
    }
    case T::kRightClick: StatementListMenu(DrawStatementList(e.x, e.y)); break;
    default: break;
  }
}

// --- Favourites commands -------------------------------------------------------

void AddHighlightedToFavourites(std::string_view folder) {
  const writing::WriterBox* box = writing::ActiveReportTextBox();
  // No active report box and a selection of blanks end in the same warning.
  const std::string text = box != nullptr ? writing::SelectedBoxText(*box) : std::string();
  if (core::TrimBlanks(text).empty()) {
    core::ShowWarningMessage(
        "First highlight some text to add to favourites.\r\rMultiple lines will be added as multiple favourites.");
    return;
  }
  writing::AddLinesToFavourites(BankComboChoice(), folder, text, 0);
  MirrorPanelState();
}

void AddClickedToFavourites(std::string_view folder) {
  if (core::TrimBlanks(ClickedStatementText).empty()) {
    core::ShowWarningMessage("First select a statement to add to favourites.");
    return;
  }
  writing::AddLinesToFavourites(BankComboChoice(), folder, ClickedStatementText, 1);
}

void DeleteClickedFavourite() {
  // The results may have shrunk since the click, so the remembered row is checked against the
  // present count before it is used.
  if (ClickedStatementRow < 0 || ClickedStatementRow >= writing::FoundStatements.count) return;
  const int tab = plat::GetGadgetState(kBankTabs);
  const writing::FoundStatement& row = writing::FoundStatements.rows[static_cast<std::size_t>(ClickedStatementRow)];
  // The list may show an older state of the favourites: only the line that
  // still holds the statement clicked is taken out.
  if (!writing::DeleteFavouriteLine(row.line, ClickedStatementText)) return;
  // The row is forgotten once its line is gone, so that the command can't be repeated on whatever
  // statement takes its place.
  ClickedStatementRow = -1;
  ReadPanelState();
  writing::SearchStatements("*favourites", 1, core::CurrentSubjectName, 1, 0);
  // The favourites were searched again, so the tab that was open is selected once more, if it is
  // still there. The state gets it as well, or the layout below would go back to the search's
  // choice.
  if (tab >= 0 && tab < plat::CountGadgetItems(kBankTabs)) {
    plat::SetGadgetState(kBankTabs, tab);
    writing::StatementPanel.selectedTab = tab;
  }
  LayoutStatementPanel();
}

void DeleteAllFavouritesCommand() {
  if (!core::ConfirmAction("delete all favourites")) return;
  writing::DeleteAllFavourites();
  ShowStatementsForSubjectBank(BankComboChoice());
  LayoutStatementPanel();
}

void FavouritesFileCommand(bool exporting) {
  // Importing replaces the favourites and so asks first; exporting leaves them as they are and
  // doesn't. The panel is laid out again only after an import that was done.
  if (!exporting && !core::ConfirmAction("import favourites (will overwrite existing favourites)")) return;
  const std::string folder = plat::PathRequester(exporting ? "Export favourites" : "Import favourites", "");
  ReadPanelState();
  if (exporting) {
    writing::ExportFavourites(folder);
  } else if (writing::ImportFavourites(folder) == writing::FavouritesFileResult::kDone) {
    MirrorPanelState();
    LayoutStatementPanel();
  }
}

void DeletePastSearch() {
  const int item = plat::GetGadgetState(kSearchHistoryList);
  if (item < 0) return;
  plat::RemoveGadgetItem(kSearchHistoryList, item);
  ++core::SearchHistoryChanged;
}

void DeleteAllPastSearches() {
  if (!core::ConfirmAction("delete all search history")) return;
  plat::ClearGadgetItems(kSearchHistoryList);
  core::SearchHistoryChanged = 1;
}

}  // namespace

void RememberStatementSearch(const std::string& text) {
  // The list gadget itself is the store of past searches. Its texts are copied out, reordered, and
  // put back only if PutFirstInSearchHistory reports a change; otherwise neither the gadget nor
  // the change counter is touched.
  std::vector<std::string> items;
  for (int i = 0; i < plat::CountGadgetItems(kSearchHistoryList); ++i)
    items.push_back(plat::GetGadgetItemText(kSearchHistoryList, i));
  if (!writing::PutFirstInSearchHistory(items, text)) return;
  plat::ClearGadgetItems(kSearchHistoryList);
  for (const std::string& item : items) plat::AddGadgetItem(kSearchHistoryList, -1, item);
  ++core::SearchHistoryChanged;
}

void StatementListScrolled() {
  // The state follows the scroll bar, so that a later MirrorPanelState doesn't move the list back.
  writing::StatementPanel.firstShown = plat::GetGadgetState(kStatementsScrollBar);
  DrawStatementList(0, 0);
}

// --- Layout and drawing ------------------------------------------------------------

int LayoutStatementFolderTabs(int top, int width) {
  const bool favourites = Pressed(kFavouritesToggle);
  // Compared in lower case. For general statements and searches the curriculum's level is the one
  // looked for, since only favourites have a setting of their own.
  const std::string remembered =
      core::ToLowerText(favourites ? core::Settings.LastFavouriteText : core::Settings.LastLevelText);
  const writing::TopicRow* row = SelectedTopicRow();
  int x = 4;
  int y = 0;
  int lastHeight = 0;
  int selected = 0;
  for (int j = 0; j < kStatementChoiceCount; ++j) {
    const int button = kFirstStatementChoice + j;
    // A level name may hold a label and a tooltip parted by "|". An unused button loses its text
    // and its size, and the empty text is how DrawStatementList knows to pass it over.
    const std::string name = row != nullptr ? row->levelNames[static_cast<std::size_t>(j)] : std::string();
    if (name.empty()) {
      plat::SetGadgetText(button, "");
      plat::SetGadgetToolTip(button, "");
      plat::ResizeGadget(button, 0, 0, 0, 0);
      plat::SetGadgetState(button, 0);
      continue;
    }
    plat::SetGadgetText(button, core::GetTextField(name, 1, "|"));
    plat::SetGadgetToolTip(button, core::GetTextField(name, 2, "|"));
    const int w = plat::GadgetRequiredWidth(button);
    const int h = plat::GadgetRequiredHeight(button);
    // Starts a new line of buttons when the next one would pass the right edge. With a width of
    // 300 and buttons 90 wide, x runs 4, 100, 196; the fourth would end at 382, so it goes to x =
    // 4 one button height lower.
    if (width < x + w) {
      y += h;
      x = 4;
    }
    plat::ResizeGadget(button, x, y, w, h);
    x += w + 6;
    lastHeight = h;
    // The level is remembered by its button's caption, so a level with a
    // tooltip is found by its label as well as by its whole text.
    if (core::ToLowerText(name) == remembered || core::ToLowerText(core::GetTextField(name, 1, "|")) == remembered)
      selected = j;
  }
  // Without a topic there are no levels: the container shrinks to height 0, and the list can take
  // its space.
  if (row == nullptr) {
    plat::ResizeGadget(kChoiceButtons, kStatementKeep, top, width, 0);
    return 0;
  }
  plat::SetGadgetAttribute(kStatementsScrollBar, plat::GadgetAttribute::kMaximum,
                           row->count[static_cast<std::size_t>(selected)]);
  // Exactly one button ends up pressed: the remembered level, or the first when that level is not
  // among these. The first is pressed even for a topic without levels, where it has no text.
  for (int j = 0; j < kStatementChoiceCount; ++j) plat::SetGadgetState(kFirstStatementChoice + j, j == selected);
  y += lastHeight;
  plat::ResizeGadget(kChoiceButtons, kStatementKeep, top, width, y);
  // y was the top of the last line of buttons; with that line's height added it is the whole
  // height, which the caller takes off the list.
  return y;
}

void LayoutStatementPanel() {
  if (!plat::IsGadget(kBankPanel)) return;
  // Has to come first, since it may change the number of tabs, on which the rest of the layout
  // depends.
  MirrorPanelState();
  const int w = plat::GadgetWidth(kBankPanel);
  const int h = plat::GadgetHeight(kBankPanel);
  const int s = plat::GadgetWidth(kStatementsScrollBar);
  int t = 0;
  if (plat::CountGadgetItems(kBankTabs) > 0) {
    // Stacks the tabs, the level buttons and the list from top to bottom. With a panel of 400 by
    // 300, tabs 24 high, levels 40 high and a scroll bar 18 wide, the list is 382 by 236 and
    // starts at 64. A panel too small for all of it gives the list a size of 0, not a negative
    // one.
    t = plat::GetGadgetAttribute(kBankTabs, plat::GadgetAttribute::kTabHeight);
    plat::ResizeGadget(kBankTabs, kStatementKeep, kStatementKeep, w, t);
    plat::HideGadget(kBankTabs, false);
    t = plat::GadgetHeight(kBankTabs);
  } else {
    plat::HideGadget(kBankTabs, true);
  }
  const int l = LayoutStatementFolderTabs(t, w);
  plat::ResizeGadget(kStatementsCanvas, kStatementKeep, t + l, std::max(0, w - s), std::max(0, h - t - l));
  plat::ResizeGadget(kStatementsScrollBar, w - s, t + l, kStatementKeep, std::max(0, h - t - l));
  DrawStatementList(0, 0);
}

// Draws the list from the scroll position down and returns the index in FoundStatements.rows of
// the statement under mouseY, or -1. Headings are never returned. Each call works out the range
// shown, sets the scroll bar's maximum and paints the whole canvas, so callers use it both to
// refresh and to find a row.
int DrawStatementList(int /*mouseX*/, int mouseY) {
  if (!plat::IsGadget(kStatementsCanvas)) return -1;
  const writing::StatementSearchResults& found = writing::FoundStatements;
  const int first = plat::GetGadgetState(kStatementsScrollBar);
  std::int32_t base = 0;
  std::int32_t count = found.count;
  if (const writing::TopicRow* row = SelectedTopicRow()) {
    // A topic without levels lists its own statements (slot 0); with levels,
    // those of the level pressed.
    base = row->firstIndex[0];
    count = row->count[0];
    for (int j = 0; j < kStatementChoiceCount; ++j) {
      // A pressed button counts only if it has a text: for a topic without levels the first button
      // is pressed but empty, and slot 0 stays in use.
      if (plat::GetGadgetState(kFirstStatementChoice + j) != 0 &&
          !plat::GetGadgetText(kFirstStatementChoice + j).empty()) {
        base = row->firstIndex[static_cast<std::size_t>(j)];
        count = row->count[static_cast<std::size_t>(j)];
        break;
      }
    }
  }
  // The range is cut to the statements really there, so that no index below can pass the end. With
  // 50 found, a base of 40 and a count of 20, the count becomes 10.
  base = std::clamp(base, 0, found.count);
  count = std::clamp(count, 0, found.count - base);
  plat::SetGadgetAttribute(kStatementsScrollBar, plat::GadgetAttribute::kMaximum, count);
  if (!plat::StartDrawing(plat::CanvasOutput(kStatementsCanvas))) return -1;
  const int width = plat::OutputWidth();
  const int height = plat::OutputHeight();
  plat::Box(0, 0, width, height, kListBackground);
  plat::DrawingFont(kFontStatementList);
  plat::SetDrawMode(plat::kDrawTransparent);
  // At least 1, so that each line moves y down and the loops reach the bottom of the canvas.
  const int lineHeight = std::max(1, plat::TextHeight("|"));
  const writing::StatementReader reader = CurrentReader();
  int result = -1;
  int y = 4;
  // Counts within the chosen topic or level, starting at the scroll position; base + k is the
  // index in all the results, which is what is returned.
  for (std::int32_t k = std::max(0, first); k < count; ++k) {
    const std::int32_t i = base + k;
    const writing::FoundStatement& row = found.rows[static_cast<std::size_t>(i)];
    const std::string text = writing::StatementAsShown(row.text, reader);
    const bool heading = row.heading != 0;
    const int x = heading ? kHeadingX : kStatementX;
    const plat::Colour first = heading ? HeadingColour(row.text) : kStatementFirstLine;
    const int top = y;
    std::string_view rest = text;
    bool firstLine = true;
    const std::optional<plat::Colour> code = heading ? std::nullopt : LevelCodeColour(text);
    // Draws one line per turn and stops below the canvas, so a very long statement costs no more
    // than the visible lines. A statement with an empty text still takes up one line.
    do {
      const std::size_t cut = WrapPoint(rest, width - x - 4);
      const std::string_view line = rest.substr(0, cut);
      const plat::Colour colour = firstLine ? first : kStatementFurtherLines;
      const std::size_t space = line.find(' ');
      // The level code and its space are drawn in the code's colour and the rest goes on where
      // they end. This is done on the first line only, and a line without a space is drawn in one
      // colour.
      if (firstLine && code && space != std::string_view::npos) {
        const int after = plat::DrawText(x, y, line.substr(0, space + 1), *code);
        plat::DrawText(after, y, line.substr(space + 1), colour);
      } else {
        plat::DrawText(x, y, line, colour);
      }
      y += lineHeight;
      rest.remove_prefix(cut);
      firstLine = false;
    } while (!rest.empty() && y <= height);
    if (!heading && mouseY >= top && mouseY <= y) {
      plat::SetDrawMode(plat::kDrawAlphaBlend);
      plat::Box(0, top, width, y - top, kHoverBar);
      plat::SetDrawMode(plat::kDrawTransparent);
      result = i;
    }
    y += kRowGap;
    if (y > height) break;
  }
  plat::SetDrawMode(plat::kDrawDefault);
  plat::StopDrawing();
  return result;
}

std::string StatementShown(std::int32_t index) {
  const writing::StatementSearchResults& found = writing::FoundStatements;
  // An index outside the results gives an empty text, so the -1 of DrawStatementList can be passed
  // in directly.
  if (index < 0 || index >= found.count) return std::string();
  return writing::StatementAsShown(found.rows[static_cast<std::size_t>(index)].text, CurrentReader());
}

// --- Bank combos ----------------------------------------------------------------------

namespace {

void FillCombo(int gadget, std::string_view nameIn, int sourceGadget,
               const std::vector<const writing::BankRecord*>& records) {
  if (!plat::IsGadget(gadget)) return;
  std::string name(nameIn);
  // A source gadget other than this combo means that the change came from elsewhere: the combo
  // then keeps its own choice and the name passed in is ignored. The choice has to be read before
  // the items are cleared.
  if (sourceGadget != -1 && sourceGadget != gadget) {
    const int item = plat::GetGadgetState(gadget);
    name = item >= 0 ? plat::GetGadgetItemText(gadget, item) : std::string();
  }
  plat::ClearGadgetItems(gadget);
  plat::AddGadgetItem(gadget, -1, "- - -");
  const std::string key = core::ToLowerText(core::TrimBlanks(name));
  int selected = 0;
  for (const writing::BankRecord* record : records) {
    const int item = plat::AddGadgetItem(gadget, -1, record->name);
    // Each item carries its record's position in BankList, so the records passed in must point
    // into that list and not at copies.
    plat::SetGadgetItemData(gadget, item, static_cast<std::int64_t>(record - writing::BankList.data()));
    // The first item with the wanted name is selected, without regard to case or outer blanks.
    // Without a match the "- - -" row stays chosen.
    if (selected == 0 && core::ToLowerText(core::TrimBlanks(record->name)) == key) selected = item;
  }
  plat::SetGadgetState(gadget, selected);
}

// Returns the first record of exactly this name, or null. With preferType, a record of the bank
// type set in the settings wins, and the first of another type is used only when there is none.
const writing::BankRecord* FirstRecordNamed(std::string_view name, bool preferType) {
  const writing::BankRecord* any = nullptr;
  for (const writing::BankRecord& record : writing::BankList) {
    if (record.name != name) continue;
    if (!preferType || record.bankType == core::Settings.BankTypeOption) return &record;
    if (any == nullptr) any = &record;
  }
  return any;
}

}  // namespace

void FillBankCombo(int gadget, std::string_view name, int sourceGadget) {
  std::vector<const writing::BankRecord*> records;
  for (const std::string& bank : writing::BankNameList)
    if (const writing::BankRecord* record = FirstRecordNamed(bank, false)) records.push_back(record);
  FillCombo(gadget, name, sourceGadget, records);
}

void FillCurriculumBankCombo(int gadget, std::string_view name, int sourceGadget) {
  std::vector<const writing::BankRecord*> records;
  for (const writing::StatementBankEntry& entry : writing::StatementBankList) {
    const writing::BankRecord* record = nullptr;
    // Looks for the bank in the chosen bank type first and, if that fails, takes the first of the
    // same name in another type. A bank without a record is left out of the combo.
    for (const writing::BankRecord& r : writing::BankList)
      if (EqualNoCase(r.name, entry.name) && r.bankType == core::Settings.BankTypeOption) {
        record = &r;
        break;
      }
    if (record == nullptr)
      for (const writing::BankRecord& r : writing::BankList)
        if (EqualNoCase(r.name, entry.name)) {
          record = &r;
          break;
        }
    if (record != nullptr) records.push_back(record);
  }
  FillCombo(gadget, name, sourceGadget, records);
}

void SelectSubjectInPickLists(const std::string& bank, int onlyGadget) {
  // onlyGadget is the one combo that takes the bank; the other keeps its choice. With -1 both take
  // it.
  FillBankCombo(kSubjectBankCombo, bank, onlyGadget);
  FillCurriculumBankCombo(kBankCombo, bank, onlyGadget);
}

void RefillPickListsKeepingChoices() {
  // Each combo is given the other's number as the source, which makes FillCombo keep the present
  // choice and ignore the empty name.
  FillBankCombo(kSubjectBankCombo, "", kBankCombo);
  FillCurriculumBankCombo(kBankCombo, "", kSubjectBankCombo);
}

void ShowStatementsForSubjectBank(const std::string& bank) {
  // The usual round: gadgets into the state, the search changes the state, and the state goes back
  // to the gadgets.
  ReadPanelState();
  writing::ShowStatementsForSubject(bank, 0, "", 1);
  MirrorPanelState();
}

void SelectStartingStatementSource() {
  if (!plat::IsGadget(kStatementsCanvas)) return;
  ReadPanelState();
  // The source used last is selected again, and what the call returns replaces it in the settings.
  core::Settings.StatementSelectOption = writing::SelectStatementSource(core::Settings.StatementSelectOption, 1);
  MirrorPanelState();
}

void SwapStudentAndStatementPanels() {
  // A placeholder first, so that no gadget is ever held by two splitters.
  if (!plat::IsGadget(kSplitterPlaceholder)) {
    // Made once and kept hidden. It must be created in the main window's gadget list, and the list
    // in use before is put back afterwards.
    const plat::GadgetList previous = plat::UseGadgetList(kMainWindow);
    plat::ContainerGadget(kSplitterPlaceholder, 0, 0, 0, 0, plat::GadgetFlag::kFlat);
    plat::HideGadget(kSplitterPlaceholder, true);
    plat::UseGadgetList(previous);
  }
  plat::SetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kSecondGadget, kSplitterPlaceholder);
  // PanelsSwapped tells which way round the panels stand. From the unswapped state, the
  // placeholder frees the bank panel, which goes to the side splitter; that frees the student
  // side, which then takes the placeholder's place. Each panel is free before its new splitter
  // gets it.
  if (PanelsSwapped == 1) {
    plat::SetGadgetAttribute(kSidesSplitter, plat::GadgetAttribute::kFirstGadget, kStudentSide);
    plat::SetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kSecondGadget, kBankPanel);
    PanelsSwapped = 0;
  } else {
    plat::SetGadgetAttribute(kSidesSplitter, plat::GadgetAttribute::kFirstGadget, kBankPanel);
    plat::SetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kSecondGadget, kStudentSide);
    PanelsSwapped = 1;
  }
}

void ToggleFullPageEditor() {
  int p = plat::GetGadgetState(kPanelsSplitter);
  const int limit = plat::WindowHeight(kMainWindow) - kBankPanelsHeight;
  // Switches between two positions. If limit is 600, a splitter at 700 moves up to 600 and makes
  // room for the bank panels, while one at 600 or less goes to the full height and leaves the
  // space to the editor.
  p = p > limit ? limit : plat::GadgetHeight(kPanelsSplitter);
  plat::SetGadgetState(kPanelsSplitter, p);
  LayoutStudentPanel(DrawStudentList);
  // The hooks are called only when they are set. The editor is laid out before it scrolls, because
  // the scroll position depends on the new size.
  if (Services().layoutReportEditor) Services().layoutReportEditor(1);
  if (writing::EditorHooks().scrollToSubject) writing::EditorHooks().scrollToSubject(core::CurrentSubjectName);
  LayoutStatementSearchPanel();
  LayoutStatementPanel();
}

// --- The teacher's bank files ------------------------------------------------------------

void DeleteAllCustomStatementBanks() {
  // The bank lists and combos are not refilled here, which is why the message asks for a restart
  // after banks were deleted.
  if (!core::ConfirmAction("delete all imported custom statement banks")) return;
  const std::int32_t count = writing::DeleteCustomStatementBanks(core::StatementsFolder);
  if (count > 0)
    core::ShowWarningMessage("Statement banks deleted.\x1b" + std::to_string(count) +
                             " Statement bank(s) were deleted.\r\rYou will need to restart " + core::ProgramTitle +
                             "...");
  else
    core::ShowWarningMessage("No statement banks found!");
}

void ImportCustomStatementBanks(std::string_view sourceWord) {
  std::filesystem::path folder = writing::StatementBankImportFolder(sourceWord);
  // With no known folder for this source the teacher is asked for one. An empty answer ends the
  // command quietly, and a bare "\" or "/" is refused with a message.
  if (folder.empty()) {
    const std::string chosen =
        plat::PathRequester("Find " + std::string(sourceWord) + " 'user subjects' folder", "");
    if (chosen.empty()) return;
    if (chosen == "\\" || chosen == "/") {
      core::ShowWarningMessage("Invalid location!\x1bYou should choose a valid location to import from.");
      return;
    }
    folder = chosen;
  }
  const writing::StatementBankImport done =
      writing::ImportStatementBankFolder(folder, sourceWord, core::StatementsFolder);
  // The folder read is named, so that a teacher sees where the banks came from.
  const std::string from = "\r\rRead from: " + done.folder.string();
  // When nothing was copied, the folder is named only if one was read; the two line breaks at the
  // start of from are cut off there, as the text then stands directly under the message.
  if (done.converted > 0)
    core::ShowWarningMessage("Statement banks copied.\x1b" + std::to_string(done.converted) +
                             " Statement bank(s) were copied.\r\rYou will need to restart " + core::ProgramTitle +
                             "..." + from);
  else
    core::ShowWarningMessage("No statement banks found!" + std::string(done.folder.empty() ? "" : "\x1b" + from.substr(2)));
}

// --- Grades menu --------------------------------------------------------------------------

int BuildGradesMenu(int menu) {
  int n = 0;
  auto add = [&](std::string_view text, std::int32_t scale, std::int32_t grade) {
    // Beyond the limit there is neither room in the map nor a command number, so further items are
    // dropped.
    if (n >= kGradeMenuItemLimit) return;
    GradeMenuMap[n] = {scale, grade};
    AddMenuItemWithIcon(kMenuFirstGrade + n, text, 0, kItemPlain, menu);
    ++n;
  };
  for (std::int32_t scale = 0; scale < core::GradeScaleCount && n < kGradeMenuItemLimit; ++scale) {
    const core::GradeScaleRecord& record = core::GradeScaleTable[static_cast<std::size_t>(scale)];
    if (record.enabled == 0 || core::TrimBlanks(record.grades).empty()) continue;
    // A "$" in the grades means the value is typed: one item stands for the whole scale and no
    // submenu is opened.
    if (record.grades.find('$') != std::string::npos) {
      add(record.title, scale, -1);
      continue;
    }
    std::string title = record.title;
    if (!title.empty() && title.front() == ';') title.erase(0, 1);
    OpenSubMenuWithIcon(title, 0);
    add("- - -", scale, 0);
    std::int32_t k = 0;
    std::size_t pos = 0;
    // Cuts the grades at their commas: "Good,Fair" gives Good as 1 and Fair as 2. After the last
    // grade pos is one past the length, which ends the loop.
    while (pos <= record.grades.size() && n < kGradeMenuItemLimit) {
      std::size_t comma = record.grades.find(',', pos);
      if (comma == std::string::npos) comma = record.grades.size();
      add(std::string_view(record.grades).substr(pos, comma - pos), scale, ++k);
      pos = comma + 1;
    }
    // Reached also when the limit ended the loop, so that a submenu once opened is closed again.
    plat::CloseSubMenu();
  }
  return n;
}

// --- Handlers --------------------------------------------------------------------------

void InstallStatementPanelHandlers() {
  // Moving a splitter changes the sizes of the panels in it, so they are laid out again: the
  // search panel first, then the list.
  SetGadgetHandler(kBankSplitter, [] {
    LayoutStatementSearchPanel();
    LayoutStatementPanel();
  });
  // The separator between the editor and the statement panels.
  SetGadgetHandler(kPanelsSplitter, [] {
    LayoutStudentPanel(DrawStudentList);
    if (Services().layoutReportEditor) Services().layoutReportEditor(0);
    LayoutStatementSearchPanel();
    LayoutStatementPanel();
  });
  SetGadgetHandler(kBankCombo, [] {
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kChange)) ShowStatementsForSubjectBank(BankComboChoice());
  });
  SetGadgetHandler(kFavouritesToggle, [] { SourceButton(writing::kSourceFavourites); });
  SetGadgetHandler(kCurriculumToggle, [] { SourceButton(writing::kSourceCurriculum); });
  SetGadgetHandler(kGeneralToggle, [] { SourceButton(writing::kSourceGeneral); });
  SetGadgetHandler(kSearchField, [] {
    // Return starts the search only while the field has the focus. The shortcut belongs to the
    // whole main window, and left in place it would take the key from the report editor.
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kFocus))
      plat::AddKeyboardShortcut(kMainWindow, plat::Key::kReturn, 0, kMenuSearchStatements);
    else if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kLostFocus))
      plat::RemoveKeyboardShortcut(kMainWindow, plat::Key::kReturn, 0);
  });
  SetGadgetHandler(kSearchButton, SearchButton);
  SetGadgetHandler(kSearchHistoryList, PastSearch);
  SetGadgetHandler(kBankTabs, [] {
    if (CurrentEventType == static_cast<int>(plat::GadgetEventType::kChange)) FolderTab();
  });
  for (int j = 0; j < kStatementChoiceCount; ++j) SetGadgetHandler(kFirstStatementChoice + j, LevelButton);
  SetGadgetHandler(kStatementsCanvas, StatementListEvent);
  SetGadgetHandler(kStatementsScrollBar, StatementListScrolled);

  SetMenuHandler(kMenuSearchStatements, SearchCommand);
  SetMenuHandler(kMenuOpenSlate, [] { OpenSlateWindow(1, kMainWindow); });
  SetMenuHandler(kMenuSwapPanels, SwapStudentAndStatementPanels);
  SetMenuHandler(kMenuEnableAdvanced, [] {
    AdvancedButtonEnabled = 1 - AdvancedButtonEnabled;
    SetMainToolbarButtonState("Advanced", AdvancedButtonEnabled);
  });
  SetMenuHandler(kMenuFullPage, ToggleFullPageEditor);
  SetMenuHandler(kMenuDeletePastSearch, DeletePastSearch);
  SetMenuHandler(kMenuDeleteAllPastSearches, DeleteAllPastSearches);
  // One handler serves a range of commands: the distance from the first command number picks the
  // folder, so the numbers have to run in the order of kFavouriteFolders.
  SetMenuHandler(kMenuNewGeneralFavourite, kMenuNewTargetFavourite, [] {
    AddHighlightedToFavourites(kFavouriteFolders[CurrentEventMenu - kMenuNewGeneralFavourite]);
  });
  SetMenuHandler(kMenuFirstStatementFavourite, kMenuLastStatementFavourite, [] {
    AddClickedToFavourites(kFavouriteFolders[CurrentEventMenu - kMenuFirstStatementFavourite]);
  });
  SetMenuHandler(kMenuDeleteFavourite, DeleteClickedFavourite);
  SetMenuHandler(kMenuDeleteAllFavourites, DeleteAllFavouritesCommand);
  SetMenuHandler(kMenuExportFavourites, [] { FavouritesFileCommand(true); });
  SetMenuHandler(kMenuImportFavourites, [] { FavouritesFileCommand(false); });
  SetMenuHandler(kMenuDeleteCustomBanks, DeleteAllCustomStatementBanks);
  SetMenuHandler(kMenuImportMainBrandBanks, [] { ImportCustomStatementBanks(kMainBrandSourceWord); });
  SetMenuHandler(kMenuImportHaldruneBanks, [] { ImportCustomStatementBanks(kSecondSourceWord); });
  SetMenuHandler(kMenuStatementBanks, [] {
    // The text is saved only when an edit begins. Opening the window again during that edit keeps
    // the first copy, so Cancel goes back to the state before all the changes.
    if (BanksEditPending == 0) {
      BanksEditPending = 1;
      SavedBanksText = core::SchoolDetails.banks;
    }
    OpenStatementBanksWindow(kMainWindow);
  });
  ConnectStatementBanksWindow();
}

}  // namespace mainwindow

namespace mainwindow {

namespace {

// Indexed by the kind of a bank entry, 0 to 2.
constexpr plat::Colour kIncludedColours[] = {plat::RGB(32, 48, 112), plat::RGB(32, 112, 48), plat::RGB(160, 0, 0)};
constexpr plat::Colour kAvailableColour = plat::RGB(32, 48, 112);
constexpr std::string_view kBanksListTip = "Click 'Refresh' to see more accurate data.";
// The window's last owner, used when it is opened with parent 0.
int StatementBanksLastParent = kMainWindow;

void BuildStatementBanksWindow(int parent) {
  using plat::WindowFlag;
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kCentreOwner | WindowFlag::kSystemMenu |
                         WindowFlag::kCloseBox | WindowFlag::kSizeBox;
  // The banner runs across the top; the gadgets stand under it.
  constexpr int kTop = core::kTitleBannerHeight;
  // On failure the function just returns; the caller finds out by asking whether the window
  // exists. It is opened hidden, so that it appears only once its lists are filled.
  if (plat::OpenWindow(kStatementBanksWindow, 0, 0, 944, kTop + 545, core::ProgramTitle, flags, parent) < 0) return;
  core::WindowBannerEntry& banner = core::WindowBannerTable[kStatementBanksWindow];
  banner.caption = "Statement Banks";
  banner.icon = kImageBanks;
  banner.bannerHeight = kTop;
  core::PaintWindowBanner(kStatementBanksWindow);
  const struct {
    int gadget;
    int x;
    std::string_view caption;
  } buttons[] = {{kBanksHelpButton, 4, "Help"},      {kBanksRefreshButton, 98, "Refresh"},
                 {kBanksAddButton, 192, "Add"},      {kBanksCombineButton, 192, "Combine"},
                 {kBanksDeleteButton, 286, "Delete"}, {kBanksButtonLeft, 756, "Ok"},
                 {kBanksButtonRight, 850, "Cancel"}};
  for (const auto& b : buttons) core::CreateImageButton(b.gadget, b.x, kTop + 4, 90, 25, ShownText(b.caption));
  plat::HideGadget(kBanksCombineButton, true);
  // The lists are made without a size, because the splitter created at the end takes them over and
  // sizes them.
  plat::ListIconGadget(kBanksIncludedList, 0, 0, 0, 0, "Included", 253);
  plat::ListIconGadget(kBanksAvailableList, 0, 0, 0, 0, "Available", 441);
  for (int list : {kBanksIncludedList, kBanksAvailableList}) plat::SetGadgetToolTip(list, kBanksListTip);
  for (std::size_t i = 0; i < writing::BankNameList.size(); ++i) {
    const int item = plat::AddGadgetItem(kBanksAvailableList, -1, writing::BankNameList[i]);
    // The item keeps its index in BankNameList, which ChosenAvailableBank uses to find the name
    // again.
    plat::SetGadgetItemData(kBanksAvailableList, item, static_cast<std::int64_t>(i));
    plat::SetGadgetItemColour(kBanksAvailableList, item, plat::ColourKind::kFront, kAvailableColour);
  }
  plat::SplitterGadget(kBanksList, 4, kTop + 52, 936, 460, kBanksIncludedList, kBanksAvailableList, plat::GadgetFlag::kVertical);
}

}  // namespace

void FillStatementBanksList() {
  // Comes before the check for the window, so that StatementBankList follows the banks text even
  // when the window is closed.
  writing::RebuildStatementBankList();
  if (!plat::IsGadget(kBanksList)) return;
  plat::ClearGadgetItems(kBanksIncludedList);
  for (std::size_t i = 0; i < writing::StatementBankList.size(); ++i) {
    const writing::StatementBankEntry& entry = writing::StatementBankList[i];
    // Names with a "!" in front are not shown, so row and index can differ: with "Maths", "!Art"
    // and "Music", row 1 carries index 2. The index is therefore stored with the item.
    if (!entry.name.empty() && entry.name.front() == '!') continue;
    const std::string text = entry.kind == 1 ? entry.name + "\n" + entry.note : entry.name;
    const int item = plat::AddGadgetItem(kBanksIncludedList, -1, text);
    plat::SetGadgetItemData(kBanksIncludedList, item, static_cast<std::int64_t>(i));
    plat::SetGadgetItemColour(kBanksIncludedList, item, plat::ColourKind::kFront,
                              kIncludedColours[std::clamp(entry.kind, 0, 2)]);
  }
}

void OpenStatementBanksWindow(int parent) {
  if (parent == 0) parent = StatementBanksLastParent;
  // A window already open is used again and only gets a new owner if the parent changed. Its list
  // of included banks is filled afresh in both cases.
  if (plat::IsWindow(kStatementBanksWindow)) {
    if (parent != StatementBanksLastParent) core::SetWindowOwner(kStatementBanksWindow, parent);
  } else {
    BuildStatementBanksWindow(parent);
    if (!plat::IsWindow(kStatementBanksWindow)) return;
  }
  StatementBanksLastParent = parent;
  plat::SetWindowData(kStatementBanksWindow, parent);
  FillStatementBanksList();
  plat::HideWindow(kStatementBanksWindow, false);
}

namespace {

// One line of the banks text: where it starts and ends (before its CR) and
// whether a CR ends it.
struct BanksLine {
  std::size_t start = 0;
  std::size_t end = 0;
  bool endedByCr = false;
};

// Gives at least one line, even for an empty text. "A\rB" gives 0 to 1 with a CR and 2 to 3
// without one; a text that ends in a CR gives an empty last line, which FindBanksLine passes over.
std::vector<BanksLine> SplitBanksLines(std::string_view banks) {
  std::vector<BanksLine> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = banks.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.push_back({start, banks.size(), false});
      return lines;
    }
    lines.push_back({start, cr, true});
    start = cr + 1;
  }
}

// The line's first "|" field, as compared with a bank's name.
std::string BanksLineName(std::string_view banks, const BanksLine& line) {
  const std::string_view text = banks.substr(line.start, line.end - line.start);
  // Only the part before "|" is the name: "Maths|note" gives "maths". Without a "|" the whole line
  // is the name.
  return core::ToLowerText(core::TrimBlanks(text.substr(0, text.find('|'))));
}

// The first non-empty line whose name is one of the names (lower case).
std::optional<BanksLine> FindBanksLine(std::string_view banks, std::initializer_list<std::string> names) {
  // The text's order decides, not the order of the names: the first line that matches one of them
  // is returned. The names must be trimmed and in lower case already, as the lines' names are.
  for (const BanksLine& line : SplitBanksLines(banks)) {
    if (line.end == line.start) continue;
    const std::string name = BanksLineName(banks, line);
    for (const std::string& wanted : names)
      if (name == wanted) return line;
  }
  return std::nullopt;
}

// The text with a line added at its end; a last line without its CR gets
// one first, so that the two stay apart.
std::string WithLineAdded(std::string_view banks, std::string_view line) {
  std::string text(banks);
  if (!text.empty() && text.back() != '\r') text += '\r';
  text += line;
  text += '\r';
  return text;
}

std::string WithoutLine(std::string_view banks, const BanksLine& line) {
  std::string text(banks);
  // The CR goes with its line, so "A\rB\rC" without B is "A\rC" and no empty line is left. The
  // line must come from this same text, as its positions are used as they are.
  text.erase(line.start, line.end - line.start + (line.endedByCr ? 1 : 0));
  return text;
}

const writing::StatementBankEntry* ChosenIncludedBank() {
  const int row = plat::GetGadgetState(kBanksIncludedList);
  if (row < 0) {
    core::ShowWarningMessage("Please select an included statement bank to delete.");
    return nullptr;
  }
  const std::int64_t index = plat::GetGadgetItemData(kBanksIncludedList, row);
  // The stored index is checked against the present list. The pointer returned goes into
  // StatementBankList and must not be used after that list is rebuilt.
  if (index < 0 || index >= static_cast<std::int64_t>(writing::StatementBankList.size())) return nullptr;
  return &writing::StatementBankList[static_cast<std::size_t>(index)];
}

const std::string* ChosenAvailableBank() {
  const int row = plat::GetGadgetState(kBanksAvailableList);
  if (row < 0) {
    core::ShowWarningMessage("Please select an available statement bank to add.");
    return nullptr;
  }
  const std::int64_t index = plat::GetGadgetItemData(kBanksAvailableList, row);
  if (index < 0 || index >= static_cast<std::int64_t>(writing::BankNameList.size())) return nullptr;
  return &writing::BankNameList[static_cast<std::size_t>(index)];
}

void SetBanksText(std::string text) {
  // Text that didn't change leaves the list and its selection alone. A new text goes straight into
  // the school details; Cancel takes it back from SavedBanksText.
  if (text == core::SchoolDetails.banks) return;
  core::SchoolDetails.banks = std::move(text);
  FillStatementBanksList();
}

void DeleteChosenBank() {
  const writing::StatementBankEntry* entry = ChosenIncludedBank();
  if (entry == nullptr) return;
  // The new text is complete before SetBanksText rebuilds the list that entry points into, so
  // entry must not be used after this line.
  SetBanksText(BanksTextWithoutBank(core::SchoolDetails.banks, entry->name, entry->kind));
}

void AddChosenBank(bool toggle) {
  const std::string* name = ChosenAvailableBank();
  if (name == nullptr) return;
  SetBanksText(BanksTextWithBank(core::SchoolDetails.banks, *name, toggle));
}

void FinishStatementBanks(bool keep) {
  if (keep) {
    // Only a changed text is sent. A result of 0 is a failure: the function returns with
    // BanksEditPending still set, so the saved copy stays good for a later Cancel.
    if (core::SchoolDetails.banks != SavedBanksText &&
        server::UpdateBanksSetting(core::LoginUsername, core::LoginPassword, 0) == 0) {
      // The window stays open with the changes, to be sent again or cancelled.
      core::ShowErrorWithDetail("Unable to save statement banks.");
      return;
    }
  } else {
    core::SchoolDetails.banks = SavedBanksText;
  }
  BanksEditPending = 0;
  // Has to come before the combos are filled: it rebuilds StatementBankList from the final text,
  // and FillCurriculumBankCombo reads that list. The empty name with -1 then sets both combos to
  // "- - -".
  FillStatementBanksList();
  SelectSubjectInPickLists("", -1);
  core::CloseDialogWindow(kStatementBanksWindow);
}

}  // namespace

// A bank of kind 2 is not just taken out: a line with "!" and its name takes its place, or is
// added at the end if the bank had no line. From "Maths\rArt\r", removing Art gives
// "Maths\r!Art\r" for kind 2 and "Maths\r" for the others. For those, a bank without a line leaves
// the text as it was.
std::string BanksTextWithoutBank(std::string_view banks, std::string_view name, std::int32_t kind) {
  const std::string marker = kind == 2 ? "!" + std::string(name) : std::string();
  const std::string lower = core::ToLowerText(core::TrimBlanks(name));
  if (const std::optional<BanksLine> line = FindBanksLine(banks, {lower})) {
    if (marker.empty()) return WithoutLine(banks, *line);
    std::string text(banks);
    text.replace(line->start, line->end - line->start, marker);
    return text;
  }
  if (!marker.empty()) return WithLineAdded(banks, marker);
  return std::string(banks);
}

// Looks for the bank's line with and without the "!", so that the bank doesn't get a second one.
// If a line is found, toggle takes it out: "Maths\rArt\r" with Art becomes "Maths\r". If none is
// found, the name is added at the end with a CR, whatever toggle says.
std::string BanksTextWithBank(std::string_view banks, std::string_view name, bool toggle) {
  const std::string lower = core::ToLowerText(core::TrimBlanks(name));
  if (const std::optional<BanksLine> line = FindBanksLine(banks, {lower, "!" + lower}))
    return toggle ? WithoutLine(banks, *line) : std::string(banks);
  return WithLineAdded(banks, name);
}

void ConnectStatementBanksWindow() {
  for (int gadget : {kBanksList, kBanksRefreshButton, kBanksCombineButton}) SetGadgetHandler(gadget, [] {});
  SetGadgetHandler(kBanksHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kBanksDeleteButton, DeleteChosenBank);
  // The button only adds, while a double click in the available list toggles, so a second double
  // click takes the bank out again.
  SetGadgetHandler(kBanksAddButton, [] { AddChosenBank(false); });
  SetGadgetHandler(kBanksIncludedList, [] {
    if (CurrentEventIs(plat::GadgetEventType::kLeftDoubleClick)) DeleteChosenBank();
  });
  SetGadgetHandler(kBanksAvailableList, [] {
    if (CurrentEventIs(plat::GadgetEventType::kLeftDoubleClick)) AddChosenBank(true);
  });
  SetGadgetHandler(kBanksButtonLeft, [] { FinishStatementBanks(true); });
  SetGadgetHandler(kBanksButtonRight, [] { FinishStatementBanks(false); });
}

}  // namespace mainwindow
