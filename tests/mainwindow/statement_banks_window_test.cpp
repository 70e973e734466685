// The Statement Banks window's buttons and lists in the program as it is
// joined together, signed in to the local report server: the banks text
// edited with Add, Delete and double-clicks, then sent with Ok (witnessed by
// the server's log of 'updatedetails') or put back with Cancel; and the
// commission referral window's Update and Exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/records.h"
#include "core/server_value.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "mainwindow/statement_panel.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/referrals.h"
#include "server/server_globals.h"
#include "writing/statement_banks.h"

namespace {

using mainwindow::ids::kBanksAddButton;
using mainwindow::ids::kBanksAvailableList;
using mainwindow::ids::kBanksButtonLeft;
using mainwindow::ids::kBanksButtonRight;
using mainwindow::ids::kBanksDeleteButton;
using mainwindow::ids::kBanksIncludedList;
using mainwindow::ids::kMainWindow;
using mainwindow::ids::kMenuStatementBanks;
using mainwindow::ids::kStatementBanksWindow;

TEST(StatementBanksText, DeletingAndAddingBanks) {
  struct Case {
    std::string_view banks;
    std::string_view name;
    int kind;  // -1: adding with Add, -2: adding with a double-click
    std::string_view after;
  } const cases[] = {
      {"General|All\rPastoral\r", "general", 1, "Pastoral\r"},
      {"General|All\rPastoral", "Pastoral", 0, "General|All\r"},
      {"\rArt\rArt\r", "Art", 0, "\rArt\r"},         // the first line that names it
      {"General\r", "Art", 2, "General\r!Art\r"},      // named by a subject only: excluded
      {"General\rArt|x\r", "Art", 2, "General\r!Art\r"},
      {"General\r", "Drama", 0, "General\r"},         // no line: nothing
      {"General\r!Art\r", "Art", -1, "General\r!Art\r"},  // Add leaves an exclusion alone
      {"General\r!Art\r", "art", -2, "General\r"},        // a double-click takes it away
      {"General\rArt|x\r", "Art", -2, "General\r"},       // and takes an included bank out again
      {"General\r", "Art", -1, "General\rArt\r"},
      {"General", "Art", -2, "General\rArt\r"},  // the last line keeps its own
      {"General", "Art", 2, "General\r!Art\r"},
  };
  for (const Case& c : cases) {
    const std::string after = c.kind >= 0 ? mainwindow::BanksTextWithoutBank(c.banks, c.name, c.kind)
                                          : mainwindow::BanksTextWithBank(c.banks, c.name, c.kind == -2);
    EXPECT_EQ(after, c.after) << c.banks << " / " << c.name << " / " << c.kind;
  }
}

class StatementBanksWindow : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    // The banks that can be included, as the start-up lists them.
    writing::BankNameList = {"Art", "Drama", "General"};
    original_ = core::SchoolDetails.banks;
    ended_ = original_.empty() || original_.back() == '\r' ? original_ : original_ + "\r";
  }
  void TearDown() override {
    core::WindowBannerTable[kStatementBanksWindow] = {};
    core::WindowBannerTable[server::kReferralWindow] = {};
    mainwindow::BanksEditPending = 0;
    AdminSignedInTest::TearDown();
  }
  void OpenFromTheMenu() {
    Menu(kMenuStatementBanks);
    ASSERT_TRUE(Shown());
  }
  static bool Shown() { return Driving::Shown(kStatementBanksWindow); }
  static int Row(int list, std::string_view text) {
    const std::vector<std::string> items = plat::test::GadgetItems(list);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return static_cast<int>(i);
    return -1;
  }
  static void Choose(int list, std::string_view text) {
    const int row = Row(list, text);
    ASSERT_GE(row, 0) << text;
    Driving::Choose(list, row);
  }
  static void DoubleClick(int list, std::string_view text) {
    const int row = Row(list, text);
    ASSERT_GE(row, 0) << text;
    ASSERT_TRUE(plat::test::DoubleClickGadgetItem(list, row));
    RunWaitingEvents();
  }
  std::size_t Sent() const { return server_.RequestsFor("updatedetails").size(); }

  std::string original_;
  std::string ended_;  // the text with its last line ended
};

class StatementBanksAdministrator : public StatementBanksWindow {};

// Signed in as the form tutor.
class StatementBanksRun : public StatementBanksWindow {
 protected:
  StatementBanksRun() { SignInAsTheTutor(); }
};

