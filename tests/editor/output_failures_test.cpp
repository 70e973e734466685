// Runs over a form's reports when something fails on the way, through the
// program as it is joined together, against the local report server and an
// SMTP server on loopback (aiosmtpd): the e-mail run goes on past a student
// whose message fails and tells why in the student's row, a second Start
// sends only to those not sent (also after Exit or a kill at any step of a
// send, or a damaged record), a report the report server could not give
// whole is never sent, written or printed from what memory holds, and every
// message shown meanwhile can be answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "core/records.h"
#include "core/temp_folder.h"
#include "core/test_seed.h"
#include "editor/output_commands.h"
#include "files/emails_sent.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "layouts/email_documents.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "pdf/pdf_writer.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/print.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_hooks.h"
#include "server/mail_sender.h"
#include "support/command_output.h"
#include "support/held_port.h"
#include "support/smtp_peer.h"
#include "writing/editor_hooks.h"
#include "writing/student_document.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using mainwindow_test::MessageShown;
namespace fs = std::filesystem;

// Form 7A in the list's order (by surname), with their parents' addresses;
// Isla has none.
struct Pupil {
  std::int32_t id;
  const char* name;
  const char* address;
};
constexpr Pupil kPupils[] = {
    {4, "Rahim Chowdhury", "parents.chowdhury@example.net"}, {7, "Sasha Delacroix", "delacroix+reports@example.net"},
    {1, "Amelia Hartley", "parents.hartley@example.net"},    {3, "Isla Kowalczyk", ""},
    {5, "Freya Lindgren", "parents.lindgren@example.net"},   {6, "Theo Marchetti", "marchetti@example.net"},
    {2, "Ollie Nwosu", "nwosu.family@example.net"},          {8, "Grace O'Donnell", "parents.odonnell@example.net"}};
constexpr std::int32_t kFourthWithAddress = 5;  // Freya: the 4th message of a run

// Answers every message as it comes: a question with the button the test
// gives for its title (Yes otherwise), any other message by its Ok button
// (a message takes no key in its first quarter second, so a Return pressed
// at once would not answer it).
// A message whose window is disabled cannot be answered: it is counted and
// closed by the window's close box, as the user would have to.
class MessageWatch {
 public:
  void Start() { Poll(); }
  ~MessageWatch() { plat::test::CancelRunLater(); }
  std::map<std::string, int> buttons;  // by title
  std::vector<std::string> titles;
  std::vector<std::string> texts;
  int unanswerable = 0;
  bool Saw(const std::string& title) const { return std::find(titles.begin(), titles.end(), title) != titles.end(); }
  std::string Text(const std::string& title) const {
    for (std::size_t i = titles.size(); i-- > 0;) {
      if (titles[i] == title) return texts[i];
    }
    return {};
  }

 private:
  void Poll() {
    plat::test::RunLater(20, [this] {
      if (MessageShown() && core::MessageNumberShown() != answered_) {
        answered_ = core::MessageNumberShown();
        const std::string title = core::WindowBannerTable[core::ids::kRequesterWindow].caption;
        titles.push_back(title);
        texts.push_back(core::MessageTextShown());
        if (plat::IsWindowDisabled(core::ids::kRequesterWindow)) {
          ++unanswerable;
          plat::test::CloseWindowBox(core::ids::kRequesterWindow);
        } else if (plat::IsGadget(core::ids::kMessageYesButton) && plat::test::IsGadgetShown(core::ids::kMessageYesButton)) {
          const auto it = buttons.find(title);
          plat::test::ClickGadget(it == buttons.end() ? core::ids::kMessageYesButton : it->second);
        } else if (plat::IsGadget(core::ids::kMessageOkButton) && plat::test::IsGadgetShown(core::ids::kMessageOkButton)) {
          plat::test::ClickGadget(core::ids::kMessageOkButton);
        } else {
          plat::test::PressKey(core::ids::kRequesterWindow, plat::Key::kReturn);
        }
      }
      Poll();
    });
  }
  std::uint64_t answered_ = 0;
};

class OutputFailuresTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    writing::LastLoadedStudentId = -1;
    core::ParagraphMap.clear();
    folder_ = data_.path() / "output";
    fs::create_directories(folder_);
    core::Settings.OpenPdfAfterCreation = 0;
    pdf::PdfInitWriter();
    layouts::PageSelectionText.clear();
    layouts::PageBreaksShown = 0;
    layouts::EmailLogText.clear();
  }
  void TearDown() override {
    plat::SetPrintDialogAnswerer(nullptr);
    layouts::WaitForDrawingThreads();
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    SignedInTest::TearDown();
  }

  // The parents' addresses, as the administrator entered them; Rahim is
  // the student shown.
  void StartWithAddresses(const std::map<std::int32_t, std::string>& changed = {}) {
    for (const Pupil& p : kPupils) {
      const auto it = changed.find(p.id);
      const std::string address = it != changed.end() ? it->second : p.address;
      server_.EditRecord("students", p.id, {{"email", address}});
      for (core::StudentRecord& s : core::StudentList) {
        if (s.id == p.id) s.email = address;
      }
    }
    Start();
    SelectStudentsByClick(4, false, false);
    LoadCurrentStudentDocument(false);
    for (const Pupil& p : kPupils) {
      for (int i = 0; i < core::StudentArrayCount; ++i) {
        core::StudentRecord& s = core::StudentArray[std::size_t(i)];
        if (s.id == p.id) s.email = changed.count(p.id) ? changed.at(p.id) : p.address;
      }
    }
  }

  // Admin > E-Mail Documents with "All listed", pointed at the SMTP peer.
  static void OpenEmailWindow(const reportserver::SmtpPeer& peer) {
    core::SchoolDetails.smtpserver = "127.0.0.1";
    core::SchoolDetails.smtpport = peer.port();
    core::SchoolDetails.smtpssl = server::kMailStartTls;
    core::SchoolDetails.smtpuser = "teacher";
    core::SchoolDetails.SmtpPassword = "s3cret";
    core::SchoolDetails.smtpfrom = "office@school.example";
    ASSERT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, kMenuEmailDocuments, kMainWindow));
    RunWaitingEvents();
    ASSERT_TRUE(plat::test::ClickGadget(layouts::kEmailAllListedOption));
    RunWaitingEvents();
    const std::vector<std::string> rows = plat::test::GadgetItems(layouts::kEmailRecipientsList);
    ASSERT_EQ(rows.size(), std::size(kPupils));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(plat::GetGadgetItemData(layouts::kEmailRecipientsList, int(i)), kPupils[i].id) << rows[i];
    }
  }

  // The Result cell of each pupil, by id.
  static std::map<std::int32_t, std::string> Results() {
    std::map<std::int32_t, std::string> results;
    for (int row = 0; row < plat::CountGadgetItems(layouts::kEmailRecipientsList); ++row) {
      results[plat::GetGadgetItemData(layouts::kEmailRecipientsList, row)] =
          plat::GetGadgetItemText(layouts::kEmailRecipientsList, row, 3);
    }
    return results;
  }

  // Start, the questions answered Yes; the closing message's text.
  static std::string PressStart(MessageWatch& watch) {
    const std::size_t before = watch.titles.size();
    EXPECT_TRUE(plat::test::ClickGadget(layouts::kEmailStartButton));
    RunWaitingEvents();
    for (std::size_t i = before; i < watch.titles.size(); ++i) {
      if (watch.titles[i] == "Completed E-Mail.") return watch.texts[i];
    }
    ADD_FAILURE() << "no closing message";
    return {};
  }

  // The messages the SMTP server kept for each address.
  static std::map<std::string, int> Delivered(const reportserver::SmtpPeer& peer) {
    std::map<std::string, int> delivered;
    for (const std::string& message : peer.Messages()) {
      const std::string to = reportserver::MessageEnvelopeTo(message);
      if (!to.empty()) ++delivered[to];
    }
    return delivered;
  }

  static void Select(std::initializer_list<std::int32_t> ids) {
    for (int i = 0; i < core::StudentArrayCount; ++i) {
      core::StudentRecord& s = core::StudentArray[std::size_t(i)];
      if (std::find(ids.begin(), ids.end(), s.id) != ids.end()) s.selected = 1;
    }
  }
  // Backups > Report as PDF > Selected, a file per pupil, into the folder.
  void ExportPdfPerPupil(MessageWatch& watch) {
    watch.buttons["Single PDF?"] = core::ids::kMessageNoButton;
    watch.buttons["Change PDF filename?"] = core::ids::kMessageNoButton;
    watch.Start();
    plat::test::AnswerNextPath(folder_.string());
    ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
    RunWaitingEvents();
  }
  // The files in the folder, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void EmptyFolder() const {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
  }

  // Whether the report server gave the student's document whole at least
  // once (the witness that a report sent holds the texts the server holds).
  bool DownloadedWhole(std::int32_t id) {
    for (const auto& request : server_.RequestsFor("downloaddocument")) {
      if (request.body.value("student", "") == std::to_string(id) && request.fault.empty()) return true;
    }
    return false;
  }

  fs::path folder_;
};

// What a row of the table does to the 4th message, or to the run.
enum class Trouble { kNone, kSmtpFault, kBadAddress, kReportServerDown };

struct EmailCase {
  const char* name;
  Trouble trouble;
  const char* smtpFault;          // for kSmtpFault
  const char* troubledResult;     // the start of the troubled pupils' Result after the first Start
  const char* firstCounts;        // the closing counts of the first Start
  const char* secondCounts;       // and of the second
  bool troubledSentOnce;          // the troubled pupil's message is kept once in the end
  bool troubledMessageKept;       // ... already by the first Start
};

// The report server down while Amelia's and Freya's reports are asked for:
// Amelia's portrait and both documents fail (each after the tries a
// download is given), and the server is back for Theo.
const std::vector<std::int32_t> kDownFor = {1, 5};

class EmailRunTable : public OutputFailuresTest {
 protected:
  void Play(const EmailCase& c) {
    SCOPED_TRACE(c.name);
    reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path(),
                                c.trouble == Trouble::kSmtpFault ? c.smtpFault : "");
    ASSERT_TRUE(peer.ready());
    std::map<std::int32_t, std::string> changed;
    if (c.trouble == Trouble::kBadAddress) changed[kFourthWithAddress] = "parents.lindgren@@example.net";
    StartWithAddresses(changed);
    if (c.trouble == Trouble::kReportServerDown) {
      server_.AddFault("downloadimage", reportserver::Fault::Drop().Always());
      for (const std::int32_t id : kDownFor) {
        server_.AddFault("downloaddocument", reportserver::Fault::Drop().When("student", std::to_string(id)).Always());
      }
    }
    OpenEmailWindow(peer);
    std::set<std::int32_t> troubled;
    if (c.trouble == Trouble::kReportServerDown) {
      troubled.insert(kDownFor.begin(), kDownFor.end());
    } else if (c.trouble != Trouble::kNone) {
      troubled.insert(kFourthWithAddress);
    }

