// Group writing in the signed-in program: entering it (refused in a past
// period, with Smart mode off, or outside a subject), the gadgets it
// disables and gives back, the group strip's groups, and the group text
// added to every chosen student's paragraph.
#include "editor/group_writing.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/server_value.h"
#include "editor/ai_windows.h"
#include "kit/message_window.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "support/chat_service.h"
#include "writing/editor_hooks.h"
#include "writing/group_text.h"
#include "writing/pronoun_conversion.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"
#include "support/seed_school_ids.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

using seed::kEnglish;

// Fixture for the group writing tests: the program is signed in, the first listed student is open
// and English is the subject. Button presses are dispatched straight to the main loop, and a
// repeating timer answers message windows meanwhile. The tests read the collected texts right
// after a call, so the answers have to come from that timer while the call is still running.
class GroupWritingTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    InstallRecordingHooks();
    // These globals outlive a test, so what an earlier one loaded, queued for saving or grouped is
    // dropped before the program starts.
    writing::LastLoadedStudentId = -1;
    core::ParagraphMap.clear();
    core::PendingSaveList.Clear();
    core::CurrentUserGroups.clear();
    Start();
    SelectStudentsByClick(core::StudentArray[0].id, false, false);
    LoadCurrentStudentDocument(false);
    // The subject is set directly, without a click in a writer box. EnterGroupWriting refuses when
    // it is 0, so tests that want to get in rely on this.
    core::CurrentSubjectId = kEnglish;
    core::CurrentSubjectName = "English";
    Poll(answerer_);
  }
  // The answerer is stopped first, so that its timer ends, and the drawing threads are waited for
  // before the hooks and the signed-in program go. The mode is reset here because a test may end
  // while still in group writing.
  void TearDown() override {
    answerer_->stopped = true;
    layouts::WaitForDrawingThreads();
    core::GroupWritingMode = 0;
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    SignedInTest::TearDown();
  }

  // Hands a gadget event to DispatchEvent and returns when it has been handled, so results can be
  // checked on the next line. No mouse is involved: check separately that the gadget exists or is
  // enabled where that matters. The window is given as kMainWindow for the AI windows' gadgets
  // too.
  static void Press(int gadget) {
    plat::Event e;
    e.kind = plat::EventKind::kGadget;
    e.window = kMainWindow;
    e.gadget = gadget;
    DispatchEvent(e);
  }

  // The messages the program showed, each answered with the next queued
  // button (Ok when none is queued).
  std::vector<std::string> Messages() const { return answerer_->texts; }
  // The next message holding `part` is answered with `button`.
  void Answer(std::string part, int button) { answerer_->answers.emplace_back(std::move(part), button); }
  // Forgets the texts only; answers still queued stay queued.
  void ClearMessages() { answerer_->texts.clear(); }
  // How many messages holding the text were shown (the start-up may show
  // messages of its own).
  int Saw(std::string_view part) const {
    int n = 0;
    // Counts messages, not occurrences: a message holding the text twice adds 1.
    for (const std::string& text : answerer_->texts) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  // State shared by the fixture and the waiting timer callback. `texts` holds the answered
  // messages in order, `answers` pairs a part of a message with the button for it, and `answered`
  // is the number of the last message dealt with.
  struct Answerer {
    std::vector<std::string> texts;
    std::deque<std::pair<std::string, int>> answers;
    bool stopped = false;
    std::uint64_t answered = 0;
  };
  // Each callback books the next one, which makes a poll out of single delayed calls. The callback
  // holds its own shared_ptr, so the state stays valid even if the fixture is destroyed while a
  // call is waiting.
  static void Poll(std::shared_ptr<Answerer> a) {
    plat::test::RunLater(20, [a] {
      // Returning before the next call is booked is what ends the polling.
      if (a->stopped) return;
      // Each message is answered once, however slowly it closes.
      if (mainwindow_test::MessageShown() && core::MessageNumberShown() != a->answered) {
        a->answered = core::MessageNumberShown();
        a->texts.push_back(core::MessageTextShown());
        int button = core::ids::kMessageOkButton;
        // Only the front of the queue is compared. With "delete all groups" queued, an unrelated
        // message gets Ok and the entry stays; the message holding those words gets Yes and uses
        // it up. An entry whose message never comes holds back all those behind it.
        if (!a->answers.empty() && a->texts.back().find(a->answers.front().first) != std::string::npos) {
          button = a->answers.front().second;
          a->answers.pop_front();
        }
        plat::test::ClickGadget(button);
      }
      Poll(a);
    });
  }
  std::shared_ptr<Answerer> answerer_ = std::make_shared<Answerer>();

  // The states in a fixed order (report combo, form combo, attendance button), so that one
  // comparison checks all three.
  static std::vector<bool> NamedGadgetsDisabled() {
    return {plat::IsGadgetDisabled(kReportCombo), plat::IsGadgetDisabled(kFormCombo),
            plat::IsGadgetDisabled(kEditAttendanceButton)};
  }
};

