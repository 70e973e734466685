#pragma once
// The statement panel of the main window: the bank combo, the source
// buttons, the search field and its history (container 42), and the folder
// tabs, level buttons and statement list (container 50). The statement
// search (writing/statement_banks.h) fills the data; this lays the panel
// out from it, draws the list with the current student's words, and turns
// the panel's events and its menu commands into searches, insertions and
// changes of the favourites. The menu commands of the teacher's own bank
// files (delete all, import from other products) live here too.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

// Lays out container 50 (tabs, level buttons, list and scroll bar) after
// mirroring the search's panel state into the gadgets; redraws the list.
void LayoutStatementPanel();

// Places the level buttons of the selected tab from `top` within `width`,
// wrapping rows; the height they take (0 without a selected tab).
int LayoutStatementFolderTabs(int top, int width);

// Redraws the list; the index in FoundStatements of the statement under
// mouseY, or -1.
int DrawStatementList(int mouseX, int mouseY);

// The text the list shows for statement `index` of FoundStatements: every
// placeholder filled for the current student (none without one, or while
// commands are shown). "" for an index outside the found statements.
std::string StatementShown(std::int32_t index);

// The scroll bar's callback: the list drawn again from its new first row.
void StatementListScrolled();

// Puts a search text that found statements at the top of the search history.
void RememberStatementSearch(const std::string& text);

// The bank combos: every bank name (FillBankCombo) or the banks the school
// uses (FillCurriculumBankCombo), "- - -" first, `name` selected. With a
// sourceGadget that is neither -1 nor `gadget`, the combo keeps its own choice.
void FillBankCombo(int gadget, std::string_view name, int sourceGadget);
void FillCurriculumBankCombo(int gadget, std::string_view name, int sourceGadget);
// Both combos refilled, the bank chosen in the one that onlyGadget names (both for -1).
void SelectSubjectInPickLists(const std::string& bank, int onlyGadget);
// Both combos refilled from the subjects and banks as they now stand, each
// keeping the bank it shows: the panel's list goes on naming the bank whose
// statements the panel lists.
void RefillPickListsKeepingChoices();

// Points the panel at a subject's bank (in Favourites mode, its favourites).
void ShowStatementsForSubjectBank(const std::string& bank);

// 1 while the student panel and the statement panel have changed places.
inline std::int32_t PanelsSwapped = 0;
// 1 while the main toolbar's Advanced button is enabled.
inline std::int32_t AdvancedButtonEnabled = 0;

// Puts the statement panel beside the editor and the student panel under
// the search panel, or back.
void SwapStudentAndStatementPanels();
// The full page command: the statement area collapsed, or the separator at
// the window's inner height less 290.
void ToggleFullPageEditor();

// Presses the source the teacher chose last ("StatementSelect") and shows it.
void SelectStartingStatementSource();

// The gadget handlers of the panel and the menu commands of searching,
// favourites and the teacher's bank files.
void InstallStatementPanelHandlers();

// The statement last right-clicked in the list, and its row (-1 none).
inline std::string ClickedStatementText;
inline std::int32_t ClickedStatementRow = -1;

// The texts of the menu commands that import banks of other products.
inline constexpr std::string_view kMainBrandSourceWord = "Veltrano";
inline constexpr std::string_view kSecondSourceWord = "Haldrune";

// Runs the import of the teacher's banks of another product (menus 431, 432):
// the fixed or Documents folder when it exists, else the folder the user
// chooses; the messages tell the count.
void ImportCustomStatementBanks(std::string_view sourceWord);
// Deletes every bank file of the statements folder after a confirmation (menu 430).
void DeleteAllCustomStatementBanks();

// While the Statement Banks window has changes not yet confirmed: 1, and the
// school's banks text as it was when the window was first opened (its
// Cancel puts it back, its Ok sends a changed text).
inline std::int32_t BanksEditPending = 0;
inline std::string SavedBanksText;

// Statement Banks window (59): the banks the school uses and every bank.
void OpenStatementBanksWindow(int parent);
void FillStatementBanksList();
// The banks text after the included bank `name` is deleted: its line goes
// (a bank named only by a subject, kind 2, keeps a "!" line that excludes
// it instead).
std::string BanksTextWithoutBank(std::string_view banks, std::string_view name, std::int32_t kind);
// The banks text after the available bank `name` is added: appended when no
// line names it (or excludes it); with toggle, a line that does is removed.
std::string BanksTextWithBank(std::string_view banks, std::string_view name, bool toggle);
// The handlers of the window's buttons and lists.
void ConnectStatementBanksWindow();

// The grades pop-up menu's items (menu ids from ids::kMenuFirstGrade, at
// most 121) of the enabled grade scales, and the scale and grade each item
// stands for.
struct GradeMenuItem {
  std::int32_t scale = 0;
  std::int32_t grade = 0;  // -1 the scale's one typed value, 0 "- - -", k the k-th grade
};
inline constexpr int kGradeMenuItemLimit = 121;
inline GradeMenuItem GradeMenuMap[kGradeMenuItemLimit];
// Appends the items to the pop-up menu being built; the number added.
int BuildGradesMenu(int menu);

}  // namespace mainwindow
