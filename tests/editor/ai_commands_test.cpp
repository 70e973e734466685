// The AI commands in the signed-in program, driven by mouse and keys: the
// margin's AI menu of a report text (rewrite items 557 on, writing items 580
// on), AI Copy from the editor's toolbar, and group writing's "Add using AI",
// against the stand-in chat service that logs every request, and the local
// report server. What each request holds, that the key goes nowhere but the
// Authorization header to the configured service, that it stays out of the
// teacher's files, and what a past report period does with these commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/builtin_tables.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "editor/ai_windows.h"
#include "editor/editor_driving.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "support/chat_service.h"
#include "support/protocol_values.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"
#include "support/seed_school_ids.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using mainwindow_test::ChooseStudent;
using mainwindow_test::DispatchWaitingEvents;
using mainwindow_test::ReportBoxOf;
using mainwindow_test::RunTimers;
using reportserver::ChatAnswer;
using reportserver::ChatRequest;

constexpr const char* kKey = "sk-brookfield-7f3a9c";
constexpr const char* kOrganisation = "org-brookfield";
using seed::kAmelia;
using seed::kOliver;
using seed::kEnglish;
using seed::kFrench;
constexpr const char* kOliversEnglish = "[forename] needs to read more often at home.";

class AiCommandsTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    ASSERT_TRUE(chat_.Start(options_.cert_dir));
    chat_.SetKey(kKey);
    core::Connection.AiServiceAddress = chat_.Address();
    // The administrator has entered the school's AI settings (and turned
    // assessment tracking off, so that the margin shows its buttons); the
    // teacher starts the program.
    ASSERT_TRUE(server_.EditDetails(
        {{"variables", {{"openaikey", kKey}, {"openaiorg", kOrganisation}, {"assessment", "0"}}}}));
    StartOfRun();
    LogInAs(login_, password_);
    for (int menu : {kEditorPopupMenu, kAiActionsMenu})
      if (plat::IsMenu(menu)) plat::FreeMenu(menu);
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    layouts::WaitForDrawingThreads();
    for (int menu : {kEditorPopupMenu, kAiActionsMenu})
      if (plat::IsMenu(menu)) plat::FreeMenu(menu);
    chat_.Stop();
    core::Connection.AiServiceAddress.clear();
    core::GroupWritingMode = 0;
    core::PendingSaveList.Clear();
    SignedInTest::TearDown();
  }

  // The main window up, its messages answered, a student's report drawn.
  void StartWith(std::int32_t student) {
    Start();
    messages_.Start();
    ChooseStudent(student);
  }

  // The margin's AI button of a subject's report text.
  static void ClickAiButton(std::int32_t subject) {
    writing::WriterBox* box = ReportBoxOf(subject);
    ASSERT_NE(box, nullptr);
    const auto [x, y] = mainwindow_test::AiButtonOf(*box);
    mainwindow_test::ClickBoxAt(*box, x, y);
  }
  static void ChooseAiItem(int item) {
    ASSERT_TRUE(plat::test::ChooseMenuItem(kAiActionsMenu, item, kMainWindow));
    DispatchWaitingEvents();
  }

  // A click on a button of the report editor's toolbar.
  static bool ClickEditorToolbarButton(std::string_view name) {
    for (const ToolbarButton& b : EditorToolbarButtons.buttons) {
      if (b.name != name) continue;
      const int x = (b.left + b.right) / 2;
      using plat::test::MouseAction;
      plat::test::CanvasMouse(kEditorToolbar, MouseAction::kMove, x, 10);
      plat::test::CanvasMouse(kEditorToolbar, MouseAction::kLeftDown, x, 10);
      plat::test::CanvasMouse(kEditorToolbar, MouseAction::kLeftUp, x, 10);
      DispatchWaitingEvents();
      DispatchWaitingEvents();  // the menu event the button posted
      return true;
    }
    return false;
  }
  static bool ToolbarButtonGreyed(std::string_view name) {
    for (const ToolbarButton& b : EditorToolbarButtons.buttons)
      if (b.name == name) return b.greyed != 0;
    ADD_FAILURE() << "no toolbar button " << name;
    return false;
  }

  // A click after a box's text, or into the box where it has none.
  static void ClickIntoText(writing::WriterBox& box) {
    if (box.text.empty()) mainwindow_test::ClickBoxAt(box, writing::PageWidth / 2, box.height / 2);
    else mainwindow_test::ClickAfterText(box);
  }

  static void PressGadget(int gadget) {
    ASSERT_TRUE(plat::test::ClickGadget(gadget));
    DispatchWaitingEvents();
  }

  // The request body the service is to receive for a prompt.
  static nlohmann::ordered_json ExpectedBody(const std::string& systemMessage) {
    return nlohmann::ordered_json{
        {"model", "gpt-4"},
        {"messages", {{{"role", "system"}, {"content", systemMessage}}, {{"role", "user"}, {"content", ""}}}},
        {"max_tokens", 500},
        {"temperature", 0.6999999881},
        {"top_p", 1},
        {"frequency_penalty", 0},
        {"presence_penalty", 0}};
  }

  // The key in every form it has: as typed, as the school details hold it,
  // as the server sends it.
  static std::vector<std::string> KeyForms() {
    return {kKey, core::EncodeServerValue(kKey), core::EncodeServerValue(core::EncodeServerValue(kKey))};
  }
  static bool HoldsKey(std::string_view text) {
    for (const std::string& form : KeyForms())
      if (text.find(form) != std::string_view::npos) return true;
    return false;
  }

  // Every request reached the service's chat-completions path on its own
  // host with the key in the Authorization header and nowhere else; no
  // request to the report server carries it.
  void ExpectKeyOnlyInAuthorization(const std::vector<ChatRequest>& requests) const {
    for (const ChatRequest& r : requests) {
      EXPECT_EQ(r.method, "POST");
      EXPECT_EQ(r.path, "/v1/chat/completions");
      EXPECT_TRUE(r.key_accepted);
      for (const auto& [name, value] : r.headers) {
        if (name == "authorization") EXPECT_EQ(value, std::string("Bearer ") + kKey);
        else EXPECT_FALSE(HoldsKey(value)) << name;
        if (name == "host") EXPECT_EQ(value, chat_.Address());
        if (name == "openai-organization") EXPECT_EQ(value, kOrganisation);
      }
      EXPECT_EQ(r.headers.count("authorization"), 1u);
      EXPECT_EQ(r.headers.count("openai-organization"), 1u);
      EXPECT_FALSE(HoldsKey(r.raw_body));
    }
    for (const auto& request : server_.Requests()) {
      EXPECT_FALSE(HoldsKey(request.raw_body)) << request.command;
      for (const auto& [name, value] : request.headers) EXPECT_FALSE(HoldsKey(value)) << request.command << " " << name;
    }
  }

  static std::string Lower(std::string_view text) { return core::ToLowerText(text); }

  // The names (in lower case) that stand as words of a text, in any case,
  // alone or possessive.
  static std::vector<std::string> NamesIn(const std::string& said, const std::vector<std::string>& names) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : core::ToLowerText(said) + " ") {
      if (std::isalpha(static_cast<unsigned char>(c)) != 0 || (c & 0x80) != 0 || c == '\'') {
        word += c;
      } else if (!word.empty()) {
        while (!word.empty() && word.back() == '\'') word.pop_back();
        if (word.ends_with("'s")) word.resize(word.size() - 2);
        words.push_back(word);
        word.clear();
      }
    }
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (std::find(words.begin(), words.end(), name) != words.end()) found.push_back(name);
    return found;
  }

  // Amelia's report open, the start of her English highlighted and taken
  // into Tandemloom, the sentence ended by typing, and girls, a boy and a
  // non-binary pupil of the form chosen for the group (chosen_, Amelia first).
  void StartGroupTextForAmeliaAndThreeOthers() {
    StartWith(kAmelia);
    writing::WriterBox* english = ReportBoxOf(kEnglish);
    ASSERT_NE(english, nullptr);
    ASSERT_EQ(english->text.rfind(kHighlighted, 0), 0u) << english->text;
    mainwindow_test::DragOverText(*english, 0, static_cast<std::int32_t>(std::string_view(kHighlighted).size()));
    plat::PostMenuEvent(kMainWindow, kMenuGroupWriting);
    DispatchWaitingEvents();
    ASSERT_EQ(core::GroupWritingMode, 1);
    RunTimers();
    writing::WriterBox* group = nullptr;
    for (writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText) group = &box;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->text, kHighlighted);
    mainwindow_test::ClickAfterText(*group);
    ASSERT_TRUE(plat::test::TypeText(group->canvas, " at home."));
    DispatchWaitingEvents();
    ASSERT_EQ(group->text, std::string(kHighlighted) + " at home.");
    chosen_ = {kAmelia};
    for (int i = 0; i < core::StudentArrayCount && chosen_.size() < 4; ++i) {
      const core::StudentRecord& s = core::StudentArray[std::size_t(i)];
      if (s.id == kAmelia) continue;
      mainwindow_test::ClickStudentRow(i);
      chosen_.push_back(s.id);
    }
    std::vector<std::int32_t> genders;
    for (std::int32_t id : chosen_)
      genders.push_back(core::StudentArray[std::size_t(mainwindow_test::StudentRow(id))].gender);
    for (std::int32_t gender : {core::GenderBoy, core::GenderGirl, 2})
      EXPECT_GT(std::count(genders.begin(), genders.end(), gender), 0) << gender;
  }

  // The start of the shown pupil's English ("[forename]" and the next word)
  // highlighted by a drag, and AI Copy opened on it from the editor's toolbar.
  void OpenAiCopyOnTheStartOfEnglish() {
    writing::WriterBox* english = ReportBoxOf(kEnglish);
    ASSERT_NE(english, nullptr);
    RunTimers();
    ASSERT_EQ(english->text.rfind("[forename] ", 0), 0u) << english->text;
    mainwindow_test::DragOverText(*english, 0, 16);
    ASSERT_TRUE(ClickEditorToolbarButton("AI"));
    ASSERT_TRUE(plat::IsWindow(kAiCopyWindow));
    ASSERT_FALSE(plat::IsWindowHidden(kAiCopyWindow));
  }

  // The English text queued for a pupil.
  static const core::PendingSaveRecord* QueuedEnglish(std::int32_t id) {
    return core::PendingSaveList.FindKeep([id](const core::PendingSaveRecord& p) {
      return p.student == id && p.subject == kEnglish && p.invalid == 0;
    });
  }

  static constexpr const char* kHighlighted =
      "[forename] reads widely and writes with flair. [He/She] should keep drafting";
  std::vector<std::int32_t> chosen_;

  reportserver::ChatService chat_;
  mainwindow_test::Messages messages_;
};

