// Saving report texts in the program as it is joined together, against the
// local report server, the teacher choosing pupils in the list, typing with
// the keys and waiting for the drawing timer to draw the report: a report
// looked at sends nothing; the Save command, auto-save and moving to the
// next student send each paragraph typed in once; another teacher's change
// brings up the edit-conflict window, whose answers leave the chosen text on
// the server and in the editor; text size and restore copies stay out of
// locked boxes and past periods; a box its drawing thread still holds waits
// for it; the Save list's Delete; the undo history kept between runs; and
// "Exit without saving".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/shutdown.h"
#include "app/signed_in_fixture.h"
#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/save_commands.h"
#include "files/local_backups.h"
#include "files/pending_saves.h"
#include "kit/save_list_window.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "app/startup_resources.h"
#include "core/resource_store.h"
#include "editor/report_editor_events.h"
#include "kit/message_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/list_hooks.h"
#include "server/paragraph_saving.h"
#include "support/held_until.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "writing/editor_hooks.h"
#include "writing/spelling.h"
#include "writing/student_document.h"
#include "writing/text_journals.h"
#include "writing/writer_box.h"
#include "support/seed_school_ids.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
namespace fs = std::filesystem;

// The sample school: the tutor of 7A is signed in.
using seed::kAmelia;
constexpr std::int32_t kJake = 9;     // 7B, where the tutor's subjects alone are open to her
using seed::kEnglish;
constexpr std::int32_t kMathematics = 2;
constexpr std::int32_t kScience = 3;
using seed::kFrench;
constexpr std::int32_t kDeputyId = 3;
constexpr int kPastPeriodRow = 0;  // "Autumn interim 2024" in the period combo
constexpr int kCurrentPeriodRow = 1;
constexpr int k7BRow = 2;  // in the form combo

class SavingRunTest : public mainwindow_test::SignedInTest {
 protected:
  std::optional<writing::TextSnapshot> StartWithACutUndoHistory(bool betweenSteps);
  void SetUp() override {
    SignedInTest::SetUp();
    InstallRecordingHooks();
    writing::LastLoadedStudentId = -1;
    NextRefreshTime = 0;
    writing::UndoList = {};
    writing::RedoList = {};
    core::ParagraphMap.clear();
    core::PendingSaveList.Clear();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    release_ = true;
    layouts::WaitForDrawingThreads();
    layouts::DrawingThreadGate = nullptr;
    layouts::DrawingStepTimeoutMs = 10000;
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    server::SavingHooks() = {};
    core::GroupWritingMode = 0;
    core::PendingSaveList.Clear();
    writing::UndoList = {};
    writing::RedoList = {};
    SignedInTest::TearDown();
  }

  // Set while a test holds a drawing thread (layouts::DrawingThreadGate).
  std::atomic<bool> release_{true};


