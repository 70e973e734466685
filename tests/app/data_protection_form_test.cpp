// The data-protection contact form that the administrator's sign-in brings
// up while the school has named no contact, in the program as it ships,
// signed in through the log-in window: only Ok sends the name and position
// typed in; the close box, Escape and Help send nothing and leave the
// question for the next sign-in, as a contact the server refuses does. The
// local report server's request log and the school's details are the
// witnesses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ids.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "support/school.h"
#include "support/test_requests.h"

namespace {

namespace ids = mainwindow::ids;
using core::ids::kRequesterWindow;
using mainwindow_test::ClickMessageButton;
using mainwindow_test::LoginWindowIdle;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageCaption;
using mainwindow_test::MessageShown;
using mainwindow_test::UserListItem;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

constexpr const char* kAdministrator = "brookfield";
constexpr const char* kAdministratorPassword = "Brookfield#Office1";
constexpr const char* kFormTitle = "General Data Protection Regulation (GDPR)";
constexpr int kDpoItem = 8;  // "DPO" in the position list

class DataProtectionForm : public mainwindow_test::ProgramTest {
 protected:
  static bool FormShown() { return MessageShown() && MessageCaption() == kFormTitle; }
  // The form has taken the keyboard: what is typed now goes into it (in its
  // first quarter second the keys still go to the window below).
  static bool FormTakesKeys() { return FormShown() && mainwindow_test::MessageTakesKeys(); }
  // Every event of the form handled: a key or click has had its effect.
  static bool Settled() { return plat::PendingEventCount() == 0 && plat::HeldEventCount() == 0; }

  std::string SchoolDetail(const char* member) const {
    std::string value;
    server_->Mutate([&](reportserver::School& school) { value = school.details.value(member, ""); });
    return value;
  }
};

TEST_F(DataProtectionForm, OnlyOkSendsTheContact) {
  struct Row {
    const char* way;
    std::function<void()> answer;  // the administrator's answer, the fields filled in
    bool refused;                  // the server refuses what is sent
    std::size_t sent;
    std::vector<std::string> later;  // the messages after the form
  };
  const auto ok = [] { ClickMessageButton(core::ids::kMessageOkButton); };
  // Each row signs in again: a form that was not answered comes again.
  const Row rows[] = {
      {"the close box", [] { ASSERT_TRUE(plat::test::CloseWindowBox(kRequesterWindow)); }, false, 0, {}},
      // Escape leaves the form up, and it has no Help button; the close box
      // then closes it.
      {"Escape, no Help",
       [] {
         ASSERT_TRUE(plat::test::PressKey(kRequesterWindow, plat::Key::kEscape));
         EXPECT_TRUE(plat::IsGadgetHidden(core::ids::kMessageHelpButton));
         EXPECT_FALSE(plat::test::ClickGadget(core::ids::kMessageHelpButton));
       },
       false, 0, {}},
      {"Ok, refused by the server", ok, true, 1, {"Warning"}},
      {"Ok", ok, false, 1, {}},
  };
  ASSERT_TRUE(server_->EditDetails({{"gdprdate", ""}, {"gdprname", ""}}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    ForgetRun();
    server_->ClearRequests();
    server_->ClearFaults();
    if (row.refused) server_->AddFault("updatedetails", reportserver::Fault::Refusal("Database unavailable"));
    // A computer that remembers no school; the administrator has seen the
    // terms and the news offer on it.
    std::filesystem::remove(DataFolder("veltrano") / "licenses.txt");
    WriteBytes(AccountFolder(kAdministrator) / "personal.txt",
               "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
    bool formShown = false;
    std::string nameBefore;
    std::vector<std::string> later;
    UserScript script;
    script.Then(LoginWindowIdle, [] { ASSERT_TRUE(plat::test::TypeText(ids::kAccountCombo, kAdministrator)); })
        .Then(LoginWindowIdle, [] { ASSERT_TRUE(plat::test::ClickGadget(ids::kAccountSearchButton)); });
    SelectUserAndLogIn(script, kAdministrator, kAdministratorPassword);
    script
        .Then(FormTakesKeys,
              [&] {
                formShown = true;
                nameBefore = plat::GetGadgetText(core::ids::kMessageFullNameField);
                ASSERT_TRUE(plat::test::TypeText(core::ids::kMessageFullNameField, "Patricia Morgan"));
                ASSERT_TRUE(plat::test::ClickGadgetItem(core::ids::kMessagePositionCombo, kDpoItem));
              })
        .Then(Settled, [&] { row.answer(); })
        .Then(Settled,
              [] {
                // A form that a key left standing is closed with its close box.
                if (FormShown()) plat::test::CloseWindowBox(kRequesterWindow);
              })
        .Then([] { return MainWindowIdle() || (MessageShown() && MessageCaption() != kFormTitle); },
              [&] {
                if (MessageShown()) {
                  later.push_back(MessageCaption());
                  ClickMessageButton(core::ids::kMessageOkButton);
                }
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    script.Start();
    AnswerShutdownMessages(&script);
    mainwindow::RunProgram(Options("veltrano"));
    plat::test::CancelRunLater();
    ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();

    EXPECT_TRUE(formShown);
    EXPECT_EQ(nameBefore, "");
    EXPECT_EQ(later, row.later);
    const auto sent = server_->RequestsFor("updatedetails");
    ASSERT_EQ(sent.size(), row.sent);
    if (row.sent == 1)
      EXPECT_EQ(reportserver::testing::Decoded(sent[0].body["gdprname"]), "Patricia Morgan|DPO");
    // Only a contact the server took is kept; the others are asked again.
    const bool kept = row.sent == 1 && !row.refused;
    EXPECT_EQ(SchoolDetail("gdprdate").empty(), !kept);
    EXPECT_EQ(SchoolDetail("gdprname").empty(), !kept);
  }
}

}  // namespace