TEST_F(AiCommandsTest, EachEditorCommandSendsItsPromptAndTheKeyOnlyInTheAuthorizationHeader) {
  StartWith(kOliver);
  const std::string action6 = Lower(core::AiActionTable[6].name);
  const std::string word0 = Lower(core::NextStepsSeedTable[0].word);
  const std::string word3 = Lower(core::NextStepsSeedTable[3].word);
  ASSERT_EQ(core::AiActionTable[6].enabled, 1);

  struct Case {
    const char* what;
    std::int32_t subject;  // the report text whose margin button opens the menu
    int item;
    std::string systemMessage;
  };
  const std::string about = "Write a paragraph, as if written by a primary school teacher, about a boy called Alex who is '";
  const Case cases[] = {
      {"rewrite, first action", kEnglish, kMenuFirstAiAction,
       "Using easy to understand words, rewrite the text below using different words\n"
       "Alex needs to read more often at home."},
      {"rewrite, seventh action", kEnglish, kMenuFirstAiAction + 6,
       "Using easy to understand words, rewrite the text below " + action6 + "\nAlex needs to read more often at home."},
      {"write, first word", kFrench, kMenuFirstNextSteps, about + word0 + "' at the French subject."},
      {"write, fourth word", kFrench, kMenuFirstNextSteps + 3, about + word3 + "' at the French subject."},
  };
  for (const Case& c : cases) {
    chat_.ClearRequests();
    messages_.texts.clear();
    // An empty answer leaves the text as it was for the next case.
    chat_.Answer(ChatAnswer::Completion(""));
    ClickAiButton(c.subject);
    ChooseAiItem(c.item);
    const auto requests = chat_.Requests();
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].body, ExpectedBody(c.systemMessage)) << c.what << "\n" << requests[0].raw_body;
    ExpectKeyOnlyInAuthorization(requests);
    EXPECT_TRUE(messages_.Saw("Action completed ok.  Cost in AI tokens: original text (7) + completion (3) = 10"))
        << c.what;
  }
  EXPECT_EQ(server_.RequestsFor("updatetokens").size(), std::size(cases));
  // An answer goes in as a template.
  chat_.Answer(ChatAnswer::Completion("Oliver is to read at home.\n\n"));
  ClickAiButton(kEnglish);
  ChooseAiItem(kMenuFirstAiAction);
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, std::string(kOliversEnglish) + "[He/She] is to read at home.  ");

  // AI Copy: the words highlighted by a drag, the window's action, Perform
  // and Paste.
  chat_.ClearRequests();
  writing::WriterBox* english = ReportBoxOf(kEnglish);
  RunTimers();
  mainwindow_test::DragOverText(*english, 0, 24);  // "[forename] needs to read", shown "Oliver needs to read"
  ASSERT_TRUE(ClickEditorToolbarButton("AI"));
  ASSERT_TRUE(plat::IsWindow(kAiCopyWindow));
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyOriginal), "Oliver needs to read");
  ASSERT_TRUE(plat::test::ClickGadgetItem(aigadgets::kCopyAction, 6));
  chat_.Answer(ChatAnswer::Completion("Ollie should read more.", 5, 2));
  PressGadget(aigadgets::kCopyPerform);
  auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, ExpectedBody("rewrite the text below " + action6 + "\nAlex needs to read"));
  ExpectKeyOnlyInAuthorization(requests);
  PressGadget(aigadgets::kCopyPaste);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  EXPECT_NE(ReportBoxOf(kEnglish)->text.find("[He/She] should read more."), std::string::npos)
      << ReportBoxOf(kEnglish)->text;
}