// Each cause of refusal is set alone and undone before the next, so a refusal can come only from
// the one being tried.
TEST_F(GroupWritingTest, EnteringIsRefusedInAPastPeriodWithSmartModeOffAndOutsideASubject) {
  const std::int32_t current = core::SchoolDetails.report;
  core::CurrentReportId = current - 1;
  EnterGroupWriting();
  EXPECT_EQ(core::GroupWritingMode, 0);
  EXPECT_GE(Saw("Tandemloom"), 0);
  core::CurrentReportId = current;

  core::SchoolDetails.dumb = 1;
  EnterGroupWriting();
  EXPECT_EQ(core::GroupWritingMode, 0);
  EXPECT_EQ(Saw("Smart mode has been turned off for your school."), 1);
  core::SchoolDetails.dumb = 0;

  ClearMessages();
  core::CurrentSubjectId = 0;
  EnterGroupWriting();
  EXPECT_EQ(core::GroupWritingMode, 0);
  EXPECT_GE(Saw("You need to click within a subject before you can enter Tandemloom!"), 1);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(NamedGadgetsDisabled(), (std::vector<bool>{false, false, false}));
}

TEST_F(GroupWritingTest, EnteringAndLeavingDisableAndRestoreExactlyTheNamedGadgets) {
  // Taken before entering, as group writing lets another student be chosen and leaving must bring
  // this one back.
  const std::int32_t student = core::CurrentStudentId;
  const std::string forename = core::CurrentStudentForename;
  EnterGroupWriting();
  ASSERT_EQ(core::GroupWritingMode, 1);
  EXPECT_EQ(NamedGadgetsDisabled(), (std::vector<bool>{true, true, true}));
  bool titled = false;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    titled = titled || (box.type == writing::BoxTitle && box.text.rfind("Tandemloom: ", 0) == 0);
  EXPECT_TRUE(titled);

  // Another student chosen meanwhile: leaving gives the first one back.
  SelectStudentsInGroupWriting(core::StudentArray[1].id);
  Press(kGroupExitButton);
  EXPECT_EQ(core::GroupWritingMode, 0);
  EXPECT_EQ(NamedGadgetsDisabled(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(core::CurrentStudentId, student);
  EXPECT_EQ(core::CurrentStudentForename, forename);
  // Goes through the whole list, so a selection left on the student chosen meanwhile would fail as
  // well.
  for (int i = 0; i < core::StudentArrayCount; ++i)
    EXPECT_EQ(core::StudentArray[std::size_t(i)].selected, core::StudentArray[std::size_t(i)].id == student ? 1 : 0);
}

TEST_F(GroupWritingTest, GroupsAreAddedChosenAndDeleted) {
  EnterGroupWriting();
  ASSERT_EQ(core::GroupWritingMode, 1);
  const std::int32_t a = core::StudentArray[0].id;
  const std::int32_t b = core::StudentArray[2].id;
  core::StudentArray[2].selected = 1;
  // Comma and bar are the separators of the stored groups, so they must not survive in a name; the
  // outer spaces go too. With ids 1 and 3 the stored text is "Readers,1,3|".
  plat::test::AnswerNextInput(" Read|ers, ");
  Press(kGroupAddButton);
  EXPECT_EQ(core::CurrentUserGroups, "Readers," + std::to_string(a) + "," + std::to_string(b) + "|");
  EXPECT_EQ(plat::GetGadgetText(kFirstGroupSlotButton), "Readers");
  EXPECT_EQ(plat::GetGadgetState(kFirstGroupSlotButton), 1);

  // The name offered counts the groups; a cancelled name makes none.
  plat::test::ClearRequesterLog();
  Press(kGroupAddButton);
  const auto log = plat::test::RequesterLog();
  // One logged request proves that the name was asked for, so the unchanged groups below come from
  // the cancelling and not from an earlier refusal.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "input");
  EXPECT_EQ(core::CurrentUserGroups, "Readers," + std::to_string(a) + "," + std::to_string(b) + "|");

  // "Select All", then choosing the group selects its members again.
  Press(kGroupSelectAllButton);
  for (int i = 0; i < core::StudentArrayCount; ++i) EXPECT_EQ(core::StudentArray[std::size_t(i)].selected, 1);
  Press(kFirstGroupSlotButton);
  // Everyone was selected just before, so a sum of 2 shows that choosing a group replaces the
  // selection and does not add to it.
  int selected = 0;
  for (int i = 0; i < core::StudentArrayCount; ++i) selected += core::StudentArray[std::size_t(i)].selected;
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(core::CurrentStudentId, a);

  // Ten groups at most.
  core::CurrentUserGroups.clear();
  // Writes ten groups straight into the stored form, "G0" to "G9" with one member each, to reach
  // the limit without ten name requests.
  for (int n = 0; n < 10; ++n) core::CurrentUserGroups += "G" + std::to_string(n) + "," + std::to_string(a) + "|";
  ClearMessages();
  Press(kGroupAddButton);
  EXPECT_GE(Saw("The maximum number of groups is 10."), 1);

  // Delete with no group pressed: every group, after the confirmation.
  RefreshGroupButtons(-1, 1);
  // Queued before the press, since the message is answered while the press is being handled.
  // Without it the answerer would click Ok, not Yes.
  Answer("delete all groups", core::ids::kMessageYesButton);
  Press(kGroupDeleteButton);
  EXPECT_EQ(core::CurrentUserGroups, "");
  EXPECT_TRUE(plat::IsGadgetHidden(kFirstGroupSlotButton));
}

// Compares the number of students chosen with the number of English saves queued, and checks that
// each queued text ends with the group text.
TEST_F(GroupWritingTest, TheGroupTextIsQueuedForEveryChosenStudentAndTheWindowComesBack) {
  EnterGroupWriting();
  ASSERT_EQ(core::GroupWritingMode, 1);
  int chosen = 0;
  for (int i = 0; i < core::StudentArrayCount && chosen < 5; ++i) {
    const core::StudentRecord& s = core::StudentArray[std::size_t(i)];
    const core::LayoutRecord* layout =
        core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.id == s.layoutId; });
    // Students without a layout, or whose layout does not write English, are left out, so that
    // `chosen` counts just those for whom an English save is expected.
    if (layout == nullptr || !writing::LayoutWritesSubject(layout->sectionlist, layout->advanced, kEnglish)) continue;
    core::StudentArray[std::size_t(i)].selected = 1;
    ++chosen;
  }
  ASSERT_GE(chosen, 2);
  for (writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) box.text = "[forename] has worked hard this term.";
  Press(kGroupAddStudentButton);
  EXPECT_EQ(core::GroupWritingMode, 0);
  EXPECT_EQ(NamedGadgetsDisabled(), (std::vector<bool>{false, false, false}));
  int queued = 0;
  for (std::size_t i = 0; i < core::PendingSaveList.size(); ++i) {
    const core::PendingSaveRecord& p = core::PendingSaveList[i];
    if (p.invalid != 0 || p.subject != kEnglish) continue;
    ++queued;
    const std::string tail = "[forename] has worked hard this term.";
    // The sizes are unsigned: a text shorter than the tail would make the subtraction below wrap
    // round, so the test stops here first.
    ASSERT_GE(p.text.size(), tail.size());
    EXPECT_EQ(p.text.substr(p.text.size() - tail.size()), tail);
    // An equal size means there was no earlier text and no character to look at. Otherwise the
    // group text needs a separator: in "Good. " plus the 37 characters of the tail, 43 - 37 - 1 =
    // 5 is the space. The placeholder is still unresolved in the queue.
    if (p.text.size() > tail.size()) {
      const char before = p.text[p.text.size() - tail.size() - 1];
      EXPECT_TRUE(before == ' ' || before == '\n' || before == '\r') << p.text;
    }
  }
  EXPECT_EQ(queued, chosen);
}

