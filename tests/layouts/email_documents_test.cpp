// E-mailing reports through a real SMTP server on loopback: the window's
// defaults and port choices, a test message to the sender with its subject
// and body expanded, a student's report with its pages attached in page
// order, an address that differs from the stored one, Exit during a send,
// the windows a send disables are exactly those it enables again, and the
// account's record of the reports sent.
#include "layouts/email_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/temp_folder.h"
#include "files/connection_settings.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "layouts/writer_box_drawing.h"
#include "output_support.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "render_support.h"
#include "server/mail_sender.h"
#include "support/held_port.h"
#include "support/smtp_peer.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace layouts {
namespace {

using reportserver::SmtpPeer;

constexpr int kOwner = 991;
constexpr int kOtherWindow = 992;
constexpr int kBlockedWindow = 993;

class Email : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Ann", core::GenderGirl, "Ann");
    core::CurrentStudentSurname = "Lee";
    core::Settings = core::PersonalSettings{};
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    PageSelectionText.clear();
    ASSERT_GE(plat::OpenWindow(kOwner, 0, 0, 300, 200, "Owner", plat::WindowFlag::kHidden), 0);
    core::SchoolDetails.smtpserver = "127.0.0.1";
    core::SchoolDetails.smtpuser = "teacher";
    core::SchoolDetails.SmtpPassword = "s3cret";
    core::SchoolDetails.smtpfrom = "office@school.example";
    core::SchoolDetails.smtpsubject.clear();
    core::SchoolDetails.smtpcomment.clear();
    core::StudentArrayCount = 1;
    core::StudentArray[0] = core::StudentRecord{};
    core::StudentArray[0].id = 41;
    core::StudentArray[0].upn = "A41";
    core::StudentArray[0].knownas = "Ann";
    core::StudentArray[0].surname = "Lee";
    core::StudentArray[0].email = "parent@home.example";
    core::CurrentStudentId = writing::LastLoadedStudentId = 41;
    // Ann's report, shown, was downloaded in this run.
    core::DocumentRecord& document = core::DocumentMap[core::DocumentKey(core::CurrentReportId, 41)];
    document.student_id = 41;
    document.downloadStamp = 1;
    EmailLogText.clear();
  }
  void TearDown() override {
    WaitForDrawingThreads();
    for (int w : {kEmailWindow, kOwner, kOtherWindow, kBlockedWindow}) {
      if (plat::IsWindow(w)) plat::HideWindow(w, true);
    }
    for (int w : {kOwner, kOtherWindow, kBlockedWindow}) {
      if (plat::IsWindow(w)) plat::FreeWindow(w);
    }
    core::Connection.CaFile.clear();
    EmailsSent.clear();
    core::StudentArrayCount = 0;
    core::DocumentMap.clear();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    test::LoadDefaultFonts();
    writing::LastLoadedStudentId = -1;
  }

  void OpenFor(const SmtpPeer& peer, int security) {
    core::SchoolDetails.smtpssl = security;
    core::SchoolDetails.smtpport = peer.port();
    core::Connection.CaFile = peer.ca_file();
    OpenEmailDocumentsWindow(kOwner);
    ASSERT_TRUE(plat::IsWindow(kEmailWindow));
  }
};

TEST_F(Email, TheWindowTakesTheDefaultsAndThePortOfTheEncryption) {
  core::SchoolDetails.smtpport = 0;
  core::SchoolDetails.smtpssl = server::kMailSslTls;
  OpenEmailDocumentsWindow(kOwner);
  EXPECT_EQ(plat::GetGadgetText(kEmailPortField), "465");
  EXPECT_EQ(plat::GetGadgetText(kEmailSubjectField), "School report for [forename] [surname] ([report]).");
  EXPECT_EQ(plat::GetGadgetText(kEmailPasswordField), "s3cret");
  for (const auto& [choice, port] : {std::pair{2, "587"}, std::pair{0, "25"}, std::pair{1, "465"}}) {
    plat::SetGadgetState(kEmailEncryptionCombo, choice);
    SetDefaultSmtpPort();
    EXPECT_EQ(plat::GetGadgetText(kEmailPortField), port);
  }
  EXPECT_EQ(plat::test::GadgetItems(kEmailRecipientsList).size(), 1u);
}

