// The AI rewriting against the stand-in chat service and the local report
// server: what the service receives (the text as JSON, the key only on its
// own host), the faults of its replies as the user sees them, the usage
// sent to the report server, and group writing's distribution of one text
// to several students, with and without the AI service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "editor/ai_windows.h"
#include "mainwindow/ids.h"
#include "platform/test_driver.h"
#include "server/server_fixture.h"
#include "support/chat_service.h"
#include "writing/ai_chat.h"
#include "writing/group_text.h"
#include "writing/writer_box.h"
#include "support/seed_school_ids.h"

namespace {

using reportserver::ChatAnswer;

using seed::kReport;
// The group tests build their layout text from this id, "#H,1:S,9", and queue their entries under
// it, so changing it here keeps the two in step.
constexpr std::int32_t kServiceSubject = 9;
constexpr std::int32_t kLayout = 4;
constexpr const char* kServiceKey = "sk-test-5d1e";

// Base for the AI tests. A chat service runs beside the report server of the parent fixture, and
// the client globals are pointed at both, so a test can compare what one request sent to either
// side.
class AiServiceTest : public server_test::ServerClientTest {
 protected:
  void SetUp() override {
    // The parent goes first because the chat service needs the certificate directory from
    // options_. If the service fails to start, the fatal assertion ends SetUp and the test body is
    // skipped.
    ServerClientTest::SetUp();
    ASSERT_TRUE(chat_.Start(options_.cert_dir));
    chat_.SetKey(kServiceKey);
    core::Connection.AiServiceAddress = chat_.Address();
    // The record holds the key in encoded form while the service is given the plain one, so a
    // request is accepted only if the client decodes the key before sending it.
    core::SchoolDetails.openaikey = core::EncodeServerValue(kServiceKey, true);
    core::SchoolDetails.openaiorg = "org-school";
    core::SchoolDetails.report = kReport;
    // Equal report ids make this the current period. Tests of a past period lower only
    // CurrentReportId by one, after which the client stops asking the service.
    core::CurrentReportId = kReport;
    core::LoginUsername = server_test::kTutor;
    core::LoginPassword = server_test::kTutorPassword;
    core::CurrentUserId = 3;
    // Messages() reads the whole log, so the counts in the tests rely on it being empty at the
    // start.
    plat::test::ClearRequesterLog();
    plat::test::ClearRequesterAnswers();
  }
  void TearDown() override {
    chat_.Stop();
    // These globals outlive the fixture. Left set, the address would point later tests at a
    // stopped service and the record would still carry the key.
    core::Connection.AiServiceAddress.clear();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    ServerClientTest::TearDown();
  }

  // The messages shown since the test began, as "title|text".
  static std::vector<std::string> Messages() {
    std::vector<std::string> shown;
    // Only entries of kind "message" count; other kinds in the log are skipped so that they don't
    // disturb the size checks.
    for (const auto& r : plat::test::RequesterLog())
      if (r.kind == "message") shown.push_back(r.title + "|" + r.text);
    return shown;
  }

