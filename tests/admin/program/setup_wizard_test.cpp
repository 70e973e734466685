// The setup wizard in the program as it is joined together, signed in as
// the sample school's administrator: the Admin menu's Setup wizard opens the
// first page with the school's contact details; Next and Back walk the six
// pages, each opening in the place of the one before; Cancel and the last
// page's Ok close the wizard; nothing on the pages changes anything or
// reaches the report server.
#include "admin/setup_wizard_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/program/admin_signed_in.h"
#include "admin/setup_wizard.h"
#include "core/program_values.h"
#include "core/records.h"
#include "kit/help_links.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using namespace admin::ids;
using admin::SetupWizardPage;
using admin::SetupWizardStep;
using mainwindow::ids::kMainWindow;

constexpr int kPageHeight = 33 + 371;  // the banner strip and the page

class SetupWizardRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    core::SetUrlReachabilityProbe([](std::string_view) { return 1; });
    core::SetShellOpener([this](std::string_view target) {
      opened_.emplace_back(target);
      return true;
    });
  }
  void TearDown() override {
    core::SetUrlReachabilityProbe({});
    core::SetShellOpener({});
    for (const SetupWizardPage& page : admin::SetupWizardPages())
      core::WindowBannerTable[static_cast<std::size_t>(page.window)] = {};
    SetupWizardStep = 0;
    core::MainBrandActive = 1;
    core::SecondBrandActive = 0;
    AdminSignedInTest::TearDown();
  }

  static void StartFromTheMenu() { Menu(mainwindow::ids::kMenuSetupWizard); }
  static const SetupWizardPage& Page(int step) { return admin::SetupWizardPages()[std::size_t(step - 1)]; }

  // Only the page of `step` is shown, owned by the main window, which stays
  // usable; every other page is hidden and owns nothing. Step 0: none shown.
  static void ExpectOnlyPageShown(int step) {
    EXPECT_EQ(SetupWizardStep, step);
    for (const SetupWizardPage& page : admin::SetupWizardPages()) {
      if (!plat::IsWindow(page.window)) continue;
      const bool shown = page.step == step;
      EXPECT_EQ(plat::IsWindowHidden(page.window), !shown) << "page " << page.step;
      EXPECT_EQ(plat::GetWindowData(page.window), shown ? kMainWindow : 0) << "page " << page.step;
    }
    EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  }

  struct Place {
    int x, y, height;
  };
  static Place PlaceOf(int window) {
    return {plat::WindowX(window), plat::WindowY(window), plat::WindowHeight(window)};
  }

  std::vector<std::string> opened_;
};

TEST_F(SetupWizardRun, NextAndBackWalkThePagesEachInThePlaceOfTheOneBefore) {
  const std::size_t requests = server_.Requests().size();
  StartFromTheMenu();
  ExpectOnlyPageShown(1);
  EXPECT_EQ(core::WindowBannerTable[kSetupSchoolWindow].caption, "Setup wizard 1/6 - School");
  EXPECT_EQ(plat::WindowWidth(kSetupSchoolWindow), 662);
  EXPECT_EQ(plat::WindowHeight(kSetupSchoolWindow), kPageHeight);

  // Page 2 takes page 1's x and y but keeps its own height; made taller, it
  // hands its height on to pages 3 and 4, not to 5.
  const Place first = PlaceOf(kSetupSchoolWindow);
  Click(kSetupSchoolNextButton);
  ExpectOnlyPageShown(2);
  EXPECT_EQ(core::WindowBannerTable[kSetupFormsWindow].caption, "Setup wizard 2/6 - [Forms]");
  Place place = PlaceOf(kSetupFormsWindow);
  EXPECT_EQ(place.x, first.x);
  EXPECT_EQ(place.y, first.y);
  EXPECT_EQ(place.height, kPageHeight);
  EXPECT_EQ(plat::WindowWidth(kSetupFormsWindow), 662);
  plat::ResizeWindow(kSetupFormsWindow, first.x + 40, first.y + 30, 662, 600);
  RunWaitingEvents();

  const struct {
    int next;
    int step;
    int width;
    int height;
  } forward[] = {
      {kSetupFormsNextButton, 3, 662, 600},
      {kSetupTeachersNextButton, 4, 850, 600},
      {kSetupSubjectsNextButton, 5, 662, kPageHeight},
      {kSetupLayoutNextButton, 6, 662, kPageHeight},
  };
  for (const auto& move : forward) {
    const Place before = PlaceOf(Page(move.step - 1).window);
    Click(move.next);
    ExpectOnlyPageShown(move.step);
    const Place now = PlaceOf(Page(move.step).window);
    EXPECT_EQ(now.x, before.x) << "page " << move.step;
    EXPECT_EQ(now.y, before.y) << "page " << move.step;
    EXPECT_EQ(now.height, move.height) << "page " << move.step;
    EXPECT_EQ(plat::WindowWidth(Page(move.step).window), move.width) << "page " << move.step;
  }
  EXPECT_EQ(core::WindowBannerTable[kSetupChangesWindow].caption, "Setup wizard 6/6 - Make changes");

  // Back from every page to the one before.
  for (int step = 6; step >= 2; --step) {
    Click(Page(step).back);
    ExpectOnlyPageShown(step - 1);
  }
  // Page 1 comes back at page 2's y and height but keeps its own x.
  place = PlaceOf(kSetupSchoolWindow);
  const Place second = PlaceOf(kSetupFormsWindow);
  EXPECT_EQ(place.x, first.x);
  EXPECT_EQ(place.y, second.y);
  EXPECT_EQ(place.height, second.height);

  // Ok on the last page closes the wizard as Cancel does.
  for (int step = 2; step <= 6; ++step) Click(Page(step - 1).next);
  Click(kSetupChangesOkButton);
  ExpectOnlyPageShown(0);
  EXPECT_EQ(server_.Requests().size(), requests);
}