TEST_F(Email, ATestMessageGoesToTheSenderWithItsTextsExpanded) {
  SmtpPeer peer("starttls");
  ASSERT_TRUE(peer.ready());
  OpenFor(peer, server::kMailStartTls);
  const EmailOutcome outcome = EmailDocuments("user", "password", "");
  EXPECT_EQ(outcome.last, server::kMailSent);
  EXPECT_EQ(outcome.sent, 1);
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("X-Envelope-To: office@school.example"), std::string::npos);
  EXPECT_NE(messages[0].find("Subject: School report for Ann Lee ("), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("filename="), std::string::npos);
  EXPECT_EQ(EmailLogText.find("s3cret"), std::string::npos);
}

TEST_F(Email, AStudentsReportIsSentWithItsPagesAndTheEditorIsLeftAsItWas) {
  SmtpPeer peer("implicit");
  ASSERT_TRUE(peer.ready());
  test::BuildReport({test::Words(800), test::Words(800)});
  const std::size_t boxes = writing::WriterBoxList.size();
  OpenFor(peer, server::kMailSslTls);
  ASSERT_GE(plat::OpenWindow(kOtherWindow, 0, 0, 100, 100, "Other", plat::WindowFlag::kHidden), 0);
  ASSERT_GE(plat::OpenWindow(kBlockedWindow, 0, 0, 100, 100, "Blocked", plat::WindowFlag::kHidden), 0);
  plat::DisableWindow(kBlockedWindow, true);

  const EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|");
  EXPECT_EQ(outcome.last, server::kMailSent);
  EXPECT_EQ(outcome.sent, 1);
  const auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0];
  const std::size_t second = m.find("filename=\"page2of2.png\"");
  const std::size_t first = m.find("filename=\"page1of2.png\"");
  ASSERT_NE(second, std::string::npos) << m.substr(0, 2000);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(EmailLogText.find("\tEmailing Ann Lee's report - 2 page(s) to parent@home.example\r\n"),
            std::string::npos)
      << EmailLogText;
  // The windows it disabled are enabled again; one disabled before stays so.
  EXPECT_FALSE(plat::IsWindowDisabled(kOtherWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(kBlockedWindow));
  EXPECT_EQ(writing::WriterBoxList.size(), boxes);
  EXPECT_EQ(EditorDrawingMode, 1);

  // A listed address that is not the stored one is not used.
  const EmailOutcome mismatch = EmailDocuments("user", "password", "41^someone@else.example");
  EXPECT_EQ(mismatch.sent, 0);
  EXPECT_EQ(mismatch.failed, 1);
  EXPECT_EQ(plat::GetGadgetText(kEmailStatusLine), "E-mail verification mismatch.");
  EXPECT_EQ(peer.Messages().size(), 1u);
}

// A pupil's result, a failure's reason too, reads whole in its column: the
// list scrolls sideways to it. So does the encryption list's every choice.
TEST_F(Email, TheResultsAndTheEncryptionChoicesReadWhole) {
  reportserver::HeldPort refusing;
  ASSERT_NE(refusing.Port(), 0);
  core::SchoolDetails.smtpssl = server::kMailUnencrypted;
  core::SchoolDetails.smtpport = refusing.Port();
  OpenEmailDocumentsWindow(kOwner);
  ASSERT_TRUE(plat::IsWindow(kEmailWindow));
  EXPECT_TRUE(plat::GadgetTextFits(kEmailEncryptionCombo));
  const EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|");
  EXPECT_EQ(outcome.failed, 1);
  const std::string result = plat::GetGadgetItemText(kEmailRecipientsList, 0, 3);
  EXPECT_EQ(result.rfind("Not sent: ", 0), 0u) << result;
  EXPECT_GT(result.size(), 20u) << result;
  EXPECT_TRUE(plat::GadgetCellsFit(kEmailRecipientsList)) << result;
}

TEST_F(Email, ExitDuringASendCancelsIt) {
  SmtpPeer peer("starttls", 5);
  ASSERT_TRUE(peer.ready());
  OpenFor(peer, server::kMailStartTls);
  plat::HideWindow(kEmailWindow, false);
  ASSERT_TRUE(plat::test::ClickGadget(kEmailExitButton));
  const EmailOutcome outcome = EmailDocuments("user", "password", "");
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.sent, 0);
  EXPECT_EQ(plat::GetGadgetText(kEmailStatusLine), "Cancelled.");
  EXPECT_FALSE(plat::IsGadgetDisabled(kEmailStartButton));
}

// Exit during a student's send ends the run: that student and every one
// after are counted as not sent, none is left out of the counts.
TEST_F(Email, ExitDuringARunCountsTheStudentsNotReachedAsNotSent) {
  SmtpPeer peer("starttls", 5);
  ASSERT_TRUE(peer.ready());
  OpenFor(peer, server::kMailStartTls);
  plat::HideWindow(kEmailWindow, false);
  ASSERT_TRUE(plat::test::ClickGadget(kEmailExitButton));
  const EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|41^parent@home.example|");
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.sent, 0);
  EXPECT_EQ(outcome.failed, 2);
}

