/*
 * Builds and refreshes two wizard windows that are created on first use and then reused. Opening
 * the quickstart wizard paints its banner, fills texts that depend on the school's terms, and
 * proposes a form, season, report title and layout from the shared core lists. The order matters:
 * the layout list is filled last because it reads the form and season already chosen. The hooks
 * supply the form combo's contents and the predefined layouts, and each is skipped when unset. The
 * layout wizard gets its buttons and an emptied list.
 */
#include "admin/quickstart_wizard.h"

#include <array>
#include <string>

#include "admin/ids.h"
#include "core/date_text.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;

namespace {

// Gadgets of the quickstart window are placed relative to this edge, so a taller banner moves them
// down together.
constexpr int kWizardTopEdge = core::kTitleBannerHeight;
constexpr int kQuickstartWidth = 474;
// This height excludes the banner, which is added when the window opens; kLayoutWizardHeight below
// includes its banner.
constexpr int kQuickstartHeight = 371;
constexpr int kLayoutWizardWidth = 1038;
constexpr int kLayoutWizardHeight = 574;
constexpr int kLayoutWizardBanner = 91;

// Set each time the quickstart wizard opens and read through QuickstartFirstRun; it is not
// recomputed if reports appear while the window is open.
bool WizardOpenedFirstRun = false;

void QuickstartLabel(int y, std::string_view text) {
  // Callers pass a `y` 4 pixels below that of the field beside it, 56 against 52 for the school,
  // which lines the caption up with the field's text.
  plat::TextGadget(plat::kAnyNumber, 4, kWizardTopEdge + y, 90, 25, text, plat::GadgetFlag::kRight);
}

// Opens a hidden dialog centred on its owner with its banner.
bool OpenWizardWindow(int window, int width, int height, int bannerHeight, int owner, std::string_view caption,
                      int icon) {
  using plat::WindowFlag;
  // An owner that is no longer a window is dropped, and the dialog is centred on the screen
  // instead.
  const bool owned = plat::IsWindow(owner);
  // Opened hidden, so the user does not see it while gadgets and texts are still being set.
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kSystemMenu | WindowFlag::kCloseBox | WindowFlag::kSizeBox |
                         (owned ? WindowFlag::kCentreOwner : WindowFlag::kCentreScreen);
  if (plat::OpenWindow(window, 0, 0, width, height, core::ProgramTitle, flags, owned ? owner : plat::kNoOwner) < 0)
    return false;
  // The banner is not painted here: the entry is stored under the window's number, which must be a
  // valid index of the table, and the opening functions call PaintWindowBanner later.
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = std::string(caption);
  banner.icon = icon;
  banner.bannerHeight = bannerHeight;
  return true;
}

void BuildQuickstartWindow(int owner) {
  plat::GadgetListScope keep;
  // The caption stays empty because OpenQuickstartWizard chooses it anew at every opening.
  if (!OpenWizardWindow(kQuickstartWindow, kQuickstartWidth, kWizardTopEdge + kQuickstartHeight, kWizardTopEdge, owner,
                        "", kImageQuickstartBanner))
    return;
  const int top = kWizardTopEdge;
  auto button = [](int gadget, int x, std::string_view caption) {
    core::CreateImageButton(gadget, x, top + 4, core::kButtonWidth, core::kButtonHeight, caption);
  };
  button(kQuickstartHelpButton, 4, "Help");
  button(kQuickstartOkButton, 286, "Ok");
  button(kQuickstartCancelButton, 380, "Cancel");

  // Rows follow each other at 29 pixels: fields start at 52, 81, 110 and so on down to 313, which
  // ends at 338 of the 371 available. A new row has to keep this step and move the ones below it.
  QuickstartLabel(56, "School:");
  plat::StringGadget(kQuickstartSchoolField, 98, top + 52, 372, 25, "");
  plat::SetGadgetToolTip(kQuickstartSchoolField, "Enter the school name.");
  QuickstartLabel(85, "E-Mail:");
  plat::StringGadget(kQuickstartEmailField, 98, top + 81, 372, 25, "");
  plat::SetGadgetToolTip(kQuickstartEmailField,
                         "Enter your E-Mail so we can help you with things like account verification, password "
                         "recovery, etc.");
  QuickstartLabel(114, "Your Name:");
  plat::StringGadget(kQuickstartNameField, 98, top + 110, 278, 25, "");
  plat::SetGadgetToolTip(kQuickstartNameField, "Enter your name as you would like it displayed in the reports (even "
                                               "if you are not a teacher).");
  QuickstartLabel(143, "Teacher:");
  plat::OptionGadget(kQuickstartTeacherYes, 98, top + 139, 43, 25, "Yes");
  plat::OptionGadget(kQuickstartTeacherNo, 145, top + 139, 43, 25, "No");
  // Created without a text, like the archive-and-remove option below; OpenQuickstartWizard fills
  // in the school's own word.
  plat::TextGadget(kQuickstartFormLabel, 4, top + 172, 90, 25, "", plat::GadgetFlag::kRight);
  plat::ComboBoxGadget(kQuickstartFormNameCombo, 98, top + 168, 184, 25, plat::GadgetFlag::kEditable);
  QuickstartLabel(201, "Layout:");
  plat::ComboBoxGadget(kQuickstartLayoutCombo, 98, top + 197, 278, 25);
  plat::SetGadgetToolTip(kQuickstartLayoutCombo,
                         "And existing layout is marked with blue, a predefined layout layout is marked with red.");
  QuickstartLabel(230, "Frontpage:");
  plat::OptionGadget(kQuickstartFrontPageYes, 98, top + 226, 43, 25, "Yes");
  plat::OptionGadget(kQuickstartFrontPageNo, 145, top + 226, 43, 25, "No");
  plat::SetGadgetToolTip(kQuickstartFrontPageYes,
                         core::ApplyTerminology("Click 'Yes' if you are using a predefined layout and want a front "
                                                "page."));
  plat::SetGadgetToolTip(kQuickstartFrontPageNo,
                         core::ApplyTerminology("Click 'No' if you are using a predefined layout and don't want a "
                                                "front page."));
  QuickstartLabel(259, "Season:");
  plat::ComboBoxGadget(kQuickstartSeasonCombo, 98, top + 255, 90, 25);
  // The order is part of the data: row 0 is Summer, 1 Spring and 2 Winter. ProposedReportTitle and
  // FillQuickstartLayoutCombo use the row number as the season.
  for (std::string_view season : {"Summer", "Spring", "Winter"})
    plat::AddGadgetItem(kQuickstartSeasonCombo, -1, season);
  plat::SetGadgetToolTip(kQuickstartSeasonCombo,
                         "There are usually up to 3 report seasons per year, each can have it's own layout profile.  "
                         "Most schools just have a Summer report.");
  QuickstartLabel(288, "Report:");
  plat::StringGadget(kQuickstartReportField, 98, top + 284, 184, 25, "");
  QuickstartLabel(317, "Current:");
  plat::OptionGadget(kQuickstartArchive, 98, top + 313, 90, 25, "Archive");
  plat::OptionGadget(kQuickstartArchiveAndRemove, 192, top + 313, 278, 25, "");
  // "Yes" and "No" need more than the 43 pixels of their rows at the
  // dialogs' font.
  core::WidenRowToCaptions({kQuickstartTeacherYes, kQuickstartTeacherNo});
  core::WidenRowToCaptions({kQuickstartFrontPageYes, kQuickstartFrontPageNo});
  plat::SetGadgetState(kQuickstartFrontPageYes, 1);
  // Removing every current student is chosen only on purpose: an Ok on the
  // form as it opens keeps them.
  plat::SetGadgetState(kQuickstartArchive, 1);
}

// Returns 0 both when no row is selected and when the row's data is 0, so callers cannot tell
// these apart. Predefined layouts carry 0 on purpose.
std::int32_t ChosenData(int combo) {
  const int row = plat::GetGadgetState(combo);
  return row >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, row)) : 0;
}