  // The teacher clicks the pupil's row in the list and waits for her report.
  static void Choose(std::int32_t studentId) {
    int row = -1;
    for (int i = 0; i < core::StudentArrayCount; ++i)
      if (core::StudentArray[std::size_t(i)].id == studentId) row = i;
    ASSERT_GE(row, 0) << "pupil " << studentId << " is not listed";
    const int y = mainwindow::StudentListHeader + kStudentRowHeight * row + kStudentRowHeight / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp}) {
      ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, action, 60, y));
      RunWaitingEvents();
    }
    ASSERT_EQ(core::CurrentStudentId, studentId);
    DrawReport();
  }

  // The teacher picks an item of the period or form combo.
  static void Pick(int combo, int row) {
    ASSERT_TRUE(plat::test::ChangeGadgetState(combo, row));
    RunWaitingEvents();
  }

  static writing::WriterBox* BoxOf(std::int32_t subject, std::int32_t type = writing::BoxReportText) {
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == type && box.subject == subject) return &box;
    return nullptr;
  }

  // The title above the subject's report text: a click on it puts the caret
  // at the end of that text.
  static writing::WriterBox* TitleOf(std::int32_t subject) {
    writing::WriterBox* title = nullptr;
    for (writing::WriterBox& box : writing::WriterBoxList) {
      if (box.type == writing::BoxTitle) title = &box;
      if (box.type != writing::BoxReportText) continue;
      if (box.subject == subject) return title;
      title = nullptr;
    }
    return nullptr;
  }

  // The teacher clicks the subject's title and types at the end of its text.
  static void TypeAtEnd(std::int32_t subject, const std::string& text) {
    writing::WriterBox* title = TitleOf(subject);
    ASSERT_NE(title, nullptr) << "subject " << subject;
    ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
    RunWaitingEvents();
    ASSERT_NE(ActiveWriterBox(), nullptr);
    if (text.empty()) return;
    ASSERT_TRUE(plat::test::TypeText(ActiveWriterBox()->canvas, text));
    RunWaitingEvents();
  }

  // The teacher types a new text over the whole text of a box (Shift+Home
  // selects back to its start) and the drawing timer draws it.
  static void Type(std::int32_t subject, const std::string& text) {
    TypeAtEnd(subject, "");
    plat::SetActiveGadget(ActiveWriterBox()->canvas);
    ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kHome, plat::Modifier::kShift));
    RunWaitingEvents();
    ASSERT_TRUE(plat::test::TypeText(ActiveWriterBox()->canvas, text));
    RunWaitingEvents();
    ASSERT_NE(BoxOf(subject), nullptr);
    EXPECT_EQ(BoxOf(subject)->text, text);
    DrawReport();
  }

  // A click on a button of the editor's toolbar, with the modifier keys.
  static void ClickEditorToolbar(const std::string& name, int modifiers = 0) {
    PaintEditorToolbar(-1, true);
    int x = -1;
    for (const ToolbarButton& b : EditorToolbarButtons.buttons)
      if (b.name == name) x = (b.left + b.right) / 2;
    ASSERT_GT(x, 0) << name;
    const int y = plat::GadgetHeight(kEditorToolbar) / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(kEditorToolbar, action, x, y, modifiers));
    RunWaitingEvents();
    RunWaitingEvents();  // the posted menu event
  }

  static bool EditorToolbarGreyed(const std::string& name) {
    for (const ToolbarButton& b : EditorToolbarButtons.buttons)
      if (b.name == name) return b.greyed != 0;
    ADD_FAILURE() << name;
    return false;
  }

  // Save, with nothing of the teacher's to send: it says so.
  void SaveNothing() {
    ui_.clickOk.clear();
    Menu(kMenuSave);
    EXPECT_EQ(ui_.clickOk, std::vector<std::string>{"Nothing to save."});
  }

  // Clicks a button of the message window as soon as it shows.
  static void AnswerMessageWith(int button) {
    static std::function<void()> answer;
    static int buttonToClick = 0;
    buttonToClick = button;
    answer = [] {
      if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow))
        plat::test::ClickGadget(buttonToClick);
      else
        plat::test::RunLater(50, answer);
    };
    plat::test::RunLater(50, answer);
  }

  static void Menu(int menu, int type = 0) {
    plat::PostMenuEvent(kMainWindow, menu, type, 0);
    RunWaitingEvents();
  }

  std::size_t Saves() const { return server_.RequestsFor("saveparagraph").size(); }

  std::string ServerText(long long id) const {
    const reportserver::Json record = server_.Record("paragraphs", id);
    return reportserver::DecodeServerValue(record.value("body", std::string())).value_or("");
  }

  void OtherTeacherWrites(long long id, const std::string& text) {
    bool stored = false;
    server_.Mutate([&](reportserver::School& school) {
      stored = reportserver::testing::StoreParagraphText(school, id, text, kDeputyId);
    });
    ASSERT_TRUE(stored);
  }

  static fs::path RestorePoint(std::int32_t student, std::int32_t subject, const char* number) {
    return core::BackupsFolder / "2" / std::to_string(student) / (std::to_string(subject) + "." + number);
  }
};

// An undo history of two steps of Amelia's English, the newest cut off by a
// crash inside it or just before it.
void WriteCutUndoHistory(bool beforeTheNewest) {
  constexpr std::int32_t kCurrentPeriod = 2;  // the sample school's current report
  writing::SnapshotList earlier;
  for (const char* text : {"A whole earlier step.", "The newest step, cut short by the crash."}) {
    writing::TextSnapshot step;
    step.time = core::NowDateValue() - 60 + static_cast<std::int64_t>(earlier.entries.size());
    step.report = kCurrentPeriod;
    step.student = kAmelia;
    step.subject = kEnglish;
    step.text = text;
    earlier.entries.push_back(step);
  }
  std::string journal = writing::JournalText(earlier);
  journal.resize(beforeTheNewest ? journal.find("\r\n[2]") + 2 : journal.rfind("text = ") + 20);
  std::ofstream(writing::UndoJournalPath(), std::ios::binary) << journal;
}

// An undo history cut inside its newest step by a crash, or between its
// steps: the start-up says so, and Undo gives back only whole steps, never
// the shortened text. Returns the step Undo gave.
std::optional<writing::TextSnapshot> SavingRunTest::StartWithACutUndoHistory(bool betweenSteps) {
  WriteCutUndoHistory(betweenSteps);
  // The start-up reads the history before the message window is built: the
  // system's message box tells it.
  Start();
  std::vector<std::string> shown;
  for (const plat::test::RequesterRecord& r : plat::test::RequesterLog())
    if (r.kind == "message") shown.push_back(r.text);
  EXPECT_EQ(shown.size(), 1u);
  if (!shown.empty())
    EXPECT_EQ(shown[0], "1 step(s) of the undo history in \"" + writing::UndoJournalPath().string() +
                            "\" were damaged and could not be read.");
  Choose(kAmelia);
  auto undone = writing::TakeUndoSnapshot(kAmelia, kEnglish, BoxOf(kEnglish)->text, 0);
  EXPECT_TRUE(undone);
  if (undone) EXPECT_EQ(undone->text, "A whole earlier step.");
  return undone;
}

