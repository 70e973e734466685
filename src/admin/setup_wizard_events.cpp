/*
 * Connects the wizard's buttons and carries out the moves between its pages. A start copies the
 * school's details into the draft and opens page 1; Back and Next then follow the order of the
 * page list, and closing sets the step to 0.
 */
#include "admin/setup_wizard_events.h"

#include <cstddef>

#include "admin/setup_wizard.h"
#include "core/ids.h"
#include "core/records.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/window.h"

namespace mainwindow {

namespace {


// Hides a page and gives its owner back.
void HidePage(int window) {
  if (plat::IsWindow(window)) core::CloseDialogWindow(window);
}

void MoveToPage(const admin::SetupWizardPage& from, const admin::SetupWizardPage& to) {
  // The window is hidden but still exists, so the page opened next can read its place.
  HidePage(from.window);
  admin::OpenSetupWizardPage(to.step, from.window, core::ids::kMainWindow);
}

void CloseSetupWizard(const admin::SetupWizardPage& page) {
  admin::SetupWizardStep = 0;
  HidePage(page.window);
}

}  // namespace

void StartSetupWizard() {
  const core::SchoolDetailsRecord& school = core::SchoolDetails;
  // Must come before page 1 opens, since that opening copies the draft into the fields.
  admin::SetupWizardSchoolDraft = {school.name,    school.address, school.telephone,
                                   school.website, school.email,   school.sessions};
  // A page left open by an earlier run would otherwise stay beside the
  // first page.
  for (const admin::SetupWizardPage& page : admin::SetupWizardPages())
    if (page.step != 1 && plat::IsWindow(page.window) && !plat::IsWindowHidden(page.window)) HidePage(page.window);
  admin::OpenSetupWizardSchool(0, core::ids::kMainWindow);
}

void ConnectSetupWizard() {
  const auto pages = admin::SetupWizardPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const admin::SetupWizardPage& page = pages[i];
    SetGadgetHandler(page.help, [] {
      if (LeftClicked()) core::OpenHelpTopic("");
    });
    if (page.back != 0) {
      // Page 1 has no Back and the last page no Next, so i - 1 and i + 1 stay inside the list. The
      // captured rows are static and outlive this call.
      SetGadgetHandler(page.back, [&page, &previous = pages[i - 1]] {
        if (LeftClicked()) MoveToPage(page, previous);
      });
    }
    if (page.next != 0) {
      SetGadgetHandler(page.next, [&page, &following = pages[i + 1]] {
        if (LeftClicked()) MoveToPage(page, following);
      });
    }
    for (int gadget : {page.cancel, page.ok}) {
      // Ok is 0 on pages 1 to 5.
      if (gadget == 0) continue;
      SetGadgetHandler(gadget, [&page] {
        if (LeftClicked()) CloseSetupWizard(page);
      });
    }
    for (int gadget : page.inert) SetGadgetHandler(gadget, [] {});
  }
}

}  // namespace mainwindow
