// The Spellchecker window on real gadgets: the walk over the misspelt words
// of the active box, of the selected students and of every listed student,
// the caution question, Add, Replace, Delete, and the period rule.
#include "editor/spellchecker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/selection_services.h"
#include "editor/editor_driving.h"
#include "layouts/fonts.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "writing/spelling.h"
#include "writing/writer_box.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// The tests reach the window's gadgets by number, so these must stay equal to the numbers the
// window gives its gadgets. The user word list (847), the view (848) and the report canvas (851)
// are used further down by number or by local constants.
constexpr int kWord = 843;
constexpr int kResult = 844;
constexpr int kSuggestions = 845;
constexpr int kAdd = 846;
constexpr int kDelete = 854;
constexpr int kSkip = 855;
constexpr int kReplace = 856;
constexpr int kCheckSubject = 858;
constexpr int kCheckSelected = 859;
constexpr int kCheckAll = 860;

using mainwindow_test::DictionaryBlock;

writing::WriterBox ReportBox(std::string text, bool locked = false) {
  writing::WriterBox box;
  box.type = writing::BoxReportText;
  box.text = std::move(text);
  box.locked = locked ? 1 : 0;
  return box;
}

// Each test gets a real main window, a dictionary of fourteen lower-case words and report 5 as the
// current period. Loading a student is replaced by a hook that fills the box list from documents_,
// so a walk over several students needs no server and the order of its loads can be checked. Much
// of the state is global, so TearDown has to undo what SetUp and the tests set.
class SpellcheckerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Words added to the user dictionary by an earlier test would otherwise count as known here.
    writing::ResetSpellingState();
    writing::PrepareDictionaryThread(DictionaryBlock(
        {"it", "is", "a", "good", "very", "fine", "this", "works", "hard", "she", "reads", "well", "and", "the"}));
    ASSERT_TRUE(writing::DictionaryReady());
    core::SchoolDetails = core::SchoolDetailsRecord{};
    // The school's report and the open report are both 5, which makes this the current period.
    // Tests that need a past period set CurrentReportId to 4 and leave this one alone.
    core::SchoolDetails.report = 5;
    core::CurrentReportId = 5;
    core::GroupWritingMode = 0;
    core::StudentArrayCount = 0;
    writing::WriterBoxList.Clear();
    MainWindowSetup setup;
    setup.programTitle = "Veltrano";
    setup.programVersion = "2024.1";
    ASSERT_TRUE(BuildMainWindow(setup));
    ClearLoopHandlers();
    InstallSpellcheckerHandlers();
    savedLoader_ = core::SelectionHooks.loadStudentDocument;
    // The hook ignores its arguments and goes by CurrentStudentId, which the walk must therefore
    // set before it loads. It replaces the whole box list, as each student has boxes of her own. A
    // student without an entry in documents_ gets an empty list, because operator[] creates one.
    core::SelectionHooks.loadStudentDocument = [this](const std::string&, const std::string&, int, int) {
      loaded_.push_back(core::CurrentStudentId);
      writing::WriterBoxList.Clear();
      for (const std::string& text : documents_[core::CurrentStudentId]) writing::WriterBoxList.Add(ReportBox(text));
    };
    plat::test::ClearRequesterLog();
    // An answer left in the queue by an earlier test would be given to the first question of this
    // one.
    plat::test::ClearRequesterAnswers();
  }
  void TearDown() override {
    // The hook installed in SetUp captures this fixture, so it must be gone before the fixture is
    // destroyed.
    core::SelectionHooks.loadStudentDocument = savedLoader_;
    ClearLoopHandlers();
    // Closing the window only hides it, and many tests leave it open, so it is freed here if it
    // still exists.
    if (plat::IsWindow(kSpellcheckerWindow)) plat::FreeWindow(kSpellcheckerWindow);
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    plat::test::ClearRequesterAnswers();
    writing::WriterBoxList.Clear();
    writing::ResetSpellingState();
    core::StudentArrayCount = 0;
    core::CurrentReportId = 0;
    // A test can end in the middle of a check over several students; the mode is global and would
    // carry over into the next test.
    SpellcheckMode = 0;
  }

  // Hands the event straight to the dispatcher, so the handler has finished when this returns. An
  // answer to a question the click raises must therefore be queued before the call.
  static void Click(int gadget, plat::GadgetEventType type = plat::GadgetEventType::kLeftClick) {
    plat::Event e;
    e.kind = plat::EventKind::kGadget;
    e.window = kSpellcheckerWindow;
    e.gadget = gadget;
    e.type = type;
    DispatchEvent(e);
  }
  static std::string Word() { return plat::GetGadgetText(kWord); }
  // Looks for a part of the title or the text of any message since the log was last cleared. Clear
  // the log first when an earlier message could match as well.
  static bool LogHas(std::string_view text) {
    for (const auto& r : plat::test::RequesterLog())
      if (r.title.find(text) != std::string::npos || r.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Fills the list from index 0, so the student with id 2 in {1, 2, 3} is StudentArray[1]. Every
  // record is made anew, which drops its selected mark; set such marks after this call.
  void Students(const std::vector<std::pair<std::int32_t, std::int32_t>>& idsAndForms) {
    core::StudentArrayCount = static_cast<std::int32_t>(idsAndForms.size());
    for (std::size_t i = 0; i < idsAndForms.size(); ++i) {
      core::StudentArray[i] = core::StudentRecord{};
      core::StudentArray[i].id = idsAndForms[i].first;
      core::StudentArray[i].form_id = idsAndForms[i].second;
    }
  }

  // The report texts of each student by id, one string for each box, in the order the boxes are
  // listed.
  std::map<std::int32_t, std::vector<std::string>> documents_;
  // The student ids in the order the walk loaded them, which shows both who was visited and who
  // was left out.
  std::vector<std::int32_t> loaded_;
  decltype(core::SelectionHooks.loadStudentDocument) savedLoader_;
};

TEST_F(SpellcheckerTest, WalksTheActiveBoxAndAsksToStartAgain) {
  writing::WriterBox& box = writing::WriterBoxList.Add(ReportBox("Thiss is a goood start"));
  // The walk begins in the active box, so a test that expects a word as soon as the window opens
  // must mark one.
  box.active = 1;
  OpenSpellcheckerWindow(kMainWindow);
  ASSERT_TRUE(plat::IsWindow(kSpellcheckerWindow));
  EXPECT_EQ(Word(), "Thiss");
  EXPECT_EQ(plat::GetGadgetText(kResult), "Incorrect");
  const auto suggestions = plat::test::GadgetItems(kSuggestions);
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "This"), suggestions.end());
  EXPECT_EQ(plat::test::StatusBarFieldText(7, 0), std::string(kSpellcheckerPrompt));
  // A seven-letter word from offset 10 would leave the caret at 13; here: 0 + 5 / 2.
  EXPECT_EQ(box.caret, 2);

  Click(kSkip);
  EXPECT_EQ(Word(), "goood");
  Click(kSkip);
  Click(kSkip);  // also "start" is unknown
  // The end of the subject: the question; No leaves the word.
  plat::test::ClearRequesterLog();
  // The word on display is still "start", the last unknown one, so this Skip has nowhere to go and
  // asks. With Yes the next one goes back to offset 0 and finds "Thiss" again.
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  Click(kSkip);
  EXPECT_TRUE(LogHas("You have checked to the end of the subject"));
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  Click(kSkip);
  EXPECT_EQ(Word(), "Thiss");

  // A typed word the dictionary holds only in lower case is correct.
  plat::SetGadgetText(kWord, "Fine");
  // The result is worked out on the change event, which the test sends itself after setting the
  // text.
  Click(kWord, plat::GadgetEventType::kChange);
  EXPECT_EQ(plat::GetGadgetText(kResult), "Correct");
  // The window keeps the number of the window it was opened from as its data.
  EXPECT_EQ(plat::GetWindowData(kSpellcheckerWindow), kMainWindow);
}