TEST_F(SavingRunTest, ACutUndoHistoryIsReportedAtTheStartAndGivesOnlyWholeSteps) {
  const auto undone = StartWithACutUndoHistory(false);
  ASSERT_TRUE(undone);
  EXPECT_FALSE(writing::TakeUndoSnapshot(kAmelia, kEnglish, undone->text, 0));
}

TEST_F(SavingRunTest, AnUndoHistoryCutBetweenItsStepsIsReportedAtTheStart) {
  StartWithACutUndoHistory(true);
}

TEST_F(SavingRunTest, SaveAutoSaveAndTheNextStudentSendEachChangedParagraphOnce) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Now writes with real flair.");
  Type(kFrench, "Speaks French with confidence.");
  Menu(kMenuSave);
  EXPECT_EQ(Saves(), 2u);
  EXPECT_EQ(ServerText(1), "Now writes with real flair.");
  EXPECT_EQ(ServerText(3), "Speaks French with confidence.");
  // French was "started" (state 1) on the server; written in, it is sent as
  // being written (2).
  for (const auto& request : server_.RequestsFor("saveparagraph"))
    if (request.body.value("subject", "") == "6") EXPECT_EQ(request.body.value("state", ""), "2");
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kEnglish, "000")));
  EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kFrench, "000")));
  // The countdown started again.
  EXPECT_GT(NextAutoSaveTime, core::NowDateValue() + 60);

  // Saving again with nothing changed sends nothing.
  SaveNothing();
  EXPECT_EQ(Saves(), 2u);

  // Moving on queues the change; auto-save sends it.
  Type(kEnglish, "Writes with flair and care.");
  Menu(kMenuNextStudent);
  EXPECT_NE(core::CurrentStudentId, kAmelia);
  EXPECT_EQ(Saves(), 2u);
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  NextAutoSaveTime = core::NowDateValue() - 5;
  plat::ActivateWindow(kMainWindow);
  DoIdleWork();
  if (plat::ActiveWindow() == kMainWindow) {
    EXPECT_EQ(Saves(), 3u);
    EXPECT_EQ(ServerText(1), "Writes with flair and care.");
    EXPECT_TRUE(core::PendingSaveList.empty());
    EXPECT_TRUE(fs::exists(RestorePoint(kAmelia, kEnglish, "001")));
  }
  // The list wraps in both directions; a student no longer listed goes on
  // to the first (Next) or the last (Previous).
  const std::int32_t first = core::StudentArray[0].id;
  const std::int32_t last = core::StudentArray[std::size_t(core::StudentArrayCount - 1)].id;
  struct Step {
    std::int32_t from;
    int menu;
    std::int32_t to;
  };
  for (const Step& step : {Step{first, kMenuPreviousStudent, last}, Step{last, kMenuNextStudent, first},
                           Step{999, kMenuNextStudent, first}, Step{999, kMenuPreviousStudent, last}}) {
    core::CurrentStudentId = step.from;
    Menu(step.menu);
    EXPECT_EQ(core::CurrentStudentId, step.to) << step.from << " " << step.menu;
  }
  EXPECT_EQ(Saves(), 3u);
}