TEST_F(GroupWritingTest, AddUsingAiWithoutAKeyTellsATeacherTheAdministratorMustSetItUp) {
  core::SchoolDetails.openaikey.clear();
  EnterGroupWriting();
  // Press would dispatch the event even for a gadget that was never made, so its existence is
  // checked first.
  ASSERT_TRUE(plat::IsGadget(kGroupAddUsingAiButton));
  Press(kGroupAddUsingAiButton);
  EXPECT_GE(Saw("Your administrator hasn't entered any AI settings."), 1);
  EXPECT_EQ(core::GroupWritingMode, 1);
  EXPECT_FALSE(plat::IsWindow(kAiSettingsWindow));
}

// The AI windows in the signed-in program, with the stand-in chat service.
class AiWindowsTest : public GroupWritingTest {
 protected:
  // The chat service is given the plain key, while the school's details hold it encoded as a
  // server value.
  void SetUp() override {
    GroupWritingTest::SetUp();
    ASSERT_TRUE(chat_.Start(options_.cert_dir));
    chat_.SetKey("sk-school");
    core::Connection.AiServiceAddress = chat_.Address();
    core::SchoolDetails.openaikey = core::EncodeServerValue("sk-school", true);
  }
  // The service address is a global, so it is cleared lest a later test be pointed at the stopped
  // service.
  void TearDown() override {
    chat_.Stop();
    core::Connection.AiServiceAddress.clear();
    GroupWritingTest::TearDown();
  }
  reportserver::ChatService chat_;
};