// A double click on Next or Back: its second click falls on the page just
// opened, at the same place on the screen (each page opens where the one
// before was). There it goes on the same way, or finishes on the last page;
// it never cancels the wizard nor turns back.
TEST_F(SetupWizardRun, ASecondClickWhereNextOrBackWasGoesOnTheSameWay) {
  struct Point {
    int x, y;
  };
  const auto middleOf = [](int gadget) {
    return Point{plat::GadgetX(gadget) + plat::GadgetWidth(gadget) / 2,
                 plat::GadgetY(gadget) + plat::GadgetHeight(gadget) / 2};
  };
  // The button of the page under a point of it; 0 for none.
  const auto buttonAt = [](const SetupWizardPage& page, Point p) {
    std::vector<int> gadgets{page.help, page.back, page.next, page.cancel, page.ok};
    gadgets.insert(gadgets.end(), page.inert.begin(), page.inert.end());
    for (int g : gadgets)
      if (g != 0 && plat::IsGadget(g) && !plat::IsGadgetHidden(g) && p.x >= plat::GadgetX(g) &&
          p.x < plat::GadgetX(g) + plat::GadgetWidth(g) && p.y >= plat::GadgetY(g) &&
          p.y < plat::GadgetY(g) + plat::GadgetHeight(g))
        return g;
    return 0;
  };
  StartFromTheMenu();
  for (int step = 1; step <= 5; ++step) {
    const Point p = middleOf(Page(step).next);
    Click(Page(step).next);
    ExpectOnlyPageShown(step + 1);
    const SetupWizardPage& opened = Page(step + 1);
    const int second = buttonAt(opened, p);
    EXPECT_TRUE(second == opened.next || second == opened.ok)
        << "Next of page " << step << " lies over gadget " << second << " of page " << step + 1;
  }
  for (int step = 6; step >= 2; --step) {
    const Point p = middleOf(Page(step).back);
    Click(Page(step).back);
    ExpectOnlyPageShown(step - 1);
    const SetupWizardPage& opened = Page(step - 1);
    const int second = buttonAt(opened, p);
    EXPECT_TRUE(second != opened.cancel && second != opened.next && second != opened.ok)
        << "Back of page " << step << " lies over gadget " << second << " of page " << step - 1;
  }
}

TEST_F(SetupWizardRun, CancelClosesTheWizardFromEveryPage) {
  for (int step = 1; step <= 6; ++step) {
    StartFromTheMenu();
    for (int s = 2; s <= step; ++s) Click(Page(s - 1).next);
    ExpectOnlyPageShown(step);
    Click(Page(step).cancel);
    ExpectOnlyPageShown(0);
  }
}