// Looking at reports and pressing Save sends nothing the teacher did not
// type: not her own paragraph, not another teacher's, not a locked one, not
// a past period's, each report drawn by the drawing timer first. The server
// keeps every paragraph as it was and no restore copy is made. The one
// paragraph she then types in goes, once.
// A style over part of two words (Shift+Right over "earched th", then the
// toolbar's Strike) leaves the words as they were: the strip's and the status
// bar's count and the spelling check are those of the text without it, and
// Save sends the style.
TEST_F(SavingRunTest, AStyleOverPartOfAWordLeavesItsCountAndSpelling) {
  // The dictionary the program ships, indexed as at the start-up.
  std::ifstream file(std::string(VELTRANO_GENERATED_RESOURCES_DIR) + "/dictionary.dat", std::ios::binary);
  writing::StartDictionaryThread(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
  ASSERT_TRUE(writing::WaitForDictionary(std::chrono::seconds(30)));
  Start();
  if (core::Settings.ShowSubjectWordCount == 0) Menu(kMenuShowSubjectWordCount);
  ASSERT_NE(core::Settings.ShowSubjectWordCount, 0);
  Choose(kAmelia);
  Type(kEnglish, "Pupils researched the topic \"Holes\" with great care and real enthusiasm.");
  // Selects `length` characters from `word` with keys, the caret coming
  // from the text's end, and gives them the toolbar's `button` style.
  const auto styleOver = [&](std::u32string_view word, int length, const char* button) {
    ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kEnd));
    ASSERT_NE(ActiveWriterBox(), nullptr);
    const std::u32string text = core::ToUtf32(ActiveWriterBox()->text);
    const std::size_t at = text.find(word);
    ASSERT_NE(at, std::u32string::npos) << ActiveWriterBox()->text;
    for (std::size_t i = text.size(); i > at; --i) ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kLeft));
    for (int i = 0; i < length; ++i)
      ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kRight, plat::Modifier::kShift));
    RunWaitingEvents();
    ClickEditorToolbar(button);
  };
  // Strike from the middle of "researched", ten characters.
  styleOver(U"earched", 10, "Strike");
  writing::WriterBox* box = ActiveWriterBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->text.find("res[s]earched th[/s]e topic"), std::string::npos) << box->text;
  // Italic over the quoted title: the word after the opening quote counts.
  styleOver(U"Holes", 5, "Italic");
  box = ActiveWriterBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->text.find("topic \"[i]Holes[/i]\" with"), std::string::npos) << box->text;
  ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kEnd));
  RunWaitingEvents();
  DrawReport();
  EXPECT_EQ(box->words, 11);
  std::vector<std::string> strip;
  for (const layouts::StripText& text : layouts::StripTextsShown())
    if (text.box == box->id.value()) strip.push_back(text.text);
  EXPECT_NE(std::find(strip.begin(), strip.end(), "11"), strip.end());
  // The status bar's count of the box, written each second.
  const auto statusCount = [] { return plat::test::StatusBarFieldText(kMainStatusBar, kStatusWordCount); };
  for (int i = 0; i < 300 && !statusCount().starts_with("11/"); ++i) {
    plat::test::Pump(10);
    RunWaitingEvents();
  }
  EXPECT_TRUE(statusCount().starts_with("11/")) << statusCount();
  // The Spellchecker finds no misspelt word in the box.
  Menu(kMenuSpellchecker);
  ASSERT_TRUE(plat::IsWindow(kSpellcheckerWindow));
  EXPECT_EQ(plat::GetGadgetText(843), "");
  plat::test::CloseWindowBox(kSpellcheckerWindow);
  RunWaitingEvents();
  Menu(kMenuSave);
  EXPECT_NE(ServerText(1).find("res[s]earched th[/s]e topic"), std::string::npos) << ServerText(1);
  writing::ResetSpellingState();
}

TEST_F(SavingRunTest, LookingAtReportsSendsNothingAndTheOneTypedParagraphGoesOnce) {
  Start();
  const std::vector<reportserver::Json> before = server_.Records("paragraphs");
  struct Case {
    const char* what;
    int periodRow;
    std::int32_t student;
    std::int32_t subject;
    std::int32_t type;
    bool locked;
  };
  const Case cases[] = {
      {"her own text", kCurrentPeriodRow, kAmelia, kEnglish, writing::BoxReportText, false},
      {"another teacher's text", kCurrentPeriodRow, kAmelia, kMathematics, writing::BoxReportText, false},
      {"another teacher's grid", kCurrentPeriodRow, kAmelia, kScience, writing::BoxGrid, false},
      {"a locked grid of another form", kCurrentPeriodRow, kJake, kScience, writing::BoxGrid, true},
      {"a past period's text", kPastPeriodRow, kAmelia, kEnglish, writing::BoxReportText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (plat::GetGadgetState(kReportCombo) != c.periodRow) Pick(kReportCombo, c.periodRow);
    if (c.student == kJake && c.periodRow == kCurrentPeriodRow) Pick(kFormCombo, k7BRow);
    Choose(c.student);
    const writing::WriterBox* box = BoxOf(c.subject, c.type);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->text.empty());
    EXPECT_EQ(box->locked != 0, c.locked);
    SaveNothing();
    EXPECT_EQ(Saves(), 0u);
    EXPECT_TRUE(core::PendingSaveList.empty());
  }
  EXPECT_EQ(server_.Records("paragraphs"), before);
  EXPECT_TRUE(!fs::exists(core::BackupsFolder) || fs::is_empty(core::BackupsFolder));

  // Jake's English, typed in: it alone goes, under the teacher's name.
  Pick(kReportCombo, kCurrentPeriodRow);
  Pick(kFormCombo, k7BRow);
  Choose(kJake);
  Type(kEnglish, "Reads aloud with growing confidence.");
  Menu(kMenuSave);
  ASSERT_EQ(Saves(), 1u);
  const auto sent = server_.RequestsFor("saveparagraph")[0].body;
  EXPECT_EQ(sent.value("student", ""), "9");
  EXPECT_EQ(sent.value("subject", ""), "1");
  EXPECT_EQ(ServerText(11), "Reads aloud with growing confidence.");
  for (const reportserver::Json& paragraph : before) {
    const long long id = paragraph.value("id", 0LL);
    if (id == 11) continue;
    EXPECT_EQ(server_.Record("paragraphs", id), paragraph) << id;
  }
  // The other teacher's locked grid beside it keeps its writer and state.
  const reportserver::Json grid = server_.Record("paragraphs", 12);
  EXPECT_EQ(grid.value("user_id", 0LL), kDeputyId);
  EXPECT_EQ(grid.value("state_id", 0LL), 1);
}