  reportserver::ChatService chat_;
};

TEST_F(AiServiceTest, TheTextReachesTheServiceAsJsonWithTheKeyOnItsHostOnly) {
  // The prompt mixes the characters that JSON must escape (quotes, a backslash) with two line
  // endings. The lone \r and the \r\n must each arrive as a single \n, while the quotes and
  // backslash come back unchanged.
  const std::string prompt = "rewrite the text below \"kindly\"\rIt's a\\b test\r\nwith two lines";
  const writing::AiChatResult result = writing::SendAiChatRequest(prompt, 0);
  ASSERT_FALSE(result.reply.empty()) << result.failure;
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].valid_json) << requests[0].raw_body;
  EXPECT_EQ(requests[0].SystemMessage(), "rewrite the text below \"kindly\"\nIt's a\\b test\nwith two lines");
  EXPECT_TRUE(requests[0].key_accepted);
  const auto org = requests[0].headers.find("openai-organization");
  ASSERT_NE(org, requests[0].headers.end());
  EXPECT_EQ(org->second, "org-school");

  // The usage goes to the report server as a bare number, without the key.
  writing::AiTokenCounts counts;
  // Reading the reply also fills counts, whose total is what gets reported next. The service's
  // default answer costs 10 tokens, hence the increment of 10 below.
  const writing::AiReplyReading reading = writing::ReadAiReply(result.reply, counts);
  ASSERT_TRUE(reading.costRead);
  EXPECT_EQ(writing::ReportAiTokenUsage(core::LoginUsername, core::LoginPassword, counts.total, 0), 1)
      << server::LastServerError;
  const auto usage = server_.RequestsFor("updatetokens");
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(usage[0].body["increment"], 10);
  // All requests the report server has received are searched, not just the usage one, since a key
  // added to any header would leave its host.
  for (const auto& request : server_.Requests()) {
    for (const auto& [name, value] : request.headers) {
      EXPECT_EQ(value.find(kServiceKey), std::string::npos) << name;
      EXPECT_EQ(value.find("org-school"), std::string::npos) << name;
    }
  }
}

TEST_F(AiServiceTest, AnAddressThatOnlyContainsTheServiceHostGetsNoKey) {
  // The report server answers on another port of the same machine: the key
  // is for the configured host and port only.
  core::Connection.AiServiceAddress = chat_.Address() + ".example.org";
  server::ServerRequestBlock block;
  block.Command = server::AiChatUrl(server::TransportSettingsInForce());
  // The configured text now begins with the real host but continues past it, so a comparison by
  // prefix or substring would wrongly match here.
  EXPECT_FALSE(server::IsAiServiceAddress("https", "127.0.0.1", 443, server::TransportSettingsInForce()));
  core::Connection.AiServiceAddress = chat_.Address();
  // The settings are read again because the address has just been put back; those used above
  // belonged to the altered one.
  const auto settings = server::TransportSettingsInForce();
  // The address has the form host:port, so the digits after the colon are the port the service is
  // listening on.
  const int port = std::stoi(chat_.Address().substr(chat_.Address().find(':') + 1));
  EXPECT_TRUE(server::IsAiServiceAddress("https", "127.0.0.1", port, settings));
  EXPECT_FALSE(server::IsAiServiceAddress("http", "127.0.0.1", port, settings));
  EXPECT_FALSE(server::IsAiServiceAddress("https", "127.0.0.1", port + 1, settings));
  EXPECT_FALSE(server::IsAiServiceAddress("https", "127.0.0.10", port, settings));
}

TEST_F(AiServiceTest, RefusalsAndTransportFailuresReachTheUserWithoutTheKeyAndAreNotResent) {
  core::AiActionTable = {};
  // The menu command's offset from kMenuFirstNextSteps picks the table slot, so the first command
  // uses slot 0.
  core::AiActionTable[0] = {1, "using different words"};
  core::CurrentSubjectName = "English";
  core::CurrentStudentForename = "Amy";
  // Each pair holds the service's answer and the fragment the user must see: an error status, an
  // error inside the body, a reply without choices, and an empty body.
  const std::pair<ChatAnswer, std::string> cases[] = {
      {ChatAnswer::Error(429, "You exceeded your current quota."), "You exceeded your current quota."},
      {ChatAnswer::Raw(R"({"error":{"message":"The model is overloaded."}})"), "The model is overloaded."},
      {ChatAnswer::Raw(R"({"choices":[]})"), "JSON no choices present."},
      {ChatAnswer::Raw(""), "The AI service sent no reply."},
  };
  for (const auto& [answer, expected] : cases) {
    // Requests and messages are cleared on each turn so that the counts of one belong to this case
    // alone. A second request would mean the failed one had been sent again.
    chat_.ClearRequests();
    chat_.Answer(answer);
    plat::test::ClearRequesterLog();
    mainwindow::RunAiEditorCommand(mainwindow::ids::kMenuFirstNextSteps);
    EXPECT_EQ(chat_.Requests().size(), 1u) << expected;
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u) << expected;
    // rfind with position 0 can match only at the start, so this checks that the message title is
    // "AI".
    EXPECT_EQ(shown[0].rfind("AI|", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(expected), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find(kServiceKey), std::string::npos);
  }
  // None of the four failures yielded a token cost, so nothing may be charged to the school.
  EXPECT_TRUE(server_.RequestsFor("updatetokens").empty());

  // No service at the address: the transport's failure is shown.
  chat_.Stop();
  plat::test::ClearRequesterLog();
  // The address is still configured although nothing listens there, so the command gets as far as
  // connecting and fails in the transport.
  mainwindow::RunAiEditorCommand(mainwindow::ids::kMenuFirstNextSteps);
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("The AI service could not be reached: "), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].find(kServiceKey), std::string::npos);
}