TEST_F(SetupWizardRun, ThePagesGadgetsChangeNothingAndHelpOpensTheHelpSite) {
  const std::size_t requests = server_.Requests().size();
  StartFromTheMenu();
  const core::SchoolDetailsRecord school = core::SchoolDetails;
  for (int step = 1; step <= 6; ++step) {
    if (step > 1) Click(Page(step - 1).next);
    for (int gadget : Page(step).inert) {
      if (!plat::IsGadget(gadget)) continue;  // the other brand's import button
      const plat::GadgetKind kind = plat::GadgetType(gadget);
      if (kind == plat::GadgetKind::kButtonImage || kind == plat::GadgetKind::kButton) {
        Click(gadget);
      } else if (kind == plat::GadgetKind::kCheckBox) {
        ASSERT_TRUE(plat::test::TypeText(gadget, " "));  // the space bar ticks it
        RunWaitingEvents();
      } else if (kind == plat::GadgetKind::kComboBox) {
        ASSERT_TRUE(plat::test::ClickGadgetItem(gadget, 0));
        RunWaitingEvents();
      } else if (kind == plat::GadgetKind::kString || kind == plat::GadgetKind::kEditor) {
        ASSERT_TRUE(plat::test::TypeText(gadget, "typed"));
        RunWaitingEvents();
      }
      ExpectOnlyPageShown(step);
    }
    opened_.clear();
    Click(Page(step).help);
    EXPECT_EQ(opened_, std::vector<std::string>{std::string(core::kMainHelpSite)}) << "page " << step;
    ExpectOnlyPageShown(step);
  }
  Click(kSetupChangesOkButton);
  EXPECT_EQ(core::SchoolDetails.name, school.name);
  EXPECT_EQ(core::SchoolDetails.telephone, school.telephone);
  EXPECT_EQ(core::SchoolDetails.sessions, school.sessions);
  EXPECT_EQ(server_.Requests().size(), requests);
}

TEST_F(SetupWizardRun, StartingAgainRefillsTheSchoolPageAndHidesAPageLeftOpen) {
  core::SchoolDetails.name = "Brookfield Academy";
  core::SchoolDetails.address = "1 Mill Lane\rBrookfield";
  core::SchoolDetails.telephone = "01632 960000";
  core::SchoolDetails.website = "brookfield.example.org";
  core::SchoolDetails.email = "office@brookfield.example.org";
  core::SchoolDetails.sessions = 1;
  StartFromTheMenu();
  const auto shows = [](int gadget) { return plat::GetGadgetText(gadget); };
  EXPECT_EQ(shows(kSetupSchoolNameField), "Brookfield Academy");
  EXPECT_EQ(shows(kSetupAddressField), "1 Mill Lane\nBrookfield");
  EXPECT_EQ(shows(kSetupTelephoneField), "01632 960000");
  EXPECT_EQ(shows(kSetupWebsiteField), "brookfield.example.org");
  EXPECT_EQ(shows(kSetupEmailField), "office@brookfield.example.org");
  EXPECT_EQ(plat::GetGadgetState(kSetupSessionsBox), 1);

  // What was typed is overwritten by the school's details of the moment.
  ASSERT_TRUE(plat::test::TypeText(kSetupTelephoneField, "999"));
  ASSERT_TRUE(plat::test::TypeText(kSetupSessionsBox, " "));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetState(kSetupSessionsBox), 0);
  core::SchoolDetails.website = "www.brookfield.example.org";
  Click(kSetupSchoolNextButton);
  Click(kSetupFormsNextButton);
  ExpectOnlyPageShown(3);
  StartFromTheMenu();
  ExpectOnlyPageShown(1);
  EXPECT_EQ(shows(kSetupTelephoneField), "01632 960000");
  EXPECT_EQ(shows(kSetupWebsiteField), "www.brookfield.example.org");
  EXPECT_EQ(plat::GetGadgetState(kSetupSessionsBox), 1);
}

TEST_F(SetupWizardRun, TheFirstPageOffersTheImportsOfTheOtherPrograms) {
  const struct {
    int mainBrand;
    int ownImport;
    int otherImport;
    const char* caption;
  } cases[] = {
      {1, kSetupImportMainBrandButton, kSetupImportSecondBrandButton, "Import Veltrano"},
      {0, kSetupImportSecondBrandButton, kSetupImportMainBrandButton, "Import Haldrune"},
  };
  for (const auto& c : cases) {
    if (plat::IsWindow(kSetupSchoolWindow)) plat::FreeWindow(kSetupSchoolWindow);
    core::MainBrandActive = c.mainBrand;
    core::SecondBrandActive = 1 - c.mainBrand;
    StartFromTheMenu();
    EXPECT_TRUE(plat::test::IsGadgetShown(c.ownImport)) << c.caption;
    EXPECT_FALSE(plat::IsGadget(c.otherImport)) << c.caption;
    EXPECT_TRUE(plat::test::IsGadgetShown(kSetupImportCorvinelButton)) << c.caption;
    Click(kSetupSchoolCancelButton);
  }
}

}  // namespace