// The editor toolbar's Smaller and Larger change the size of the teacher's
// own text, but neither a locked text nor one of a past period, where the
// two buttons are greyed; only the changed size is sent.
TEST_F(SavingRunTest, SmallerAndLargerLeaveLockedAndPastTextsAlone) {
  ASSERT_FALSE(LoadIconImages(core::ProgramResourceStore(), false));  // a toolbar greys its buttons' icons
  Start();
  Pick(kFormCombo, k7BRow);
  Choose(kJake);
  std::int32_t lockedSubject = 0;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText && box.locked != 0 && TitleOf(box.subject) != nullptr) {
      lockedSubject = box.subject;
      break;
    }
  ASSERT_NE(lockedSubject, 0);
  TypeAtEnd(lockedSubject, "");  // a click on its title gives it the caret
  ASSERT_EQ(ActiveWriterBox(), BoxOf(lockedSubject));
  const std::int32_t lockedScaler = BoxOf(lockedSubject)->scaler;
  ClickEditorToolbar("Larger");
  ClickEditorToolbar("Smaller", plat::Modifier::kShift);
  EXPECT_EQ(BoxOf(lockedSubject)->scaler, lockedScaler);

  Pick(kReportCombo, kPastPeriodRow);
  EXPECT_TRUE(EditorToolbarGreyed("Smaller"));
  EXPECT_TRUE(EditorToolbarGreyed("Larger"));
  Choose(kAmelia);
  TypeAtEnd(kEnglish, "");
  const std::int32_t pastScaler = BoxOf(kEnglish)->scaler;
  ClickEditorToolbar("Larger");
  // A click that reaches the command all the same changes nothing either.
  Menu(kMenuTextLarger, kEditorToolbarEventType);
  EXPECT_EQ(BoxOf(kEnglish)->scaler, pastScaler);
  DrawReport();
  SaveNothing();
  EXPECT_EQ(Saves(), 0u);

  Pick(kReportCombo, kCurrentPeriodRow);
  EXPECT_FALSE(EditorToolbarGreyed("Larger"));
  Choose(kAmelia);
  TypeAtEnd(kEnglish, "");
  const std::int32_t ownScaler = BoxOf(kEnglish)->scaler;
  ClickEditorToolbar("Larger");
  EXPECT_EQ(BoxOf(kEnglish)->scaler, ownScaler + 10);
  DrawReport();
  Menu(kMenuSave);
  ASSERT_EQ(Saves(), 1u);
  const auto sent = server_.RequestsFor("saveparagraph")[0].body;
  EXPECT_EQ(sent.value("subject", ""), "1");
  EXPECT_EQ(sent.value("scaler", ""), std::to_string(ownScaler + 10));
}

// A restore copy left by an earlier term goes into no report of a past
// period, also when the Local restore window stayed open while the teacher
// turned to that period.
TEST_F(SavingRunTest, TheLocalRestoreWindowRestoresNothingIntoAPastPeriod) {
  Start();
  core::PendingSaveRecord earlier;
  earlier.id = 5;
  earlier.report = 1;
  earlier.student = kAmelia;
  earlier.subject = kEnglish;
  earlier.state = 2;
  earlier.text = "A copy from the autumn.";
  ASSERT_TRUE(core::WriteLocalBackup(earlier));
  Menu(kMenuLocalRestore);  // opened in the current period
  Pick(kReportCombo, kPastPeriodRow);
  Choose(kAmelia);
  ASSERT_NE(BoxOf(kEnglish), nullptr);
  const std::string shown = BoxOf(kEnglish)->text;

  const int tree = core::ids::kLocalRestoreTree;
  ASSERT_TRUE(plat::IsGadget(tree));
  int row = -1;
  const std::string copy = (core::BackupsFolder / "1" / "1" / "1.000").string();
  for (int item = 0; item < plat::CountGadgetItems(tree); ++item) {
    const auto entry = plat::GetGadgetItemData(tree, item);
    if (entry >= 0 && static_cast<std::size_t>(entry) < core::LocalBackupEntryList.size() &&
        core::LocalBackupEntryList[std::size_t(entry)].ends_with(copy))
      row = item;
  }
  ASSERT_GE(row, 0);
  plat::SetGadgetState(tree, row);
  std::string warning;
  std::function<void()> answer = [&] {
    if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow)) {
      warning = core::MessageTextShown();
      // A "Sure?" question would be answered No.
      if (!plat::test::ClickGadget(core::ids::kMessageOkButton)) plat::test::ClickGadget(core::ids::kMessageNoButton);
      return;
    }
    plat::test::RunLater(50, answer);
  };
  plat::test::RunLater(50, answer);
  ASSERT_TRUE(plat::test::ClickGadget(core::ids::kLocalRestoreButton));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_NE(warning.find("You can only restore from the main report period (not from past reports)."),
            std::string::npos)
      << warning;
  EXPECT_EQ(BoxOf(kEnglish)->text, shown);
  DrawReport();
  SaveNothing();
  EXPECT_EQ(Saves(), 0u);
}