TEST_F(SpellcheckerTest, AddRefusesKnownAndSpacedWordsAndAddsNewOnes) {
  writing::WriterBoxList.Add(ReportBox("Zorbl is good")).active = 1;
  OpenSpellcheckerWindow(kMainWindow);
  ASSERT_EQ(Word(), "Zorbl");
  struct Case {
    std::string typed;
    std::string refusal;
  };
  // "Good" is refused although the dictionary holds only "good": a capital letter does not make a
  // new word.
  const Case cases[] = {{"", "Nothing to add, please try again."},
                        {"two words", "contains a space character"},
                        {"Good", "already in the dictionary"}};
  for (const Case& c : cases) {
    plat::test::ClearRequesterLog();
    plat::SetGadgetText(kWord, c.typed);
    Click(kAdd);
    EXPECT_TRUE(LogHas(c.refusal)) << c.typed;
  }
  EXPECT_TRUE(writing::UserWordList.empty());
  // The refused cases overwrote the word gadget, so the word is put back before it is added.
  plat::SetGadgetText(kWord, "Zorbl");
  plat::test::ClearRequesterLog();
  // "Zorbl" is the only unknown word of the box, so after adding it the walk moves on and reaches
  // the end at once.
  plat::test::AnswerNextMessage(plat::kAnswerNo);  // the end-of-subject question
  Click(kAdd);
  EXPECT_TRUE(LogHas("Word added to user dictionary."));
  EXPECT_EQ(writing::UserWordList, std::vector<std::string>{"Zorbl"});
  EXPECT_EQ(plat::test::GadgetItems(847), std::vector<std::string>{"Zorbl"});
}