void SelectUsersForm(std::int32_t& offeredForm) {
  // These defaults stand when the current user is not in the list: an empty name and "Yes" for
  // teacher. They also clear what an earlier opening left behind.
  plat::SetGadgetText(kQuickstartNameField, "");
  plat::SetGadgetState(kQuickstartTeacherYes, 1);
  for (const core::UserRecord& user : core::UserList) {
    if (user.id != core::CurrentUserId) continue;
    plat::SetGadgetText(kQuickstartNameField, user.fullname);
    plat::SetGadgetState(user.form_id == 0 ? kQuickstartTeacherNo : kQuickstartTeacherYes, 1);
    // A user without a form leaves the caller's suggestion untouched.
    if (user.form_id != 0) offeredForm = user.form_id;
    break;
  }
}

}  // namespace

QuickstartWizardServices& QuickstartWizardHooks() {
  // One instance for the whole program, created at the first call; members assigned through the
  // reference are seen by later callers.
  static QuickstartWizardServices services;
  return services;
}

std::string ProposedReportTitle(std::int32_t season, int year) {
  static constexpr std::array<std::string_view, 3> kMonths = {"July ", "April ", "December "};
  // A season outside 0 to 2 is treated as summer, which keeps the array index valid. Season 1 with
  // year 2030 gives "April 2030".
  const std::size_t index = season >= 0 && season <= 2 ? static_cast<std::size_t>(season) : 0;
  return std::string(kMonths[index]) + std::to_string(year);
}

