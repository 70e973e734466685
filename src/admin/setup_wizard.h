#pragma once
// The setup wizard's six pages, one window each: the school's contact
// details, the forms, the teachers, the subjects, the layout and a last page
// that would make the changes. Each page is built once, then only shown and
// hidden, so a page shown again keeps what it held. A page records its owner
// in its window data without disabling it. Moving between the pages and
// closing the wizard are the main loop's (the events of the pages' buttons).
//
// The pages take nothing in: their fields, rows and import buttons have no
// effect, and the last page's Ok changes nothing.
//
// Window thread only.

#include <cstdint>
#include <span>
#include <string>

namespace admin {

// The wizard's working copy of the school's contact details, filled from
// the school's details each time the wizard starts.
struct SetupWizardSchoolDraftRecord {
  std::string name;
  std::string address;  // lines separated by CR
  std::string telephone;
  std::string website;
  std::string email;
  std::int32_t sessions = 0;
};
inline SetupWizardSchoolDraftRecord SetupWizardSchoolDraft;

// The page now open, 1 to 6; 0 while the wizard is not running.
inline std::int32_t SetupWizardStep = 0;

// The page builders. Each opens (building it the first time) its page for
// `owner` (0: the owner of the page's last opening) and makes it the
// current step. When `previous` names an existing window, the page moves to
// that window's place: page 1 takes its y and height, pages 3 and 4 its x, y
// and height, pages 2, 5 and 6 its x and y. OpenSetupWizardPage builds page
// `step` (1 to 6) and does nothing for any other step.
void OpenSetupWizardPage(std::int32_t step, int previous, int owner);
void OpenSetupWizardSchool(int previous, int owner);

// Puts the draft into page 1's fields when page 1 exists.
void FillSetupWizardSchoolFields();

// One page and the buttons that move on from it (0 where it has none).
struct SetupWizardPage {
  std::int32_t step;
  int window;
  int help;
  int back;
  int next;
  int cancel;
  int ok;
  // The gadgets that have no effect.
  std::span<const int> inert;
};
// The six pages in order.
std::span<const SetupWizardPage> SetupWizardPages();

}  // namespace admin