    MessageWatch watch;
    watch.Start();
    const std::string first = PressStart(watch);
    EXPECT_NE(first.find(c.firstCounts), std::string::npos) << first;
    EXPECT_TRUE(watch.Saw("Sure?"));
    std::map<std::int32_t, std::string> results = Results();
    std::map<std::string, int> delivered = Delivered(peer);
    for (const Pupil& p : kPupils) {
      SCOPED_TRACE(p.name);
      const std::string& result = results[p.id];
      if (*p.address == 0) {
        EXPECT_EQ(result, "No e-mail address.");
      } else if (troubled.count(p.id)) {
        EXPECT_EQ(result.rfind(c.troubledResult, 0), 0u) << result;
        EXPECT_EQ(delivered[p.address], c.troubledMessageKept ? 1 : 0);
      } else {
        EXPECT_EQ(result, "Sent.");
        EXPECT_EQ(delivered[p.address], 1);
      }
    }
    if (c.trouble == Trouble::kReportServerDown) {
      // Amelia's portrait could not be fetched: the message said so.
      EXPECT_TRUE(watch.Saw("Network system message:")) << ::testing::PrintToString(watch.titles);
    }
    EXPECT_EQ(watch.unanswerable, 0);

    // The report server is back; the SMTP server's fault played once.
    server_.ClearFaults();
    const std::string second = PressStart(watch);
    EXPECT_TRUE(watch.Saw("Sent before."));
    EXPECT_NE(watch.Text("Sent before.").find("of the 7 "), std::string::npos) << watch.Text("Sent before.");
    EXPECT_NE(second.find(c.secondCounts), std::string::npos) << second;
    results = Results();
    delivered = Delivered(peer);
    for (const Pupil& p : kPupils) {
      SCOPED_TRACE(p.name);
      if (*p.address == 0) continue;
      const std::string& result = results[p.id];
      const bool sentNow = troubled.count(p.id) && !c.troubledMessageKept && c.troubledSentOnce;
      if (troubled.count(p.id) && !c.troubledSentOnce) {
        EXPECT_EQ(delivered[p.address], 0);
        EXPECT_EQ(result.rfind("Not sent: ", 0), 0u) << result;
      } else {
        EXPECT_EQ(delivered[p.address], 1);
        if (sentNow) EXPECT_EQ(result, "Sent.");
        else if (!troubled.count(p.id)) EXPECT_EQ(result, "Sent before.");
        else EXPECT_EQ(result.rfind("Not known if sent before", 0), 0u) << result;
      }
      if (delivered[p.address] > 0) EXPECT_TRUE(DownloadedWhole(p.id));
    }
    EXPECT_EQ(watch.unanswerable, 0);
    EXPECT_EQ(core::CurrentStudentId, 4);
  }
};

TEST_F(EmailRunTable, EveryStudentSentOnceWhenNothingFails) {
  Play({"nothing fails", Trouble::kNone, "", "", "Sent: 7, not sent: 0, no address: 1.",
        "Sent: 0, not sent: 0, no address: 1, sent before: 7.", true, true});
}

TEST_F(EmailRunTable, ARefusalAtTheFourthMessageIsToldAndTheRunGoesOn) {
  Play({"refusal", Trouble::kSmtpFault, "refuse:4",
        "Not sent: 554 5.7.1 Message refused by the school's mail policy", "Sent: 6, not sent: 1, no address: 1.",
        "Sent: 1, not sent: 0, no address: 1, sent before: 6.", true, false});
}

TEST_F(EmailRunTable, ADroppedConnectionAtTheFourthMessageIsToldAndTheRunGoesOn) {
  Play({"dropped connection", Trouble::kSmtpFault, "drop:4", "Not sent: ", "Sent: 6, not sent: 1, no address: 1.",
        "Sent: 1, not sent: 0, no address: 1, sent before: 6.", true, false});
}

TEST_F(EmailRunTable, ALostReplyAtTheFourthMessageIsNotKnownAndNeverSentTwice) {
  Play({"lost reply", Trouble::kSmtpFault, "lose:4", "Not known if sent: ",
        "Sent: 6, not sent: 0, not known: 1, no address: 1.", "Sent: 0, not sent: 0, no address: 1, sent before: 7.",
        true, true});
}

TEST_F(EmailRunTable, AMalformedAddressIsToldAndTheRunGoesOn) {
  Play({"malformed address", Trouble::kBadAddress, "", "Not sent: The address 'parents.lindgren@@example.net'",
        "Sent: 6, not sent: 1, no address: 1.", "Sent: 0, not sent: 1, no address: 1, sent before: 6.", false,
        false});
}