bool QuickstartFirstRun() { return WizardOpenedFirstRun; }

void OpenQuickstartWizard(std::string_view user, std::string_view password, int owner) {
  if (!plat::IsWindow(kQuickstartWindow)) {
    BuildQuickstartWindow(owner);
    // Building can fail, and the calls below need the window.
    if (!plat::IsWindow(kQuickstartWindow)) return;
  }
  core::AttachDialogToOwner(kQuickstartWindow, owner, true);
  // Counts as the first run when no report is visible; this picks the caption and disables the
  // archive choices below.
  WizardOpenedFirstRun = core::CountVisibleReports() == 0;
  // Must be set before PaintWindowBanner, which would otherwise show the previous caption.
  core::WindowBannerTable[kQuickstartWindow].caption =
      WizardOpenedFirstRun ? "Quickstart wizard" : "New set of reports wizard";
  core::PaintWindowBanner(kQuickstartWindow);
  // Texts with bracketed terms are set at every opening, not when the window is built, because the
  // window is reused and the terms may have changed since.
  plat::SetGadgetText(kQuickstartFormLabel, core::ApplyTerminology("[Form]:"));
  plat::SetGadgetToolTip(kQuickstartTeacherYes, core::ApplyTerminology("Click 'Yes' if you teach a [form]."));
  plat::SetGadgetToolTip(kQuickstartTeacherNo,
                         core::ApplyTerminology("Click 'No' if you do not teach a [form] (admin, head, etc)."));
  plat::SetGadgetToolTip(kQuickstartFormNameCombo,
                         core::ApplyTerminology("Enter the [form] name as you would like it displayed in the "
                                                "reports.  You need to enter a [form] name even if you are not a "
                                                "teacher."));
  plat::SetGadgetToolTip(kQuickstartArchive, core::ApplyTerminology("Click to backup reports for future access and "
                                                                    "keep existing [students]."));
  plat::SetGadgetText(kQuickstartArchiveAndRemove, core::ApplyTerminology("Archive and remove [students]"));
  plat::SetGadgetToolTip(kQuickstartArchiveAndRemove,
                         core::ApplyTerminology("Click to backup reports for future access, remove existing "
                                                "[students]."));

  plat::SetGadgetText(kQuickstartSchoolField, core::SchoolDetails.name);
  plat::SetGadgetText(kQuickstartEmailField, core::SchoolDetails.email);
  // Starts as -1 for no suggestion. A row selected in the form combo replaces it, and the user's
  // own form, if there is one, takes precedence over both.
  std::int32_t offeredForm = -1;
  if (plat::IsGadget(core::ids::kFormCombo) && plat::GetGadgetState(core::ids::kFormCombo) >= 0)
    offeredForm = ChosenData(core::ids::kFormCombo);
  SelectUsersForm(offeredForm);
  // Has to come before FillQuickstartLayoutCombo, which reads the form chosen in this combo.
  if (QuickstartWizardHooks().refreshFormCombos) QuickstartWizardHooks().refreshFormCombos(offeredForm);

  const std::int32_t season = core::SeasonOfCurrentMonth();
  // The season number doubles as the row of the combo. It is set before the layouts are filled,
  // since it decides which of the form's layouts is preselected.
  plat::SetGadgetState(kQuickstartSeasonCombo, season);
  const std::string title = ProposedReportTitle(season, core::SplitDate(core::NowDateValue()).year);
  plat::SetGadgetText(kQuickstartReportField, title);
  plat::SetGadgetToolTip(kQuickstartReportField,
                         "Enter the report title for this years group of reports.  e.g. " + title);
  plat::DisableGadget(kQuickstartArchive, WizardOpenedFirstRun);
  plat::DisableGadget(kQuickstartArchiveAndRemove, WizardOpenedFirstRun);
  // Comes after the captions are set, because their final lengths decide what has to be fitted.
  core::FitCutTexts(kQuickstartWindow);

  FillQuickstartLayoutCombo(user, password);
  plat::HideWindow(kQuickstartWindow, false);
  plat::ActivateWindow(kQuickstartWindow);
}