// After the drawing time-out a report text is left to its drawing thread:
// it takes no typing while the thread holds it, its earlier change waits in
// the editor, and the first Save after the thread has ended sends it once.
TEST_F(SavingRunTest, AReportTextItsDrawingThreadStillHoldsIsSentOnceTheThreadEnds) {
  Start();
  Choose(kAmelia);
  core::Settings.RenderThreadedEnabled = 1;
  Type(kEnglish, "Writes with real flair");
  static std::atomic<int> held{0};
  held = 0;
  release_ = false;
  layouts::DrawingStepTimeoutMs = 300;
  layouts::DrawingThreadGate = [this](const writing::WriterBox& box) {
    if (box.type != writing::BoxReportText || box.subject != kEnglish) return;
    ++held;
    reportserver::HoldUntilReleased(release_, "the held drawing");
  };
  AnswerMessageWith(core::ids::kMessageNoButton);  // "Drawing timeout for 1 thread:"
  ASSERT_TRUE(plat::test::TypeText(ActiveWriterBox()->canvas, "."));
  for (int i = 0; i < 500 && held.load() == 0; ++i) {
    plat::test::Pump(10);
    RunWaitingEvents();
  }
  plat::test::CancelRunLater();
  ASSERT_EQ(held.load(), 1);
  writing::WriterBox* english = BoxOf(kEnglish);
  ASSERT_NE(english, nullptr);
  ASSERT_NE(english->busy.load(), 0);
  EXPECT_EQ(english->text, "Writes with real flair.");

  // Keys reach the box's canvas but change nothing; Save sends nothing.
  ASSERT_TRUE(plat::test::TypeText(english->canvas, " More"));
  RunWaitingEvents();
  ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kBack));
  ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kReturn));
  RunWaitingEvents();
  EXPECT_EQ(english->text, "Writes with real flair.");
  SaveNothing();
  EXPECT_EQ(Saves(), 0u);

  release_ = true;
  for (int i = 0; i < 500 && english->busy.load() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  layouts::DrawingThreadGate = nullptr;
  layouts::DrawingStepTimeoutMs = 10000;
  DrawReport();
  Menu(kMenuSave);
  ASSERT_EQ(Saves(), 1u);
  EXPECT_EQ(ServerText(1), "Writes with real flair.");
}

TEST_F(SavingRunTest, TheEditConflictWindowLeavesTheChosenTextOnTheServerAndInTheEditor) {
  Start();
  Choose(kAmelia);

  struct Case {
    int button;
    const char* theirs;
    const char* onServer;
  };
  const Case cases[] = {
      {server::kConflictUseOthersButton, "The deputy's English text.", "The deputy's English text."},
      {server::kConflictUseYoursButton, "The deputy's second try.", "My English text."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Type(kEnglish, "My English text.");
    OtherTeacherWrites(1, c.theirs);
    std::string shownOther;
    std::function<void()> answer = [&] {
      if (!plat::IsWindow(server::kEditConflictWindow) || plat::IsWindowHidden(server::kEditConflictWindow)) {
        plat::test::RunLater(50, answer);
        return;
      }
      shownOther = plat::GetGadgetText(server::kConflictOtherLabel) + " " +
                   plat::GetGadgetText(server::kConflictOtherText);
      plat::test::ClickGadget(c.button);
    };
    plat::test::RunLater(50, answer);
    Menu(kMenuSave);
    plat::test::CancelRunLater();
    EXPECT_EQ(shownOther, std::string("Daniel Okafor wrote: ") + c.theirs);
    EXPECT_EQ(ServerText(1), c.onServer);
    ASSERT_NE(BoxOf(kEnglish), nullptr);
    EXPECT_EQ(BoxOf(kEnglish)->text, c.onServer);
    EXPECT_TRUE(core::PendingSaveList.empty());
    EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  }
}

// Two paragraphs meet another teacher's change in one save: a quick second
// click on the first conflict's answer leaves the second to the teacher.
TEST_F(SavingRunTest, ADoubleClickOnOneConflictLeavesTheNextToTheTeacher) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "My English text.");
  Type(kFrench, "My French text.");
  OtherTeacherWrites(1, "The deputy's English text.");
  OtherTeacherWrites(3, "The deputy's French text.");

  std::vector<std::string> seen;  // the other teacher's text of each conflict shown
  std::function<void()> answer = [&] {
    if (plat::IsWindow(server::kEditConflictWindow) && !plat::IsWindowHidden(server::kEditConflictWindow)) {
      const std::string theirs = plat::GetGadgetText(server::kConflictOtherText);
      if (seen.empty()) {
        seen.push_back(theirs);
        plat::test::ClickGadget(server::kConflictUseOthersButton);
        plat::test::ClickGadget(server::kConflictUseOthersButton);
      } else if (theirs != seen.back()) {
        seen.push_back(theirs);
        plat::test::ClickGadget(server::kConflictUseYoursButton);
        return;
      }
    }
    plat::test::RunLater(50, answer);
  };
  plat::test::RunLater(50, answer);
  Menu(kMenuSave);
  plat::test::CancelRunLater();

  EXPECT_EQ(seen, (std::vector<std::string>{"The deputy's English text.", "The deputy's French text."}));
  EXPECT_EQ(ServerText(1), "The deputy's English text.");
  EXPECT_EQ(ServerText(3), "My French text.");
  EXPECT_TRUE(core::PendingSaveList.empty());
}