TEST_F(SpellcheckerTest, DeleteTakesTheSpaceBeforeReplaceKeepsItOnlyInTheCurrentPeriod) {
  writing::WriterBox& box = writing::WriterBoxList.Add(ReportBox("It is verry good and fine wel"));
  box.active = 1;
  OpenSpellcheckerWindow(kMainWindow);
  ASSERT_EQ(Word(), "verry");
  Click(kDelete);
  // "verry" stands at 6 to 11. Deleting only those letters would leave two spaces after "is", so
  // the space at 5 goes too.
  EXPECT_EQ(box.text, "It is good and fine wel");
  EXPECT_EQ(Word(), "wel");
  plat::SetGadgetText(kWord, "well");
  // "wel" is the last unknown word, so replacing it leads to the end-of-subject question.
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  Click(kReplace);
  EXPECT_EQ(box.text, "It is good and fine well");

  // A past period: Replace and Delete change nothing; Skip still moves on.
  box.text = "Bda and bda";
  // The text was swapped under the walk, so the selection is set back to 0 to have the search
  // start at the first "Bda".
  box.selection_start = box.selection_end = 0;
  core::CurrentReportId = 4;
  ASSERT_TRUE(FindNextMisspeltBox(true));
  writing::ActiveSelectionText = "Bda";
  plat::SetGadgetText(kWord, "Bad");
  Click(kReplace);
  Click(kDelete);
  EXPECT_EQ(box.text, "Bda and bda");
  Click(kSkip);
  // Offset 8 is the second "bda", past "Bda and ". The text is unchanged, so it is still found
  // there.
  EXPECT_EQ(box.selection_start, 8);
}