// After typing over a selection the margin's rewrite sends the text as it
// stands. What the rewrite read is not a selection: Bold afterwards finds
// nothing selected and leaves the text as it is.
TEST_F(AiCommandsTest, ARewriteAfterTypingOverASelectionSendsTheTextAsItStands) {
  StartWith(kOliver);
  writing::WriterBox* english = ReportBoxOf(kEnglish);
  ASSERT_NE(english, nullptr);
  RunTimers();
  mainwindow_test::DragOverText(*english, 11, 24);  // "needs to read"
  ASSERT_TRUE(plat::test::TypeText(english->canvas, "reads"));
  DispatchWaitingEvents();
  ASSERT_EQ(english->text, "[forename] reads more often at home.");
  chat_.ClearRequests();
  chat_.Answer(ChatAnswer::Completion(""));
  ClickAiButton(kEnglish);
  ChooseAiItem(kMenuFirstAiAction);
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, ExpectedBody("Using easy to understand words, rewrite the text below using different "
                                           "words\nAlex reads more often at home."))
      << requests[0].raw_body;
  RunTimers();
  ASSERT_TRUE(ClickEditorToolbarButton("Bold"));
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, "[forename] reads more often at home.");
}

TEST_F(AiCommandsTest, GroupWritingSendsNoStudentsNameGenderOrRecord) {
  ASSERT_NO_FATAL_FAILURE(StartGroupTextForAmeliaAndThreeOthers());
  const std::vector<std::int32_t>& chosen = chosen_;
  chat_.SetDefaultContent("Alex reads a lot and writes well. He should draft at home.");
  PressGadget(kGroupAddUsingAiButton);
  EXPECT_EQ(core::GroupWritingMode, 0);
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), chosen.size());
  // One prompt for all: the group text as it reads for the stand-in pupil.
  const std::string prompt =
      "rewrite the text below with different text that has the same meaning whilst using easy to understand words\n"
      "Alex reads widely and writes with flair. Alex should keep drafting at home.";
  for (const ChatRequest& r : requests) {
    EXPECT_EQ(r.body, ExpectedBody(prompt)) << r.raw_body;
    for (const core::StudentRecord& s : core::StudentList) {
      for (const std::string& name : {s.forename, s.knownas, s.surname}) {
        if (!name.empty()) EXPECT_EQ(r.raw_body.find(name), std::string::npos) << name;
      }
      if (!s.upn.empty()) EXPECT_EQ(r.raw_body.find(s.upn), std::string::npos) << s.upn;
    }
  }
  ExpectKeyOnlyInAuthorization(requests);

  // Each chosen pupil's English gets the answer as a template, which reads
  // with the pupil's own name and pronouns.
  for (std::int32_t id : chosen) {
    const core::PendingSaveRecord* entry = QueuedEnglish(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_NE(entry->text.find("[He/She] reads a lot and writes well.  [He/She] should draft at home."), std::string::npos)
        << entry->text;
    EXPECT_EQ(entry->text.find("Alex"), std::string::npos) << entry->text;
  }
  EXPECT_TRUE(messages_.Saw("Action completed ok.  Cost in AI tokens: original text (28) + completion (12) = 40"));
}

