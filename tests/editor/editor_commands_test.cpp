// The report editor's menu commands, the View options, the maintenance
// commands and the window guards: the texts they insert as tables, and the
// commands run through the program against the local report server.
#include "editor/editor_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "admin/images_requester.h"
#include "app/signed_in_fixture.h"
#include "app/temp_folder.h"
#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "editor/maintenance_commands.h"
#include "editor/report_editor_events.h"
#include "editor/view_options.h"
#include "files/local_backups.h"
#include "kit/message_window.h"
#include "layouts/pagination.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/admin_commands.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/statement_panel.h"
#include "mainwindow/student_list.h"
#include "platform/event.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "writing/editing_commands.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"
#include "support/seed_school_ids.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
namespace fs = std::filesystem;

// --- The texts the commands insert -----------------------------------------------------

std::size_t Commas(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')); }

// A grade text has 49 slots, numbered from 0, each closed by its own comma, so a full text has 49
// commas and no other. Whatever goes in, short, empty or too long, comes out padded or cut to that
// length.
TEST(EditorCommandTexts, GradeTexts) {
  const std::string chosen = GradeTextWith("", 2, "2");
  EXPECT_EQ(Commas(chosen), 49u);
  // Slots 0 and 1 give two commas, slot 2 gives "2" and its comma, and slots 3 to 48 give the last
  // 46: 2 + 1 + 46 = 49.
  EXPECT_EQ(chosen, ",,2," + std::string(46, ','));
  // "- - -" empties its slot and keeps the others.
  EXPECT_EQ(GradeTextWith("a,b,c,", 1, ""), "a,,c," + std::string(46, ','));
  // A text of more fields keeps only the 49 slots.
  EXPECT_EQ(Commas(GradeTextWith(std::string(60, ','), 48, "x")), 49u);
  // A comma inside a value would be read as the end of its slot, so it is dropped and the digits
  // close up: "1,5" is stored as 15, not as one and a half.
  EXPECT_EQ(TypedGradeValue("1,5"), "15");
  // The spaces on both sides go along with the comma; the space that stood before the comma must
  // not stay behind.
  EXPECT_EQ(TypedGradeValue("  B+ , "), "B+");
}

// The variant is worked out from the menu id and the highlighted text alone, so the cases need no
// window and no box.
TEST(EditorCommandTexts, PlaceholderVariants) {
  struct Case {
    int menu;
    std::string highlighted;
    // No value means the command has nothing to insert: the placeholder is in the wanted form
    // already, or nothing is highlighted.
    std::optional<std::string> inserted;
  };
  // The "=" and "*" marks replace each other and never pile up, and the automatic form carries
  // neither. The change between Her and Hers keeps a leading capital, but an all-capitals
  // [HIS/HER] comes back in small letters.
  const Case cases[] = {
      {kMenuPronounForce, "[he/she]", "[=he/she]"},
      {kMenuPronounForce, "[*he/she]", "[=he/she]"},
      {kMenuPronounForceName, "[he/she]", "[*he/she]"},
      {kMenuPronounForceName, "[=he/she]", "[*he/she]"},
      {kMenuPronounAuto, "[=he/she]", "[he/she]"},
      {kMenuPronounAuto, "[*he/she]", "[he/she]"},
      {kMenuPronounAuto, "[he/she]", std::nullopt},
      {kMenuPronounToHers, "[His/Her]", "[His/Hers]"},
      {kMenuPronounToHers, "[HIS/HER]", "[his/hers]"},
      {kMenuPronounToHer, "[His/Hers]", "[His/Her]"},
      {kMenuPronounToHer, "[his/hers]", "[his/her]"},
      {kMenuPronounForce, "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceholderVariant(c.menu, c.highlighted), c.inserted) << c.menu << c.highlighted;
}

TEST(EditorCommandTexts, CharactersSymbolsAndBullets) {
  // The ids are checked at the edges: 211 and 294 give the first and last characters, while 210
  // and 295, one step outside, give an empty text.
  const std::pair<int, std::string> cases[] = {
      {211, "À"}, {220, "ù"}, {232, "ý"}, {259, "ÿ"}, {260, "¡"}, {294, "¶"}, {210, ""}, {295, ""}};
  for (const auto& [menu, text] : cases) EXPECT_EQ(SpecialCharacterText(menu), text) << menu;
  // The number in a tag is the distance from the start of its run: 338 to 342 are smiles 1 to 5,
  // so 342 gives 5. Bullets differ: 351 has no number and the count then starts at 0, so 367 is
  // 367 - 352 = 15. The ids 337 and 368 lie just outside and give nothing.
  const std::pair<int, std::string> tags[] = {
      {338, "[smile,1]"}, {342, "[smile,5]"}, {343, "[tick,1]"}, {346, "[tick,4]"}, {350, "[cross,4]"},
      {351, "[bullet]"},  {352, "[bullet,0]"}, {367, "[bullet,15]"}, {368, ""}, {337, ""}};
  for (const auto& [menu, tag] : tags) EXPECT_EQ(SymbolTag(menu), tag) << menu;
}

TEST(EditorCommandTexts, PastedTexts) {
  // The name is a global that the paste reads. It goes in as it stands for both spellings of the
  // placeholder, so [subject] also gives "Science" with its capital.
  core::CurrentSubjectName = "Science";
  // Smart paste fills the subject placeholders of a text copied elsewhere.
  EXPECT_EQ(PastedText(kMenuSmartPaste, "Good in [Subject] and [subject].", "ignored"),
            "Good in Science and Science.");
  // One clip holds both a CR LF pair and a lone CR. Each must become a single LF; replacing CR by
  // itself would turn the pair into two line breaks.
  const std::string clip = "Line one\r\nLine two\rthree";
  EXPECT_EQ(PastedText(kMenuPasteFromWordNoAi, "", clip), "Line one\nLine two\nthree");
  // Left is the plain [raw] tag; only centre and right add a letter. The second argument is empty
  // here because these commands take the third, the system clipboard's text.
  EXPECT_EQ(PastedText(kMenuRawPasteLeft, "", "a\r\nb"), "[raw]a\nb[/raw]");
  EXPECT_EQ(PastedText(kMenuRawPasteCenter, "", "a\r\nb"), "[raw,c]a\nb[/raw]");
  EXPECT_EQ(PastedText(kMenuRawPasteRight, "", "a\r\nb"), "[raw,r]a\nb[/raw]");
}

TEST(EditorCommandTexts, SmallValues) {
  // Only the leading number counts. A text without one is 0, but a blank answer gives no value at
  // all, so leaving the field empty can be told apart from typing a zero.
  EXPECT_EQ(TypedAttendanceValue("30 days"), 30);
  EXPECT_EQ(TypedAttendanceValue(" 12 "), 12);
  EXPECT_EQ(TypedAttendanceValue("none"), 0);
  EXPECT_EQ(TypedAttendanceValue("  "), std::nullopt);
  // The name is trimmed, then the extension is added unless the name already ends with it in
  // either case. Only the end counts: "backup.zip.old" contains .zip but still gets another one.
  EXPECT_EQ(WithFileExtension(" support ", "txt"), "support.txt");
  EXPECT_EQ(WithFileExtension("Support.TXT", "txt"), "Support.TXT");
  EXPECT_EQ(WithFileExtension("backup.zip.old", "zip"), "backup.zip.old.zip");
}

// --- Clearing the local data -----------------------------------------------------------

TEST(ClearLocalData, KeepsOtherTeachersWorkLogInsAndConnectionSettings) {
  // All folder globals are pointed below this temporary folder before ClearLocalData runs, because
  // it takes no argument and finds what to delete through them.
  mainwindow_test::TempFolder root;
  // The parent folders are made first, since opening an output stream does not create them and the
  // file would silently be missing.
  const auto write = [](const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  };
  core::SetServerDataFolder(root.path());
  core::DataFolder = root.path() / "school1";
  core::AccountFolder = core::DataFolder / "jsmith";
  core::BackupsFolder = core::AccountFolder / "backups";
  core::StatementsFolder = core::AccountFolder / "statements";
  write(root.path() / "proxy.txt", "UsingServer=1\n");
  write(root.path() / "licenses.txt", "[school1]\n");
  // This is a file of period 2 in the offline data. The file has to go, while the folder "2"
  // itself is expected to be there at the end.
  write(root.path() / "data" / "2" / "11.txt", "Report=2\n");
  write(core::DataFolder / "getstudents.json", "{}");
  write(core::DataFolder / "getstatus-2.json", "{}");
  write(core::DataFolder / "images" / "4.json", "{}");
  write(core::DataFolder / "last.json", "{}");
  write(core::DataFolder / "local.txt", "[Sync]\nstudents=5\n[Last]\nUsername=abc\n");
  write(core::AccountFolder / "personal.txt", "[Settings]\n");
  write(core::AccountFolder / "undo.txt", "[1]\n");
  write(core::AccountFolder / "istack.txt", "own unsent");
  write(core::BackupsFolder / "2" / "7" / "1.000", "text=x");
  write(core::StatementsFolder / "bank.txt", "mine");
  write(core::DataFolder / "agreen" / "istack.txt", "other unsent");
  write(core::DataFolder / "agreen" / "personal.txt", "[Settings]\n");

  // The list holds just period 2, which is the period whose offline folder is looked for after the
  // clearing.
  core::ReportList.Clear();
  core::ReportRecord period;
  period.id = 2;
  core::ReportList.Add(period);

  ClearLocalData();

  // These can be fetched or built again: downloaded lists and images, offline reports, and this
  // teacher's own settings and undo history.
  for (const fs::path& gone : {root.path() / "data" / "2" / "11.txt", core::DataFolder / "getstudents.json",
                               core::DataFolder / "getstatus-2.json", core::DataFolder / "images",
                               core::AccountFolder / "personal.txt", core::AccountFolder / "undo.txt"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  // These could not be fetched back: the unsent texts, the backups and the teacher's own
  // statements, and also the whole folder of the other teacher, including the personal.txt that
  // goes from the signed-in teacher's folder.
  for (const fs::path& kept :
       {root.path() / "proxy.txt", root.path() / "licenses.txt", core::DataFolder / "last.json",
        core::AccountFolder / "istack.txt", core::BackupsFolder / "2" / "7" / "1.000",
        core::StatementsFolder / "bank.txt", core::DataFolder / "agreen" / "istack.txt",
        core::DataFolder / "agreen" / "personal.txt"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  // This file is edited, not deleted. Its Sync group must go together with the downloaded files it
  // describes, while the last user name stays for the next log-in.
  const core::PrefsFile local = core::PrefsFile::Load(core::DataFolder / "local.txt");
  EXPECT_FALSE(local.HasGroup("Sync"));
  EXPECT_EQ(local.Text("Last", "Username"), "abc");
  // The offline folders are there again, empty.
  EXPECT_TRUE(fs::is_directory(core::OfflineDataFolder / "2"));
  // The globals outlive the test, so they are emptied before the temporary folder they point to is
  // gone.
  core::ReportList.Clear();
  core::DataFolder.clear();
  core::AccountFolder.clear();
}

// --- Through the program --------------------------------------------------------------------

using seed::kAmelia;
using seed::kEnglish;
using seed::kFrench;

// Runs the commands through the real event loop. A test puts a box into a known state with Select,
// posts a command with Menu or Answering, and then looks the box up again with BoxOf to see the
// result.
class EditorCommandsRunTest : public mainwindow_test::SignedInTest {
 protected:
  // The order matters: the signed-in state comes first, then the lists are emptied so that no
  // history of an earlier test can be undone here, then the program starts. Choosing Amelia and
  // loading her document comes last and provides the boxes that BoxOf searches.
  void SetUp() override {
    SignedInTest::SetUp();
    writing::UndoList = {};
    writing::RedoList = {};
    RecoveryTextList.clear();
    Start();
    SelectStudentsByClick(kAmelia, false, false);
    LoadCurrentStudentDocument(false);
  }
  // Waiting timers are cancelled and the drawing threads finished before anything is cleared, so
  // neither runs on while the lists are emptied and the base class takes the program down.
  void TearDown() override {
    plat::test::CancelRunLater();
    layouts::WaitForDrawingThreads();
    writing::UndoList = {};
    writing::RedoList = {};
    RecoveryTextList.clear();
    layouts::ShowSpeedOption = 0;
    core::PendingSaveList.Clear();
    SignedInTest::TearDown();
  }

  // Returns the report text box itself, not a copy, so tests can set its fields directly. A
  // subject may have other types of box, which are passed over.
  static writing::WriterBox& BoxOf(std::int32_t subject) {
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText && box.subject == subject) return box;
    // There is no box to refer to, so the test fails here with a clear reason.
    throw std::logic_error("no box of the subject");
  }

  // Gives a box the caret with characters from to to selected, as the mouse does.
  static writing::WriterBox& Select(std::int32_t subject, const std::string& text, std::int32_t from,
                                    std::int32_t to) {
    // What the last command left waiting (the focus given back to a box
    // after its message) is handled before the user moves on.
    RunWaitingEvents();
    // Only one box may be active, so the others are switched off before this one is switched on.
    for (writing::WriterBox& other : writing::WriterBoxList) other.active = 0;
    writing::WriterBox& box = BoxOf(subject);
    box.text = text;
    box.active = 1;
    // Positions count characters from 0 and the end is not included: 8 and 12 in "[b]very good
    // work[/b]" select "good". With equal values there is only a caret.
    box.selection_start = from;
    box.caret = box.selection_end = to;
    // The text is cut as UTF-32 because the positions count characters, while an accented letter
    // takes more than one byte in UTF-8. A start beyond the end of the text would throw.
    writing::ActiveSelectionText = core::FromUtf32(core::ToUtf32(text).substr(std::size_t(from), std::size_t(to - from)));
    ActiveWriterBoxId = CurrentWriterBoxId = box.id.value();
    // Only the id of the subject is set. A test that depends on the subject's name has to set
    // CurrentSubjectName itself.
    core::CurrentSubjectId = subject;
    return box;
  }

  // Posts the event and works through the queue before returning, so the effect can be checked on
  // the next line. The type tells a menu item (0) from a toolbar button, and data carries the
  // modifier keys.
  static void Menu(int menu, int type = 0, int data = 0) {
    plat::PostMenuEvent(kMainWindow, menu, type, data);
    RunWaitingEvents();
  }

  // Clicks a button of the message window as soon as it shows and keeps
  // the texts shown.
  std::vector<std::string> shown_;
  // A message holds up the command that shows it, so the click has to come from a timer. The timer
  // function looks every 50 ms and sets itself again each time; it stops only at CancelRunLater.
  void AnswerMessagesWith(int button) {
    // These are static because the timer function runs after this method has returned, and it has
    // to be able to name itself to be set again.
    static std::function<void()> answer;
    static int buttonToClick = 0;
    static std::vector<std::string>* log = nullptr;
    buttonToClick = button;
    log = &shown_;
    // A click reaches the message's loop a little later: each message is
    // answered once, however slowly it closes.
    static std::uint64_t answered = 0;
    // Forgets the number answered in an earlier run, so that it cannot keep a message of this run
    // from being answered.
    answered = 0;
    answer = [] {
      const bool showing =
          plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow);
      if (showing && core::MessageNumberShown() != answered) {
        // The number is noted before the click. If the window is still open at the next look 50 ms
        // later, the same message is neither logged nor clicked twice.
        answered = core::MessageNumberShown();
        log->push_back(core::MessageTextShown());
        plat::test::ClickGadget(buttonToClick);
      }
      // Set again whether or not a message was showing, because one command may show several and a
      // later command may show the next.
      plat::test::RunLater(50, answer);
    };
    plat::test::RunLater(50, answer);
  }
  // Runs menu commands, clicking `button` on every message they show; the
  // texts of the messages.
  std::vector<std::string> Answering(int button, std::initializer_list<int> menus) {
    // The log belongs to one call; without this the counts that tests check would include the
    // messages of earlier calls.
    shown_.clear();
    AnswerMessagesWith(button);
    for (int menu : menus) Menu(menu);
    // Ends the chain of timers, which would otherwise go on clicking messages after this call.
    plat::test::CancelRunLater();
    return shown_;
  }
};

TEST_F(EditorCommandsRunTest, StyleCommandsToggleAroundTheSelection) {
  struct Case {
    std::string text;
    std::int32_t from, to;
    std::string result;
  };
  // In the first case the selection lies inside bold text, so bold is closed before it and opened
  // again after it. In the second the bold was never closed, so it is not opened again. In the
  // third the tags inside the selection, capitals included, give way to one pair around the whole.
  const Case cases[] = {
      {"[b]very good work[/b]", 8, 12, "[b]very [/b]good[b] work[/b]"},
      {"[b]very good work", 8, 12, "[b]very [/b]good work"},
      {"good [B]work[/B] here", 0, 16, "[b]good work[/b] here"},
  };
  for (const Case& c : cases) {
    Select(kEnglish, c.text, c.from, c.to);
    Menu(kMenuBold);
    EXPECT_EQ(BoxOf(kEnglish).text, c.result) << c.text;
  }
  // A colour wraps the selection; without one it asks for it.
  Select(kEnglish, "a fine result", 2, 6);
  Menu(kMenuColourBlue);
  EXPECT_EQ(BoxOf(kEnglish).text, "a [blue]fine[/blue] result");
  // From and to are equal, so nothing is selected. The colour command must refuse, while clearing
  // the formatting then works on the whole text.
  Select(kEnglish, "[b]plain[/b]", 3, 3);
  const std::vector<std::string> shown = Answering(core::ids::kMessageOkButton, {kMenuColourRed, kMenuClearFormatting});
  // One message for two commands: the colour asked for a selection and the clearing did not.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("You need to select text first."), std::string::npos);
  EXPECT_EQ(BoxOf(kEnglish).text, "plain");
}

TEST_F(EditorCommandsRunTest, APastPeriodOrALockedBoxTakesNoEditingCommand) {
  // Posted as the editor toolbar's buttons post them (the text size
  // commands take no other event).
  const int commands[] = {kMenuBold,       kMenuClearFormatting, kMenuFirstCharacter, kMenuPronounToHers,
                          kMenuFirstSmile, kMenuRawPasteLeft,    kMenuColourBlack,    kMenuUndo,
                          kMenuTextSmaller, kMenuTextLarger};
  // Gives the raw paste something to insert, so that an unchanged text is not merely the result of
  // an empty clipboard.
  plat::SetClipboardText("pasted");
  // Likewise gives Undo an older text to bring back, so that only the guard can keep it from doing
  // so.
  writing::PushUndoSnapshot(core::CurrentStudentId, kEnglish, "older", 0, true);
  // Each pass has just one of the two reasons to refuse: first another period with an unlocked
  // box, then the current period with a locked one.
  for (bool past : {true, false}) {
    for (int menu : commands) {
      writing::WriterBox& box = Select(kEnglish, "[b]Kind[/b] and [His/Her] way", 3, 7);
      box.locked = past ? 0 : 1;
      box.scaler = 0;
      const std::int32_t report = core::CurrentReportId;
      // An id other than the current period's makes the report count as a past one. It is put back
      // right after the command, before the checks.
      if (past) core::CurrentReportId = report + 100;
      Menu(menu, kEditorToolbarEventType);
      core::CurrentReportId = report;
      BoxOf(kEnglish).locked = 0;
      EXPECT_EQ(BoxOf(kEnglish).text, "[b]Kind[/b] and [His/Her] way") << menu << (past ? " past" : " locked");
      EXPECT_EQ(BoxOf(kEnglish).scaler, 0) << menu << (past ? " past" : " locked");
    }
  }
  // In the current period the same commands change the text.
  Select(kEnglish, "abc", 1, 2);
  // The counter-check: the selected "b" is replaced by the character, so the refusals above came
  // from the guards and not from a command that does nothing.
  Menu(kMenuFirstCharacter);
  EXPECT_EQ(BoxOf(kEnglish).text, "aÀc");
}

TEST_F(EditorCommandsRunTest, CopyThenPasteIntoAnotherSubjectFillsThatSubject) {
  Select(kEnglish, "Strong in [subject] this term.", 0, 30);
  Menu(kMenuCopy);
  // The placeholder is copied unfilled. The name is put in at the paste, which is how a text from
  // English can say French.
  EXPECT_EQ(InternalClipboard, "Strong in [subject] this term.");
  Select(kFrench, "", 0, 0);
  // Select changes the subject's id only, and the paste reads the name.
  core::CurrentSubjectName = "French";
  Menu(kMenuSmartPaste);
  EXPECT_EQ(BoxOf(kFrench).text, "Strong in French this term.");
  // Raw paste of the system clipboard's CR LF lines.
  plat::SetClipboardText("one\r\ntwo");
  Select(kFrench, "", 0, 0);
  Menu(kMenuRawPasteCenter);
  EXPECT_EQ(BoxOf(kFrench).text, "[raw,c]one\ntwo[/raw]");
  // Cut in a past period copies but does not delete.
  Select(kEnglish, "keep this", 0, 4);
  // Cutting has two halves, and a past report blocks only the one that changes the text: "keep"
  // reaches the clipboard and also stays in the box.
  const std::int32_t report = core::CurrentReportId;
  core::CurrentReportId = report + 100;
  Menu(kMenuCut);
  core::CurrentReportId = report;
  EXPECT_EQ(InternalClipboard, "keep");
  EXPECT_EQ(BoxOf(kEnglish).text, "keep this");
}

TEST_F(EditorCommandsRunTest, TextScaleStepsOnlyFromTheEditorToolbar) {
  using plat::Modifier;
  struct Step {
    int menu;
    int modifiers;
    std::int32_t from, to;
  };
  // The modifier decides the step: none moves by 10, Control by 1, and Shift with Control returns
  // to 0 from either side. Shift alone ends at 100 or -100, although the distances here are 20 and
  // 40.
  const Step steps[] = {
      {kMenuTextLarger, 0, 0, 10},
      {kMenuTextLarger, Modifier::kShift, 80, 100},
      {kMenuTextSmaller, Modifier::kControl, 0, -1},
      {kMenuTextSmaller, Modifier::kShift, -60, -100},
      {kMenuTextSmaller, Modifier::kShift | Modifier::kControl, 40, 0},
      {kMenuTextLarger, Modifier::kShift | Modifier::kControl, -40, 0},
  };
  for (const Step& s : steps) {
    Select(kEnglish, "Text", 4, 4).scaler = s.from;
    // The modifiers travel in the event's data, as they would with a click on the toolbar button.
    Menu(s.menu, kEditorToolbarEventType, s.modifiers);
    EXPECT_EQ(BoxOf(kEnglish).scaler, s.to) << s.menu << " " << s.modifiers << " from " << s.from;
  }
  // The same ids from a menu item or a shortcut do nothing.
  Select(kEnglish, "Text", 4, 4).scaler = 0;
  Menu(kMenuTextLarger);
  EXPECT_EQ(BoxOf(kEnglish).scaler, 0);
}

TEST_F(EditorCommandsRunTest, UndoAndRedoThroughTheMenus) {
  Select(kEnglish, "First words.", 12, 12);
  // The snapshot keeps the caret with the text, so the undo below must give back both, 12 being
  // the end of "First words.".
  writing::PushUndoSnapshot(core::CurrentStudentId, kEnglish, "First words.", 12, true);
  Select(kEnglish, "First words. More.", 18, 18);
  Menu(kMenuUndo);
  EXPECT_EQ(BoxOf(kEnglish).text, "First words.");
  EXPECT_EQ(BoxOf(kEnglish).caret, 12);
  // The longer text was never pushed by the test. It can come back only because Undo stored the
  // current text before replacing it.
  Menu(kMenuRedo);
  EXPECT_EQ(BoxOf(kEnglish).text, "First words. More.");
  // Another subject's history is not touched.
  Select(kFrench, "Bonjour", 7, 7);
  // Snapshots are kept by student and subject. Nothing was pushed for French, so Undo leaves its
  // text alone even though English has a history.
  Menu(kMenuUndo);
  EXPECT_EQ(BoxOf(kFrench).text, "Bonjour");
}

TEST_F(EditorCommandsRunTest, AGradeFromTheMenuGoesToEveryBoxOfTheSubject) {
  // The position in the table is the slot in the grade text. Slots 2 and 4 are used with a gap
  // between them, so that a mix-up of slot and menu position would show.
  core::GradeScaleTable = {};
  core::GradeScaleTable[2] = {1, "Effort", "A,B,C"};
  // A scale of "$" has no list of values; its single menu item asks the user to type one.
  core::GradeScaleTable[4] = {1, "Mark", "$"};
  Select(kEnglish, "Text", 0, 0).grade.clear();
  plat::CreatePopupMenu(kEditorPopupMenu);
  // Slot 2: "- - -", A, B, C (435 to 438); slot 4: the typed value (439).
  ASSERT_EQ(BuildGradesMenu(kEditorPopupMenu), 5);
  // The item is B, but its position in the scale is stored, counted from 0: A is 0, B is 1. Slot 2
  // therefore holds "1".
  Menu(kMenuFirstGrade + 2);
  EXPECT_EQ(BoxOf(kEnglish).grade, ",,1," + std::string(46, ','));
  // The answer is queued before the command, because the input window is opened and closed while
  // Menu is running.
  plat::test::AnswerNextInput("1,5");
  Menu(kMenuFirstGrade + 4);
  // The typed "1,5" loses its comma and goes to slot 4. The five commas up to there and the 44
  // after them make 49, and slot 2 keeps its value.
  EXPECT_EQ(BoxOf(kEnglish).grade, ",,1,,15," + std::string(44, ','));
  // The first item is "- - -" of slot 2, so it empties that slot only and the 15 stays.
  Menu(kMenuFirstGrade);
  EXPECT_EQ(BoxOf(kEnglish).grade, ",,,,15," + std::string(44, ','));
  // A locked text's subject keeps its grade.
  BoxOf(kEnglish).locked = 1;
  Menu(kMenuFirstGrade + 2);
  BoxOf(kEnglish).locked = 0;
  EXPECT_EQ(BoxOf(kEnglish).grade, ",,,,15," + std::string(44, ','));
  core::GradeScaleTable = {};
  plat::FreeMenu(kEditorPopupMenu);
}

TEST_F(EditorCommandsRunTest, RecoveryDataLoadedFromSupportsFileGoesBackIntoItsBox) {
  mainwindow_test::TempFolder folder;
  // A student id beyond 32 bits is no id: not student 1, whose line comes after it.
  std::ofstream(folder.path() / "support.txt")
      << "4294967297," << kEnglish << "," << core::EncodeServerValue("Another pupil's text.") << "\r\n"
      << "1," << kEnglish << "," << core::EncodeServerValue("Recovered text.") << "\r\n"
      << "1,0,ignored\r\n";
  // The name is given without its extension; the command adds .txt, as LastRecoveryFile shows
  // afterwards.
  plat::test::AnswerNextOpenFile((folder.path() / "support").string());
  Answering(core::ids::kMessageOkButton, {kMenuLoadSupportRecovery});
  EXPECT_EQ(LastRecoveryFile, (folder.path() / "support.txt").string());
  // One of three lines is kept. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits,
  // taking the place of student 1's own text; the last line has 0 as its subject.
  ASSERT_EQ(RecoveryTextList.size(), 1u);

  Select(kEnglish, "Lost.", 5, 5);
  // Recovering asks first, so Yes has to be clicked. The caret then goes to the end of the text,
  // at 15.
  Answering(core::ids::kMessageYesButton, {kMenuRecover});
  EXPECT_EQ(BoxOf(kEnglish).text, "Recovered text.");
  EXPECT_EQ(BoxOf(kEnglish).caret, 15);
  // Nothing for French: the warning.
  Select(kFrench, "Keep.", 0, 0);
  const std::vector<std::string> shown = Answering(core::ids::kMessageOkButton, {kMenuRecover});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Unable to find recovery data"), std::string::npos);
  EXPECT_EQ(BoxOf(kFrench).text, "Keep.");
}

TEST_F(EditorCommandsRunTest, TheViewOptionsSwitchCheckAndStoreTheirSetting) {
  // Goes through the program's own table, so a switch added there is covered without a change
  // here. The option in each entry is a pointer to a member of the settings.
  for (const ViewSwitch& s : ViewSwitches()) {
    const std::int32_t before = core::Settings.*s.option;
    Menu(s.menu);
    EXPECT_EQ(core::Settings.*s.option, 1 - before) << s.key;
    // The check mark shows the new state: an option that was 0 is now 1 and checked.
    EXPECT_EQ(plat::IsMenuItemChecked(kViewMenu, s.menu), before == 0) << s.key;
    // The file is read afresh, which proves the value was written and not just changed in memory.
    // The default of -1 cannot be mistaken for a stored 0 or 1.
    EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", s.key, -1), 1 - before) << s.key;
  }
  // "Show speed" is checked in the Advanced menu and not stored.
  Menu(kMenuShowSpeed);
  EXPECT_EQ(layouts::ShowSpeedOption, 1);
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "ShowSpeed", -1), -1);

  // x 0.75: the check mark on its item only; the stored zoom stays.
  const std::int32_t storedZoom = core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "RenderScale", -1);
  // The setting holds a number for the chosen item, here 6, and not the factor 0.75.
  Menu(22);
  EXPECT_EQ(core::Settings.RenderScaleSetting, 6);
  for (int item = kMenuZoomAuto; item <= kMenuZoomLast; ++item)
    EXPECT_EQ(plat::IsMenuItemChecked(kViewMenu, item), item == 22) << item;
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "RenderScale", -1), storedZoom);

  // 30 minutes: stored as 2, the next save in 30 minutes.
  Menu(27);
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "AutoSave", -1), 2);
  // Date values count seconds, so 30 minutes are 1800. The margin of 5 allows for the time that
  // passes between the command and the check.
  EXPECT_NEAR(static_cast<double>(NextAutoSaveTime - core::NowDateValue()), 30 * 60, 5);

  Menu(kMenuBankTypeFull);
  EXPECT_EQ(core::Settings.BankTypeOption, 2);
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "RenderBankType", -1), 2);
}

