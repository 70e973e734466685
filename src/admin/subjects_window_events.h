#pragma once
// The events of the Subjects window (41) and the subject edit window (42):
// Refresh, Add, Edit, hiding or deleting the selected subjects, the Unhide
// toggle, the name suggestions that choose the bank, language and country,
// and Ok that adds or changes a subject on the report server; and the "Add
// subject" buttons of the layout section windows and the grid editor, which
// open the edit window over themselves.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

// Whether the edit window's Ok adds a new subject (1) or changes one (0).
inline std::int32_t SubjectEditorAdding = 0;

// The bank sent with a subject: the bank's name, for the languages bank that
// name, the language and the country joined by ","; empty for no bank.
std::string SubjectBankValue(std::string_view bank, std::string_view language, std::string_view country);

// Sets the handlers of both windows and of the "Add subject" buttons.
void ConnectSubjectsWindows();

}  // namespace mainwindow