TEST_F(EmailRunTable, AReportTheServerCannotGiveIsNotSentUntilItCan) {
  Play({"report server down", Trouble::kReportServerDown, "", "Not sent: ", "Sent: 5, not sent: 2, no address: 1.",
        "Sent: 2, not sent: 0, no address: 1, sent before: 5.", true, false});
}

// What was sent outlives the program: the SMTP server refuses every message
// from the 4th on, so that 3 of the 7 go; the program ends and starts
// again, and Start asks first, saying that 3 were sent before; Yes sends
// only to the 4 others, each of the 7 families having one message in the end.
TEST_F(EmailRunTable, WhatWasSentIsRememberedWhenTheProgramStartsAgain) {
  reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path(), "refuse:4-7");
  ASSERT_TRUE(peer.ready());
  StartWithAddresses();
  OpenEmailWindow(peer);
  {
    MessageWatch watch;
    watch.Start();
    const std::string first = PressStart(watch);
    EXPECT_NE(first.find("Sent: 3, not sent: 4, no address: 1."), std::string::npos) << first;
    EXPECT_EQ(watch.unanswerable, 0);
  }
  EXPECT_EQ(Delivered(peer).size(), 3u);

  SignInAgain(account_, login_, password_);
  StartWithAddresses();
  OpenEmailWindow(peer);
  MessageWatch watch;
  watch.Start();
  const std::string second = PressStart(watch);
  EXPECT_FALSE(watch.Saw("Sure?"));
  const std::string question = watch.Text("Sent before.");
  EXPECT_NE(question.find("3 of the 7 "), std::string::npos) << question;
  EXPECT_NE(question.find("send only to the 4 not sent"), std::string::npos) << question;
  EXPECT_NE(second.find("Sent: 4, not sent: 0, no address: 1, sent before: 3."), std::string::npos) << second;
  const std::map<std::int32_t, std::string> results = Results();
  const std::map<std::string, int> delivered = Delivered(peer);
  for (std::size_t i = 0; i < std::size(kPupils); ++i) {
    const Pupil& p = kPupils[i];
    SCOPED_TRACE(p.name);
    if (*p.address == 0) continue;
    EXPECT_EQ(delivered.count(p.address) ? delivered.at(p.address) : 0, 1);
    EXPECT_EQ(results.at(p.id), i < 3 ? "Sent before." : "Sent.");
  }
  EXPECT_EQ(watch.unanswerable, 0);
}

// An e-mail run stopped at a step of a pupil's send (the download of her
// portrait from the report server, connecting, awaiting the server's
// answer), by Exit or by a kill (the program ends there: what is on disk then is all that is left),
// and runs after which the record of the sends was damaged or emptied;
// then the program (after a kill or a damaged record, started again) is
// asked to Start again, answering Yes: send only to those not sent. No
// family gets a second copy, no pupil the server refused is held back as
// not known, Exit answers at once, and the closing counts match the
// SMTP server's mailbox. The pupil troubled is drawn from a seed.
enum class Stopped { kExit, kKill, kDamagedRecord, kEmptiedRecord };
enum class SendStep { kPictureDownloading, kReportDownloading, kConnecting, kAwaitingTheAnswer, kRefused };

// How long the troubled step is held (the report server's answer, the SMTP
// server's greeting or answer), and the bound within which Exit ends the run.
constexpr int kHeldSeconds = 60;
constexpr int kExitBoundSeconds = 10;

struct InterruptedCase {
  const char* name;
  Stopped stopped;
  SendStep step;
};

class EmailInterruptedTable : public OutputFailuresTest {
 protected:
  // The pupils with an address, in the list's order.
  static std::vector<Pupil> WithAddress() {
    std::vector<Pupil> pupils;
    for (const Pupil& p : kPupils) {
      if (*p.address != 0) pupils.push_back(p);
    }
    return pupils;
  }
  // "Sent: N" of a closing text.
  static int SentCount(const std::string& closing) {
    const std::size_t at = closing.find("Sent: ");
    return at == std::string::npos ? -1 : std::atoi(closing.c_str() + at + 6);
  }