TEST_F(EditorCommandsRunTest, PageBreaksAreRemovedAndRefreshedOutsideGroupWriting) {
  // Adds up the automatic break marks of all boxes, giving one number to compare before and after.
  const auto breaks = [] {
    int n = 0;
    for (const writing::WriterBox& box : writing::WriterBoxList) n += box.auto_break;
    return n;
  };
  Menu(kMenuRefreshAutoPageBreaks);
  // The number depends on the layout of the loaded document, so it is kept as a measure for the
  // last check instead of being fixed here.
  const int paginated = breaks();
  EXPECT_EQ(layouts::PageBreaksShown, 1);
  Menu(kMenuRemoveAutoPageBreaks);
  EXPECT_EQ(breaks(), 0);
  EXPECT_EQ(layouts::PageBreaksShown, 0);
  core::GroupWritingMode = 1;
  const std::vector<std::string> shown = Answering(core::ids::kMessageOkButton, {kMenuRefreshAutoPageBreaks});
  // Switched off before the checks, because a failing ASSERT leaves the test at once and the mode
  // would stay on.
  core::GroupWritingMode = 0;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("You cannot refresh page breaks whilst in"), std::string::npos) << shown[0];
  EXPECT_EQ(breaks(), 0);
  Menu(kMenuRefreshAutoPageBreaks);
  EXPECT_EQ(breaks(), paginated);
}

