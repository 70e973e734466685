// Keys a teacher presses while writing, in the program as it ships: End in a
// report text (Home's counterpart), and Escape in the edit-conflict window,
// which decides later. What reached the local report server is the witness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_driving.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "server/ids.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/spelling.h"
#include "writing/statement_banks.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickPupil;
using mainwindow_test::ClickMessageButton;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::FirstEditableTitle;
using mainwindow_test::kTutorId;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::MessageShown;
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
  // A click on a button of the report editor's toolbar.
  static void ClickEditorToolbar(std::string_view name) {
    int x = -1;
    for (const mainwindow::ToolbarButton& b : mainwindow::EditorToolbarButtons.buttons)
      if (b.name == name) x = (b.left + b.right) / 2;
    ASSERT_GT(x, 0) << name;
    const int y = plat::GadgetHeight(ids::kEditorToolbar) / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(ids::kEditorToolbar, action, x, y));
  }
  static std::int32_t Length(const std::string& text) { return static_cast<std::int32_t>(core::ToUtf32(text).size()); }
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

namespace {

// The first plain sentence of the statement list, double-clicked where it
// is drawn: it is put in at the caret.
void DoubleClickAStatement() {
  std::int32_t row = -1;
  for (std::int32_t i = 0; i < writing::FoundStatements.count && row < 0; ++i) {
    const writing::FoundStatement& found = writing::FoundStatements.rows[static_cast<std::size_t>(i)];
    if (found.heading == 0 && found.text.ends_with(".") && !found.text.starts_with("*")) row = i;
  }
  ASSERT_GE(row, 0);
  int y = 0;
  while (y < plat::GadgetHeight(ids::kStatementsCanvas) && mainwindow::DrawStatementList(0, y) != row) ++y;
  ASSERT_LT(y, plat::GadgetHeight(ids::kStatementsCanvas));
  ASSERT_TRUE(plat::test::CanvasMouse(ids::kStatementsCanvas, plat::test::MouseAction::kLeftDoubleClick, 40, y));
}

}  // namespace

