// The GDPR information window in the program as it is joined together,
// signed in to the local report server: opened from the Admin menu, the
// request to forget the school's data typed and sent with "Forget !", its
// request witnessed by the server's log of 'updatedetails'.
#include "exchange/gdpr_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "exchange/ids.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace {

using exchange::ids::kGdprExitButton;
using exchange::ids::kGdprExportedField;
using exchange::ids::kGdprForgetButton;
using exchange::ids::kGdprForgetDateField;
using exchange::ids::kGdprForgetNameField;
using exchange::ids::kGdprForgetPositionField;
using exchange::ids::kGdprInformationWindow;
using exchange::ids::kGdprOfficerDateField;
using exchange::ids::kGdprOfficerNameField;
using exchange::ids::kGdprOfficerPositionField;

// Signs in with the account SignedInTest sets by default, which the teacher's test relies on; the
// derived fixture swaps the account for the administrator's.
class GdprInformationRun : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    Start();
    messages_.Start();
  }
  // Undoes the setup in reverse, the base class last. The banner table is global and outlives the
  // fixture, so its entry is emptied here; otherwise a caption left by one test could satisfy the
  // caption check of the next.
  void TearDown() override {
    plat::test::CancelRunLater();
    core::WindowBannerTable[kGdprInformationWindow] = {};
    SignedInTest::TearDown();
  }
  // Handles the waiting events before returning, so callers can check the effects of the click at
  // once. A failed ASSERT_TRUE leaves only this helper, and the calling test carries on.
  static void Click(int gadget) {
    ASSERT_TRUE(plat::test::ClickGadget(gadget)) << gadget;
    RunWaitingEvents();
  }
  // A window that was never opened and one that exists but is hidden both count as not shown.
  static bool Shown() { return plat::IsWindow(kGdprInformationWindow) && !plat::IsWindowHidden(kGdprInformationWindow); }
  void OpenFromTheMenu() {
    plat::test::ChooseMenuItem(mainwindow::ids::kAdminMenu, mainwindow::ids::kMenuGdprInformation,
                               mainwindow::ids::kMainWindow);
    RunWaitingEvents();
  }
  // Counts over the server's whole log, so the figure adds up through a test: 0 after the refusal,
  // 0 after the "No", 1 after the "Yes".
  std::size_t Sent() const { return server_.RequestsFor("updatedetails").size(); }

  mainwindow_test::Messages messages_;
};

class GdprInformationAdministrator : public GdprInformationRun {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the credentials are already in
  // place when the setup runs.
  GdprInformationAdministrator() {
    login_ = server_test::kAdmin;
    password_ = server_test::kAdminPassword;
  }
};

TEST_F(GdprInformationAdministrator, ShowsTheOfficerAndSendsTheRequestToForget) {
  OpenFromTheMenu();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(core::WindowBannerTable[kGdprInformationWindow].caption, "General Data Protection Regulation (GDPR)");
  EXPECT_EQ(plat::GetGadgetText(kGdprOfficerNameField), "Ruth Adebayo");
  EXPECT_EQ(plat::GetGadgetText(kGdprOfficerPositionField), "Data protection officer");
  // "- - -" stands for a date that is not set: the officer has one, the request to forget does not
  // yet.
  EXPECT_NE(plat::GetGadgetText(kGdprOfficerDateField), "- - -");
  EXPECT_EQ(plat::GetGadgetText(kGdprForgetDateField), "- - -");
  EXPECT_EQ(plat::GetGadgetText(kGdprExportedField),
            core::RelativeTimeText(core::ParseDateByMask(core::ServerDateMask, "2025-01-10 16:40:00")));

  // A name without a position is refused before anything is sent.
  plat::test::TypeText(kGdprForgetNameField, "Sam |Patel|");
  RunWaitingEvents();
  // The answer is lined up before the click because the question comes up while the click is being
  // handled.
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kGdprForgetButton);
  EXPECT_TRUE(messages_.Saw("Are you sure you want to delete all personal school data (no undo)?"));
  EXPECT_TRUE(messages_.Saw("You must enter your full name and position."));
  EXPECT_EQ(Sent(), 0u);

  // A "No" sends nothing either.
  plat::test::TypeText(kGdprForgetPositionField, " Head teacher ");
  RunWaitingEvents();
  // Name and position are both filled in by now, so only the "No" can hold the request back.
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kGdprForgetButton);
  EXPECT_EQ(Sent(), 0u);

  messages_.Answer(core::ids::kMessageYesButton);
  Click(kGdprForgetButton);
  // Fatal on purpose, since the next line reads the first entry of the log.
  ASSERT_EQ(Sent(), 1u);
  const auto request = server_.RequestsFor("updatedetails")[0].body;
  ASSERT_TRUE(request.contains("gdprdelname"));
  // The bar separates name from position, so bars typed into the name must go: "Sam |Patel|" and "
  // Head teacher " become "Sam Patel|Head teacher", with the outer spaces trimmed too.
  EXPECT_EQ(core::DecodeServerValue(request["gdprdelname"].get<std::string>()), "Sam Patel|Head teacher");
  ASSERT_TRUE(request.contains("gdprdelete"));
  EXPECT_FALSE(request["gdprdelete"].get<std::string>().empty());
  EXPECT_EQ(core::DecodeServerValue(request["gdprname"].get<std::string>()), "Ruth Adebayo|Data protection officer");
  EXPECT_TRUE(messages_.Saw("Your school personal data is now scheduled for deletion."));
  EXPECT_EQ(plat::GetGadgetText(kGdprForgetDateField),
            core::FormatDateByMask("%dd/%mm/%yyyy", core::NowDateValue()));
  EXPECT_EQ(plat::GetGadgetText(kGdprForgetNameField), "Sam Patel");
  EXPECT_EQ(plat::GetGadgetText(kGdprForgetPositionField), "Head teacher");
  // Once the request is made, the button can't send it a second time.
  EXPECT_TRUE(plat::IsGadgetDisabled(kGdprForgetButton));
  // The program's own copy of the school details must agree with what was sent.
  EXPECT_EQ(core::SchoolDetails.gdprdelname, "Sam Patel|Head teacher");
  EXPECT_GT(core::SchoolDetails.gdprdelete, 0);

  Click(kGdprExitButton);
  EXPECT_FALSE(Shown());
}

// The tutor signed in: the menu opens nothing, and the button refuses.
TEST_F(GdprInformationRun, ATeacherCannotAskToForget) {
  OpenFromTheMenu();
  EXPECT_FALSE(Shown());
  // Opens the window directly, past the menu, so that the button's own check of the account is put
  // to the test.
  exchange::OpenGdprInformationWindow(mainwindow::ids::kMainWindow);
  ASSERT_TRUE(Shown());
  plat::test::TypeText(kGdprForgetNameField, "Helen Wright");
  plat::test::TypeText(kGdprForgetPositionField, "Tutor");
  RunWaitingEvents();
  Click(kGdprForgetButton);
  EXPECT_TRUE(messages_.Saw("Only the Administrator can ask to forget the school's personal data."));
  // The account is checked before the question is asked, so no answer is lined up here.
  EXPECT_FALSE(messages_.Saw("Are you sure"));
  EXPECT_EQ(Sent(), 0u);
  EXPECT_FALSE(plat::IsGadgetDisabled(kGdprForgetButton));
}

}  // namespace