TEST_F(EditorCommandsRunTest, WindowGuardsRefuseWithTheirMessages) {
  int opened = 0;
  // Each window's opener is replaced by one that only counts, so the guards are tested without
  // building the windows.
  for (const WindowCommand& c : WindowCommands()) SetWindowOpener(c.menu, [&opened] { ++opened; });
  core::UserIsAdministrator = 0;
  const std::int32_t report = core::CurrentReportId;
  core::CurrentReportId = report + 100;
  // Any window number other than 0 marks the images system as taken; here a window other than the
  // main one holds it.
  admin::ImagesRequesterWindow = 54;
  const std::vector<std::string> shown =
      Answering(core::ids::kMessageOkButton, {kMenuGdprExport, kMenuGdprImport, kMenuStudentManager,
                                              kMenuStudentAssessment, kMenuAttendance, kMenuImages});
  core::CurrentReportId = report;
  admin::ImagesRequesterWindow = 0;
  // Checked together with the six messages: each command was refused once, and none opened its
  // window after its message.
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(shown.size(), 6u);
  const char* expected[] = {"Only the Administrator can export data.", "Only the Administrator can import data.",
                            "You can't use management with past reports.", "You can't use assessment with past reports.",
                            "You can't use attendance with past reports.", "Images system being used by another window"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NE(shown[i].find(expected[i]), std::string::npos) << shown[i];
  // Passing their guards, the windows open.
  for (int menu : {kMenuStudentManager, kMenuImages, kMenuTeachers}) Menu(menu);
  EXPECT_EQ(opened, 3);
  // Opening the images window also takes the images system for the main window. It is set back to
  // 0 below, so that later tests find it free.
  EXPECT_EQ(admin::ImagesRequesterWindow, kMainWindow);
  admin::ImagesRequesterWindow = 0;
  // The openers refer to the local counter, which ends with this test, so they must be taken out
  // again.
  for (const WindowCommand& c : WindowCommands()) SetWindowOpener(c.menu, {});
}

TEST_F(EditorCommandsRunTest, TheSupportBackupFromTheMenuPassesUnzipWithoutSecrets) {
  mainwindow_test::TempFolder out;
  const fs::path zip = out.path() / "for-support.zip";
  // Given without .zip, which the command must add for the file checked below to exist.
  plat::test::AnswerNextSaveFile((out.path() / "for-support").string());
  const std::vector<std::string> shown = Answering(core::ids::kMessageOkButton, {kMenuSupportBackup});
  ASSERT_TRUE(fs::exists(zip));
  ASSERT_FALSE(shown.empty());
  // Only the last message is compared, since others may come before it.
  EXPECT_NE(shown.back().find("Backup created ("), std::string::npos) << shown.back();
  // An outside program tests the archive, so a mistake shared by this program's own writing and
  // reading could not hide. An exit code of 0 means that every entry passed.
  EXPECT_EQ(std::system(("unzip -tq '" + zip.string() + "' >/dev/null").c_str()), 0);
  FILE* pipe = ::popen(("unzip -Z1 '" + zip.string() + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
  ::pclose(pipe);
  // Shows that the archive has real contents; an empty listing would pass the check for the
  // unwanted names below.
  EXPECT_NE(listing.find("getstudents.json"), std::string::npos) << listing;
  for (const char* secret : {"licenses.txt", "proxy.txt", "local.txt", "last.json", "getdetails.json"})
    EXPECT_EQ(listing.find(secret), std::string::npos) << secret << " in\n" << listing;
}

}  // namespace

namespace {

TEST_F(EditorCommandsRunTest, EarlierTextsGoBackIntoTheBoxAfterAsking) {
  // A restore copy whose text is empty gives the box the text it started
  // with; its grades reach every box of the subject.
  mainwindow_test::TempFolder folder;
  core::PrefsFile copy;
  // The values are encoded in the same way as server values, so the restore has to decode them
  // before it can see that the text is empty.
  copy.SetText("", "text", core::EncodeServerValue(""));
  copy.SetText("", "grade", core::EncodeServerValue("1,,"));
  copy.SetText("", "assesstext", core::EncodeServerValue(""));
  copy.SetNumber("", "state", 2);
  ASSERT_TRUE(copy.Save(folder.path() / "1.000"));
  writing::WriterBox& box = Select(kEnglish, "Edited since.", 0, 0);
  // The two texts differ on purpose: an empty restore copy falls back on default_copy, and Reset
  // uses default_text. Equal texts would hide a mix-up.
  box.default_copy = "Starting text.";
  box.default_text = "The section's own text.";
  core::BackupSubjectId = kEnglish;
  // The first backup item of the menu stands for entry 0 of this list. Its date lies 120 seconds
  // back.
  core::ItemBackupList = {{core::NowDateValue() - 120, "000", folder.path() / "1.000"}};
  std::vector<std::string> shown = Answering(core::ids::kMessageYesButton, {kMenuFirstLocalBackup});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Are you sure you want to reset the text to "), std::string::npos) << shown[0];
  EXPECT_EQ(BoxOf(kEnglish).text, "Starting text.");
  EXPECT_EQ(BoxOf(kEnglish).caret, 14);
  for (const writing::WriterBox& b : writing::WriterBoxList)
    if (b.subject == kEnglish) EXPECT_EQ(b.grade, "1,,");
  // A copy beyond the list does nothing.
  EXPECT_TRUE(Answering(core::ids::kMessageYesButton, {kMenuFirstLocalBackup + 1}).empty());

  // Reset gives the section's own text; No keeps the box as it is.
  Select(kEnglish, "Edited.", 0, 0);
  Answering(core::ids::kMessageNoButton, {kMenuReset});
  EXPECT_EQ(BoxOf(kEnglish).text, "Edited.");
  Answering(core::ids::kMessageYesButton, {kMenuReset});
  EXPECT_EQ(BoxOf(kEnglish).text, "The section's own text.");

  // The last downloaded copy of the paragraph.
  std::string original;
  // The copy is looked up by subject and student, because the map holds the paragraphs of more
  // than one pair.
  for (const auto& [key, paragraph] : core::ParagraphMap)
    if (paragraph.subject_id == kEnglish && paragraph.student_id == core::CurrentStudentId) original = paragraph.original;
  // With an empty original the comparison below would prove little, so the test stops here.
  ASSERT_FALSE(original.empty());
  Select(kEnglish, "Edited again.", 0, 0);
  Answering(core::ids::kMessageYesButton, {kMenuDownloadRestore});
  EXPECT_EQ(BoxOf(kEnglish).text, original);

  // A locked box takes none of them.
  Select(kEnglish, "Locked.", 0, 0).locked = 1;
  // An empty result means that the lock is checked before the question: the user is not asked
  // about something that would then be refused.
  EXPECT_TRUE(Answering(core::ids::kMessageYesButton, {kMenuReset, kMenuDownloadRestore, kMenuFirstLocalBackup}).empty());
  EXPECT_EQ(BoxOf(kEnglish).text, "Locked.");
  BoxOf(kEnglish).locked = 0;
  // The list is global and its entry points into the temporary folder, which goes away with this
  // test.
  core::ItemBackupList.clear();
}

}  // namespace