  void Play(const InterruptedCase& c) {
    const unsigned seed = core_test::TestSeed();
    SCOPED_TRACE(std::string(c.name) + ", " + core_test::SeedTrace(seed));
    std::mt19937 draw(seed);
    const std::vector<Pupil> pupils = WithAddress();
    // A refusal leaves someone sent before it.
    const std::size_t first = c.step == SendStep::kRefused ? 1 : 0;
    std::size_t k = first + draw() % (pupils.size() - first);
    const auto at = [&pupils](std::int32_t id) {
      return std::size_t(std::find_if(pupils.begin(), pupils.end(), [id](const Pupil& p) { return p.id == id; }) -
                         pupils.begin());
    };
    // Amelia is the pupil with a portrait; she and Ollie have texts in
    // this period, for a colleague to change.
    if (c.step == SendStep::kPictureDownloading) k = at(1);
    if (c.step == SendStep::kReportDownloading) k = at(draw() % 2 == 0 ? 1 : 2);
    const Pupil& troubled = pupils[k];
    SCOPED_TRACE(troubled.name);
    const std::string number = std::to_string(k + 1);
    std::string fault;
    switch (c.step) {
      case SendStep::kPictureDownloading:
      case SendStep::kReportDownloading: break;
      case SendStep::kConnecting: fault = "mute:" + number; break;
      case SendStep::kAwaitingTheAnswer: fault = "hold:" + number; break;
      // The troubled pupil and every one after are refused: the last
      // record's write is the last refusal's.
      case SendStep::kRefused: fault = "refuse:" + number + "-" + std::to_string(pupils.size()); break;
    }
    // A greeting or an answer held back outlasts the test: only Exit (or
    // the kill) ends that send. Every other message is taken at once.
    const bool held = c.step == SendStep::kConnecting || c.step == SendStep::kAwaitingTheAnswer;
    reportserver::SmtpPeer peer("starttls", held ? kHeldSeconds : 0, server_.CaFile().parent_path(), fault);
    ASSERT_TRUE(peer.ready());
    StartWithAddresses();
    OpenEmailWindow(peer);
    // The report server holds every request for the troubled pupil's
    // portrait beyond the test, or for her report (fetched ahead of her turn
    // too, a few pupils before) until the test ends the holds: only Exit
    // ends that wait.
    const bool reportDownloading = c.step == SendStep::kReportDownloading;
    const bool downloading = c.step == SendStep::kPictureDownloading || reportDownloading;
    const char* heldCommand = reportDownloading ? "downloaddocument" : "downloadimage";
    if (reportDownloading) {
      server_.AddFault(heldCommand,
                       reportserver::Fault::Delay(300000).When("student", std::to_string(troubled.id)).Always());
    } else if (downloading) {
      server_.AddFault(heldCommand, reportserver::Fault::Delay(kHeldSeconds * 1000).When("image", "3").Always());
    }
    // The pupils before the troubled one are done with: the run has gone on to her.
    const auto before = [&] {
      const std::map<std::int32_t, std::string> results = Results();
      for (std::size_t i = 0; i < k; ++i) {
        if (results.at(pupils[i].id) != "Sent.") return false;
      }
      return true;
    };

    // The step reached: the run is at the troubled pupil's send.
    const auto reached = [&] {
      const std::map<std::int32_t, std::string> results = Results();
      const std::string& result = results.at(troubled.id);
      switch (c.step) {
        case SendStep::kPictureDownloading: {
          // Her request held, and no mark of hers yet: the run waits for it.
          const std::vector<reportserver::LoggedRequest> asked = server_.RequestsFor(heldCommand);
          return before() && layouts::EmailsSent.count({core::CurrentReportId, troubled.id}) == 0 &&
                 std::any_of(asked.begin(), asked.end(),
                             [](const reportserver::LoggedRequest& r) { return r.fault == "delay"; });
        }
        case SendStep::kReportDownloading: {
          // Her report asked for and held (fetched ahead, or asked in her
          // turn), and the run in her turn waiting for it: the wait says so.
          const std::vector<reportserver::LoggedRequest> asked = server_.RequestsFor(heldCommand);
          return before() && layouts::EmailsSent.count({core::CurrentReportId, troubled.id}) == 0 &&
                 std::any_of(asked.begin(), asked.end(),
                             [](const reportserver::LoggedRequest& r) { return r.fault == "delay"; }) &&
                 plat::IsWindow(core::ids::kInternetAccessWindow) &&
                 !plat::IsWindowHidden(core::ids::kInternetAccessWindow) &&
                 plat::GetGadgetText(core::ids::kProgressStepText).find("Loading document") != std::string::npos;
        }
        case SendStep::kConnecting:
          // Her connection taken by the SMTP server, which holds back its
          // greeting: the program waits for it.
          return peer.Connections() == int(k) + 1 && result.rfind("Compressing Report", 0) == 0 &&
                 layouts::EmailsSent.count({core::CurrentReportId, troubled.id}) == 1;
        case SendStep::kAwaitingTheAnswer: return Delivered(peer).count(troubled.address) == 1;
        case SendStep::kRefused: return false;
      }
      return false;
    };
    const bool interrupted = c.stopped == Stopped::kExit || c.stopped == Stopped::kKill;
    std::optional<std::chrono::steady_clock::time_point> exitAt;
    std::optional<std::chrono::steady_clock::time_point> endedAt;  // the window's buttons back
    std::map<fs::path, std::optional<std::string>> leftOnDisk;  // at the kill
    std::function<void()> poll = [&] {
      if (exitAt && !endedAt && !plat::IsGadgetDisabled(layouts::kEmailStartButton)) {
        endedAt = std::chrono::steady_clock::now();
        return;
      }
      if (!exitAt && reached()) {
        if (c.stopped == Stopped::kKill) {
          for (const fs::path& file : {core::EmailsSentPath(), core::EmailsSentBackupPath()}) {
            leftOnDisk[file] = fs::exists(file) ? std::optional(core_test::ReadBytes(file)) : std::nullopt;
          }
        }
        exitAt = std::chrono::steady_clock::now();
        plat::test::ClickGadget(layouts::kEmailExitButton);
      }
      plat::test::RunLater(10, poll);
    };

    std::string firstClosing;
    {
      MessageWatch watch;
      watch.Start();
      if (interrupted) plat::test::RunLater(10, poll);
      firstClosing = PressStart(watch);
      plat::test::CancelRunLater();
      EXPECT_EQ(watch.unanswerable, 0);
      if (interrupted) {
        ASSERT_TRUE(exitAt.has_value()) << "the step was never reached";
        ASSERT_TRUE(endedAt.has_value()) << "the run never gave the window's buttons back";
        // The run has stopped sending and gives the window back. What is
        // timed is the step's request given up (within 0.1 s), the rest of
        // the pupil's load and the editor laid out again, as after any
        // run: about a second in the sanitized build on a quiet machine,
        // 2.3 s seen with 25 jobs on 8 cores and 5.1 s on 2 cores in CI.
        // A run that went on waiting for the held step ends beyond
        // kHeldSeconds, six times the bound.
        if (c.stopped == Stopped::kExit) EXPECT_LT(*endedAt - *exitAt, std::chrono::seconds(kExitBoundSeconds));
        EXPECT_NE(firstClosing.find("User cancelled E-Mail."), std::string::npos) << firstClosing;
      }
      // Stopped in a download, the pupil is told as cancelled, not as a
      // report that failed, and nothing else is told meanwhile.
      if (downloading) {
        EXPECT_EQ(Results().at(troubled.id), "Cancelled.");
        EXPECT_EQ(watch.titles, (std::vector<std::string>{"Sure?", "Completed E-Mail."}));
      }
    }
    server_.ClearFaults();
    server_.EndHolds();
    const std::size_t keptAfterFirst = peer.Messages().size();
    // Between the runs a colleague adds a sentence to the troubled pupil's
    // text: her report is sent as the server holds it when sent.
    if (reportDownloading) {
      std::optional<long long> paragraph;
      for (const reportserver::Json& p : server_.Records("paragraphs")) {
        if (p.value("student_id", 0) == troubled.id && p.value("report_id", 0) == core::CurrentReportId) {
          paragraph = p.value("id", 0LL);
          break;
        }
      }
      ASSERT_TRUE(paragraph.has_value());
      ASSERT_TRUE(server_.EditRecord("paragraphs", *paragraph,
                                     {{"body", "[forename] reads widely. Zanzibarwise is the new word."}}));
      server_.ClearRequests();
    }
    // The troubled pupil's message, kept by the server while its answer
    // never came: counted neither sent nor not sent.
    const std::size_t unanswered = c.step == SendStep::kAwaitingTheAnswer ? 1 : 0;
    EXPECT_EQ(std::size_t(SentCount(firstClosing)) + unanswered, keptAfterFirst) << firstClosing;

    switch (c.stopped) {
      case Stopped::kExit: break;
      case Stopped::kKill:
        for (const auto& [file, bytes] : leftOnDisk) {
          if (bytes) core_test::WriteBytes(file, *bytes);
          else fs::remove(file);
        }
        break;
      case Stopped::kDamagedRecord: {
        std::string damaged = core_test::ReadBytes(core::EmailsSentPath());
        damaged.resize(draw() % damaged.size());
        damaged += std::string(1 + draw() % 8, char(draw() % 256));
        core_test::WriteBytes(core::EmailsSentPath(), damaged);
        break;
      }
      case Stopped::kEmptiedRecord: core_test::WriteBytes(core::EmailsSentPath(), ""); break;
    }
    // A damaged record is told when the window opens.
    MessageWatch watch;
    watch.Start();
    if (c.stopped != Stopped::kExit) {
      SignInAgain(account_, login_, password_);
      StartWithAddresses();
      OpenEmailWindow(peer);
    }
    server_.ClearFaults();
    const bool damaged = c.stopped == Stopped::kDamagedRecord || c.stopped == Stopped::kEmptiedRecord;
    EXPECT_EQ(!watch.texts.empty(), damaged) << ::testing::PrintToString(watch.texts);
    const std::string second = PressStart(watch);
    // A kill while connecting leaves the pupil not known: the program
    // cannot tell, and asks rather than send twice.
    const bool killedConnecting = c.stopped == Stopped::kKill && c.step == SendStep::kConnecting;
    EXPECT_EQ(watch.Saw("Sent before."), keptAfterFirst > 0 || killedConnecting)
        << ::testing::PrintToString(watch.titles);
    EXPECT_EQ(watch.unanswerable, 0);
    const std::map<std::string, int> delivered = Delivered(peer);
    const std::map<std::int32_t, std::string> results = Results();
    EXPECT_EQ(std::size_t(SentCount(second)), peer.Messages().size() - keptAfterFirst) << second;
    for (std::size_t i = 0; i < pupils.size(); ++i) {
      const Pupil& p = pupils[i];
      SCOPED_TRACE(p.name);
      const int copies = delivered.count(p.address) ? delivered.at(p.address) : 0;
      const bool heldBack = i == k && killedConnecting;
      EXPECT_EQ(copies, heldBack ? 0 : 1) << results.at(p.id);
      if (heldBack) EXPECT_EQ(results.at(p.id).rfind("Not known if sent before", 0), 0u) << results.at(p.id);
      if (i >= k && c.step == SendStep::kRefused) EXPECT_EQ(results.at(p.id), "Sent.");
    }
    // Her report, sent by the second Start, was downloaded whole after the
    // colleague's save (the server's log was emptied then), in that run: no
    // copy read before it was sent.
    if (reportDownloading) EXPECT_TRUE(DownloadedWhole(troubled.id));
  }
};