TEST_F(SavingRunTest, ARestoreCopyFromTheLocalRestoreWindowGoesBackIntoItsBox) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Version one.");
  Menu(kMenuSave);
  Type(kEnglish, "Version two.");
  Menu(kMenuSave);
  ASSERT_EQ(Saves(), 2u);

  Menu(kMenuLocalRestore);
  const int tree = core::ids::kLocalRestoreTree;
  ASSERT_TRUE(plat::IsGadget(tree));
  // The row of the older copy ("001") of English.
  int row = -1;
  for (int item = 0; item < plat::CountGadgetItems(tree); ++item) {
    const auto entry = plat::GetGadgetItemData(tree, item);
    if (entry >= 0 && static_cast<std::size_t>(entry) < core::LocalBackupEntryList.size() &&
        core::LocalBackupEntryList[std::size_t(entry)].ends_with(RestorePoint(kAmelia, kEnglish, "001").string()))
      row = item;
  }
  ASSERT_GE(row, 0);
  plat::SetGadgetState(tree, row);
  AnswerMessageWith(core::ids::kMessageYesButton);  // "Sure?"
  ASSERT_TRUE(plat::test::ClickGadget(core::ids::kLocalRestoreButton));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  ASSERT_NE(BoxOf(kEnglish), nullptr);
  EXPECT_EQ(BoxOf(kEnglish)->text, "Version one.");
  // The restored text counts as a change: the next save sends it, and it
  // alone.
  DrawReport();
  Menu(kMenuSave);
  std::size_t english = 0;
  for (const auto& request : server_.RequestsFor("saveparagraph"))
    english += request.body.value("subject", "") == "1" ? 1 : 0;
  EXPECT_EQ(english, 3u);
  EXPECT_EQ(Saves(), 3u);
  EXPECT_EQ(ServerText(1), "Version one.");
}

TEST_F(SavingRunTest, RefreshWaitsFiveMinutesAndGroupWritingBlocksTheCommands) {
  Start();
  Choose(kAmelia);
  server_.ClearRequests();
  Menu(kMenuRefreshSettings);
  const std::size_t details = server_.RequestsFor("getdetails").size();
  EXPECT_EQ(details, 1u);
  EXPECT_GT(NextRefreshTime, core::NowDateValue() + 290);
  AnswerMessageWith(core::ids::kMessageOkButton);  // "Refreshing too soon!"
  Menu(kMenuRefreshSettings);
  plat::test::CancelRunLater();
  EXPECT_EQ(server_.RequestsFor("getdetails").size(), details);

  core::GroupWritingMode = 1;
  Type(kEnglish, "Written for the group.");
  for (int menu : {kMenuSave, kMenuNextStudent}) {
    AnswerMessageWith(core::ids::kMessageOkButton);  // "Tandemloom restriction:"
    Menu(menu);
    plat::test::CancelRunLater();
  }
  core::GroupWritingMode = 0;
  EXPECT_EQ(Saves(), 0u);
  EXPECT_EQ(core::CurrentStudentId, kAmelia);
  EXPECT_TRUE(core::PendingSaveList.empty());
}

// The administrator's program open beside a teacher's on the same server:
// after View > Refresh settings the texts the teacher saved meanwhile show,
// in the report open and in one read earlier in the run, while a change of
// the administrator's own not yet sent stays hers.
class SavingRunAsAdministrator : public SavingRunTest {
 protected:
  SavingRunAsAdministrator() {
    login_ = server_test::kAdmin;
    password_ = server_test::kAdminPassword;
  }
};

