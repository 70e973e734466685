// The settings windows' menu commands (settings_windows.h).

#include "mainwindow/settings_windows.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/records.h"
#include "core/settings_drafts.h"
#include "kit/message_window.h"
#include "kit/window_utils.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"

namespace mainwindow {

using namespace ids;

namespace {

constexpr std::array<DefaultGradeOption, 10> kDefaultGradeOptions = {{
    {"Attainment", "Above expectation,In line with expectation,Below expectation"},
    {"Effort", "Excellent,Good,Fair,Poor"},
    {"Attitude", "Excellent,Good,Fair,Poor"},
    {"Result", "$%"},
    {"Anything", "$"},
    {"SATS", "$/20"},
    {"Pounds", "\xC2\xA3$.00"},
    {"Mark", "A+,A,B+,B,C,D,E,F"},
    {"Set", "1,2,3,4,5"},
    {"Homework", "Not Satisfactory,Satisfactory,Good,Very Good,Excellent"},
}};

// Fills the window's copy as its menu command does, before the window opens.
void PrepareCopy(int menu) {
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  switch (menu) {
    case kMenuSchoolDetails:
      // While the copy is loaded, it holds edits not yet saved or cancelled.
      if (core::SchoolDetailsDraftLoaded == 0) {
        core::SchoolDetailsDraftLoaded = 1;
        core::SchoolDetailsDraft = core::SchoolDetailsDraftOf(details);
      }
      break;
    case kMenuFontsAndColours:
      core::FontsWindowOpen = 1;
      core::FontsAndColoursDraft = core::FontsAndColoursDraftOf(details);
      break;
    case kMenuFormatAndPage:
      if (core::PageSettingsDraftLoaded == 0) {
        core::PageSettingsDraftLoaded = 1;
        core::PageSettingsDraft = core::PageSettingsDraftOf(details);
      }
      break;
    default:
      break;
  }
}

void OpenSettingsWindow(int menu) {
  // A window that is not part of the program yet opens nothing. The menus
  // offer these windows to the administrator only; a command that reaches
  // here otherwise is refused as well.
  if (!WindowOpenerSet(menu) || core::UserIsAdministrator == 0) return;
  PrepareCopy(menu);
  RunWindowOpener(menu);
}

}  // namespace

std::span<const DefaultGradeOption> DefaultGradeOptions() { return kDefaultGradeOptions; }

void WriteDefaultGradeOptions() {
  if (!plat::IsGadget(kGradeScaleList)) return;
  if (!core::ConfirmAction("write a default set of grade options over the existing ones")) return;
  // The list always holds every scale's row; a shorter one gets what it has room for.
  const int rows = std::min(plat::CountGadgetItems(kGradeScaleList), static_cast<int>(kDefaultGradeOptions.size()));
  for (int row = 0; row < rows; ++row) {
    const DefaultGradeOption& option = kDefaultGradeOptions[static_cast<std::size_t>(row)];
    core::SetListItemColumns(kGradeScaleList, row, std::string(option.name) + "\n" + std::string(option.options), 0);
    plat::SetGadgetItemState(kGradeScaleList, row,
                             plat::GetGadgetItemState(kGradeScaleList, row) | plat::ItemState::kChecked);
    plat::SetGadgetItemColour(kGradeScaleList, row, plat::ColourKind::kFront,
                              static_cast<int>(kDefaultGradeOptionColour));
  }
}

void ConnectSettingsWindowCommands() {
  for (int menu :
       {kMenuSchoolDetails, kMenuGdprInformation, kMenuFontsAndColours, kMenuFormatAndPage, kMenuGrades})
    SetMenuHandler(menu, [menu] { OpenSettingsWindow(menu); });
  SetMenuHandler(kMenuDefaultGradeOptions, WriteDefaultGradeOptions);
}

}  // namespace mainwindow
