// The update-news form that a teacher's second sign-in brings up, in the
// program as it ships: only Ok with an e-mail address subscribes her; the
// close box, Escape or an emptied address send nothing, and each of them
// answers the form, which does not come again. The local report server's
// subscription list and request log are the witnesses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/prefs_file.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"

namespace {

namespace ids = mainwindow::ids;
using core::ids::kRequesterWindow;
using mainwindow_test::ClickMessageButton;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageCaption;
using mainwindow_test::MessageShown;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

constexpr const char* kNewsTitle = "Want to be informed about updates and other useful information?";

class NewsForm : public mainwindow_test::ProgramTest {
 protected:
  static bool FormShown() { return MessageShown() && MessageCaption() == kNewsTitle; }
  // Every event of the form handled: a key or click has had its effect.
  static bool Settled() { return plat::PendingEventCount() == 0 && plat::HeldEventCount() == 0; }
};

TEST_F(NewsForm, OnlyOkWithAnAddressSubscribes) {
  struct Row {
    const char* way;
    std::function<void()> answer;  // the teacher's answer to the form, as it comes
    std::size_t subscribed;
  };
  const Row rows[] = {
      {"Ok", [] { ClickMessageButton(core::ids::kMessageOkButton); }, 1},
      {"the close box", [] { plat::test::CloseWindowBox(kRequesterWindow); }, 0},
      {"Escape", [] { ASSERT_TRUE(plat::test::PressKey(kRequesterWindow, plat::Key::kEscape)); }, 0},
      // The form offers no Help button; emptying the address is its "no".
      {"no Help, the address emptied and Ok",
       [] {
         EXPECT_TRUE(plat::IsGadgetHidden(core::ids::kMessageHelpButton));
         EXPECT_FALSE(plat::test::ClickGadget(core::ids::kMessageHelpButton));
         ASSERT_TRUE(plat::test::TypeText(core::ids::kMessageEmailField, ""));
         ASSERT_TRUE(plat::test::PressKey(kRequesterWindow, plat::Key::kEnd));
         ASSERT_TRUE(plat::test::PressKey(kRequesterWindow, plat::Key::kHome, plat::Modifier::kShift));
         ASSERT_TRUE(plat::test::PressKey(kRequesterWindow, plat::Key::kBack));
         ClickMessageButton(core::ids::kMessageOkButton);
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    ForgetRun();
    server_->ClearRequests();
    const std::size_t before = server_->Subscriptions().size();
    WriteBytes(AccountFolder() / "personal.txt",
               "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 0\r\n");
    std::string name;
    std::string address;
    std::vector<std::string> later;  // the messages after the form
    bool formAfterAnswer = false;
    UserScript script;
    script
        .Then(FormShown,
              [&] {
                name = plat::GetGadgetText(core::ids::kMessageFullNameField);
                address = plat::GetGadgetText(core::ids::kMessageEmailField);
                row.answer();
              })
        .Then(Settled,
              [&] {
                // A form that a key left standing is closed with its close box.
                formAfterAnswer = FormShown();
                if (formAfterAnswer) plat::test::CloseWindowBox(kRequesterWindow);
              })
        .Then([] { return MainWindowIdle() || (MessageShown() && MessageCaption() != kNewsTitle); },
              [&] {
                if (MessageShown()) {
                  later.push_back(MessageCaption());
                  ClickMessageButton(core::ids::kMessageOkButton);
                }
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);

    EXPECT_EQ(name, "Helen Wright");
    EXPECT_EQ(address, "h.wright@brookfield.example.org");
    EXPECT_EQ(server_->RequestsFor("subscribe").size(), row.subscribed);
    const std::vector<reportserver::Json> list = server_->Subscriptions();
    ASSERT_EQ(list.size(), before + row.subscribed);
    if (row.subscribed == 1) {
      EXPECT_EQ(list.back()["email"], address);
      EXPECT_EQ(list.back()["fullname"], name);
      EXPECT_EQ(later, std::vector<std::string>{"Information"});  // the server's thanks
    } else {
      EXPECT_EQ(later, std::vector<std::string>{});
    }
    // Each way out answers the form: it does not come at the next start.
    EXPECT_EQ(core::PrefsFile::Load(AccountFolder() / "personal.txt").Number("Settings", "SeenNewsletter"), 1);
  }
}

}  // namespace