TEST_F(EmailInterruptedTable, ExitWhileAPortraitIsDownloaded) {
  Play({"Exit, downloading the portrait", Stopped::kExit, SendStep::kPictureDownloading});
}
TEST_F(EmailInterruptedTable, ExitWhileAReportIsDownloaded) {
  Play({"Exit, downloading the report", Stopped::kExit, SendStep::kReportDownloading});
}
TEST_F(EmailInterruptedTable, KillWhileAReportIsDownloaded) {
  Play({"kill, downloading the report", Stopped::kKill, SendStep::kReportDownloading});
}
TEST_F(EmailInterruptedTable, ExitWhileConnecting) { Play({"Exit, connecting", Stopped::kExit, SendStep::kConnecting}); }
TEST_F(EmailInterruptedTable, ExitWhileTheAnswerIsAwaited) {
  Play({"Exit, awaiting the answer", Stopped::kExit, SendStep::kAwaitingTheAnswer});
}
TEST_F(EmailInterruptedTable, KillWhileConnecting) { Play({"kill, connecting", Stopped::kKill, SendStep::kConnecting}); }
TEST_F(EmailInterruptedTable, KillWhileTheAnswerIsAwaited) {
  Play({"kill, awaiting the answer", Stopped::kKill, SendStep::kAwaitingTheAnswer});
}
TEST_F(EmailInterruptedTable, ADamagedRecordAfterRefusals) {
  Play({"damaged record", Stopped::kDamagedRecord, SendStep::kRefused});
}
TEST_F(EmailInterruptedTable, AnEmptiedRecordAfterRefusals) {
  Play({"emptied record", Stopped::kEmptiedRecord, SendStep::kRefused});
}