// The group box names the current pupil and a chosen one in small letters
// as well as written as names, possessive too: no name of a chosen pupil,
// in any case, reaches the service (its request log is the witness) or any
// pupil's report; each report gets the name placeholders.
TEST_F(AiCommandsTest, GroupWritingSendsNoChosenPupilsNameInAnyCase) {
  ASSERT_NO_FATAL_FAILURE(StartGroupTextForAmeliaAndThreeOthers());
  const core::StudentRecord& other = core::StudentArray[std::size_t(mainwindow_test::StudentRow(chosen_.back()))];
  writing::WriterBox* group = nullptr;
  for (writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) group = &box;
  ASSERT_NE(group, nullptr);
  mainwindow_test::ClickAfterText(*group);
  ASSERT_TRUE(plat::test::TypeText(group->canvas, " amelia read her poem. Amelia's story was good. " +
                                                      core::ToLowerText(other.forename) + " and " +
                                                      core::ToUpperText(other.surname) + " helped."));
  DispatchWaitingEvents();
  PressGadget(kGroupAddUsingAiButton);
  EXPECT_EQ(core::GroupWritingMode, 0);
  // The names that stand as words of a text, in any case.
  std::vector<std::string> names;
  for (std::int32_t id : chosen_) {
    const core::StudentRecord& s = core::StudentArray[std::size_t(mainwindow_test::StudentRow(id))];
    for (const std::string& name : {s.forename, s.knownas, s.surname})
      if (!name.empty()) names.push_back(core::ToLowerText(name));
  }
  const auto namesIn = [&](const std::string& said) { return NamesIn(said, names); };
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), chosen_.size());
  for (const ChatRequest& r : requests) {
    EXPECT_EQ(namesIn(r.raw_body), std::vector<std::string>{}) << r.raw_body;
    EXPECT_NE(r.raw_body.find("Alex read "), std::string::npos) << r.raw_body;
  }
  for (std::int32_t id : chosen_) {
    const core::PendingSaveRecord* entry = QueuedEnglish(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(namesIn(entry->text), std::vector<std::string>{}) << entry->text;
  }
}