// A cut, each paste command, Backspace or Delete over a selection, a
// character typed over a selection and a statement put in are each an undo
// step of their own: Ctrl+Z right after gives back the text as it was just
// before, Ctrl+Y the text after. Save then sends the text on screen.
TEST_F(EditingKeys, EveryChangeOfASelectionOrPasteOrStatementIsAnUndoStep) {
  mainwindow_test::WriteBytes(AccountFolder() / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\nStatementSelect = 1\r\n");
  const auto selectLast = [](int characters) {
    Press(plat::Key::kEnd);
    for (int i = 0; i < characters; ++i) Press(plat::Key::kLeft, plat::Modifier::kShift);
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The other paste commands of the box's pop-up menu, as the menu posts
  // them.
  const auto fromMenu = [](int item) {
    return [item] {
      Press(plat::Key::kEnd);
      plat::PostMenuEvent(ids::kMainWindow, item);
    };
  };
  const std::vector<Step> steps = {
      {"Ctrl+X", [&] { selectLast(5); Press('X', plat::Modifier::kControl); }},
      {"Ctrl+V", [&] { Press(plat::Key::kEnd); Press('V', plat::Modifier::kControl); }},
      {"Alt+V", [&] { Press(plat::Key::kEnd); Press('V', plat::Modifier::kAlt); }},
      {"Paste from Word (no AI)", fromMenu(ids::kMenuPasteFromWordNoAi)},
      {"Left formatting from Word", fromMenu(ids::kMenuRawPasteLeft)},
      {"Centred formatting from Word", fromMenu(ids::kMenuRawPasteCenter)},
      {"Right formatting from Word", fromMenu(ids::kMenuRawPasteRight)},
      {"Backspace over a selection", [&] { selectLast(3); Press(plat::Key::kBack); }},
      {"Delete over a selection", [&] { selectLast(3); Press(plat::Key::kDelete); }},
      {"typing over a selection", [&] { selectLast(3); TypeKeys("x"); }},
      {"a statement", [] { Press(plat::Key::kEnd); DoubleClickAStatement(); }},
  };
  struct Seen {
    std::string before, after, undone, redone;
  };
  std::vector<Seen> seen(steps.size());
  std::string onScreen;
  UserScript script;
  OpenAmeliasEnglish(script);
  script.Then(Editing, [] {
    Press(plat::Key::kEnd);
    TypeKeys(" Great work in class");
  });
  for (std::size_t i = 0; i < steps.size(); ++i) {
    script
        .Then(Editing,
              [&, i] {
                seen[i].before = Typed();
                steps[i].change();
              })
        // Each change, Ctrl+Z and Ctrl+Y is waited for until the text changes.
        .Then([&, i] { return Editing() && Typed() != seen[i].before; },
              [&, i] {
                seen[i].after = Typed();
                Press('Z', plat::Modifier::kControl);
              })
        .Then([&, i] { return Editing() && Typed() != seen[i].after; },
              [&, i] {
                seen[i].undone = Typed();
                Press('Y', plat::Modifier::kControl);
              })
        .Then([&, i] { return Editing() && Typed() != seen[i].undone; }, [&, i] { seen[i].redone = Typed(); });
  }
  script
      .Then(Editing,
            [&] {
              onScreen = Typed();
              ClickSaveButton();
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(seen[i].undone, seen[i].before);
    EXPECT_EQ(seen[i].redone, seen[i].after);
  }
  ASSERT_EQ(seen.size(), 11u);
  // What each step did, where the step is plain.
  EXPECT_TRUE(seen[0].after.ends_with(" Great work in ")) << seen[0].after;
  EXPECT_TRUE(seen[1].after.ends_with(" Great work in class")) << seen[1].after;
  EXPECT_TRUE(seen[4].after.ends_with("[raw]class[/raw]")) << seen[4].after;
  EXPECT_TRUE(seen[9].after.ends_with("x")) << seen[9].after;
  EXPECT_EQ(ServerText(), onScreen);
}

// Styles, colours and placeholder variants act on the box's selection as it
// stands. Once typing, Backspace, Delete, a paste or Ctrl+Z has taken the
// selection away, they find nothing selected: the text stays as it is (a
// colour says so), and the word that was selected never comes back.
TEST_F(EditingKeys, StylesAndColoursTakeTheSelectionAsItStands) {
  const auto selectWork = [] {
    Press(plat::Key::kEnd);
    TypeKeys(" Great work");
    for (int i = 0; i < 4; ++i) Press(plat::Key::kLeft, plat::Modifier::kShift);
  };
  const auto fromMenu = [](int item) { return [item] { plat::PostMenuEvent(ids::kMainWindow, item); }; };
  struct Row {
    const char* name;
    std::function<void()> collapse;  // after "work" is selected
    std::function<void()> command;
    const char* ends;                // how the text ends after the command
    const char* message;             // the message the command shows, if any
  };
  const std::vector<Row> rows = {
      {"Bold with the selection kept", [] {}, [] { ClickEditorToolbar("Bold"); }, " Great [b]work[/b]", ""},
      {"Bold after typing over it", [] { TypeKeys("x"); }, [] { ClickEditorToolbar("Bold"); }, " Great x", ""},
      {"Italic after Backspace", [] { Press(plat::Key::kBack); }, [] { ClickEditorToolbar("Italic"); }, " Great ", ""},
      {"Underline after Ctrl+C, Ctrl+V over it",
       [] {
         Press('C', plat::Modifier::kControl);
         Press('V', plat::Modifier::kControl);
       },
       [] { ClickEditorToolbar("Underline"); }, " Great work", ""},
      {"Bold after typing over it and Ctrl+Z",
       [] {
         TypeKeys("x");
         Press('Z', plat::Modifier::kControl);
       },
       [] { ClickEditorToolbar("Bold"); }, " Great work", ""},
      {"a colour after Delete", [] { Press(plat::Key::kDelete); }, fromMenu(ids::kMenuColourRed), " Great ",
       "You need to select text first."},
      {"a placeholder variant after typing over it", [] { TypeKeys("x"); }, fromMenu(ids::kMenuPronounForce),
       " Great x", ""},
  };
  struct Seen {
    std::string before, after, message;
  };
  std::vector<Seen> seen(rows.size());
  UserScript script;
  OpenAmeliasEnglish(script);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    script.Then(Editing, selectWork)
        .Then(Editing, [&, i] { rows[i].collapse(); })
        .Then(Editing,
              [&, i] {
                seen[i].before = Typed();
                rows[i].command();
              })
        .Then([] { return MainWindowIdle() || MessageShown(); },
              [&, i] {
                if (!MessageShown()) return;
                seen[i].message = core::MessageTextShown();
                ClickMessageButton(core::ids::kMessageOkButton);
              })
        .Then(Editing, [&, i] { seen[i].after = Typed(); });
  }
  script.Then(Editing, [] { ClickSaveButton(); })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_TRUE(seen[i].after.ends_with(rows[i].ends)) << seen[i].after;
    EXPECT_EQ(seen[i].message, rows[i].message);
    if (i > 0) EXPECT_EQ(seen[i].after, seen[i].before);
  }
  EXPECT_EQ(ServerText(), seen.back().after);
}

// Styles, colours and Clear formatting are each an undo step of their own:
// Ctrl+Z right after one gives back the text as it stood before it, the
// words typed just before it kept, and Ctrl+Y the change.
// Each row types words with no word end after the last ("cla"), selects
// them and gives the command. Ctrl+Z must give back the text before the
// command, "cla" still there, and Ctrl+Y the command's text.
TEST_F(EditingKeys, EachStyleColourAndClearFormattingIsAnUndoStepOfItsOwn) {
  const auto toolbar = [](const char* name) { return [name] { ClickEditorToolbar(name); }; };
  // A colour and Clear formatting as their menus post them.
  const auto fromMenu = [](int item) { return [item] { plat::PostMenuEvent(ids::kMainWindow, item); }; };
  struct Row {
    const char* name;
    std::function<void()> command;
    const char* ends;  // how the text ends after the command
  };
  const std::vector<Row> rows = {
      {"Bold", toolbar("Bold"), " in [b]cla[/b]"},
      {"Italic", toolbar("Italic"), " in [i]cla[/i]"},
      {"Underline", toolbar("Underline"), " in [u]cla[/u]"},
      {"Strike", toolbar("Strike"), " in [s]cla[/s]"},
      {"red", fromMenu(ids::kMenuColourRed), " in [red]cla[/red]"},
      {"blue", fromMenu(ids::kMenuColourBlue), " in [blue]cla[/blue]"},
      // Clear formatting takes every style and colour of the rows before
      // away.
      {"Clear formatting", fromMenu(ids::kMenuClearFormatting), " in cla"},
  };
  struct Seen {
    std::string before, after, undone, redone;
  };
  std::vector<Seen> seen(rows.size());
  // Waits for the text to change from what `from` gives, then keeps it and
  // acts.
  const auto changed = [](std::function<std::string()> from) {
    return [from] { return Editing() && Typed() != from(); };
  };
  UserScript script;
  OpenAmeliasEnglish(script);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Seen& s = seen[i];
    script
        .Then(Editing,
              [] {
                Press(plat::Key::kEnd);
                TypeKeys(" Good work in cla");
              })
        .Then(Editing,
              [] {
                for (int k = 0; k < 3; ++k) Press(plat::Key::kLeft, plat::Modifier::kShift);
              })
        .Then(Editing,
              [&, i] {
                s.before = Typed();
                rows[i].command();
              })
        .Then(changed([&] { return s.before; }),
              [&] {
                s.after = Typed();
                Press('Z', plat::Modifier::kControl);
              })
        .Then(changed([&] { return s.after; }),
              [&] {
                s.undone = Typed();
                Press('Y', plat::Modifier::kControl);
              })
        .Then(changed([&] { return s.undone; }), [&] { s.redone = Typed(); });
  }
  std::string onScreen;
  script
      .Then(Editing,
            [&] {
              onScreen = Typed();
              ClickSaveButton();
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Seen& s = seen[i];
    EXPECT_TRUE(s.after.ends_with(rows[i].ends)) << s.after;
    if (i + 1 == rows.size()) EXPECT_EQ(s.after.find("[/"), std::string::npos) << s.after;
    EXPECT_EQ(s.undone, s.before);
    EXPECT_EQ(s.redone, s.after);
  }
  ASSERT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
  EXPECT_EQ(ServerText(), onScreen);
}

// A right click on a misspelt word offers it to the dictionary; with
// nothing selected, Bold from the same menu leaves the text as it is, and
// "Add to dictionary" still takes the word clicked.
TEST_F(EditingKeys, TheRightClickedWordGoesToTheDictionaryAndIsNoSelection) {
  struct Row {
    const char* name;
    int item;
  };
  const std::vector<Row> rows = {{"Bold", ids::kMenuBold}, {"Add to dictionary", ids::kMenuAddUserWord}};
  std::vector<std::string> before(rows.size());
  std::vector<std::string> after(rows.size());
  std::vector<bool> offered(rows.size());
  UserScript script;
  OpenAmeliasEnglish(script);
  script.Then(Editing, [] {
    Press(plat::Key::kEnd);
    TypeKeys(" Grate wrok");
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    script
        .Then([] { return Editing() && writing::DictionaryReady() && mainwindow::UserWordsAdded != 0; },
              [&, i] {
                writing::WriterBox& box = *mainwindow::ActiveWriterBox();
                before[i] = box.text;
                const auto [x, y] = mainwindow_test::PointOfPosition(box, Length(box.text) - 2);  // in "wrok"
                for (auto action : {plat::test::MouseAction::kRightDown, plat::test::MouseAction::kRightUp})
                  ASSERT_TRUE(plat::test::CanvasMouse(box.canvas, action, x, y));
              })
        .Then([] { return MainWindowIdle() && plat::IsMenu(ids::kEditorPopupMenu); },
              [&, i] {
                offered[i] = !plat::GetMenuItemText(ids::kEditorPopupMenu, ids::kMenuAddUserWord).empty();
                ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kEditorPopupMenu, rows[i].item, ids::kMainWindow));
              })
        .Then(Editing, [&, i] { after[i] = Typed(); });
  }
  script.Then(Editing, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_TRUE(offered[i]);
    EXPECT_TRUE(before[i].ends_with(" Grate wrok")) << before[i];
    EXPECT_EQ(after[i], before[i]);
  }
  EXPECT_NE(std::find(writing::UserWordList.begin(), writing::UserWordList.end(), "wrok"), writing::UserWordList.end());
}