// The same report server failure in a PDF export and a print run: Amelia,
// whose portrait and report cannot be downloaded, is named with the reason
// and left out; the others are output; a later run downloads her report
// again and outputs it.
TEST_F(OutputFailuresTest, AReportTheServerCannotGiveIsLeftOutOfPdfFilesAndPrinting) {
  StartWithAddresses();
  Select({1, 5});
  layouts::PageSelectionText = "0";
  const auto down = [&] {
    server_.ClearFaults();
    server_.AddFault("downloadimage", reportserver::Fault::Drop().Always());
    server_.AddFault("downloaddocument", reportserver::Fault::Drop().When("student", "1").Always());
  };
  const auto pdfPages = [](const std::string& file) {
    const std::string info = reportserver::CommandOutput("pdfinfo '" + file + "'");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  };

  down();
  {
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    EXPECT_EQ(watch.unanswerable, 0);
    EXPECT_TRUE(watch.Saw("PDF incomplete."));
    const std::string text = watch.Text("PDF incomplete.");
    EXPECT_NE(text.find("Hartley, Amelia: "), std::string::npos) << text;
    EXPECT_NE(text.find("could not be downloaded"), std::string::npos) << text;
    const std::vector<std::string> written = Files();
    EXPECT_EQ(written.size(), 2u);
    for (const std::string& name : written) EXPECT_EQ(name.find("Amelia"), std::string::npos) << name;
  }

  {
    MessageWatch watch;
    watch.Start();
    const std::string printed = (folder_ / "printed.pdf").string();
    plat::SetPrintDialogAnswerer([printed](plat::PrintSettings& settings) {
      settings.printer.clear();
      settings.pdf_file = printed;
      settings.resolution = 100;
      return true;
    });
    ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, kMenuPrintSelected, kMainWindow));
    RunWaitingEvents();
    EXPECT_EQ(watch.unanswerable, 0);
    EXPECT_TRUE(watch.Saw("Printing incomplete."));
    EXPECT_NE(watch.Text("Printing incomplete.").find("Hartley, Amelia: "), std::string::npos);
    EXPECT_EQ(pdfPages(printed), 2);  // Rahim's and Freya's first pages only
    fs::remove(printed);
  }

  // The server is back: the next run downloads Amelia's report.
  server_.ClearFaults();
  EmptyFolder();
  {
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    EXPECT_FALSE(watch.Saw("PDF incomplete."));
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_TRUE(DownloadedWhole(1));
  }
  EXPECT_EQ(core::CurrentStudentId, 4);
}

// Each way the report server can fail Freya's download, with and without a
// wait before it, in a PDF export of Rahim and Freya: she is left out and
// named with the reason while it fails, and written once it answers, slowly
// or not.
TEST_F(OutputFailuresTest, EachFailureOfAPupilsDownloadLeavesHerOutOfThePdfFiles) {
  StartWithAddresses();
  Select({5});
  struct Case {
    const char* name;
    reportserver::Fault fault;
    bool written;
  };
  const Case cases[] = {
      {"refusal", reportserver::Fault::Refusal("Document locked.").Always(), false},
      {"not JSON", reportserver::Fault::NotJson().Always(), false},
      {"answer lost", reportserver::Fault::LostAnswer().Always(), false},
      {"refused after a wait", reportserver::Fault::Refusal("Document locked.").After(1500).Always(), false},
      {"slow", reportserver::Fault::Delay(1500), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearFaults();
    server_.AddFault("downloaddocument", reportserver::Fault(c.fault).When("student", "5"));
    EmptyFolder();
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    EXPECT_EQ(watch.unanswerable, 0);
    const std::vector<std::string> names = Files();
    const bool freya = std::any_of(names.begin(), names.end(),
                                   [](const std::string& n) { return n.find("Freya") != std::string::npos; });
    EXPECT_EQ(freya, c.written);
    EXPECT_EQ(names.size(), c.written ? 2u : 1u);
    const std::string text = watch.Text("PDF incomplete.");
    if (c.written) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_NE(text.find("Lindgren, Freya: The report could not be downloaded: "), std::string::npos) << text;
    }
  }
}