// The account's record says "not known" while a message is on its way, so
// that a program ended meanwhile never takes it for not sent, and "sent"
// once the server took it; a message the server refused leaves no line.
TEST_F(Email, TheRecordSaysNotKnownWhileAMessageIsOnItsWay) {
  SmtpPeer peer("starttls", 1.5, {}, "refuse:1");
  ASSERT_TRUE(peer.ready());
  OpenFor(peer, server::kMailStartTls);
  const core_test::TempFolder account;
  const std::filesystem::path kept = core::AccountFolder;
  core::AccountFolder = account.path();
  const std::filesystem::path record = account.path() / "emailed.txt";
  plat::HideWindow(kEmailWindow, false);
  EmailsSent.clear();
  const std::string onItsWay = std::to_string(core::CurrentReportId) + " 41 unknown\r\nend 1\r\n";
  // The records seen while a run went on.
  std::set<std::string> seen;
  std::function<void()> watch = [&] {
    if (std::filesystem::exists(record)) seen.insert(core_test::ReadBytes(record));
    plat::test::RunLater(10, watch);
  };
  plat::test::RunLater(10, watch);
  EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|");
  EXPECT_EQ(outcome.failed, 1);
  EXPECT_TRUE(seen.count(onItsWay)) << ::testing::PrintToString(seen);
  EXPECT_EQ(core_test::ReadBytes(record), "end 0\r\n");
  EXPECT_TRUE(EmailsSent.empty());

  seen.clear();
  outcome = EmailDocuments("user", "password", "41^parent@home.example|");
  plat::test::CancelRunLater();
  EXPECT_EQ(outcome.sent, 1);
  EXPECT_TRUE(seen.count(onItsWay)) << ::testing::PrintToString(seen);
  EXPECT_EQ(core_test::ReadBytes(record), std::to_string(core::CurrentReportId) + " 41 sent\r\nend 1\r\n");
  EXPECT_EQ(EmailsSent, (core::EmailsSentMap{{{core::CurrentReportId, 41}, EmailSentState::kSent}}));
  core::AccountFolder = kept;
}

// The mark is on disk before anything of the message goes: when its write
// is told to have failed, no connection to the server has been made (the
// server takes connections and never answers; Exit ends the run).
TEST_F(Email, TheMarkIsWrittenBeforeTheMessageStarts) {
  reportserver::SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  core::SchoolDetails.smtpssl = server::kMailStartTls;
  core::SchoolDetails.smtpport = silent.Port();
  OpenEmailDocumentsWindow(kOwner);
  plat::HideWindow(kEmailWindow, false);
  EmailsSent.clear();
  const core_test::TempFolder account;
  const std::filesystem::path kept = core::AccountFolder;
  core::AccountFolder = account.path();
  int reports = 0;
  bool connectedAtTheMark = true;
  core::SetFileFailureHandler([&](const std::string&) {
    ++reports;
    // A message started before its mark connects well within this time.
    connectedAtTheMark = silent.AwaitConnection(500);
  });
  core::FailNthFileWriteForTesting(1);
  ASSERT_TRUE(plat::test::ClickGadget(kEmailExitButton));
  const EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|");
  core::SetFileFailureHandler(nullptr);
  core::AccountFolder = kept;
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(connectedAtTheMark);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.failed, 1);
}

// A record that cannot be written is told once per run, and the run goes on.
TEST_F(Email, ARecordThatCannotBeWrittenIsToldOnce) {
  SmtpPeer peer("starttls");
  ASSERT_TRUE(peer.ready());
  OpenFor(peer, server::kMailStartTls);
  EmailsSent.clear();
  const core_test::TempFolder account;
  const std::filesystem::path kept = core::AccountFolder;
  core_test::WriteBytes(account.path() / "file", "not a folder");
  core::AccountFolder = account.path() / "file";
  std::vector<std::string> reports;
  core::SetFileFailureHandler([&](const std::string& message) { reports.push_back(message); });
  const EmailOutcome outcome = EmailDocuments("user", "password", "41^parent@home.example|41^parent@home.example|");
  core::SetFileFailureHandler(nullptr);
  core::AccountFolder = kept;
  EXPECT_EQ(outcome.sent, 2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("The record of the reports e-mailed could not be kept whole on this computer. ", 0), 0u)
      << reports[0];
  EXPECT_NE(reports[0].find("emailed.txt\" could not be written"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace layouts
