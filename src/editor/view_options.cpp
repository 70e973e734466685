// The View menu's options (view_options.h).

#include "editor/view_options.h"

#include <array>

#include "core/builtin_tables.h"
#include "core/date_text.h"
#include "core/student_array.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/statement_panel.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "writing/statement_banks.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace ids;
using core::PersonalSettings;

namespace {

// ViewOptionCommand acts on the first row whose menu id matches, so an id must appear once. The
// key is the name the value is stored under; changing it cuts off values already saved. The array
// size must equal the number of rows: a larger one would add rows with menu id 0 and a null member
// pointer.
constexpr std::array<ViewSwitch, 11> kSwitches = {{
    {kMenuShowCommands, &PersonalSettings::ShowCommands, "RenderCommands", ViewFollowUp::kLayoutAndStatements},
    {kMenuAutoShowCommands, &PersonalSettings::AutoShowCommands, "RenderAutoShow", ViewFollowUp::kNothing},
    {kMenuShowHorizontalRuler, &PersonalSettings::ShowHorizontalRuler, "RenderHRuler", ViewFollowUp::kRedrawBoxes},
    {kMenuShowVerticalRuler, &PersonalSettings::ShowVerticalRuler, "RenderVRuler", ViewFollowUp::kRedrawBoxes},
    {kMenuShowPronouns, &PersonalSettings::ShowPronouns, "RenderPronouns", ViewFollowUp::kRedrawBoxes},
    {kMenuShowQuickReplace, &PersonalSettings::ShowQuickReplace, "RenderQuickReplace", ViewFollowUp::kRedrawBoxes},
    {kMenuShowSpellingErrors, &PersonalSettings::ShowSpellingErrors, "RenderSpellingErrors",
     ViewFollowUp::kRedrawBoxes},
    {kMenuShowMissingPortraits, &PersonalSettings::ShowMissingPortraits, "RenderMissingPortraits",
     ViewFollowUp::kRedrawBoxes},
    {kMenuShowImageBorder, &PersonalSettings::ShowImageBorder, "RenderImageBorder", ViewFollowUp::kRedrawBoxes},
    {kMenuHighVisibilityErrors, &PersonalSettings::HighVisibilityErrors, "RenderHighVisibility",
     ViewFollowUp::kLayout},
    {kMenuShowSubjectWordCount, &PersonalSettings::ShowSubjectWordCount, "WordCount",
     ViewFollowUp::kLayoutAndStudentStatuses},
}};

// The zoom is read from the settings at start-up but a menu choice lasts
// only until the program ends.
constexpr std::array<ViewChoice, 3> kChoices = {{
    {kMenuBankTypeYears, kMenuBankTypeFull, &PersonalSettings::BankTypeOption, "RenderBankType"},
    {kMenuZoomAuto, kMenuZoomLast, &PersonalSettings::RenderScaleSetting, ""},
    {kMenuAutoSaveOff, kMenuAutoSaveLast, &PersonalSettings::AutoSaveChoice, "AutoSave"},
}};

// A menu that does not exist is passed over, so a command can still change its option without one.
void Check(int menu, int item, bool on) {
  if (plat::IsMenu(menu)) plat::SetMenuItemChecked(menu, item, on);
}

void FollowUp(ViewFollowUp followUp) {
  switch (followUp) {
    case ViewFollowUp::kNothing:
      break;
    case ViewFollowUp::kRedrawBoxes:
      writing::ClearAllDrawnFlags();
      break;
    case ViewFollowUp::kLayout:
      LayoutReportEditor(1);
      break;
    case ViewFollowUp::kLayoutAndStatements:
      LayoutReportEditor(1);
      DrawStatementList(0, 0);
      break;
    case ViewFollowUp::kLayoutAndStudentStatuses:
      LayoutReportEditor(1);
      core::UpdateStudentStatuses(-1);
      break;
  }
}

// The statement panel shows the banks of the new type.
void RefreshStatementPanel() {
  if (Services().selectSubjectInPickLists) Services().selectSubjectInPickLists("", -1);
  // State 0 of the bank combo takes the subject view, with favourites switched on and the other
  // toggles and the search button off. Any other state, or no combo at all, runs a search instead.
  if (plat::IsGadget(kBankCombo) && plat::GetGadgetState(kBankCombo) == 0) {
    plat::SetGadgetState(kFavouritesToggle, 1);
    plat::SetGadgetState(kCurriculumToggle, 0);
    plat::SetGadgetState(kGeneralToggle, 0);
    plat::SetGadgetState(kSearchButton, 0);
    writing::ShowStatementsForSubject("- - -", 0, "", 1);
  } else {
    writing::SearchStatements("", 0, "", 1, 0);
  }
}

}  // namespace

std::span<const ViewSwitch> ViewSwitches() { return kSwitches; }
std::span<const ViewChoice> ViewChoices() { return kChoices; }

void ViewOptionCommand(int menu) {
  if (menu == kMenuShowSpeed) {
    // This option lives outside core::Settings and has its check mark in another menu, so it
    // cannot be a row of kSwitches.
    layouts::ShowSpeedOption = 1 - layouts::ShowSpeedOption;
    Check(kAdvancedMenu, kMenuShowSpeed, layouts::ShowSpeedOption != 0);
    writing::ClearAllDrawnFlags();
    return;
  }
  for (const ViewSwitch& s : kSwitches) {
    if (s.menu != menu) continue;
    // A reference into core::Settings, so the new value is in place before FollowUp redraws or
    // lays out.
    std::int32_t& value = core::Settings.*s.option;
    // Flips between 0 and 1, and depends on the value being one of them: 2 would become -1 and
    // still count as on.
    value = 1 - value;
    Check(kViewMenu, menu, value != 0);
    FollowUp(s.followUp);
    core::WriteSettingNumber(s.key, value);
    return;
  }
  for (const ViewChoice& c : kChoices) {
    if (menu < c.first || menu > c.last) continue;
    // The value is the item's offset in its group: the third item, first + 2, gives 2. The ids
    // must therefore stay consecutive, and a new item put in the middle would change what saved
    // values mean.
    const std::int32_t value = menu - c.first;
    core::Settings.*c.option = value;
    for (int item = c.first; item <= c.last; ++item) Check(kViewMenu, item, item == menu);
    // A group is recognised by its first id. The last branch takes whatever is left, so a new
    // group needs its own branch or it would set the auto-save time.
    if (c.first == kMenuBankTypeYears) {
      RefreshStatementPanel();
    } else if (c.first == kMenuZoomAuto) {
      LayoutReportEditor(1);
    } else {
      // "Off" makes the next save due now, where the idle work's check
      // for auto-save being off leaves it.
      const std::int64_t now = core::NowDateValue();
      // The choice indexes AutoSaveMinutes, which needs an entry for each item of the group.
      // Minutes become seconds here: 10 minutes put the next save 600 after now.
      NextAutoSaveTime = now + std::int64_t{60} * core::AutoSaveMinutes[static_cast<std::size_t>(value)];
    }
    if (!c.key.empty()) core::WriteSettingNumber(c.key, value);
    return;
  }
}

void ConnectViewOptions() {
  // One handler serves a span of ids, so it reads the chosen one from CurrentEventMenu.
  SetMenuHandler(kMenuShowCommands, kMenuAutoSaveLast, [] { ViewOptionCommand(CurrentEventMenu); });
  SetMenuHandler(kMenuShowSpeed, kMenuShowSubjectWordCount, [] { ViewOptionCommand(CurrentEventMenu); });
}

}  // namespace mainwindow