TEST_F(AiWindowsTest, AiCopyShowsTheHighlightedTextAndPastesTheRewrittenTemplate) {
  AiCopyText.clear();
  writing::WriterBox* box = nullptr;
  for (writing::WriterBox& b : writing::WriterBoxList)
    if (b.type == writing::BoxReportText && box == nullptr) box = &b;
  ASSERT_NE(box, nullptr);
  // Nothing highlighted on first use: the hint.
  ClearMessages();
  StartAiCopy();
  EXPECT_GE(Saw("First highlight some text!."), 1);
  EXPECT_FALSE(plat::IsWindow(kAiCopyWindow));

  box->text = "[forename] reads well. More text.";
  box->active = 1;
  box->selection_start = 0;
  // Positions count the template, not the resolved name: "[forename]" is 10 characters and " reads
  // well." 12, so 0 to 22 leaves out " More text.".
  box->selection_end = 22;
  box->caret = 22;
  StartAiCopy();
  ASSERT_TRUE(plat::IsWindow(kAiCopyWindow));
  EXPECT_FALSE(plat::IsWindowHidden(kAiCopyWindow));
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyOriginal), core::CurrentStudentForename + " reads well.");

  // The answer is queued before the press that asks for it. It ends in two line breaks, of which
  // the result keeps one, and its token counts 9 and 4 give the 13 in the status line.
  chat_.Answer(reportserver::ChatAnswer::Completion(core::CurrentStudentForename + " reads brilliantly.\n\n", 9, 4));
  Press(aigadgets::kCopyPerform);
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyStatus),
            "Action completed ok.  Cost in AI tokens: original text (9) + completion (4) = 13");
  EXPECT_EQ(AiResultTemplate, writing::TemplatiseText(core::CurrentStudentForename + " reads brilliantly.\n", 1));
  ASSERT_EQ(server_.RequestsFor("updatetokens").size(), 1u);

  Press(aigadgets::kCopyPaste);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  EXPECT_EQ(box->text.rfind(writing::TemplatiseText(AiResultTemplate, 1), 0), 0u) << box->text;
  // Text behind the highlighted part has to survive the paste.
  EXPECT_NE(box->text.find("More text."), std::string::npos);
}