TEST_F(AiServiceTest, CommentWordsAskForBulletedSuggestionsInNextSteps) {
  core::AiActionTable = {};
  core::AiActionTable[0] = {1, "x"};
  // Slot 1 holds "y", yet the expected prompt contains the seed table's word at the same index:
  // under "Next Steps" the menu offset selects a comment word instead of an action.
  core::AiActionTable[1] = {1, "y"};
  core::CurrentStudentForename = "Amy";
  core::CurrentStudentGender = core::GenderGirl;
  core::CurrentSubjectName = "Next Steps";
  const std::string word = core::ToLowerText(core::NextStepsSeedTable[1].word);
  // The two numbers are the prompt and completion tokens. They appear separately in the message,
  // and their sum, 12 + 8 = 20, is what the report server receives.
  chat_.Answer(ChatAnswer::Completion("[bullet]Read every day.\n[bullet]Practise tables.\n\n", 12, 8));
  mainwindow::RunAiEditorCommand(mainwindow::ids::kMenuFirstNextSteps + 1);
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The pupil is Amy, but the prompt says Alex: the real forename is replaced before sending,
  // while the gender is kept as "a girl".
  EXPECT_EQ(requests[0].SystemMessage(),
            "As if written by a primary school teacher, write a few suggestions for the parents of a girl called Alex "
            "that is '" + word + "' at school.  Start each suggestion on a new line, starting each line with the text "
            "'[bullet]' followed immediately by the text.");
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Action completed ok.  Cost in AI tokens: original text (12) + completion (8) = 20"),
            std::string::npos) << shown[0];
  const auto usage = server_.RequestsFor("updatetokens");
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(usage[0].body["increment"], 20);

  // In a past period the service is not asked.
  core::CurrentReportId = kReport - 1;
  mainwindow::RunAiEditorCommand(mainwindow::ids::kMenuFirstNextSteps + 1);
  // The request list was not cleared, so the one entry is the earlier request and the second
  // command added none.
  EXPECT_EQ(chat_.Requests().size(), 1u);
  core::CurrentReportId = kReport;

  core::CurrentSubjectName = "Science";
  // The prompt is built directly, without a request. The comment is put in lower case to fit
  // mid-sentence, and the subject name is inserted as it stands.
  EXPECT_EQ(mainwindow::AiWritingPrompt("Tries hard"),
            "Write a paragraph, as if written by a primary school teacher, about a girl called Alex who is 'tries "
            "hard' at the Science subject.");
}