TEST_F(SavingRunAsAdministrator, RefreshShowsTheTextsATeacherSavedMeanwhile) {
  constexpr std::int32_t kSecondPupil = 2;       // 7A
  constexpr long long kAmeliasEnglish = 1;       // the paragraphs' ids on the server
  constexpr long long kAmeliasMathematics = 2;
  constexpr long long kSecondPupilsEnglish = 4;
  Start();
  Choose(kSecondPupil);
  Choose(kAmelia);
  ASSERT_NE(BoxOf(kMathematics), nullptr);
  Type(kMathematics, "The administrator's own change.");
  OtherTeacherWrites(kAmeliasEnglish, "Her English, saved by her teacher meanwhile.");
  OtherTeacherWrites(kAmeliasMathematics, "Her Mathematics, saved by her teacher meanwhile.");
  OtherTeacherWrites(kSecondPupilsEnglish, "His English, saved by his teacher meanwhile.");

  Menu(kMenuRefreshSettings);
  DrawReport();
  ASSERT_EQ(core::CurrentStudentId, kAmelia);
  ASSERT_NE(BoxOf(kEnglish), nullptr);
  EXPECT_EQ(BoxOf(kEnglish)->text, "Her English, saved by her teacher meanwhile.");
  EXPECT_EQ(BoxOf(kMathematics)->text, "The administrator's own change.");
  Choose(kSecondPupil);
  ASSERT_NE(BoxOf(kEnglish), nullptr);
  EXPECT_EQ(BoxOf(kEnglish)->text, "His English, saved by his teacher meanwhile.");
}

TEST_F(SavingRunTest, DeleteInTheSaveListRemovesTheSelectedRowsByPlace) {
  Start();
  // Two new paragraphs (id 0) and a changed one, queued in this order.
  for (std::int32_t subject : {8, 9, 1}) {
    core::PendingSaveRecord entry;
    entry.report = 2;
    entry.student = kAmelia;
    entry.subject = subject;
    entry.id = subject == 1 ? 1 : 0;
    entry.user = core::CurrentUserId;
    entry.text = "Subject " + std::to_string(subject);
    core::PendingSaveList.Add(entry);
  }
  Menu(kMenuSaveList);
  ASSERT_EQ(plat::CountGadgetItems(core::ids::kSaveListList), 3);
  plat::SetGadgetItemState(core::ids::kSaveListList, 1, plat::ItemState::kSelected);
  plat::SetGadgetItemState(core::ids::kSaveListList, 2, plat::ItemState::kSelected);
  AnswerMessageWith(core::ids::kMessageYesButton);  // "Sure?"
  DeleteSelectedSaveListItems();
  plat::test::CancelRunLater();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "Subject 8");
  EXPECT_EQ(plat::CountGadgetItems(core::ids::kSaveListList), 1);
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  EXPECT_EQ(core::PendingSaveList.size(), 1u);
}

TEST_F(SavingRunTest, UndoHistorySurvivesTheShutdownAndExitWithoutSavingKeepsEarlierWork) {
  Start();
  Choose(kAmelia);
  Type(kEnglish, "Typed in the first run.");
  ShutDown();  // saves and writes the journals
  EXPECT_EQ(Saves(), 1u);
  ASSERT_TRUE(fs::exists(writing::UndoJournalPath()));

  // The next run reads the history back; it starts with no report open.
  writing::UndoList = {};
  layouts::WaitForDrawingThreads();
  writing::LastLoadedStudentId = -1;
  for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
  ClearToolbars();
  ClearLoopHandlers();
  WireProgram();
  InstallRecordingHooks();
  Start();
  Choose(kAmelia);
  // Undo steps back through the typing, a word at a time, to the text
  // that was there before it.
  std::string undone = "Typed in the first run.";
  for (int step = 0; step < 20 && undone.find("reads widely") == std::string::npos; ++step) {
    const auto snapshot = writing::TakeUndoSnapshot(kAmelia, kEnglish, undone, 0);
    ASSERT_TRUE(snapshot) << step;
    undone = snapshot->text;
  }
  EXPECT_NE(undone.find("reads widely"), std::string::npos);

  // An unsent text from before this run survives "Exit without saving";
  // this run's change does not.
  Type(kFrench, "This run's change.");
  Services().queueChangedParagraphs();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  AnswerMessageWith(core::ids::kMessageYesButton);
  Menu(kMenuExitWithoutSaving);
  plat::test::CancelRunLater();
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(ExitWithoutSaving, 1);
  const std::size_t before = Saves();
  ShutDown();
  EXPECT_EQ(Saves(), before);
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  EXPECT_TRUE(core::PendingSaveList.empty());
}

}  // namespace
