#pragma once
// The Students window (37), every student of the school with the state of
// the student's report in the current period, and the student editor (38),
// where one student is added or changed. This file builds, fills and shows
// them; their events are students_window_events.h. Every text with "[form]"
// or "[student]" shows the school's words.
//
// Window thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace roster {

struct StudentWindowServices {
  // Refills the form combos (the main window's RefreshFormCombos): formId
  // chosen in onlyGadget, the others keep their choice (-1: every combo
  // keeps it).
  std::function<void(std::int32_t formId, int onlyGadget)> refreshFormCombos;
  // The student wizard, owned by the window given.
  std::function<void(int owner)> openStudentWizard;
};
StudentWindowServices& StudentWindowHooks();

// Whether the editor's Ok adds a student (1) or changes one (0); set by
// whoever opens the editor.
inline std::int32_t StudentEditorAdding = 0;

// The editor's pronoun choices, by gender code + 1 (0: none chosen yet).
inline constexpr std::array<std::string_view, 4> kPronounChoices = {"- - -", "Male", "Female", "They"};
// The choice a pronoun word stands for, whichever list wrote it: "Male",
// "He", "Boy" or "M" is 1; "Female", "She", "Girl" or "F" is 2; "They" or
// "Non-binary" is 3 (any letter case, blanks around ignored); anything else 0.
int PronounChoiceOfWord(std::string_view word);

// Builds window 37 on first use (or gives it the owner; 0: the last owner),
// fills its list and shows it.
void OpenStudentsWindow(int owner);
// Refills the list from StudentList (nothing while the window does not exist).
void FillStudentsListGadget();
// A row of the Students list, its ten cells joined by line feeds.
std::string StudentsListRow(const core::StudentRecord& student);
// The row's icon: the state of the student's document in the current report
// period, or the "no document" picture.
int StudentDocumentIcon(std::int32_t studentId);

// Opens the editor on the student with the id (edit mode), or for a new
// student when no student has it (add mode; callers pass -1). With an owner:
// refused with "Cannot open window as it's already in use." while the editor
// is open, else the owner is disabled until the editor closes; owner 0
// reuses the last owner.
void OpenStudentEditWindow(const std::string& username, const std::string& password, std::int32_t studentId,
                           int owner);

// Refills the year combos of the student editor (788) and the form editor
// (552) that exist; only the one named by gadget takes yearValue (a year id,
// -3 the form's year), the other keeps its year. Returns 0.
int FillStudentAdvancedCombos(std::int32_t yearValue, int gadget);

}  // namespace roster