// Group writing: five students of a form, the layout writing the subject.
class GroupDistributionTest : public AiServiceTest {
 protected:
  void SetUp() override {
    AiServiceTest::SetUp();
    core::LayoutList.Clear();
    core::LayoutRecord layout;
    layout.id = kLayout;
    // This layout has a section for the subject and the next one, "#S,1", has none. That
    // difference decides whether a selected student receives the text.
    layout.sectionlist = "#H,1:S," + std::to_string(kServiceSubject);
    core::LayoutList.Add(layout);
    core::LayoutRecord other;
    other.id = kLayout + 1;
    other.sectionlist = "#S,1";
    core::LayoutList.Add(other);
    const char* names[] = {"Amy", "Ben", "Cara", "Dev", "Ella", "Finn"};
    core::StudentArrayCount = 6;
    // Students 100 to 103 are selected, 104 is only the current one, and 105 is selected but has
    // the other layout. The text should therefore reach five students, 100 to 104.
    for (int i = 0; i < 6; ++i) {
      core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
      s = core::StudentRecord{};
      s.id = 100 + i;
      s.forename = names[i];
      s.surname = "Smith";
      s.gender = i % 2 == 0 ? core::GenderGirl : core::GenderBoy;
      s.layoutId = kLayout;
      s.selected = i < 4 ? 1 : 0;
    }
    core::StudentArray[5].selected = 1;
    core::StudentArray[5].layoutId = kLayout + 1;  // no section for the subject
    core::CurrentStudentId = 104;                  // current but not selected
    core::PendingSaveList.Clear();
    // Two earlier entries test how new text meets old. Status 2 marks one already sent, which is
    // to be replaced; status 0 marks one still waiting, whose text is to be kept and extended.
    core::PendingSaveRecord sent;
    sent.user = core::CurrentUserId;
    sent.report = kReport;
    sent.student = 100;
    sent.subject = kServiceSubject;
    sent.text = "Sent already.";
    sent.status = 2;
    core::PendingSaveList.Add(sent);
    // Copying keeps user, report and subject equal, so the entries differ only in student, text
    // and status.
    core::PendingSaveRecord waiting = sent;
    waiting.student = 101;
    waiting.text = "Waiting text.";
    waiting.status = 0;
    core::PendingSaveList.Add(waiting);
    writing::WriterBoxList.Clear();
    writing::WriterBox box;
    box.type = writing::BoxReportText;
    box.text = "[forename] works hard.";
    // The state is carried over to the queued entries, where the first test expects to find 2
    // again.
    box.state = 2;
    box.words = 3;
    writing::WriterBoxList.Add(box);
    writing::GroupSubjectId = kServiceSubject;
  }
  void TearDown() override {
    // The lists are shared by the whole program, so they are emptied before the parent closes the
    // servers.
    core::StudentArrayCount = 0;
    core::PendingSaveList.Clear();
    core::LayoutList.Clear();
    writing::WriterBoxList.Clear();
    AiServiceTest::TearDown();
  }

  std::vector<const core::PendingSaveRecord*> Queued() const {
    // Keeps entries that are valid and not yet sent. The pointers refer into PendingSaveList, so
    // use them before anything else changes it.
    std::vector<const core::PendingSaveRecord*> queued;
    for (std::size_t i = 0; i < core::PendingSaveList.size(); ++i)
      if (core::PendingSaveList[i].invalid == 0 && core::PendingSaveList[i].status == 0)
        queued.push_back(&core::PendingSaveList[i]);
    return queued;
  }

  writing::GroupTextOutcome Run(std::int32_t ai) {
    // The AI switch is a global, set on each run so that no test inherits it from another. The
    // first callback is counted in left_; the second does nothing.
    writing::GroupAiRewrite = ai;
    left_ = 0;
    return writing::DistributeGroupText([this] { ++left_; }, [] {});
  }
  int left_ = 0;
};