TEST_F(SpellcheckerTest, CheckingStudentsVisitsEveryUnlockedBoxInOrder) {
  Students({{1, 10}, {2, 10}, {3, 10}});
  // Index 1 is student 2. Student 1 is neither selected nor current, so her "Fien" must never be
  // loaded.
  core::StudentArray[1].selected = 1;
  core::CurrentStudentId = 3;
  documents_[1] = {"Fien"};
  documents_[2] = {"good", "Frist", "Secnd"};  // two report texts one after the other
  documents_[3] = {"Thrid"};
  OpenSpellcheckerWindow(kMainWindow);
  // The selected student and the current one, in list order.
  Click(kCheckSelected);
  // Student 3 is not loaded yet: the walk stops at the first misspelt word and loads the next
  // student only when Skip has used up this one's boxes. The correct "good" box is passed over
  // without a stop.
  EXPECT_EQ(loaded_, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Word(), "Frist");
  // The check buttons are hidden while a check over students runs, and come back when it ends.
  EXPECT_TRUE(plat::IsGadgetHidden(kCheckAll));
  Click(kSkip);
  EXPECT_EQ(Word(), "Secnd");
  Click(kSkip);
  EXPECT_EQ(loaded_, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(Word(), "Thrid");
  plat::test::ClearRequesterLog();
  Click(kSkip);
  // The wording differs from "No spelling errors found", which is for a check that met no misspelt
  // word at all.
  EXPECT_TRUE(LogHas("No more spelling errors found"));
  EXPECT_EQ(SpellcheckMode, 0);
  EXPECT_FALSE(plat::IsGadgetHidden(kCheckAll));
}

TEST_F(SpellcheckerTest, NothingMisspeltEndsWithNoSpellingErrorsFound) {
  // The box list is empty at this point, so the window opens without a word.
  OpenSpellcheckerWindow(kMainWindow);
  Students({{1, 10}, {2, 10}});
  documents_[1] = {"it is good"};
  documents_[2] = {"she reads well"};
  Click(kCheckAll);
  EXPECT_EQ(loaded_, (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(LogHas("No spelling errors found"));
  EXPECT_EQ(SpellcheckMode, 0);
  plat::test::ClearRequesterLog();
  // The box list still holds the text of student 2, the last one loaded, so this checks "she reads
  // well".
  Click(kCheckSubject);
  EXPECT_TRUE(LogHas("No spelling errors found"));
}

TEST_F(SpellcheckerTest, CautionForManyStudentsOrTwoForms) {
  // The limit lies between 35 and 36 students; two forms call for caution even with only 2
  // students.
  EXPECT_EQ(SpellcheckCaution(false, 35), "");
  EXPECT_EQ(SpellcheckCaution(false, 36), "\rA large amount of [students].\r");
  EXPECT_EQ(SpellcheckCaution(true, 2), "\r[Students] from different [forms].\r");

  OpenSpellcheckerWindow(kMainWindow);
  std::vector<std::pair<std::int32_t, std::int32_t>> many;
  for (int i = 1; i <= 36; ++i) many.push_back({i, 10});
  Students(many);
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  Click(kCheckAll);
  EXPECT_TRUE(LogHas("A large amount of"));
  // Answering No must stop the check before the first student is loaded, and leave the mode and
  // the buttons as they were.
  EXPECT_TRUE(loaded_.empty());
  EXPECT_EQ(SpellcheckMode, 0);
  EXPECT_FALSE(plat::IsGadgetHidden(kCheckAll));

  plat::test::ClearRequesterLog();
  many.resize(35);
  Students(many);
  // With no documents every student has an empty box list, so the walk runs through all 35 without
  // stopping.
  documents_.clear();
  Click(kCheckAll);
  EXPECT_FALSE(LogHas("Caution required."));
  EXPECT_EQ(loaded_.size(), 35u);

  plat::test::ClearRequesterLog();
  Students({{1, 10}, {2, 11}});
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  Click(kCheckAll);
  EXPECT_TRUE(LogHas("from different"));
}

TEST_F(SpellcheckerTest, OpeningOnlyInTheCurrentPeriodAndNotTwice) {
  plat::Event menu;
  menu.kind = plat::EventKind::kMenu;
  menu.window = kMainWindow;
  menu.menu = kMenuSpellchecker;
  // Report 4 is not the school's current report 5, so the same menu event that opens the window
  // below does nothing here.
  core::CurrentReportId = 4;
  DispatchEvent(menu);
  EXPECT_FALSE(plat::IsWindow(kSpellcheckerWindow));
  core::CurrentReportId = 5;
  DispatchEvent(menu);
  ASSERT_TRUE(plat::IsWindow(kSpellcheckerWindow));
  DispatchEvent(menu);
  EXPECT_TRUE(LogHas("Cannot open window as already in use."));
}

// The window with a word of a report on display renders as a picture; with
// VELTRANO_DOCS_DIR set the picture is the one of the documentation.
TEST_F(SpellcheckerTest, RendersWithAWordOnDisplay) {
  core::CurrentStudentGender = 1;
  writing::WriterBox title;
  title.type = writing::BoxTitle;
  title.height = 80;
  writing::WriterBoxList.Add(title);
  writing::WriterBox& box = writing::WriterBoxList.Add(
      ReportBox("She reads wel and works hard. Her writing is very good and she reads a wide range of books."));
  box.active = 1;
  box.height = box.max_height = box.measured = 250;
  box.border = 1;
  OpenSpellcheckerWindow(kMainWindow);
  ASSERT_EQ(Word(), "wel");
  // Without the variable the picture goes to the temporary folder, with the process number in its
  // name so that test runs side by side do not share a file, and is removed at the end.
  const char* docs = std::getenv("VELTRANO_DOCS_DIR");
  const std::string path = docs != nullptr ? std::string(docs) + "/spellchecker-window.png"
                                           : (std::filesystem::temp_directory_path() /
                                              ("spellchecker-window-" + std::to_string(::getpid()) + ".png"))
                                                 .string();
  ASSERT_TRUE(plat::test::RenderWindowToPng(kSpellcheckerWindow, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  if (docs == nullptr) std::filesystem::remove(path);
}

// The picture of the box around the found word reads at the school's
// report font on a portrait and a landscape page, in the font's own size and
// a smaller one: the text at least 13 pixels to the em (capitals some 9
// pixels high), the found word in view, however far along its line it is.
TEST_F(SpellcheckerTest, ThePictureShowsTheFoundWordAtAReadableSize) {
  ASSERT_TRUE(layouts::LoadSchoolFonts());
  constexpr int kView = 848;
  constexpr int kReportCanvas = 851;
  const std::string text =
      "She reads well and works hard and she reads very well and this is good and fine and she works hard and "
      "it is fine wel.";
  // Searching from the end matters: "well" occurs earlier in the text and contains "wel" too.
  const std::int32_t wordAt = static_cast<std::int32_t>(text.rfind("wel"));
  struct Case {
    std::int32_t pageWidth;
    std::int32_t scaler;  // the paragraph's extra font size
  };
  for (const Case c : {Case{2100, 0}, Case{2970, 0}, Case{2100, -150}}) {
    SCOPED_TRACE(std::to_string(c.pageWidth) + " " + std::to_string(c.scaler));
    writing::PageWidth = c.pageWidth;
    writing::WriterBoxList.Clear();
    writing::WriterBox& box = writing::WriterBoxList.Add(ReportBox(text));
    box.active = 1;
    box.scaler = c.scaler;
    box.height = box.max_height = box.measured = 250;
    OpenSpellcheckerWindow(kMainWindow);
    ASSERT_EQ(Word(), "wel");
    // Canvas pixels for each page unit. A wider page on the same canvas gives a smaller scale,
    // which is why the landscape width of 2970 is tried as well.
    const double scale = static_cast<double>(plat::GadgetWidth(kReportCanvas)) / c.pageWidth;
    EXPECT_GE(layouts::ScaledFontSize(layouts::kReportFontSlot, c.scaler) * scale, 13.0);
    // Where the word stands on the canvas, against the part the view shows.
    writing::WriterBox shown = box;
    // The drawing is repeated on a copy of the box, so the canvas and scale set here do not touch
    // the one in the list.
    shown.canvas = kReportCanvas;
    shown.scale = scale;
    layouts::DrawnWordAreaList.clear();
    layouts::DrawWriterBox(shown, 0, 1);
    int x = -1;
    // Areas of no width are skipped. If the word was not drawn, x stays at -1 and the next
    // assertion fails.
    for (const layouts::DrawnWordArea& area : layouts::DrawnWordAreaList)
      if (area.character_position == wordAt && area.x2 > area.x1) x = static_cast<int>(area.x1 * scale);
    ASSERT_GE(x, 0);
    const int left = plat::GetGadgetAttribute(kView, plat::GadgetAttribute::kScrollX);
    EXPECT_GE(x, left);
    // The word's start must lie at least 40 pixels inside the right edge of the view, so that the
    // word is not cut off there.
    EXPECT_LE(x + 20, left + plat::GadgetWidth(kView) - 20);
    // The window refuses to open twice, so it is freed before the next case.
    plat::FreeWindow(kSpellcheckerWindow);
  }
  writing::PageWidth = 2100;
}

TEST_F(SpellcheckerTest, AWordSelectedInTheEditorIsKeptAndWidenedPastTags) {
  writing::WriterBox& box = writing::WriterBoxList.Add(ReportBox("Thiss reed [he/she] now"));
  box.active = 1;
  box.selection_start = 6;
  // The selection ends inside the tag, which runs from 11 to 19. The word on display stays as
  // selected, while the box's selection grows to 19 so that a replacement cannot split the tag.
  // "Thiss" comes earlier but does not displace the selected word.
  box.selection_end = 14;  // "reed [he"
  OpenSpellcheckerWindow(kMainWindow);
  EXPECT_EQ(Word(), "reed [he");
  EXPECT_EQ(writing::ActiveSelectionText, "reed [he");
  EXPECT_EQ(box.selection_start, 6);
  EXPECT_EQ(box.selection_end, 19);  // the whole "[he/she]"
}

TEST_F(SpellcheckerTest, ATallerWindowGivesTheViewAndTheListsTheHeight) {
  OpenSpellcheckerWindow(kMainWindow);
  EXPECT_EQ(plat::GadgetHeight(kSuggestions), 228);
  const int taller = plat::WindowHeight(kSpellcheckerWindow) + 200;
  plat::ResizeWindow(kSpellcheckerWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 944, taller);
  plat::Event size;
  size.kind = plat::EventKind::kSize;
  size.window = kSpellcheckerWindow;
  // The gadgets are laid out again in answer to the size event, so it is dispatched by hand after
  // the resize.
  DispatchEvent(size);
  EXPECT_EQ(plat::WindowHeight(kSpellcheckerWindow), taller);
  // All 200 added pixels go to the list and to the view beside it: 228 + 200 = 428.
  EXPECT_EQ(plat::GadgetHeight(kSuggestions), 428);
  EXPECT_EQ(plat::GadgetHeight(848), 428);
}

}  // namespace

// The Spellchecker holds back the raw edit, manager, assessment and
// attendance windows while it is open, and each of them works again once it
// is closed.
// The window keeps the main window disabled while it is open: the desktop
// keeps it above the main window, so a click on the greyed main window
// leaves it in view. So does every window opened with an owner, and a
// window given an owner later; without its owner it is a window of its own.
TEST_F(SpellcheckerTest, TheWindowStaysAboveTheMainWindowItDisables) {
  OpenSpellcheckerWindow(kMainWindow);
  ASSERT_TRUE(plat::IsWindow(kSpellcheckerWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(kMainWindow));
  EXPECT_TRUE(plat::test::KeptAboveOwner(kSpellcheckerWindow));
  // Any window number would do; this one is only borrowed for a plain window opened without an
  // owner.
  constexpr int kOther = kRawEditWindow;
  ASSERT_GT(plat::OpenWindow(kOther, 0, 0, 200, 100, "Veltrano", plat::WindowFlag::kSizeBox), 0);
  EXPECT_FALSE(plat::test::KeptAboveOwner(kOther));
  plat::SetWindowOwner(kOther, kMainWindow);
  EXPECT_TRUE(plat::test::KeptAboveOwner(kOther));
  plat::SetWindowOwner(kOther, plat::kNoOwner);
  EXPECT_FALSE(plat::test::KeptAboveOwner(kOther));
  plat::FreeWindow(kOther);
}

TEST_F(SpellcheckerTest, ClosingGivesBackEveryWindowItHeldBack) {
  const int heldBack[] = {kRawEditWindow, kStudentManagerWindow, kAssessmentWindow, kAttendanceWindow};
  for (int w : heldBack) ASSERT_GT(plat::OpenWindow(w, 0, 0, 200, 100, "Veltrano", 0, kMainWindow), 0);
  OpenSpellcheckerWindow(kMainWindow);
  for (int w : heldBack) EXPECT_TRUE(plat::IsWindowDisabled(w)) << w;
  plat::Event close;
  close.kind = plat::EventKind::kClose;
  close.window = kSpellcheckerWindow;
  DispatchEvent(close);
  EXPECT_TRUE(plat::IsWindowHidden(kSpellcheckerWindow));
  for (int w : heldBack) {
    EXPECT_FALSE(plat::IsWindowDisabled(w)) << w;
    // TearDown frees only the Spellchecker and the main window, so windows a test opens itself are
    // freed by the test.
    plat::FreeWindow(w);
  }
}