TEST_F(AiCommandsTest, GroupWritingTurnsEveryFormOfTheMadeUpPupilBackIntoEachPupilsOwn) {
  ASSERT_NO_FATAL_FAILURE(StartGroupTextForAmeliaAndThreeOthers());
  // The service answers about the made-up pupil with possessives in each
  // form and case, and the surname's.
  chat_.SetDefaultContent("Alex's story was good. ALEX'S drafts and Alex' notes show care; Taylor's class enjoyed "
                          "Alex Taylor\xE2\x80\x99s poem.");
  PressGadget(kGroupAddUsingAiButton);
  ASSERT_EQ(core::GroupWritingMode, 0);
  ASSERT_EQ(chat_.Requests().size(), chosen_.size());
  const std::string added = "[His/Her] story was good.  [His/Her] drafts and [his/her] notes show care; "
                            "[surname]'s class enjoyed [*He/She] [surname]\xE2\x80\x99s poem.  ";
  for (std::int32_t id : chosen_) {
    const core::PendingSaveRecord* entry = QueuedEnglish(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_TRUE(entry->text.ends_with(added)) << entry->text;
  }

  // What the server stores after Save holds no word of the made-up pupil,
  // and each pupil's report names that pupil.
  server_.ClearRequests();
  plat::PostMenuEvent(kMainWindow, kMenuSave, 0, 0);
  DispatchWaitingEvents();
  std::vector<std::string> saved;
  for (const auto& request : server_.RequestsFor("saveparagraph")) {
    if (request.body.value("subject", "") != std::to_string(kEnglish)) continue;
    const std::string text = reportserver::DecodeServerValue(request.body.value("body", "")).value_or("");
    saved.push_back(request.body.value("student", ""));
    const std::int32_t id = std::atoi(saved.back().c_str());
    const std::string shown = writing::ReadAsInReportBox(text, writing::PupilWordsById(id), false, true, false);
    for (const char* word : {"alex", "taylor"}) EXPECT_EQ(Lower(shown).find(word), std::string::npos) << shown;
    const writing::PupilWords pupil = writing::PupilWordsById(id);
    EXPECT_NE(shown.find(pupil.surname + "'s class enjoyed " + pupil.knownAs + " " + pupil.surname + "\xE2\x80\x99s poem."),
              std::string::npos)
        << shown;
  }
  std::vector<std::string> wanted;
  for (std::int32_t id : chosen_) wanted.push_back(std::to_string(id));
  std::sort(saved.begin(), saved.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(saved, wanted);
}

// AI Copy's window works for the pupil it was opened on: choosing another
// pupil closes it, a click on Perform action or Paste that comes after that
// choice does nothing, and an opening with nothing highlighted offers no
// other pupil's text. The server's stored texts and the service's log are
// the witnesses.
TEST_F(AiCommandsTest, AiCopyBelongsToThePupilItWasOpenedOn) {
  StartWith(kAmelia);
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyOriginal), "Amelia reads");

  // Oliver chosen while the window is open: the teacher clicks into his
  // English and tries Perform action and Paste.
  ChooseStudent(kOliver);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  writing::WriterBox* oliversEnglish = ReportBoxOf(kEnglish);
  ASSERT_NE(oliversEnglish, nullptr);
  mainwindow_test::ClickAfterText(*oliversEnglish);
  const std::string oliversText = oliversEnglish->text;
  if (plat::test::ClickGadget(aigadgets::kCopyPerform)) DispatchWaitingEvents();
  if (plat::test::ClickGadget(aigadgets::kCopyPaste)) DispatchWaitingEvents();
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, oliversText);

  // AI with nothing of Oliver's highlighted: the hint, not Amelia's text.
  messages_.texts.clear();
  ASSERT_TRUE(ClickEditorToolbarButton("AI"));
  plat::test::Pump(100);
  DispatchWaitingEvents();
  EXPECT_TRUE(messages_.Saw("First highlight some text!.")) << testing::PrintToString(messages_.texts);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));

  // Opened on Amelia again; a click on Oliver's row and then at once on
  // Perform action and Paste, all taken together.
  ChooseStudent(kAmelia);
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  using plat::test::MouseAction;
  const int oliverRow = mainwindow_test::StudentRow(kOliver);
  for (MouseAction action : {MouseAction::kMove, MouseAction::kLeftDown, MouseAction::kLeftUp})
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, action, 60, mainwindow_test::StudentRowY(oliverRow)));
  ASSERT_TRUE(plat::test::ClickGadget(aigadgets::kCopyPerform));
  ASSERT_TRUE(plat::test::ClickGadget(aigadgets::kCopyPaste));
  DispatchWaitingEvents();
  RunTimers();
  ASSERT_EQ(core::CurrentStudentId, kOliver);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  EXPECT_TRUE(chat_.Requests().empty());
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, oliversText);

  // On Oliver's own text the window works for him.
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyOriginal).rfind("Oliver ", 0), 0u);
  PressGadget(aigadgets::kCopyPerform);
  PressGadget(aigadgets::kCopyPaste);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  ASSERT_EQ(chat_.Requests().size(), 1u);
  EXPECT_EQ(chat_.Requests()[0].SystemMessage().find("Amelia"), std::string::npos);

  // What the server stores: Oliver's English names no one else, Amelia's is
  // as it was.
  server_.ClearRequests();
  plat::PostMenuEvent(kMainWindow, kMenuSave, 0, 0);
  DispatchWaitingEvents();
  for (const auto& request : server_.RequestsFor("saveparagraph")) {
    const std::string text = reportserver::DecodeServerValue(request.body.value("body", "")).value_or("");
    EXPECT_EQ(request.body.value("student", ""), std::to_string(kOliver)) << text;
    EXPECT_EQ(text.find("Amelia"), std::string::npos) << text;
    EXPECT_NE(text.find("AI: [He/She]"), std::string::npos) << text;
  }
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
}

