#pragma once
// Services of the windows above the core that the current selection's code
// calls: the report combos, the main window's form filter and student list,
// the report editor, the Student Manager and assessment grid, and the layout
// section lists. The subsystems that own them set these hooks at start-up; a
// hook that is not set does nothing (and the form filter reads as "All",
// the rights test as "may not").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The selection of the main window's form combo: its selected index (0 is
// "All [forms]") and that entry's item data (a form id; 0 for the
// administrator's last entry "- - -", the students without a form).
struct FormFilterChoice {
  int index = 0;
  std::int32_t formId = 0;
};

struct SelectionServices {
  // Refills a report combo (gadget, report id to select, source gadget).
  std::function<void(int gadget, std::int32_t reportId, int sourceGadget)> fillReportsCombo;
  // The form combo's choice; nullopt when nothing is selected.
  std::function<std::optional<FormFilterChoice>()> formFilter;
  // True when the signed-in user may write the reports of the named form.
  std::function<bool(std::string_view formName)> userMayEditForm;
  // Opens the current student's report in the editor
  // (user name, password, reload, flag).
  std::function<void(const std::string& user, const std::string& password, int reload, int flag)>
      loadStudentDocument;
  // Sets the maximum of a scroll bar gadget.
  std::function<void(int gadget, std::int32_t maximum)> setScrollBarMaximum;
  // Redraws the main window's student list.
  std::function<void()> drawStudentList;
  // True while the Student Manager window is open (its grid exists).
  std::function<bool()> studentManagerOpen;
  // Redraws the Student Manager grid for a student.
  std::function<void(std::int32_t studentId)> drawStudentManagerList;
  // Rebuilds the assessment grid's texts for a student.
  std::function<void(std::int32_t studentId)> buildAssessmentGrid;
  // The concrete section list of a normal layout.
  std::function<std::string(std::string_view sectionList)> expandLayoutSectionList;
};

extern SelectionServices SelectionHooks;

}  // namespace core
