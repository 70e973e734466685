// Keys a teacher presses while writing, in the program as it ships: End in a
// report text (Home's counterpart), and Escape in the edit-conflict window,
// which decides later. What reached the local report server is the witness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "server/ids.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickPupil;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::kTutorId;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;

constexpr long long kDeputyId = 3;

class EditingKeys : public mainwindow_test::AmeliasEnglishTest {
 protected:
  // The texts of Amelia's English that the program sent, in order.
  std::vector<std::string> SentTexts() const {
    std::vector<std::string> texts;
    for (const auto& request : server_->RequestsFor("saveparagraph"))
      if (request.body.value("paragraph", "") == std::to_string(kAmeliasEnglish))
        texts.push_back(reportserver::DecodeServerValue(request.body.value("body", "")).value_or("?"));
    return texts;
  }

  static bool Editing() { return MainWindowIdle() && mainwindow::ActiveWriterBox() != nullptr; }
  static std::string Typed() {
    return mainwindow::ActiveWriterBox() != nullptr ? mainwindow::ActiveWriterBox()->text : std::string();
  }
  static void Press(int key, int modifiers = 0) {
    ASSERT_TRUE(plat::test::PressKeyboardKey(key, modifiers)) << "no window takes the keys";
  }
  static void TypeKeys(const std::string& text) {
    ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, text));
  }
  static bool ConflictShown() {
    return plat::IsWindow(server::kEditConflictWindow) && !plat::IsWindowHidden(server::kEditConflictWindow);
  }

};

// Home then End puts the caret back at the end, where the typing goes on;
// Home then Shift+End selects the whole text, which the typing replaces.
// Save sends what the teacher sees.
TEST_F(EditingKeys, EndTakesTheCaretToTheEndOfAReportText) {
  std::string started;
  std::string afterEnd;
  std::string afterShiftEnd;
  UserScript script;
  OpenAmeliasEnglish(script);
  script
      .Then(Editing,
            [&] {
              started = Typed();
              Press(plat::Key::kHome);
              Press(plat::Key::kEnd);
              TypeKeys(" More.");
            })
      .Then(MainWindowIdle,
            [&] {
              afterEnd = Typed();
              Press(plat::Key::kHome);
              Press(plat::Key::kEnd, plat::Modifier::kShift);
              TypeKeys("Reads widely.");
            })
      .Then(MainWindowIdle,
            [&] {
              afterShiftEnd = Typed();
              ClickSaveButton();
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(afterEnd, started + " More.");
  EXPECT_EQ(afterShiftEnd, "Reads widely.");
  EXPECT_EQ(SentTexts(), std::vector<std::string>{"Reads widely."});
  EXPECT_EQ(ServerText(), "Reads widely.");
}

// Another teacher saved Amelia's English while the tutor typed: Save brings
// up the edit-conflict window, and Escape closes it as "Decide later" does.
// Neither text is lost: the other teacher's stays on the server, the
// tutor's stays unsent and comes up again at the final save, where Escape
// leaves it for the next run.
TEST_F(EditingKeys, EscapeInTheEditConflictWindowDecidesLater) {
  const std::string theirs = "The deputy's English text.";
  std::string mine;
  std::string shownOther;
  std::size_t unsentAfterEscape = 0;
  std::string onServerAfterEscape;
  UserScript script;
  OpenAmeliasEnglish(script);
  script
      .Then(Editing, [] { TypeKeys(" Mine."); })
      .Then(MainWindowIdle,
            [&] {
              mine = Typed();
              server_->Mutate([&](reportserver::School& school) {
                reportserver::testing::StoreParagraphText(school, kAmeliasEnglish, theirs, kDeputyId);
              });
              ClickSaveButton();
            })
      .Then(ConflictShown,
            [&] {
              shownOther = plat::GetGadgetText(server::kConflictOtherText);
              Press(plat::Key::kEscape);
            })
      .Then([] { return !ConflictShown() && MainWindowIdle(); },
            [&] {
              unsentAfterEscape = core::PendingSaveList.size();
              onServerAfterEscape = ServerText();
              plat::test::CloseWindowBox(ids::kMainWindow);
            })
      .Then(ConflictShown, [] { Press(plat::Key::kEscape); });
  RunScript(script);
  EXPECT_EQ(shownOther, theirs);
  EXPECT_EQ(unsentAfterEscape, 1u);
  EXPECT_EQ(onServerAfterEscape, theirs);
  EXPECT_EQ(SentTexts(), (std::vector<std::string>{mine, mine}));  // the Save and the final save
  EXPECT_EQ(ServerText(), theirs);
  // The tutor's text waits in her unsent texts for the next run.
  const auto stack = core::ReadWholeFile(AccountFolder() / "istack.txt");
  ASSERT_TRUE(stack);
  std::vector<std::string> unsent;
  for (const core::PendingSaveRecord& entry : core::ReadPendingSavesFile(*stack).entries) unsent.push_back(entry.text);
  EXPECT_EQ(unsent, std::vector<std::string>{mine});
  EXPECT_EQ(shutdownWarnings_.size(), 1u);  // the count of texts not sent
}

// The edit-conflict window shows both texts as the report shows them:
// names and pronouns as words, tags hidden, never the codes the texts are
// stored with. Amelia's English holds placeholders; the deputy saves a
// text of her own with others while the tutor types.
TEST_F(EditingKeys, TheEditConflictWindowShowsBothTextsAsTheReportShowsThem) {
  const std::string before = "[forename] reads widely. [He/She] enjoys [his/her] [b]books[/b].";
  const std::string theirs = "[*He/She] is a keen reader.\n[his/her] reading is fluent; [=he/she] reads [?daily].";
  server_->Mutate([&](reportserver::School& school) {
    reportserver::testing::StoreParagraphText(school, kAmeliasEnglish, before, kTutorId);
  });
  std::string shownYours;
  std::string shownTheirs;
  std::string shownWho;
  UserScript script;
  OpenAmeliasEnglish(script);
  script.Then(Editing, [] { TypeKeys(" Mine."); })
      .Then(MainWindowIdle,
            [&] {
              server_->Mutate([&](reportserver::School& school) {
                reportserver::testing::StoreParagraphText(school, kAmeliasEnglish, theirs, kDeputyId);
              });
              ClickSaveButton();
            })
      .Then(ConflictShown,
            [&] {
              shownYours = plat::GetGadgetText(server::kConflictYourText);
              shownTheirs = plat::GetGadgetText(server::kConflictOtherText);
              shownWho = plat::GetGadgetText(server::kConflictOtherLabel);
              ASSERT_TRUE(plat::test::ClickGadget(server::kConflictUseOthersButton));
            })
      .Then([] { return !ConflictShown() && MainWindowIdle(); },
            [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  EXPECT_EQ(shownYours, "Amelia reads widely. She enjoys her books. Mine.");
  EXPECT_EQ(shownTheirs, "Amelia is a keen reader.\nAmelia's reading is fluent; she reads daily.");
  EXPECT_NE(shownWho.find(" wrote:"), std::string::npos) << shownWho;
  // Only the window reads the codes: the texts are kept as written.
  EXPECT_EQ(SentTexts(), std::vector<std::string>{before + " Mine."});
  EXPECT_EQ(ServerText(), theirs);
}

}  // namespace
