// Return in the edit windows, and the tutorial switch (field_advance.h).

#include "mainwindow/field_advance.h"

#include <algorithm>
#include <array>

#include "kit/modal_loop.h"
#include "layouts/ids.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/window.h"

namespace mainwindow {

using namespace ids;

namespace {

// Full Name, Username, Password, Verify, the form combo, Access, Past
// Access, Ok.
constexpr std::array kTeacherEditChain = {523, 524, 525, 526, 528, 532, 533, 540};
// Name, the Summer layout, Next form, Matched, Ok.
constexpr std::array kFormEditChain = {551, layouts::kFormSummerLayoutCombo, 556, 557, 562};
// Name, the section types and Add, which leads back to the types.
constexpr std::array kAdvancedEditChain = {layouts::kAdvancedEditName, layouts::kAdvancedEditTypes,
                                           layouts::kAdvancedEditAdd};
// Name, Bank, Ok.
constexpr std::array kSubjectEditChain = {804, 805, 809};
// Name, Ok.
constexpr std::array kReportEditChain = {819, 822};
// Forename, Known As, Surname, DOB, the form combo, Copies, E-Mail, Ok.
constexpr std::array kStudentEditChain = {781, 782, 783, 785, 786, 790, 789, 794};

constexpr std::array<FieldAdvanceChain, 6> kChains = {{
    {kMenuTeacherEditReturn, kTeacherEditWindow, kTeacherEditChain},
    {kMenuFormEditReturn, kFormEditWindow, kFormEditChain},
    {layouts::kAdvancedEditReturnMenu, layouts::kAdvancedEditWindow, kAdvancedEditChain, true},
    {kMenuSubjectEditReturn, kSubjectEditWindow, kSubjectEditChain},
    {kMenuReportEditReturn, kReportEditWindow, kReportEditChain},
    {kMenuStudentEditReturn, kStudentEditWindow, kStudentEditChain},
}};

const FieldAdvanceChain* ChainOf(int menu) {
  for (const FieldAdvanceChain& chain : kChains)
    if (chain.menu == menu) return &chain;
  return nullptr;
}

void AdvanceField(int menu) {
  const FieldAdvanceChain* chain = ChainOf(menu);
  if (chain == nullptr || !plat::IsWindow(chain->window)) return;
  const int next = NextFieldOnReturn(menu, plat::ActiveGadget(chain->window));
  if (next >= 0 && plat::IsGadget(next)) plat::SetActiveGadget(next);
}

// Hides the clue window and the tutorial player.
void HideClue() {
  for (int window : {kClueWindow, kTutorialPlayerWindow})
    if (plat::IsWindow(window)) plat::HideWindow(window, true);
}

}  // namespace

std::span<const FieldAdvanceChain> FieldAdvanceChains() { return kChains; }

int NextFieldOnReturn(int menu, int focused) {
  const FieldAdvanceChain* chain = ChainOf(menu);
  if (chain == nullptr) return -1;
  const auto at = std::find(chain->gadgets.begin(), chain->gadgets.end(), focused);
  if (at == chain->gadgets.end()) return -1;
  if (at + 1 != chain->gadgets.end()) return *(at + 1);
  return chain->loops && chain->gadgets.size() > 1 ? chain->gadgets[1] : -1;
}

void SwitchTutorial() {
  ShowTutorialOption = 1 - ShowTutorialOption;
  core::ToolbarTourStep = 0;
  if (ShowTutorialOption == 0) {
    if (core::TutorialPlaying == 1) {
      core::TutorialPlaying = 0;
      if (plat::IsGadget(core::ids::kTutorialPlayPauseButton))
        plat::SetGadgetState(core::ids::kTutorialPlayPauseButton, 0);
      plat::RemoveWindowTimer(kMainWindow, kTutorialTimer);
    }
    HideClue();
    return;
  }
  // The clue of the step after ToolbarTourStep: the tour's first.
  const core::TutorialPlayerServices tour = core::TutorialPlayerServicesInForce();
  if (tour.showToolbarClue) tour.showToolbarClue(-1, 1);
}

void ConnectFieldAdvance() {
  for (const FieldAdvanceChain& chain : kChains) {
    const int menu = chain.menu;
    SetMenuHandler(menu, [menu] { AdvanceField(menu); });
  }
  SetMenuHandler(kMenuShowTutorial, SwitchTutorial);
}

}  // namespace mainwindow