// AI Copy shows the pupil's own names and sends the made-up pupil's: her
// forename, known-as name and surname, written as names alone, possessive
// and in quotes, reach the service (its request log is the witness) as the
// made-up pupil's, the same word written in small letters as the word; the
// answer about the made-up pupil goes into her report as her own.
TEST_F(AiCommandsTest, AiCopySendsTheMadeUpPupilInPlaceOfTheRealOne) {
  struct Case {
    std::int32_t pupil;
    std::string typed;  // after her English
    std::string sent;   // the part of the request the typed words became (the drag stops before the last ".")
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {kOliver, " Ollie Nwosu's poem won. His teacher wrote \"Well done, Oliver\" on it.",
       "Alex Taylor's poem won. His teacher wrote \"Well done, Alex\" on it", {"oliver", "ollie", "nwosu"}},
      {8, " Grace moves with grace and said grace before lunch.",
       "Alex moves with grace and said grace before lunch", {}},
  };
  StartWith(kOliver);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    chat_.ClearRequests();
    ChooseStudent(c.pupil);
    writing::WriterBox* english = ReportBoxOf(kEnglish);
    ASSERT_NE(english, nullptr);
    RunTimers();
    ClickIntoText(*english);
    ASSERT_TRUE(plat::test::TypeText(english->canvas, c.typed));
    DispatchWaitingEvents();
    RunTimers();
    mainwindow_test::DragOverText(*english, 0, static_cast<std::int32_t>(core::ToUtf32(english->text).size()) - 1);
    ASSERT_TRUE(ClickEditorToolbarButton("AI"));
    ASSERT_FALSE(plat::IsWindowHidden(kAiCopyWindow));
    const std::string original = plat::GetGadgetText(aigadgets::kCopyOriginal);
    chat_.Answer(ChatAnswer::Completion("Alex Taylor's poem won, and Alex's teacher praised Alex."));
    PressGadget(aigadgets::kCopyPerform);
    const auto requests = chat_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string said = requests[0].SystemMessage();
    EXPECT_EQ(NamesIn(said, c.names), std::vector<std::string>{}) << said;
    EXPECT_NE(said.find(c.sent), std::string::npos) << said;
    if (!c.names.empty()) EXPECT_FALSE(NamesIn(original, c.names).empty()) << original;
    PressGadget(aigadgets::kCopyPaste);
    const std::string text = ReportBoxOf(kEnglish)->text;
    EXPECT_EQ(NamesIn(text, {"alex", "taylor"}), std::vector<std::string>{}) << text;
    EXPECT_NE(text.find("[surname]"), std::string::npos) << text;
  }
}

