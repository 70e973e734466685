#pragma once
// The Spellchecker window (51) and its events: it walks the misspelt words
// of the active report text, of the selected students or of every listed
// student, shows each word with its suggestions and the teacher's own
// words, and skips, adds, replaces or deletes it. Texts change only while
// the school's current report period is shown. Also the main window's
// spelling commands (open the window, add the highlighted word, replace the
// word at the caret from the spelling pop-up menu).
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// 0 checking the current subject (and idle), 1 the selected students, 2 every listed student.
inline std::int32_t SpellcheckMode = 0;
inline std::vector<std::int32_t> SpellcheckStudentList;
inline std::int32_t SpellcheckStudentIndex = 0;
inline std::int32_t SpellcheckBoxIndex = -1;

inline constexpr std::string_view kSpellcheckerPrompt = "Please select an option or exit the spellchecker.";

void OpenSpellcheckerWindow(int parent);
// Selects the next misspelt word of the active, unlocked report-text box
// (from its start, or after its selection); true when one was found.
bool FindNextMisspeltBox(bool fromStart);
void UpdateSpellcheckerOptions(bool hideAll);
void ShowSpellcheckerPrompt();
void CheckTypedWord(bool listSuggestions);
void FillUserWordList();
void RefreshUserWordList();
void BuildSpellcheckBoxView();

// The caution lines a check of students asks about: students of different
// forms, and more than 35 of them. Empty when there is nothing to ask.
std::string SpellcheckCaution(bool differentForms, std::size_t students);

// The gadget handlers of window 51 and the spelling menu commands.
void InstallSpellcheckerHandlers();

}  // namespace mainwindow