// A run that left a pupil out tells of her once: printing the report shown
// from the Preview afterwards, with everything downloaded, is no run of
// hers and warns of nothing.
class OutputAfterALeftOutPupil : public OutputFailuresTest {};

TEST_F(OutputAfterALeftOutPupil, PrintingFromThePreviewLaterNamesNoPupilOfTheEarlierRun) {
  StartWithAddresses();
  Select({1, 5});
  server_.AddFault("downloaddocument", reportserver::Fault::Drop().When("student", "1").Always());
  {
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    ASSERT_TRUE(watch.Saw("PDF incomplete.")) << ::testing::PrintToString(watch.titles);
  }
  server_.ClearFaults();
  core::Settings.PreviewUsingPdf = 0;
  MessageWatch watch;
  watch.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, kMenuPreview, kMainWindow));
  RunWaitingEvents();
  ASSERT_TRUE(plat::IsWindow(layouts::kPreviewWindow));
  const std::string printed = (folder_ / "from-preview.pdf").string();
  plat::SetPrintDialogAnswerer([printed](plat::PrintSettings& settings) {
    settings.printer.clear();
    settings.pdf_file = printed;
    settings.resolution = 100;
    return true;
  });
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kPreviewPrintButton));
  RunWaitingEvents();
  EXPECT_TRUE(fs::exists(printed));
  EXPECT_FALSE(watch.Saw("Printing incomplete.")) << watch.Text("Printing incomplete.");
  EXPECT_EQ(watch.unanswerable, 0);
}

// A reply to Freya's download that says "ok" and holds no paragraphs is no
// download of her report: she is left out and named, and the next run asks
// for her report again.
class OutputOfAReplyWithoutTheTexts : public OutputFailuresTest {};

TEST_F(OutputOfAReplyWithoutTheTexts, ABareOkAnswerToAPupilsDownloadLeavesHerOutOfThePdfFiles) {
  StartWithAddresses();
  Select({5});
  server_.AddFault("downloaddocument", reportserver::Fault::BareOk().When("student", "5").Always());
  {
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    EXPECT_EQ(watch.unanswerable, 0);
    const std::vector<std::string> names = Files();
    EXPECT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
    const std::string text = watch.Text("PDF incomplete.");
    EXPECT_NE(text.find("Lindgren, Freya: "), std::string::npos) << text;
  }
  server_.ClearFaults();
  EmptyFolder();
  {
    MessageWatch watch;
    ExportPdfPerPupil(watch);
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_TRUE(DownloadedWhole(5));
  }
}

}  // namespace

namespace {

// The form of the sample school's pupil `id` is moved to another form on the
// server, and the pupil list's stamp moved, as another administrator's move
// does after this program listed her.
void MovePupilToAnotherForm(reportserver::ReportServer& server, long long id) {
  const auto number = [](const reportserver::Json& value) {
    return value.is_number() ? value.get<long long>() : std::atoll(value.get<std::string>().c_str());
  };
  const reportserver::Json pupil = server.Record("students", id);
  const long long own = pupil.contains("form_id") ? number(pupil["form_id"]) : 0;
  long long other = 0;
  for (const auto& form : server.Records("forms")) {
    if (number(form["id"]) != own) {
      other = number(form["id"]);
      break;
    }
  }
  ASSERT_NE(other, 0);
  ASSERT_TRUE(server.EditRecord("students", id, {{"form_id", other}}));
  server.BumpStamp("students");
}

}  // namespace

// A pupil moved to another form after the list was shown: an output run
// leaves her out and names her, not the pupil shown; an e-mail run does not
// send her and her row says why, not that she has no address.
TEST_F(OutputFailuresTest, APupilMovedAwayMeanwhileIsLeftOutAndNamed) {
  StartWithAddresses();
  Select({1, 5});
  MovePupilToAnotherForm(server_, 1);
  MessageWatch watch;
  ExportPdfPerPupil(watch);
  const std::string text = watch.Text("PDF incomplete.");
  EXPECT_NE(text.find("Hartley, Amelia: "), std::string::npos) << text;
  EXPECT_EQ(text.find("Chowdhury, Rahim: "), std::string::npos) << text;
}

TEST_F(OutputFailuresTest, APupilMovedAwayMeanwhileIsNotSentAndHerRowSaysWhy) {
  reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path(), "");
  ASSERT_TRUE(peer.ready());
  StartWithAddresses();
  OpenEmailWindow(peer);
  MovePupilToAnotherForm(server_, 1);
  MessageWatch watch;
  watch.Start();
  const std::string closing = PressStart(watch);
  EXPECT_EQ(Results().at(1).rfind("Not sent: ", 0), 0u) << Results().at(1);
  EXPECT_EQ(closing.find("Appeared to send ok"), std::string::npos) << closing;
  EXPECT_EQ(Delivered(peer).count(server_.Record("students", 1).value("email", std::string())), 0u);
}