void FillQuickstartLayoutCombo(std::string_view /*user*/, std::string_view /*password*/) {
  if (!plat::IsWindow(kQuickstartWindow)) return;
  plat::ClearGadgetItems(kQuickstartLayoutCombo);
  // 0 means no preference; it stays so when no form is chosen or the chosen form is not in the
  // list.
  std::int32_t preselect = 0;
  if (const std::int32_t formId = ChosenData(kQuickstartFormNameCombo); formId != 0) {
    for (const core::FormRecord& form : core::FormList) {
      if (form.id != formId) continue;
      const int season = plat::GetGadgetState(kQuickstartSeasonCombo);
      // A form keeps one layout per season: row 1 uses profile1_id, row 2 profile2_id, and
      // anything else, including no selection, profile_id.
      preselect = season == 1 ? form.profile1_id : season == 2 ? form.profile2_id : form.profile_id;
      break;
    }
  }
  int chosen = -1;
  for (const core::LayoutRecord& layout : core::LayoutList) {
    if (core::IsHiddenName(layout.name)) continue;
    const int item = plat::AddGadgetItem(kQuickstartLayoutCombo, -1, layout.name,
                                         core::GetSmallIconHandle(kImageExistingLayout));
    plat::SetGadgetItemData(kQuickstartLayoutCombo, item, layout.id);
    // The first match wins. Without the test for 0, a form that has no layout could match a layout
    // whose id is 0.
    if (chosen < 0 && preselect != 0 && layout.id == preselect) chosen = item;
  }
  if (QuickstartWizardHooks().predefinedLayouts) {
    for (const PredefinedLayoutChoice& layout : QuickstartWizardHooks().predefinedLayouts()) {
      const int item = plat::AddGadgetItem(kQuickstartLayoutCombo, -1, layout.name,
                                           core::GetSmallIconHandle(kImagePredefinedLayout));
      // Data 0 marks a row without an existing layout, so ChosenData returns 0 for it.
      plat::SetGadgetItemData(kQuickstartLayoutCombo, item, 0);
      // Applies when no existing layout matched the form: the first predefined one is then
      // selected. If there is none either, the combo stays without a selection.
      if (chosen < 0) chosen = item;
    }
  }
  if (chosen >= 0) plat::SetGadgetState(kQuickstartLayoutCombo, chosen);
}

void OpenLayoutWizard(int owner) {
  // An owner of 0 skips this check as well as the attaching further down, so the window can open
  // on its own.
  if (owner != 0 && !core::DialogWindowAvailable(kLayoutWizardWindow)) return;
  // Built once; later openings go straight to clearing the list and showing the window.
  if (!plat::IsWindow(kLayoutWizardWindow)) {
    plat::GadgetListScope keep;
    if (!OpenWizardWindow(kLayoutWizardWindow, kLayoutWizardWidth, kLayoutWizardHeight, kLayoutWizardBanner, owner,
                          "Layout wizard", kImageLayoutWizard))
      return;
    core::CreateImageButton(kLayoutWizardHelpButton, 4, 62, core::kButtonWidth, core::kButtonHeight, "Help");
    core::CreateImageButton(kLayoutWizardOkButton, 662, 62, core::kButtonWidth, core::kButtonHeight, "Ok");
    core::CreateImageButton(kLayoutWizardCancelButton, 756, 62, core::kButtonWidth, core::kButtonHeight, "Cancel");
    // The list takes the space under the banner: 574 - 91 leaves 483 pixels.
    plat::ListIconGadget(kLayoutWizardList, 0, kLayoutWizardBanner, kLayoutWizardWidth,
                         kLayoutWizardHeight - kLayoutWizardBanner, "Name", 140,
                         plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kGridLines);
  }
  if (owner != 0) core::AttachDialogToOwner(kLayoutWizardWindow, owner, true);
  // Rows from an earlier opening would otherwise still be there, as the gadget is reused.
  plat::ClearGadgetItems(kLayoutWizardList);
  core::PaintWindowBanner(kLayoutWizardWindow);
  plat::HideWindow(kLayoutWizardWindow, false);
  plat::ActivateWindow(kLayoutWizardWindow);
}

}  // namespace admin