// Paste from Word takes a pupil's name only where it is written as a name:
// the same word in small letters stays the word; her names become the
// placeholders her report fills in.
TEST_F(AiCommandsTest, PasteFromWordTakesTheNameOnlyWhereWrittenAsOne) {
  StartWith(8);  // Grace
  writing::WriterBox* english = ReportBoxOf(kEnglish);
  ASSERT_NE(english, nullptr);
  RunTimers();
  ClickIntoText(*english);
  const std::string before = english->text;
  plat::SetClipboardText("Grace moves with grace and poise.  Grace's poem was said like grace before lunch.");
  plat::PostMenuEvent(kMainWindow, kMenuPasteFromWord);
  DispatchWaitingEvents();
  const std::string text = ReportBoxOf(kEnglish)->text;
  ASSERT_EQ(text.rfind(before, 0), 0u) << text;
  const std::string pasted = text.substr(before.size());
  EXPECT_EQ(pasted.find("Grace"), std::string::npos) << pasted;
  EXPECT_NE(pasted.find("[He/She] moves with grace and poise."), std::string::npos) << pasted;
  EXPECT_NE(pasted.find("[His/Her] poem was said like grace before lunch."), std::string::npos) << pasted;
}

// A result written for one pupil is never pasted for another: AI Copy
// opened afresh on another pupil's text pastes nothing until that text has
// been rewritten.
TEST_F(AiCommandsTest, AiCopyOpenedOnAnotherPupilPastesNoResultOfTheFirst) {
  StartWith(kAmelia);
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  PressGadget(aigadgets::kCopyPerform);
  ASSERT_EQ(chat_.Requests().size(), 1u);
  ASSERT_FALSE(plat::GetGadgetText(aigadgets::kCopyResult).empty());

  // Oliver chosen (the window closes); AI Copy opened on his own English,
  // its result box empty, and Paste pressed at once.
  ChooseStudent(kOliver);
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyResult), "");
  const std::string oliversText = ReportBoxOf(kEnglish)->text;
  PressGadget(aigadgets::kCopyPaste);
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, oliversText);
  EXPECT_EQ(ReportBoxOf(kEnglish)->text.find("AI:"), std::string::npos) << ReportBoxOf(kEnglish)->text;

  // Nor is an earlier result of his own pasted once a later Perform has
  // failed: the result box is empty, and so is what Paste puts in.
  ASSERT_NO_FATAL_FAILURE(OpenAiCopyOnTheStartOfEnglish());
  PressGadget(aigadgets::kCopyPerform);
  ASSERT_FALSE(plat::GetGadgetText(aigadgets::kCopyResult).empty());
  chat_.Answer(ChatAnswer::Error(429, "You exceeded your current quota."));
  PressGadget(aigadgets::kCopyPerform);
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyStatus), "You exceeded your current quota.");
  EXPECT_EQ(plat::GetGadgetText(aigadgets::kCopyResult), "");
  PressGadget(aigadgets::kCopyPaste);
  EXPECT_EQ(ReportBoxOf(kEnglish)->text, oliversText);
  EXPECT_EQ(chat_.Requests().size(), 3u);
}

TEST_F(AiCommandsTest, TheKeyStaysOutOfTheTeachersCopyOfTheSchoolDetails) {
  // The key reached the program: the service accepts its requests.
  StartWith(kOliver);
  ClickAiButton(kEnglish);
  ChooseAiItem(kMenuFirstAiAction);
  ASSERT_EQ(chat_.Requests().size(), 1u);
  EXPECT_TRUE(chat_.Requests()[0].key_accepted);

  // The copy on disk, every text of it decoded as far as it decodes.
  const auto text = core::ReadWholeFile(SchoolFolder() / "getdetails.json");
  ASSERT_TRUE(text.has_value());
  const auto copy = nlohmann::json::parse(*text);
  ASSERT_TRUE(copy.contains("variables"));
  std::vector<std::string> texts = {*text};
  for (const auto& [name, value] : copy.items()) {
    if (!value.is_string()) continue;
    std::string s = value.get<std::string>();
    for (std::size_t start = 0; start <= s.size();) {
      const std::size_t cr = s.find('\r', start);
      const std::string line = s.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
      texts.push_back(line);
      texts.push_back(line.substr(line.find('=') == std::string::npos ? 0 : line.find('=') + 1));
      EXPECT_NE(line.rfind("openaikey=", 0), 0u) << line;
      if (cr == std::string::npos) break;
      start = cr + 1;
    }
  }
  for (std::size_t i = 0, n = texts.size(); i < n; ++i) {
    std::string decoded = texts[i];
    for (int round = 0; round < 2; ++round) {
      const auto next = core::TryDecodeServerValue(core::TrimBlanks(decoded));
      if (!next) break;
      decoded = *next;
      texts.push_back(decoded);
    }
  }
  for (const std::string& t : texts) EXPECT_FALSE(HoldsKey(t)) << t;
  EXPECT_NE(copy["variables"].get<std::string>().find("openaiorg="), std::string::npos);
}