TEST_F(StatementBanksAdministrator, EditsThenCancelPutsTheTextBackAndOkSendsIt) {
  OpenFromTheMenu();
  ASSERT_GE(Row(kBanksIncludedList, "Art"), 0);  // named by the Art & Design subject
  Click(kBanksDeleteButton);
  EXPECT_TRUE(messages_.Saw("Please select an included statement bank to delete."));
  Click(kBanksAddButton);
  EXPECT_TRUE(messages_.Saw("Please select an available statement bank to add."));

  // Deleting a bank that only a subject names excludes it.
  Choose(kBanksIncludedList, "Art");
  Click(kBanksDeleteButton);
  EXPECT_EQ(core::SchoolDetails.banks, ended_ + "!Art\r");
  EXPECT_LT(Row(kBanksIncludedList, "Art"), 0);
  // Add leaves the exclusion; a double-click in "Available" lifts it.
  Choose(kBanksAvailableList, "Art");
  Click(kBanksAddButton);
  EXPECT_EQ(core::SchoolDetails.banks, ended_ + "!Art\r");
  DoubleClick(kBanksAvailableList, "Art");
  EXPECT_EQ(core::SchoolDetails.banks, ended_);
  EXPECT_GE(Row(kBanksIncludedList, "Art"), 0);
  // A double-click on an included bank deletes it.
  DoubleClick(kBanksIncludedList, "General");
  EXPECT_EQ(core::SchoolDetails.banks.find("General"), std::string::npos);
  Choose(kBanksAvailableList, "Drama");
  Click(kBanksAddButton);

  Click(kBanksButtonRight);  // Cancel
  EXPECT_EQ(core::SchoolDetails.banks, original_);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Sent(), 0u);

  // Ok with an unchanged text sends nothing.
  OpenFromTheMenu();
  Click(kBanksButtonLeft);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Sent(), 0u);

  OpenFromTheMenu();
  Choose(kBanksAvailableList, "Drama");
  Click(kBanksAddButton);
  EXPECT_EQ(core::SchoolDetails.banks, ended_ + "Drama\r");
  Click(kBanksButtonLeft);
  EXPECT_FALSE(Shown());
  ASSERT_EQ(Sent(), 1u);
  const auto sent = server_.RequestsFor("updatedetails")[0].body;
  ASSERT_TRUE(sent.contains("banks"));
  EXPECT_EQ(core::DecodeServerValue(sent["banks"].get<std::string>()), ended_ + "Drama\r");
  EXPECT_EQ(mainwindow::BanksEditPending, 0);
}

// The tutor may not change the school's banks: the server refuses, and the
// window stays open with the changes until they are cancelled.
TEST_F(StatementBanksRun, ARefusedUploadIsToldAndTheWindowStaysOpen) {
  OpenFromTheMenu();
  Choose(kBanksAvailableList, "Drama");
  Click(kBanksAddButton);
  Click(kBanksButtonLeft);
  EXPECT_TRUE(messages_.Saw("Unable to save statement banks."));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(core::SchoolDetails.banks, ended_ + "Drama\r");
  Click(kBanksButtonRight);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(core::SchoolDetails.banks, original_);
}

TEST_F(StatementBanksAdministrator, TheReferralWindowSendsTheDetailsAndExits) {
  server::OpenReferralWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
  ASSERT_TRUE(plat::IsWindow(server::kReferralWindow));
  TypeOver(server::kReferrerNameField, "Ruth Adebayo");
  TypeOver(server::kReferrerEmailField, "office@brookfield.example.org");
  TypeOver(server::kReferrerAccountNameField, "Brookfield PTA");
  TypeOver(server::kReferrerSortCodeField, "01-02-03");
  TypeOver(server::kReferrerAccountNumberField, "12345678");
  Click(server::kReferralUpdateButton);
  const auto sent = server_.RequestsFor("updatereferral");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(core::DecodeServerValue(sent[0].body["name"].get<std::string>()), "Ruth Adebayo");
  EXPECT_EQ(core::DecodeServerValue(sent[0].body["sortno"].get<std::string>()), "01-02-03");
  EXPECT_TRUE(messages_.Saw("Your details have been updated."));
  EXPECT_EQ(server::ReferrerAccountName, "Brookfield PTA");
  EXPECT_EQ(plat::GetGadgetText(server::kReferrerAccountNumberField), "12345678");

  Click(server::kReferralExitButton);
  EXPECT_TRUE(plat::IsWindowHidden(server::kReferralWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
}

}  // namespace
