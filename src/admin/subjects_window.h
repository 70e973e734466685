#pragma once
// The Subjects window (41), the school's own subjects listed together with
// the built-in ones, and the subject edit window (42) for one subject's name,
// statement bank and, for a language subject, its language and country. This
// file builds and fills them; their events are subjects_window_events.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace admin {

// What the subject windows need of the main window, filled by the
// composition root.
struct SubjectWindowServices {
  // Refills the bank combos (the edit window's 805 among them) and selects
  // the bank; onlyGadget -1 selects it in every combo, another gadget only
  // there.
  std::function<void(const std::string& bank, int onlyGadget)> selectSubjectInPickLists;
};
SubjectWindowServices& SubjectWindowHooks();

// One row of the list: the shown name (without a leading "!", a strand by
// the part after the first ">"), the bank, and the language and country of a
// language subject ("- - -" twice otherwise), one per line.
std::string SubjectsListRow(const core::SubjectRecord& subject);
// Whether the list leaves the subject out: a built-in subject whose name
// begins with "grid " in any case.
bool SubjectLeftOffList(const core::SubjectRecord& subject);
// Whether the subject is hidden: its name begins with "!".
bool SubjectHidden(const core::SubjectRecord& subject);
// The ","-separated parts of a text, in order (the language and country
// texts of LanguageList).
std::vector<std::string_view> CommaSeparatedParts(std::string_view text);
// Whether a bank is the languages bank ("languages" in any case).
bool IsLanguagesBank(std::string_view bank);

// Queues the editor's changed paragraphs, then builds or re-shows window 41
// and fills it.
void OpenSubjectsWindow(int owner);
// Refills list 796 from SubjectList; hidden subjects only while the Unhide
// toggle is pressed. Nothing when the list does not exist.
void FillSubjectsListGadget();

// Builds or re-shows window 42 for the subject with the id, or the empty form
// for a new subject when the id is 0 or not in SubjectList. With an owner,
// refused with a message while the window is open for another owner, else
// the owner is disabled until the window closes; owner 0 keeps the owner of
// the last opening.
void OpenSubjectEditWindow(std::int32_t subjectId, int owner);
// Enables the language and country choosers when the bank chosen is
// "Languages" (any case, not the first entry "- - -"); otherwise disables
// them and, with showNone, puts "- - -" into both. True when enabled.
bool ShowLanguageFields(bool showNone);

}  // namespace admin