TEST_F(GroupDistributionTest, TheTextIsQueuedForEveryChosenStudentWithASeparatingSpace) {
  const writing::GroupTextOutcome outcome = Run(0);
  EXPECT_EQ(outcome.queued, 5);
  EXPECT_EQ(left_, 1);
  EXPECT_TRUE(chat_.Requests().empty());
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 5u);
  std::vector<std::pair<std::int32_t, std::string>> texts;
  for (const auto* q : queued) {
    texts.emplace_back(q->student, q->text);
    EXPECT_EQ(q->state, 2);
    EXPECT_EQ(q->subject, kServiceSubject);
  }
  // Sorting by student id makes the comparison independent of the order in which the entries were
  // queued.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::pair<std::int32_t, std::string>>{
                       {100, "[forename] works hard."},
                       {101, "Waiting text. [forename] works hard."},
                       {102, "[forename] works hard."},
                       {103, "[forename] works hard."},
                       {104, "[forename] works hard."}}));
  EXPECT_EQ(core::PendingSaveList[0].invalid, 1);  // the entry already sent
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GroupDistributionTest, WithAiEachStudentGetsAnAnswerAboutAStandInAndTheCostIsShownOnce) {
  core::CurrentStudentForename = "Ella";
  core::CurrentStudentSurname = "Smith";
  core::CurrentStudentGender = core::GenderGirl;
  // Ella is the editor's current student. The run swaps in Alex to fill [forename] for the
  // requests, so the name, surname and gender are checked afterwards to show they were put back.
  const writing::GroupTextOutcome outcome = Run(1);
  EXPECT_EQ(outcome.queued, 5);
  // One request per student, each about the stand-in, none naming a student.
  const auto requests = chat_.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.SystemMessage(),
              "rewrite the text below with different text that has the same meaning whilst using easy to understand "
              "words\nAlex works hard.");
    // The whole body is searched, not just the prompt. "Smith" covers the surname, which all the
    // students share.
    for (const char* name : {"Amy", "Ben", "Cara", "Dev", "Ella", "Smith"})
      EXPECT_EQ(r.raw_body.find(name), std::string::npos) << name;
  }
  // The answer comes back as a template; the editor's student is as before.
  for (const auto* q : Queued()) EXPECT_NE(q->text.find("AI: [He/She] works hard."), std::string::npos) << q->text;
  EXPECT_EQ(core::CurrentStudentForename, "Ella");
  EXPECT_EQ(core::CurrentStudentSurname, "Smith");
  EXPECT_EQ(core::CurrentStudentGender, core::GenderGirl);
  // Five answers of 7 + 3 tokens make 35 + 15 = 50, sent as one report and shown in one message
  // instead of five of each.
  const auto usage = server_.RequestsFor("updatetokens");
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(usage[0].body["increment"], 50);
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "AI|Action completed ok.  Cost in AI tokens: original text (35) + completion (15) = 50\n\nClick OK to continue...");
}

TEST_F(GroupDistributionTest, AFirstFailureLeavesThePlainTextForEveryoneAndIsShownOnce) {
  chat_.Answer(ChatAnswer::Raw(R"({"error":{"message":"Rate limit reached."}})"));
  const writing::GroupTextOutcome outcome = Run(1);
  EXPECT_EQ(outcome.queued, 5);
  // One request for five students shows that the run gives up on the service after the first
  // error, yet still queues the text for everybody.
  EXPECT_EQ(chat_.Requests().size(), 1u);
  for (const auto* q : Queued()) EXPECT_EQ(q->text.find("AI: "), std::string::npos) << q->text;
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Some actions may not have used AI due to an error.\n\nRate limit reached."), std::string::npos)
      << shown[0];
  EXPECT_TRUE(server_.RequestsFor("updatetokens").empty());
}

TEST_F(GroupDistributionTest, InAPastPeriodTheServiceIsNotAsked) {
  // With the AI switch on but an earlier report current, the run behaves as if the switch were
  // off: five entries queued, no request, no message, and the first callback still called once.
  core::CurrentReportId = kReport - 1;
  const writing::GroupTextOutcome outcome = Run(1);
  EXPECT_EQ(outcome.queued, 5);
  EXPECT_TRUE(chat_.Requests().empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(left_, 1);
}

}  // namespace