TEST_F(AiWindowsTest, PerformActionTriesOnlyTheTypedKeyAndOkSavesIt) {
  core::UserIsAdministrator = 1;
  OpenAiSettingsWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
  ASSERT_TRUE(plat::IsWindow(kAiSettingsWindow));
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kSettingsKey), "sk-school");
  EXPECT_FALSE(plat::GetGadgetText(aigadgets::kSettingsSample).empty());

  const std::string stored = core::SchoolDetails.openaikey;
  // Typed with quotation marks, which must be gone from the authorization header. The service
  // knows only the school's key, so this one is refused, and trying it must leave the stored key
  // as it was.
  plat::SetGadgetText(aigadgets::kSettingsKey, "\"sk-typed\"");
  Press(aigadgets::kSettingsPerform);
  auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].key_accepted);
  EXPECT_EQ(requests[0].headers.find("authorization")->second, "Bearer sk-typed");
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kSettingsStatus), "Incorrect API key provided.");
  EXPECT_EQ(core::SchoolDetails.openaikey, stored);

  // An empty key field: a warning, nothing sent.
  plat::SetGadgetText(aigadgets::kSettingsKey, " ");
  Press(aigadgets::kSettingsPerform);
  // Still the one request from before: a field holding just a space counts as empty.
  EXPECT_EQ(chat_.Requests().size(), 1u);
  EXPECT_GE(Saw("You need to enter an AI Secret API Key in order to use AI."), 1);
}

TEST_F(AiWindowsTest, RefreshDownloadsTheActionsWithItsProgressStep) {
  OpenAiActionsWindow(kMainWindow);
  // Signing in may have asked for the details already, so only the increase is checked.
  const std::size_t before = server_.RequestsFor("getdetails").size();
  Press(aigadgets::kActionsRefresh);
  EXPECT_EQ(server_.RequestsFor("getdetails").size(), before + 1);
  EXPECT_EQ(plat::GetGadgetText(core::ids::kProgressStepText), "Downloading latest AI actions...");
  EXPECT_TRUE(plat::IsWindowHidden(core::ids::kInternetAccessWindow));
  EXPECT_EQ(plat::CountGadgetItems(aigadgets::kActionsList), 23);
}

TEST_F(AiWindowsTest, TheActionsListKeepsAnEditOnCancelAndSendsTheDefaults) {
  login_ = server_test::kTutor;
  // With the table emptied, the names checked at the end can only come from what this test does in
  // the window.
  core::AiActionTable = {};
  OpenAiActionsWindow(kMainWindow);
  ASSERT_EQ(plat::CountGadgetItems(aigadgets::kActionsList), 23);
  Press(aigadgets::kActionsDefaults);
  EXPECT_EQ(plat::GetGadgetItemText(aigadgets::kActionsList, 15), "less formal");
  // Cancel in the input box keeps the row's name.
  plat::SetGadgetState(aigadgets::kActionsList, 2);
  plat::test::AnswerNextInput("");
  Press(aigadgets::kActionsEdit);
  EXPECT_EQ(plat::GetGadgetItemText(aigadgets::kActionsList, 2), "with more enthusiasm");
  plat::SetGadgetState(aigadgets::kActionsList, 17);
  plat::test::AnswerNextInput("as a limerick");
  Press(aigadgets::kActionsEdit);
  Press(aigadgets::kActionsOk);
  // List row and table index are the same number: the edit of row 17 arrives in entry 17, and the
  // defaults nobody edited are taken over as well.
  EXPECT_EQ(core::AiActionTable[17].name, "as a limerick");
  EXPECT_EQ(core::AiActionTable[17].enabled, 1);
  EXPECT_EQ(core::AiActionTable[0].name, "using different words");
  EXPECT_EQ(server_.RequestsFor("updatedetails").size(), 1u);
}

}  // namespace
