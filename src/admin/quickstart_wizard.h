#pragma once
// The quick-start wizard (window 54: the school's name and e-mail, the
// administrator's name and whether they teach a form, the form, its layout
// for a season with or without a front page, the new report period's name,
// and what becomes of the current reports) and the layout wizard (window 36,
// an empty list whose Cancel closes it), built on first use and afterwards
// only filled and shown again. Their events are quickstart_wizard_events.h.
//
// What the wizard needs of the rooms above comes through
// QuickstartWizardHooks(), filled by the composition root.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace admin {

// A predefined layout the program carries: its name and definition text.
struct PredefinedLayoutChoice {
  std::string name;
  std::string definition;
};

struct QuickstartWizardServices {
  // The predefined layouts, in the catalogue's order.
  std::function<std::vector<PredefinedLayoutChoice>()> predefinedLayouts;
  // Refills every form combo, the wizard's among them, selecting the form
  // (RefreshFormCombos(formId, -1)).
  std::function<void(std::int32_t formId)> refreshFormCombos;
  // The main window shows the current report period again: its documents,
  // student list and open report.
  std::function<void()> reloadReportPeriod;
  // Whether the main loop opened the wizard by itself at its entry; the mark
  // is cleared.
  std::function<bool()> takeOpenedByLoop;
  // The wizard finished: the tutorial option is on.
  std::function<void()> finished;
};
QuickstartWizardServices& QuickstartWizardHooks();

// Builds or re-shows window 54 and fills it for the signed-in user; an
// owner is disabled while the wizard is open.
void OpenQuickstartWizard(std::string_view user, std::string_view password, int owner);

// Refills the layout combo: the visible layouts (blue mark, data = id), then
// the predefined ones (red mark, data 0); the chosen form's layout for the
// chosen season is selected, else the first predefined layout. Nothing when
// the window does not exist.
void FillQuickstartLayoutCombo(std::string_view user, std::string_view password);

// The report period name the wizard proposes for a season (0 Summer,
// 1 Spring, 2 Winter) in a year: "July 2026", "April 2026", "December 2026".
std::string ProposedReportTitle(std::int32_t season, int year);

// Whether the wizard was opened while the school had no visible report
// period (nothing to archive: the archive options are off and Ok asks no
// confirmation).
bool QuickstartFirstRun();

// Builds or re-shows window 36 with its list emptied. With an owner, a
// wizard still open for another is refused with "Cannot open window as it's
// already in use.", else the owner is disabled.
void OpenLayoutWizard(int owner);

}  // namespace admin
