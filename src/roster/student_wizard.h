#pragma once
// The student wizard (window 39): a list of students to add or change, built
// up from pasted names, a names file, a CSV export, a Common Transfer File or
// the Add button, each row corrected in the line of fields under the list,
// and sent by Ok. This file builds, resets and fills the window and reads
// pasted names; its events are student_wizard_events.
//
// A row holds ten cells: UPN, Forename, Known as, Surname, DOB
// ("%dd/%mm/%yyyy"), Pronouns, Form (the form's name), E-Mail, User and
// Edited (the last two always empty here). "- - -" stands for no value. The
// pronoun cells use the wizard combo's words, "He", "She" and "They"; other
// words are mapped when a cell is read (WizardPronounCode).
//
// Window thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace roster {

// What the wizard needs of the rooms above, filled by the composition root.
struct StudentWizardServices {
  // Refills the wizard's form combo (776), keeping its choice.
  std::function<void()> refillFormCombo;
};
StudentWizardServices& StudentWizardHooks();

inline constexpr std::string_view kNoValue = "- - -";
inline constexpr int kWizardColumns = 10;
using WizardRow = std::array<std::string, kWizardColumns>;

// Column numbers of a row.
enum WizardColumn : int {
  kUpnColumn = 0,
  kForenameColumn,
  kKnownAsColumn,
  kSurnameColumn,
  kDobColumn,
  kPronounsColumn,
  kFormColumn,
  kEmailColumn,
};

// The pronoun code of a cell or combo text, by its first letter in any case:
// "He" (also "Male", "Boy") 1, "She" (also "Female", "Girl") 2, "They" 3,
// anything else 0.
std::int32_t WizardPronounCode(std::string_view text);
// The combo's word for a code: "He", "She", "They", else "- - -".
std::string_view WizardPronounWord(std::int32_t code);
// The pronoun the forename list suggests for a forename: "He" for a boy's
// name, "She" for a girl's, "" when the list names neither.
std::string GuessedPronoun(std::string_view forename);

// The rows a pasted text of names gives, one per non-empty line: "Surname,
// Forename", "Forename Surname" (split at the last blank) or a forename
// alone; the known-as name is the forename, the pronouns are guessed from
// the forename list, and the form cell is formText.
std::vector<WizardRow> PastedStudentRows(std::string_view text, std::string_view formText);

// Builds window 39 on first use, empties it and shows it for owner (0: the
// owner of its last opening). With an owner it refuses, with a message, while
// the wizard is open; the owner stays disabled until the wizard closes.
void OpenStudentWizard(int owner);
// Makes the row the row under edit and copies its cells into the fields.
void LoadStudentWizardRow(int row);
// Appends the rows of a pasted or loaded text of names to the list.
void ParsePastedStudentNames(std::string_view text);

// The list's rows and cells.
int StudentWizardRowCount();
WizardRow StudentWizardRowCells(int row);
void AppendStudentWizardRow(const WizardRow& cells);
// The row under edit, -1 for none.
int StudentWizardRowUnderEdit();
// Enables (or disables) the four text fields.
void EnableStudentWizardFields(bool enable);

}  // namespace roster