TEST_F(AiCommandsTest, InAPastPeriodTheAiCommandsAreGreyedOrSayWhyAndSendNothing) {
  mainwindow_test::LoadIconList();  // the toolbar greys its buttons' icons
  StartWith(kOliver);
  // AI Copy opened while the current period is shown.
  writing::WriterBox* english = ReportBoxOf(kEnglish);
  mainwindow_test::DragOverText(*english, 0, 24);
  ASSERT_TRUE(ClickEditorToolbarButton("AI"));
  ASSERT_TRUE(plat::IsWindow(kAiCopyWindow));
  EXPECT_FALSE(ToolbarButtonGreyed("AI"));

  ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, 0));
  DispatchWaitingEvents();
  ASSERT_NE(core::CurrentReportId, core::SchoolDetails.report);
  ChooseStudent(kOliver);
  const std::string pastText = ReportBoxOf(kEnglish) != nullptr ? ReportBoxOf(kEnglish)->text : "";
  chat_.ClearRequests();
  EXPECT_TRUE(ToolbarButtonGreyed("AI"));

  struct Case {
    const char* what;
    std::function<void()> act;
    bool says;  // the refusal is shown (else the command is greyed)
  };
  const Case cases[] = {
      {"the toolbar's AI button", [] { ClickEditorToolbarButton("AI"); }, false},
      {"the margin's AI button", [] { ClickAiButton(kEnglish); }, true},
      {"a rewrite item", [] {
         plat::PostMenuEvent(kMainWindow, kMenuFirstAiAction);
         DispatchWaitingEvents();
       }, true},
      {"a writing item", [] {
         plat::PostMenuEvent(kMainWindow, kMenuFirstNextSteps + 2);
         DispatchWaitingEvents();
       }, true},
      {"AI Copy's Perform action", [] { PressGadget(aigadgets::kCopyPerform); }, true},
      {"AI Copy's Paste", [] { PressGadget(aigadgets::kCopyPaste); }, true},
  };
  for (const Case& c : cases) {
    messages_.texts.clear();
    c.act();
    plat::test::Pump(100);
    DispatchWaitingEvents();
    EXPECT_EQ(messages_.Saw(std::string(kAiPastPeriodText)), c.says) << c.what;
  }
  EXPECT_FALSE(plat::IsMenu(kAiActionsMenu));  // the margin's AI menu was never offered
  EXPECT_TRUE(chat_.Requests().empty());
  EXPECT_TRUE(plat::IsWindowHidden(kAiCopyWindow));  // Paste closes the window in any period
  if (ReportBoxOf(kEnglish) != nullptr) EXPECT_EQ(ReportBoxOf(kEnglish)->text, pastText);
  EXPECT_TRUE(server_.RequestsFor("updatetokens").empty());
}

TEST_F(AiCommandsTest, EnormousTokenCountsLeaveTheCostUnknownAndReportNothing) {
  StartWith(kOliver);
  const char* usages[] = {
      R"({"prompt_tokens":9223372036854775807,"completion_tokens":3,"total_tokens":9223372036854775810})",
      R"({"prompt_tokens":1e300,"completion_tokens":3,"total_tokens":1e300})",
      R"({"prompt_tokens":-5,"completion_tokens":3,"total_tokens":-2})",
      R"({"prompt_tokens":2147483648,"completion_tokens":0,"total_tokens":2147483648})",
  };
  for (const char* usage : usages) {
    messages_.texts.clear();
    chat_.Answer(ChatAnswer::Raw(std::string(R"({"choices":[{"message":{"content":"Reads more."}}],"usage":)") +
                                 usage + "}"));
    ClickAiButton(kEnglish);
    ChooseAiItem(kMenuFirstAiAction);
    plat::test::Pump(100);
    DispatchWaitingEvents();
    EXPECT_TRUE(messages_.Saw("Action completed ok.  Cost unknown due to JSON usage not normal.")) << usage;
    EXPECT_NE(ReportBoxOf(kEnglish)->text.find("Reads more."), std::string::npos) << usage;
  }
  EXPECT_TRUE(server_.RequestsFor("updatetokens").empty());
}

}  // namespace
